// A wheel collider read from arbitrary bytes as loading reads them, under a car body placed and
// scaled from the input over a floor, its center and spring set from the input, then made again
// and stepped twice. No input may crash, and no non-finite value may reach Bullet: the kit aborts
// on one here.

#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"

namespace
{
struct Garage
{
    PhysicsManager* manager;
    GameObject* car;
    GameObject* hub;
};

Garage& StartGarageOnce()
{
    static Garage garage = []
    {
        StartPhysicsForFuzzing();
        Garage made{CreateObjectFromCode<PhysicsManager>(), nullptr, nullptr};
        SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
        made.manager->AfterLoad(0);
        made.manager->SetGravity(Vector3f(0, -10, 0));
        GameObject& floor = fuzzscene::MakeActive("floor");
        floor.QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
        fuzzscene::AddTo<BoxCollider>(floor).SetSize(Vector3f(100, 1, 100));
        made.car = &fuzzscene::MakeActive("car");
        fuzzscene::AddTo<Rigidbody>(*made.car).AfterLoad(0);
        made.hub = &fuzzscene::MakeActive("hub");
        made.hub->QueryComponent<Transform>()->SetParent(made.car->QueryComponent<Transform>());
        return made;
    }();
    return garage;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Garage& garage = StartGarageOnce();
    WheelCollider& wheel = fuzzscene::AddTo<WheelCollider>(*garage.hub);
    Transform& car = *garage.car->QueryComponent<Transform>();
    car.SetPosition(TakeFuzzVector(data, size));
    car.SetLocalScale(TakeFuzzVector(data, size));
    fuzzscene::ReadPiece(wheel, data, size);
    wheel.AfterLoad(0);
    wheel.SetCenter(TakeFuzzVector(data, size));
    const Vector3f spring = TakeFuzzVector(data, size);
    wheel.SetSuspensionSpring(JointSpring{spring.x, spring.y, spring.z});
    wheel.SetMass(fuzzinput::Take<float>(data, size));
    wheel.Rebuild();
    for (int step = 0; step < 2; ++step)
        garage.manager->FixedUpdate();
    DestroyObjectImmediate(&wheel);
    return 0;
}
