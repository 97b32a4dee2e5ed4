// A hinge, fixed, spring, character or configurable joint (the first byte chooses) read from arbitrary bytes as loading reads them, on
// a body placed and scaled from the input and tied to a second body, its anchor, axis and collision
// switch set from the input, then stepped twice (a break included). No input may crash, and no non-finite value may reach Bullet:
// the kit aborts on one here.

#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"

namespace
{
struct World
{
    PhysicsManager* manager;
    GameObject* door;
    Rigidbody* frame;
};

World& StartOnce()
{
    static World world = []
    {
        StartPhysicsForFuzzing();
        World made{CreateObjectFromCode<PhysicsManager>(), nullptr, nullptr};
        SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
        made.manager->AfterLoad(0);
        made.door = &fuzzscene::MakeActive("door");
        fuzzscene::AddTo<Rigidbody>(*made.door).AfterLoad(0);
        made.frame = &fuzzscene::AddTo<Rigidbody>(fuzzscene::MakeActive("frame"));
        made.frame->AfterLoad(0);
        return made;
    }();
    return world;
}

template <class JointClass>
void RunJoint(World& world, const uint8_t* data, size_t size)
{
    // A broken joint destroys its component: each input gets a new one.
    JointClass& joint = fuzzscene::AddTo<JointClass>(*world.door);
    joint.SetConnectedBody(world.frame);
    Transform& transform = *world.door->QueryComponent<Transform>();
    transform.SetPosition(TakeFuzzVector(data, size));
    transform.SetLocalScale(TakeFuzzVector(data, size));
    fuzzscene::ReadPiece(joint, data, size);
    const int32_t jointID = joint.GetInstanceID();
    joint.SetAnchor(TakeFuzzVector(data, size));
    joint.SetAxis(TakeFuzzVector(data, size));
    joint.SetEnableCollision((fuzzinput::Take<uint8_t>(data, size) & 1) != 0);
    joint.Create();
    for (int step = 0; step < 2; ++step)
        world.manager->FixedUpdate();
    if (JointClass* live = ObjectCast<JointClass>(Object::FindByInstanceIDUnlocked(jointID)))
        DestroyObjectImmediate(live);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = StartOnce();
    switch (fuzzinput::Take<uint8_t>(data, size) % 5)
    {
    case 0:
        RunJoint<HingeJoint>(world, data, size);
        break;
    case 1:
        RunJoint<FixedJoint>(world, data, size);
        break;
    case 2:
        RunJoint<SpringJoint>(world, data, size);
        break;
    case 3:
        RunJoint<CharacterJoint>(world, data, size);
        break;
    default:
        RunJoint<ConfigurableJoint>(world, data, size);
    }
    return 0;
}
