// An interactive cloth read from arbitrary bytes as loading reads them, over a small sheet mesh on a
// game object placed and scaled from the input, above a floor it may be attached to, then made and
// stepped once with its fixed step and its mesh data processed. No input may crash, and no
// non-finite value may reach Bullet: the kit aborts on one here.

#include "Runtime/MeshTexture/Mesh.h"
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
        // A 2 × 2 quad sheet with a seam copy whose texture coordinates differ: the remap is kept.
        std::vector<Vector3f> positions;
        std::vector<Vector2f> uvs;
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 3; ++x)
            {
                positions.emplace_back(float(x) - 1.0f, 0.0f, float(z) - 1.0f);
                uvs.emplace_back(0.5f * float(x), 0.5f * float(z));
            }
        positions.push_back(positions[8]);
        uvs.emplace_back(9.0f, 9.0f);
        const std::vector<uint32_t> indices{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5,
                                            3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 9};
        const std::vector<Vector3f> up(positions.size(), Vector3f(0, 1, 0));
        made.sheet->SetVertices(positions.data(), uint32_t(positions.size()));
        made.sheet->SetNormals(up.data(), uint32_t(up.size()));
        made.sheet->SetUV(0, uvs.data(), uint32_t(uvs.size()));
        made.sheet->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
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
