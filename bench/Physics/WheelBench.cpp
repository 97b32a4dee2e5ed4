// A car of four kit wheels side by side with raw Bullet's ray-cast vehicle (another model, so the
// ratio is reported, not a goal): a box body on four wheels over a ground box, 600 steps on each
// side through the kit's scene step and the raw world's stepSimulation. Both start each run from
// the same pose, put back untimed.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "bench/Physics/PhysicsBenchStart.h"
#include "bench/Support/BenchRatio.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace
{
// Two cars with the same mass, inertia, wheel corners and start pose live in worlds of their own:
// KitCar in a kit scene, RawCar in a btDiscreteDynamicsWorld. The benchmark starts the engine,
// builds both and hands PairedSideBySide three callbacks: step the kit, step Bullet, put both cars
// back. As the worlds outlive a run, the two PutBack methods have to undo the motion a run leaves
// behind. These constants feed both sides; a run is 600 × 0.02 = 12 simulated seconds.
constexpr int kWheelSteps = 600;
constexpr float kWheelStep = 0.02f;
constexpr float kCarMass = 100.0f;
constexpr float kWheelRadius = 0.4f, kWheelTravel = 0.3f;
// The ground's top is at y = 0 and the corners lie at the height of the body's centre, so a raw
// wheel's ray starts 0.6 up and reaches travel + radius = 0.7 down: it meets the ground from the
// first step, with the chassis bottom still 0.35 above it.
const btVector3 kCarStart(0, 0.6f, 0);
const float kWheelCorners[4][3] = {{-0.9f, 0, -1.5f}, {0.9f, 0, -1.5f}, {-0.9f, 0, 1.5f}, {0.9f, 0, 1.5f}};

// The kit side: its own scene with the ground and the car.
struct KitCar
{
    PhysicsKit::Scene* scene = nullptr;
    PhysicsKit::Actor* car = nullptr;

    KitCar()
    {
        scene = PhysicsKit::GetSdk()->CreateScene(PhysicsKit::SceneDesc{});
        scene->SetGravity({0, -10, 0});
        // The actor descriptors hold plain pointers to the shape and body descriptors, so these
        // locals must live until CreateActor has read them.
        PhysicsKit::BoxShapeDesc ground;
        ground.dimensions = {50, 0.5f, 50};
        PhysicsKit::ActorDesc groundActor;
        groundActor.globalPose.position = {0, -0.5f, 0};
        groundActor.shapes.push_back(&ground);
        scene->CreateActor(groundActor);
        PhysicsKit::BodyDesc body;
        body.mass = kCarMass;
        // The inertia of a solid 2 × 0.5 × 4 box of 100 kg, cut to whole numbers: 100 / 12 × (0.5²
        // + 4²) = 135 about x, and likewise 167 about y and 35 about z. RawCar repeats the three
        // numbers, so a new mass or chassis size needs new ones in both places.
        body.massSpaceInertia = {135, 167, 35};
        PhysicsKit::BoxShapeDesc chassis;
        chassis.dimensions = {1, 0.25f, 2};
        PhysicsKit::ActorDesc carActor;
        carActor.body = &body;
        carActor.globalPose.position = {kCarStart.x(), kCarStart.y(), kCarStart.z()};
        carActor.shapes.push_back(&chassis);
        car = scene->CreateActor(carActor);
        for (const auto& corner : kWheelCorners)
        {
            PhysicsKit::WheelShapeDesc wheel;
            wheel.radius = kWheelRadius;
            wheel.suspensionTravel = kWheelTravel;
            // Bullet multiplies its stiffness and damping by the chassis mass, so RawCar's 50 and
            // 6 become 5000 and 600 at 100 kg, the numbers given here. Changing kCarMass alone
            // would part the two.
            wheel.suspension = {5000, 600, 0.5f};
            wheel.wheelFlags = PhysicsKit::kWheelInputLateralSlipVelocity | PhysicsKit::kWheelInputLongitudalSlipVelocity;
            wheel.motorTorque = 50.0f;
            wheel.longitudalTireForceFunction = {1, 20000, 2, 10000, 1};
            wheel.lateralTireForceFunction = {1, 20000, 2, 10000, 1};
            wheel.localPose.position = {corner[0], corner[1], corner[2]};
            car->CreateShape(wheel);
        }
    }
    ~KitCar() { PhysicsKit::GetSdk()->ReleaseScene(*scene); }
    void PutBack()
    {
        car->SetGlobalPose(PhysicsKit::Pose{{0, 0, 0, 1}, {kCarStart.x(), kCarStart.y(), kCarStart.z()}});
        car->SetLinearVelocity({0, 0, 0});
        car->SetAngularVelocity({0, 0, 0});
        car->WakeUp(0.4f);
    }
};

// What a user of raw Bullet writes: a world with the ground and a btRaycastVehicle of four wheels.
struct RawCar
{
    // The order of the members matters: the dispatcher takes the configuration's address and the
    // world those of all four objects above it, so they are built before it and destroyed after
    // it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btBoxShape chassisShape{btVector3(1, 0.25f, 2)};
    std::unique_ptr<btRigidBody> ground, chassis;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    RawCar()
    {
        world.setGravity(btVector3(0, -10, 0));
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
        // Mass 0 makes the body static. It is placed before it is added, since adding computes its
        // bounds in the broadphase from this transform.
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(ground.get());
        btRigidBody::btRigidBodyConstructionInfo info(kCarMass, nullptr, &chassisShape, btVector3(135, 167, 35));
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), kCarStart);
        chassis = std::make_unique<btRigidBody>(info);
        // Bullet puts a body that stays slow to sleep and then skips its work, which would make
        // the raw steps cheaper; the chassis is kept awake throughout.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        // addWheel copies the tuning into the wheel, so these values must be set before the loop
        // below; the travel is in centimetres, 0.3 m being 30.
        tuning.m_suspensionStiffness = 50.0f;
        tuning.m_suspensionDamping = 6.0f;
        tuning.m_maxSuspensionTravelCm = kWheelTravel * 100.0f;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
        // Right is x, up is y and forward is z, which is why the corners with positive z are the
        // ones passed as front wheels.
        vehicle->setCoordinateSystem(0, 1, 2);
        for (const auto& corner : kWheelCorners)
            vehicle->addWheel(btVector3(corner[0], corner[1], corner[2]), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                              kWheelTravel, kWheelRadius, tuning, corner[2] > 0);
        // Bullet takes a force where the kit takes a torque: 50 at a radius of 0.4 is 125. A wheel
        // keeps its force until another is set, so this holds for all runs.
        for (int i = 0; i < vehicle->getNumWheels(); ++i)
            vehicle->applyEngineForce(125.0f, i);
        world.addAction(vehicle.get());
    }
    // The bodies and the vehicle are declared after the world and so die before it. They are taken
    // out here because the world's destructor still visits the objects it holds.
    ~RawCar()
    {
        world.removeAction(vehicle.get());
        world.removeRigidBody(chassis.get());
        world.removeRigidBody(ground.get());
    }
    void PutBack()
    {
        chassis->setWorldTransform(btTransform(btQuaternion::getIdentity(), kCarStart));
        chassis->setLinearVelocity(btVector3(0, 0, 0));
        chassis->setAngularVelocity(btVector3(0, 0, 0));
        // The wheels keep suspension length and speed between steps; without this a run would
        // begin with the last run's compression.
        vehicle->resetSuspension();
    }
};

void StartWheelsOnce()
{
    // The static's initialiser runs once however often the benchmark function is entered. It has
    // to come before KitCar, whose constructor asks for the SDK.
    static const bool started = [] {
        StartPhysicsBenchEngine();
        return true;
    }();
    (void)started;
}

void BM_FourWheeledCarStep_VsRawRaycastVehicle(benchmark::State& state)
{
    StartWheelsOnce();
    KitCar kit;
    RawCar raw;
    PairedSideBySide(
        state, 1, kWheelSteps, 0.0,
        [&] {
            for (int i = 0; i < kWheelSteps; ++i)
            {
                kit.scene->Simulate(kWheelStep);
                kit.scene->FetchResults(true);
            }
        },
        [&] {
            // With 0 substeps Bullet advances by exactly the time given, one step per call. With
            // substeps it would gather time against a fixed step, and rounding could give a call
            // no step or two.
            for (int i = 0; i < kWheelSteps; ++i)
                raw.world.stepSimulation(kWheelStep, 0, kWheelStep);
        },
        [&] {
            kit.PutBack();
            raw.PutBack();
        });
}
BENCHMARK(BM_FourWheeledCarStep_VsRawRaycastVehicle)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
