// A mesh collider read from arbitrary bytes as loading reads it, over a mesh read from bytes as a
// file gives it (indices beyond its vertices, line submeshes, non-finite positions), placed and
// scaled from the input on a static actor or a body, cooked, stepped once beside a falling box and
// ray-cast, then its mesh destroyed under it. No input may crash, and no non-finite value may
// reach Bullet: the kit aborts on one here.

#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"

namespace
{
struct World
{
    PhysicsManager* manager;
    MeshCollider* staticCollider;
    MeshCollider* bodyCollider;
    Rigidbody* body;
};

World& StartOnce()
{
    static World world = []
    {
        StartPhysicsForFuzzing();
        World made{CreateObjectFromCode<PhysicsManager>(), nullptr, nullptr, nullptr};
        SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
        made.staticCollider = &fuzzscene::AddTo<MeshCollider>(fuzzscene::MakeActive("floor"));
        GameObject& carried = fuzzscene::MakeActive("carried");
        made.body = &fuzzscene::AddTo<Rigidbody>(carried);
        made.bodyCollider = &fuzzscene::AddTo<MeshCollider>(carried);
        GameObject& box = fuzzscene::MakeActive("box");
        box.QueryComponent<Transform>()->SetPosition(Vector3f(0, 2, 0));
        fuzzscene::AddTo<BoxCollider>(box);
        fuzzscene::AddTo<Rigidbody>(box);
        return made;
    }();
    return world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = StartOnce();
    // A mesh of its own per input, destroyed within it.
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
    fuzzscene::ReadPiece(mesh, data, size, 0);
    MeshCollider& collider = fuzzinput::Take<uint8_t>(data, size) % 2 == 0 ? *world.staticCollider : *world.bodyCollider;
    fuzzscene::ReadPiece(collider, data, size);
    Transform& transform = *collider.GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(TakeFuzzVector(data, size));
    transform.SetLocalScale(TakeFuzzVector(data, size));
    collider.SetMesh(PPtr<Mesh>(&mesh));
    collider.AfterLoad(0);
    if (collider.GetShape() != nullptr)
        fuzzinput::Require(collider.GetKitMesh() != nullptr);
    GetPhysicsLoopEntries().fixedUpdate();
    const Ray ray(TakeFuzzVector(data, size), TakeFuzzVector(data, size));
    RaycastHit hit{};
    if (world.manager->RaycastClosest(ray, fuzzinput::Take<float>(data, size), hit, ~0u))
        fuzzinput::Require(hit.collider != nullptr);
    DestroyObjectImmediate(&mesh);
    fuzzinput::Require(collider.GetShape() == nullptr || collider.GetKitMesh() != nullptr);
    collider.SetMesh(PPtr<Mesh>());
    return 0;
}
