// Rigid bodies side by side with raw Bullet: a pyramid of 500 boxes stepped 600 fixed steps through
// the physics manager (with the write-back into transforms and report gathering) against the same
// world stepped with raw stepSimulation; the report dispatch of 1,000 resting boxes against the
// bare step of the same world (reported); a chain of 100 hinged boxes stepped 600 times against the
// same hinges as raw Bullet constraints; and welding 65,536 vertices against a sort-and-unique.
// Both sides start each run from the same poses, put back untimed.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/VertexWelding.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "bench/Physics/PhysicsBenchStart.h"
#include "bench/Support/BenchCensus.h"
#include "bench/Support/BenchRatio.h"
#include "tests/Physics/RawBulletPyramid.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kPyramidRows = 31; // 496 boxes
constexpr int kSteps = 600;
constexpr float kStep = 0.02f;

// One world of boxes at the given positions, through the engine and raw.
struct BodyWorld
{
    std::vector<PhysicsKit::Vec3> positions;
    std::vector<Rigidbody*> bodies;
    std::unique_ptr<physicstest::RawBulletPyramid> raw;

    void DestroyBodies()
    {
        for (Rigidbody* body : bodies)
            DestroyObjectImmediate(&body->GetGameObject());
        bodies.clear();
    }

    void PutBack()
    {
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const PhysicsKit::Vec3& p = positions[i];
            bodies[i]->SetPosition(Vector3f(p.x, p.y, p.z));
            bodies[i]->SetRotation(Quaternionf(0, 0, 0, 1));
            bodies[i]->SetVelocity(Vector3f(0, 0, 0));
            bodies[i]->SetAngularVelocity(Vector3f(0, 0, 0));
            bodies[i]->WakeUp();
            btRigidBody& body = *raw->bodies[i];
            body.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), btVector3(p.x, p.y, p.z)));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.activate(true);
        }
    }
};

PhysicsManager& StartBodiesOnce()
{
    static PhysicsManager* manager = KeptOnPurpose("the ground every body benchmark's boxes rest on", [] {
        StartPhysicsBenchEngine();
        auto* made = CreateObjectFromCode<PhysicsManager>();
        SetGameManagerSlot(kPhysicsManagerSlot, made);
        made->SetGravity(Vector3f(0, -10, 0));
        GameObject* ground = CreateActiveGameObjectWithComponents("ground", "Transform", "BoxCollider", nullptr);
        ground->QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
        ground->QueryComponent<BoxCollider>()->SetSize(Vector3f(400, 1, 400));
        return made;
    });
    return *manager;
}

BodyWorld MakeBodyWorld(const std::vector<PhysicsKit::Vec3>& positions, uint16_t actorGroup)
{
    BodyWorld world;
    world.positions = positions;
    for (const PhysicsKit::Vec3& p : positions)
    {
        GameObject* box = CreateActiveGameObjectWithComponents("box", "Transform", "BoxCollider", "Rigidbody", nullptr);
        box->QueryComponent<Transform>()->SetPosition(Vector3f(p.x, p.y, p.z));
        box->QueryComponent<BoxCollider>()->SetSize(Vector3f(1, 1, 1));
        auto* body = box->QueryComponent<Rigidbody>();
        body->GetActor()->SetGroup(actorGroup);
        world.bodies.push_back(body);
    }
    world.raw = std::make_unique<physicstest::RawBulletPyramid>(positions, -10.0f, *GetPhysicsSDK());
    return world;
}

// A world a benchmark keeps from run to run, made by its first run and gone after its last: left,
// its bodies would be stepped by every later benchmark's manager. The ground, which the benchmarks
// here share, stays.
template <class Make> BodyWorld& WorldKeptForThisBenchmark(Make make)
{
    static BodyWorld* world = nullptr;
    if (world == nullptr)
    {
        world = new BodyWorld(make());
        AfterThisBenchmark([] {
            world->DestroyBodies();
            delete world;
            world = nullptr;
        });
    }
    return *world;
}

// The manager's fixed steps against the raw world's, each run from the same poses.
void StepSideBySide(benchmark::State& state, PhysicsManager& manager, BodyWorld& world, int steps, double goal)
{
    PairedSideBySide(
        state, 1, steps, goal,
        [&] {
            for (int i = 0; i < steps; ++i)
                manager.FixedUpdate();
        },
        [&] {
            for (int i = 0; i < steps; ++i)
                world.raw->Step(kStep);
        },
        [&] { world.PutBack(); });
}

