#pragma once
// What the cloth tests share: a small sheet mesh (with an optional seam), an interactive cloth made
// of it on an active game object, and the messages a log captured; skinned cloths over a renderer
// of the sheet, the skinning buffers they are handed, the cloth scenes' frame and a frame clock.

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace physicstest
{
class ClothTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        ClearScene();
        for (Mesh* mesh : m_Meshes)
            Object::DeleteObject(mesh);
        PhysicsTest::TearDown();
    }
    // A 2 × 2 quad sheet in the xz plane (9 vertices), optionally with its last column's seam:
    // three more vertices at the positions of vertices 2, 5, 8, with their own texture coordinates
    // when seamDiffers; withUV false leaves out the texture coordinates.
    Mesh& MakeSheet(bool normals = true, bool seam = false, bool seamDiffers = false, bool withUV = true)
    {
        std::vector<Vector3f> positions;
        std::vector<Vector2f> uvs;
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 3; ++x)
            {
                positions.emplace_back(float(x) - 1.0f, 0.0f, float(z) - 1.0f);
                uvs.emplace_back(0.5f * float(x), 0.5f * float(z));
            }
        std::vector<uint32_t> indices;
        for (int z = 0; z < 2; ++z)
            for (int x = 0; x < 2; ++x)
            {
                const uint32_t a = uint32_t(z * 3 + x);
                indices.insert(indices.end(), {a, a + 3, a + 1, a + 1, a + 3, a + 4});
            }
        if (seam)
        {
            for (uint32_t kept : {2u, 5u, 8u})
            {
                positions.push_back(positions[kept]);
                uvs.push_back(seamDiffers ? Vector2f(9, 9) : uvs[kept]);
            }
            // The last triangle uses the seam copies, so that they are real vertices of the mesh.
            indices.insert(indices.end(), {9, 4, 10, 10, 4, 11});
        }
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        if (normals)
        {
            std::vector<Vector3f> up(positions.size(), Vector3f(0, 1, 0));
            mesh->SetNormals(up.data(), uint32_t(up.size()));
        }
        if (withUV)
            mesh->SetUV(0, uvs.data(), uint32_t(uvs.size()));
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    InteractiveCloth& AddCloth(Mesh* mesh, const Vector3f& position = Vector3f(0, 5, 0))
    {
        GameObject& gameObject = Scene().MakeActive("cloth");
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        InteractiveCloth& cloth = AddTo<InteractiveCloth>(gameObject);
        cloth.SetMesh(mesh);
        cloth.AfterLoad(0);
        return cloth;
    }
    // The sheet (with a differing seam when asked) pinned along one edge to a rail, inflated, and
    // pulled down hard enough to tear within a few steps.
    InteractiveCloth& AddTearingSheet(bool seam)
    {
        BoxCollider& rail = AddBox("rail", Vector3f(0, 5, -1), Vector3f(2.4f, 0.4f, 0.4f));
        GameObject& gameObject = Scene().MakeActive("cloth");
        gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 5, 0));
        InteractiveCloth& cloth = AddTo<InteractiveCloth>(gameObject);
        cloth.GetAttachedColliders().push_back(ClothAttachment{PPtr<Collider>(&rail), false, false});
        cloth.SetMesh(&MakeSheet(true, seam, seam));
        cloth.SetTearFactor(0.001f);
        cloth.SetPressure(1);
        cloth.SetExternalAcceleration(Vector3f(0, -2000, 0));
        cloth.AfterLoad(0);
        return cloth;
    }
    // Fixed steps until the cloth tears, 20 at most.
    void StepUntilTorn(InteractiveCloth& cloth)
    {
        for (int i = 0; i < 20 && !cloth.IsTorn(); ++i)
        {
            manager->FixedUpdate();
            cloth.FixedUpdate();
        }
    }
    static std::vector<std::string> Messages(const ovrintest::LogCapture& log)
    {
        std::vector<std::string> out;
        for (const auto& entry : log.Entries())
            out.push_back(entry.message);
        return out;
    }

private:
    std::vector<Mesh*> m_Meshes;
};
constexpr int kSkinTestStride = 24; // position, normal

class SkinnedClothTest : public ClothTest
{
protected:
    void TearDown() override
    {
        ClearScene();
        if (m_Time != nullptr)
        {
            SetGameManagerSlot(kTimeManagerSlot, nullptr);
            Object::DeleteObject(m_Time);
        }
        ClothTest::TearDown();
    }
    // A skinned cloth over the mesh on an active game object at position, its renderer first.
    SkinnedCloth& AddSkinnedCloth(Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject& gameObject = Scene().MakeActive("skinned cloth");
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        AddTo<SkinnedMeshRenderer>(gameObject).SetSharedMesh(mesh);
        SkinnedCloth& cloth = AddTo<SkinnedCloth>(gameObject);
        return cloth;
    }
    static SkinnedMeshRenderer& RendererOf(SkinnedCloth& cloth)
    {
        return *cloth.QueryComponent<SkinnedMeshRenderer>();
    }
    // The mesh's vertices moved by offset, with upward normals, as a renderer's skinning buffer holds them.
    static std::vector<uint8_t> SkinnedBuffer(const Mesh& mesh, const Vector3f& offset)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertexPositions(positions.data());
        std::vector<uint8_t> buffer(positions.size() * kSkinTestStride);
        const Vector3f up(0, 1, 0);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const Vector3f p = positions[i] + offset;
            std::memcpy(&buffer[i * kSkinTestStride], &p, sizeof(p));
            std::memcpy(&buffer[i * kSkinTestStride + 12], &up, sizeof(up));
        }
        return buffer;
    }
    static Vector3f At(const std::vector<uint8_t>& buffer, size_t i, size_t offset = 0)
    {
        Vector3f v;
        std::memcpy(&v, &buffer[i * kSkinTestStride + offset], sizeof(v));
        return v;
    }
    static void HandOver(SkinnedCloth& cloth, std::vector<uint8_t>& buffer)
    {
        cloth.SetSkinnedVertices(buffer.data(), buffer.data() + 12, nullptr, kSkinTestStride);
    }
    void StepClothScenes()
    {
        manager->StartClothScenes();
        manager->FinishClothScenes();
    }
    // A clock whose every frame lasts frameStep.
    TimeManager& Clock(float frameStep)
    {
        m_Time = CreateObjectFromCode<TimeManager>();
        SetGameManagerSlot(kTimeManagerSlot, m_Time);
        m_Time->SetFixedFrameStep(frameStep);
        for (int i = 0; i < 3 && m_Time->GetDeltaTime() != frameStep; ++i)
            m_Time->Update();
        EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), frameStep);
        return *m_Time;
    }

private:
    TimeManager* m_Time = nullptr;
};
} // namespace physicstest
