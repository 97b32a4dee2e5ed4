// A character controller read from arbitrary bytes as loading reads them, placed and scaled from
// the input beside a box, then moved by displacements from the input (non-finite ones included).
// No input may crash, and no non-finite value may reach Bullet: the kit aborts on one here.

#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"

namespace
{
struct World
{
    PhysicsManager* manager;
    BoxCollider* box;
    CharacterController* controller;
};

World& StartOnce()
{
    static World world = []
    {
        StartPhysicsForFuzzing();
        World made{CreateObjectFromCode<PhysicsManager>(), nullptr, nullptr};
        SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
        made.box = &fuzzscene::AddTo<BoxCollider>(fuzzscene::MakeActive("box"));
        made.controller = &fuzzscene::AddTo<CharacterController>(fuzzscene::MakeActive("player"));
        return made;
    }();
    return world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = StartOnce();
    fuzzscene::ReadPiece(*world.box, data, size);
    world.box->AfterLoad(0);
    CharacterController& controller = *world.controller;
    fuzzscene::ReadPiece(controller, data, size);
    Transform& transform = *controller.GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(TakeFuzzVector(data, size));
    transform.SetLocalScale(TakeFuzzVector(data, size));
    controller.AfterLoad(0);
    controller.SetStepOffset(fuzzinput::Take<float>(data, size));
    controller.SetRadius(fuzzinput::Take<float>(data, size));
    for (int move = 0; move < 4; ++move)
    {
        const uint32_t flags = controller.Move(TakeFuzzVector(data, size));
        fuzzinput::Require((flags & ~7u) == 0);
        fuzzinput::Require(IsFiniteVector(transform.GetPosition()) || controller.GetKitController() == nullptr);
    }
    return 0;
}
