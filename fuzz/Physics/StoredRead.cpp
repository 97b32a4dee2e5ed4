// The physics manager, a physic material, each primitive collider, a ray-cast collider and a rigid
// body (carrying the box) read from arbitrary bytes as loading reads them, woken, pushed, then one
// fixed step and ray casts (closest, all hits, a batch). No input may crash, and no non-finite value may reach
// Bullet: the kit aborts on one here.

#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"

namespace
{
// Holds plain pointers to objects made once and read over again by each input, so state an input
// does not overwrite carries into the next run.
struct World
{
    PhysicsManager* manager;
    PhysicMaterial* material;
    std::vector<Collider*> colliders;
    Rigidbody* body;
};

World& StartOnce()
{
    static World world = []
    {
        StartPhysicsForFuzzing();
        World made{CreateObjectFromCode<PhysicsManager>(), CreateObjectFromCode<PhysicMaterial>(), {}, nullptr};
        SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
        GameObject& box = fuzzscene::MakeActive("box");
        made.colliders.push_back(&fuzzscene::AddTo<BoxCollider>(box));
        GameObject& sphere = fuzzscene::MakeActive("sphere");
        made.colliders.push_back(&fuzzscene::AddTo<SphereCollider>(sphere));
        GameObject& capsule = fuzzscene::MakeActive("capsule");
        made.colliders.push_back(&fuzzscene::AddTo<CapsuleCollider>(capsule));
        GameObject& segment = fuzzscene::MakeActive("segment");
        made.colliders.push_back(&fuzzscene::AddTo<RaycastCollider>(segment));
        // The body joins the box's game object, so the box moves with it while the other three
        // colliders have no body.
        made.body = &fuzzscene::AddTo<Rigidbody>(box);
        return made;
    }();
    return world;
}
} // namespace

// Each read advances data and size, so the order of the reads is the input's layout: moving one
// changes what existing inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = StartOnce();
    fuzzscene::ReadPiece(*world.manager, data, size);
    fuzzscene::ReadPiece(*world.material, data, size);
    // The manager and material are read first, so the colliders are woken with those settings
    // already in place.
    for (Collider* collider : world.colliders)
    {
        fuzzscene::ReadPiece(*collider, data, size);
        // An odd byte puts the shared material on the collider; an even one keeps the reference it
        // already has.
        if (fuzzinput::Take<uint8_t>(data, size) % 2 == 1)
            collider->SetMaterial(PPtr<PhysicMaterial>(world.material));
        // Poses and scales from the input, non-finite ones included.
        Transform& transform = *collider->GetGameObject().QueryComponent<Transform>();
        transform.SetPosition(TakeFuzzVector(data, size));
        transform.SetLocalScale(TakeFuzzVector(data, size));
        // Waking comes after the material, position and scale are set, so it meets the input's
        // values, non-finite ones included.
        collider->AfterLoad(0);
    }
    // The body is read and woken after the colliders, when its box already has its new size and
    // pose.
    fuzzscene::ReadPiece(*world.body, data, size);
    world.body->AfterLoad(0);
    world.body->SetVelocity(TakeFuzzVector(data, size));
    // The remainder keeps the mode within 0 to 7, so a byte of 13 gives 5. The force and the
    // torque share it.
    const auto mode = static_cast<ForceMode>(fuzzinput::Take<uint8_t>(data, size) % 8);
    world.body->AddForce(TakeFuzzVector(data, size), mode);
    world.body->AddRelativeTorque(TakeFuzzVector(data, size), mode);
    world.body->MovePosition(TakeFuzzVector(data, size));
    // The velocity, force, torque and move are all requested before this step, so that it has them
    // to work on.
    GetPhysicsLoopEntries().fixedUpdate();
    GetPhysicsLoopEntries().simulatePaused();
    const Ray ray(TakeFuzzVector(data, size), TakeFuzzVector(data, size));
    const float distance = fuzzinput::Take<float>(data, size);
    const uint32_t mask = fuzzinput::Take<uint32_t>(data, size);
    RaycastHit hit{};
    // A miss is a valid result; a reported hit must name its collider.
    if (world.manager->RaycastClosest(ray, distance, hit, mask))
        fuzzinput::Require(hit.collider != nullptr);
    for (const RaycastHit& each : world.manager->RaycastAll(ray, distance, mask))
        fuzzinput::Require(each.collider != nullptr);
    // The first segment is as long as the ray's direction and ignores distance: origin (0, 5, 0)
    // with direction (0, -1, 0) ends at (0, 4, 0). The second takes both ends from the input,
    // start before end, since braces fix the order of evaluation.
    const BatchedRaycast segments[2] = {{0, ray.origin, ray.origin + ray.direction},
                                        {1, TakeFuzzVector(data, size), TakeFuzzVector(data, size)}};
    BatchedRaycastHit hits[2];
    // The hits array has room for one result per segment, so a count above 2 would mean more
    // results than it can hold.
    fuzzinput::Require(GetIRaycast()->BatchRaycast(segments, 2, hits, mask, false) <= 2);
    return 0;
}
