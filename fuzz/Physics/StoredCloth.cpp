// An interactive cloth read from arbitrary bytes as loading reads them, over a small sheet mesh on a
// game object placed and scaled from the input, above a floor it may be attached to, then made and
// stepped once with its fixed step and its mesh data processed. No input may crash, and no
// non-finite value may reach Bullet: the kit aborts on one here.

#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"

#include <vector>

namespace
{
struct ClothYard
{
    PhysicsManager* manager;
    GameObject* holder;
    Mesh* sheet;
};

ClothYard& StartClothYardOnce()
{
    static ClothYard yard = []
    {
        StartPhysicsForFuzzing();
        ClothYard made{CreateObjectFromCode<PhysicsManager>(), nullptr, CreateObjectFromCode<Mesh>()};
        SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
        made.manager->AfterLoad(0);
        made.manager->SetGravity(Vector3f(0, -10, 0));
        GameObject& floor = fuzzscene::MakeActive("floor");
        floor.QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
        fuzzscene::AddTo<BoxCollider>(floor).SetSize(Vector3f(100, 1, 100));
        MakeFuzzClothSheet(*made.sheet);
        made.holder = &fuzzscene::MakeActive("cloth");
        return made;
    }();
    return yard;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClothYard& yard = StartClothYardOnce();
    Transform& holder = *yard.holder->QueryComponent<Transform>();
    holder.SetPosition(TakeFuzzVector(data, size));
    holder.SetLocalScale(TakeFuzzVector(data, size));
    InteractiveCloth& cloth = fuzzscene::AddTo<InteractiveCloth>(*yard.holder);
    fuzzscene::ReadPiece(cloth, data, size);
    // The stored references name nothing here: the sheet, and the floor as the one attachment.
    cloth.SetMesh(yard.sheet);
    for (ClothAttachment& attachment : cloth.GetAttachedColliders())
        attachment.m_Collider = nullptr;
    cloth.AfterLoad(0);
    cloth.SetExternalAcceleration(TakeFuzzVector(data, size));
    cloth.SetRandomAcceleration(TakeFuzzVector(data, size));
    yard.manager->FixedUpdate();
    cloth.FixedUpdate();
    cloth.ProcessMeshData();
    DestroyObjectImmediate(&cloth);
    return 0;
}