// 100 boxes in a row high above the ground, each hinged about Z to the one before, the first to the
// world; the raw side holds the same bodies with the same btHingeConstraints. Made and destroyed
// here, before the other worlds exist, so that neither side steps anything else.
void BM_HingeChainOfAHundredLinks_VsRawBulletHinges(benchmark::State& state)
{
    PhysicsManager& manager = StartBodiesOnce();
    constexpr int kLinks = 100;
    constexpr float kSpacing = 1.1f;
    std::vector<PhysicsKit::Vec3> positions;
    for (int i = 0; i < kLinks; ++i)
        positions.push_back({float(i) * kSpacing - 600.0f, 60.0f, 0.0f});
    BodyWorld world = MakeBodyWorld(positions, 0);
    std::vector<std::unique_ptr<btHingeConstraint>> rawHinges;
    const btVector3 axis(0, 0, 1);
    for (int i = 0; i < kLinks; ++i)
    {
        std::string error;
        auto* hinge = static_cast<HingeJoint*>(
            AddComponentByClassName(world.bodies[size_t(i)]->GetGameObject(), "HingeJoint", error));
        hinge->SetConnectedBody(i > 0 ? world.bodies[size_t(i) - 1] : nullptr);
        hinge->SetAnchor(Vector3f(-kSpacing * 0.5f, 0, 0));
        hinge->SetAxis(Vector3f(0, 0, 1));
        hinge->Create();
        btRigidBody& own = *world.raw->bodies[size_t(i)];
        const btVector3 ownPivot(-kSpacing * 0.5f, 0, 0);
        if (i == 0)
            rawHinges.push_back(std::make_unique<btHingeConstraint>(own, ownPivot, axis));
        else
            rawHinges.push_back(std::make_unique<btHingeConstraint>(
                own, *world.raw->bodies[size_t(i) - 1], ownPivot, btVector3(kSpacing * 0.5f, 0, 0), axis, axis));
        world.raw->world.addConstraint(rawHinges.back().get(), true);
    }
    StepSideBySide(state, manager, world, kSteps, 1.1);
    for (auto& hinge : rawHinges)
        world.raw->world.removeConstraint(hinge.get());
    world.DestroyBodies();
}
BENCHMARK(BM_HingeChainOfAHundredLinks_VsRawBulletHinges)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PyramidThroughTheManager_VsRawStepSimulation(benchmark::State& state)
{
    PhysicsManager& manager = StartBodiesOnce();
    BodyWorld& world = WorldKeptForThisBenchmark([] { return MakeBodyWorld(physicstest::PyramidPositions(kPyramidRows), 0); });
    StepSideBySide(state, manager, world, kSteps, 1.1);
}
BENCHMARK(BM_PyramidThroughTheManager_VsRawStepSimulation)->Unit(benchmark::kMillisecond)->Iterations(2);

// 1,000 boxes resting side by side on the ground, each pair with the ground reporting every step.
void BM_ReportDispatchOfAThousandPairs_VsBareStep(benchmark::State& state)
{
    PhysicsManager& manager = StartBodiesOnce();
    BodyWorld& world = WorldKeptForThisBenchmark([] {
        std::vector<PhysicsKit::Vec3> positions;
        for (int i = 0; i < 1000; ++i)
            positions.push_back({float(i % 40) * 2.0f + 200.0f, 0.5f, float(i / 40) * 2.0f});
        return MakeBodyWorld(positions, 2);
    });
    constexpr int kReportSteps = 60;
    StepSideBySide(state, manager, world, kReportSteps, 0.0);
}
BENCHMARK(BM_ReportDispatchOfAThousandPairs_VsBareStep)->Unit(benchmark::kMillisecond)->Iterations(2);


// What a user would write: sort (position bits, index) pairs, keep each run's first, remap.
__attribute__((noinline)) size_t SortAndUnique(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices)
{
    struct Keyed
    {
        uint32_t bits[3];
        uint32_t index;
    };
    std::vector<Keyed> keyed(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        std::memcpy(keyed[i].bits, &positions[i], sizeof(keyed[i].bits));
        keyed[i].index = uint32_t(i);
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::memcmp(a.bits, b.bits, sizeof(a.bits)) < 0 || (std::memcmp(a.bits, b.bits, sizeof(a.bits)) == 0 && a.index < b.index);
    });
    std::vector<uint16_t> remap(positions.size());
    std::vector<Vector3f> kept;
    for (size_t i = 0; i < keyed.size(); ++i)
    {
        if (i == 0 || std::memcmp(keyed[i].bits, keyed[i - 1].bits, sizeof(keyed[i].bits)) != 0)
            kept.push_back(positions[keyed[i].index]);
        remap[keyed[i].index] = uint16_t(kept.size() - 1);
    }
    for (uint16_t& index : indices)
        index = remap[index];
    positions.swap(kept);
    return positions.size();
}

void BM_WeldSixtyFiveThousandVertices_VsSortAndUnique(benchmark::State& state)
{
    // A render mesh's seams: every position three times, shuffled.
    std::vector<Vector3f> source;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    for (int i = 0; i < 65536 / 3; ++i)
    {
        const Vector3f p(coordinate(random), coordinate(random), coordinate(random));
        source.insert(source.end(), {p, p, p});
    }
    while (source.size() < 65536)
        source.push_back(Vector3f(coordinate(random), 0, 0));
    std::shuffle(source.begin(), source.end(), random);
    std::vector<uint16_t> sourceIndices(source.size());
    for (size_t i = 0; i < sourceIndices.size(); ++i)
        sourceIndices[i] = uint16_t(i);
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices, remap;
    size_t kept = 0;
    auto fresh = [&] {
        positions = source;
        indices = sourceIndices;
    };
    fresh();
    PairedSideBySide(
        state, 5, double(source.size()), 1.0,
        [&] {
            WeldVertexPositions(positions, indices, remap);
            kept += positions.size();
        },
        [&] { kept += SortAndUnique(positions, indices); }, fresh);
    KeepValue(kept);
}
BENCHMARK(BM_WeldSixtyFiveThousandVertices_VsSortAndUnique)->Unit(benchmark::kMillisecond);
} // namespace
