// Many visible skinned renderers skinned in one frame as jobs on the scheduler's workers, a third
// of them with bones from an Animator's skeleton (whose skin matrices are jobs too): each
// renderer's buffer holds what skinning it alone, with no workers, gives.

#include "Runtime/Animation/Animator.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Renderers 0, 3, 6 and so on up to 21 take their bones from an Animator, 8 of the 24; the other
// 16 are given a list of transforms.
constexpr int kRenderers = 24;
constexpr uint32_t kVertices = 120;

// Builds a mesh weighted to three bones, with the seed shifting heights and weights so that
// neighbouring renderers get different data. The caller owns the mesh and has to delete it.
Mesh& MakeSkinnedMesh(uint32_t seed)
{
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
    std::vector<Vector3f> positions(kVertices), normals(kVertices);
    std::vector<BoneInfluence> skin(kVertices);
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        positions[v] = Vector3f(float(v % 11), float((v + seed) % 5), float(v % 3));
        normals[v] = Vector3f(0, 1, 0);
        // w is 0.25 or 0.75: with seed 1, vertex 0 gets 0.75 on bone 0 and 0.25 on bone 1. The two
        // weights sum to 1 and their bones always differ.
        const float w = 0.25f + 0.5f * float((v + seed) % 2);
        skin[v] = {{w, 1 - w, 0, 0}, {int32_t(v % 3), int32_t((v + 1) % 3), 0, 0}};
    }
    mesh.SetVertices(positions.data(), kVertices);
    mesh.SetNormals(normals.data(), kVertices);
    std::vector<uint32_t> triangles(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i)
        triangles[i] = i;
    mesh.SetTriangles(triangles.data(), kVertices, 0, kPrimitiveTriangles);
    Matrix4x4f poses[3];
    for (Matrix4x4f& pose : poses)
        pose.SetIdentity();
    mesh.SetBindposes(poses, 3);
    mesh.SetBoneWeights(skin.data(), kVertices);
    return mesh;
}

TEST(SkinnedMeshRendererConcurrency, AFrameOfRenderersOnTheWorkersEqualsEachSkinnedAlone)
{
    ovrintest::StartEngineForTests();
    ovrintest::FakeGfxDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    std::vector<Mesh*> meshes;
    std::vector<std::vector<uint8_t>> alone;
    {
        ovrintest::TestScene scene;
        std::vector<SkinnedMeshRenderer*> renderers;
        for (int r = 0; r < kRenderers; ++r)
        {
            GameObject& object = scene.MakeActive("Skinned");
            std::vector<PPtr<Transform>> bones;
            const char* names[3] = {"Bone0", "Bone1", "Bone2"};
            for (int b = 0; b < 3; ++b)
            {
                GameObject& bone = scene.MakeActive(names[b], &object);
                // Each renderer's bones stand elsewhere, for instance renderer 5's third bone at
                // (5, 2, 10), so a buffer filled from another renderer's matrices would not match.
                bone.QueryComponent<Transform>()->SetLocalPosition(Vector3f(float(r), float(b), float(r * b)));
                bones.emplace_back(bone.QueryComponent<Transform>());
            }
            SkinnedMeshRenderer& renderer = scene.AddComponent<SkinnedMeshRenderer>(object);
            renderer.SetQuality(r % 2 == 0 ? 2 : 4);
            meshes.push_back(&MakeSkinnedMesh(uint32_t(r)));
            if (r % 3 == 0)
            {
                scene.AddComponent<Animator>(object);
                // Mesh bone 0 is Bone2, bone 1 is Bone0 and bone 2 is Bone1, so skinning has to go
                // through the hash lookup instead of taking the skeleton's nodes in order.
                const uint32_t hashes[3] = {Animator::StringToHash(names[2]), Animator::StringToHash(names[0]),
                                            Animator::StringToHash(names[1])};
                meshes.back()->SetBoneNameHashes(hashes, 3); // bone order need not be node order
            }
            else
                renderer.SetBones(bones);
            renderer.SetSharedMesh(meshes.back());
            renderers.push_back(&renderer);
        }
        // Alone: no scheduler, so each job runs at once on this thread.
        for (SkinnedMeshRenderer* renderer : renderers)
        {
            ASSERT_TRUE(renderer->SkinNow());
            alone.push_back(static_cast<ovrintest::FakeVBO*>(renderer->GetSkinnedBuffer())->stream0);
            // The result has been copied out, so the buffer is overwritten with zeros; otherwise a
            // frame in which no job wrote would still match the stale data.
            static_cast<ovrintest::FakeVBO*>(renderer->GetSkinnedBuffer())->stream0.assign(4096, 0);
            renderer->BecameVisible();
        }
        // Created only now, so that none of the reference results above can come from a worker,
        // and destroyed again before the scene whose renderers the jobs work on.
        CreateJobScheduler();
        // Nothing moves between the frames, so one set of reference buffers serves all three.
        for (int frame = 0; frame < 3; ++frame)
        {
            SkinnedMeshRenderer::UpdateAllSkinning(); // waits for its group before it returns
            for (int r = 0; r < kRenderers; ++r)
                EXPECT_EQ(static_cast<ovrintest::FakeVBO*>(renderers[size_t(r)]->GetSkinnedBuffer())->stream0,
                          alone[size_t(r)])
                    << "renderer " << r << " frame " << frame;
        }
        DestroyJobScheduler();
    }
    // Deleted after the scene's block has closed, so no renderer of the scene still uses a mesh,
    // and before the recording device is replaced.
    for (Mesh* mesh : meshes)
        Object::DeleteObject(mesh);
    SetCurrentGfxDevice(previous);
}
}
