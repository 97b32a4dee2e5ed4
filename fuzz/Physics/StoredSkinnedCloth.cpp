// A skinned cloth read from arbitrary bytes as loading reads them, over a skinned mesh renderer of a
// small sheet on a game object placed and scaled from the input, made, given skinned vertices from
// the input as the renderer gives them, late-updated and stepped once in its cloth scene. No input
// may crash, and no non-finite value may reach Bullet: the kit aborts on one here.

#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "fuzz/Physics/PhysicsFuzzStart.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kSkinnedFuzzStride = 24; // position, normal

struct SkinnedClothYard
{
    PhysicsManager* manager;
    GameObject* holder;
    Mesh* sheet;
};

SkinnedClothYard& StartSkinnedClothYardOnce()
{
    static SkinnedClothYard yard = []
    {
        StartPhysicsForFuzzing(&RegisterMeshRenderersTypes);
        SkinnedClothYard made{CreateObjectFromCode<PhysicsManager>(), nullptr, CreateObjectFromCode<Mesh>()};
        SetGameManagerSlot(kPhysicsManagerSlot, made.manager);
        made.manager->AfterLoad(0);
        MakeFuzzClothSheet(*made.sheet);
        made.holder = &fuzzscene::MakeActive("skinned cloth");
        fuzzscene::AddTo<SkinnedMeshRenderer>(*made.holder).SetSharedMesh(made.sheet);
        return made;
    }();
    return yard;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SkinnedClothYard& yard = StartSkinnedClothYardOnce();
    Transform& holder = *yard.holder->QueryComponent<Transform>();
    holder.SetPosition(TakeFuzzVector(data, size));
    holder.SetLocalScale(TakeFuzzVector(data, size));
    SkinnedCloth& cloth = fuzzscene::AddTo<SkinnedCloth>(*yard.holder);
    fuzzscene::ReadPiece(cloth, data, size);
    cloth.AfterLoad(0);
    cloth.SetExternalAcceleration(TakeFuzzVector(data, size));
    cloth.SetRandomAcceleration(TakeFuzzVector(data, size));
    // The renderer's skinning buffer: every mesh vertex's position and normal from the input.
    std::vector<uint8_t> skinned(size_t(yard.sheet->GetVertexCount()) * kSkinnedFuzzStride);
    for (size_t at = 0; at + sizeof(Vector3f) <= skinned.size(); at += sizeof(Vector3f))
    {
        const Vector3f v = TakeFuzzVector(data, size);
        std::memcpy(&skinned[at], &v, sizeof(v));
    }
    cloth.LateUpdate();
    SkinnedMeshRenderer& renderer = *yard.holder->QueryComponent<SkinnedMeshRenderer>();
    if (renderer.GetCloth() == &cloth)
        cloth.SetSkinnedVertices(skinned.data(), skinned.data() + 12, nullptr, kSkinnedFuzzStride);
    yard.manager->StartClothScenes();
    yard.manager->FinishClothScenes();
    DestroyObjectImmediate(&cloth);
    return 0;
}
