// A skinned renderer on the OpenGL ES 3.0 device on Mesa: skinned on the GPU (transform feedback)
// its buffer holds what the CPU jobs write into it, within 1e-5 (normals and tangents at unit
// length, as the device's feedback program returns them), and the same with the bones taken from
// an Animator's skeleton.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ovrintest
{
namespace
{
constexpr uint32_t kVertices = 16;

// Builds a 4 by 4 grid whose vertices are blended between two bones. The caller owns the mesh;
// here the fixture deletes it in TearDown.
Mesh* MakeSkinnedGrid()
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<BoneInfluence> skin;
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        positions.emplace_back(float(v % 4) * 0.25f, float(v / 4) * 0.25f, 0.1f * float(v % 3));
        normals.emplace_back(0.0f, 0.6f, 0.8f);
        tangents.emplace_back(1.0f, 0.0f, 0.0f, v % 2 == 0 ? 1.0f : -1.0f);
        // w runs from 0.2 to 0.4. Vertex 3 gets 0.35 on bone 1 and 0.65 on bone 0, so every vertex
        // blends both bones and an exchange of the two would show.
        const float w = 0.2f + 0.05f * float(v % 5);
        skin.push_back({{w, 1.0f - w, 0, 0}, {int32_t(v % 2), int32_t((v + 1) % 2), 0, 0}});
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(positions.data(), kVertices);
    mesh->SetNormals(normals.data(), kVertices);
    mesh->SetTangents(tangents.data(), kVertices);
    const uint32_t triangles[6] = {0, 4, 5, 0, 5, 1};
    EXPECT_TRUE(mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    mesh->SetBindposes(poses, 2);
    EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), kVertices));
    return mesh;
}

// Copies the start of the buffer's stream 0 back to the CPU as floats; bytes has to be a multiple
// of 4 and no more than the stream holds. A failed mapping is reported as a test failure and
// leaves the floats at zero.
std::vector<float> ReadStream0(VBO& buffer, size_t bytes)
{
    std::vector<float> floats(bytes / 4);
    glFinish();
    // Binding to the copy-read target leaves the array buffer and vertex array bindings as the
    // device set them.
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLES3VBO&>(buffer).GetStreamBufferName(0));
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
    EXPECT_NE(mapped, nullptr);
    if (mapped != nullptr)
        std::memcpy(floats.data(), mapped, bytes);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return floats;
}

// Vertices of position, normal, tangent (10 floats): normal and tangent xyz scaled to unit length.
std::vector<float> UnitNormalsAndTangents(std::vector<float> floats)
{
    // With 16 vertices there are 160 floats and v ends at 150. The position at v and the tangent's
    // w at v + 9 are left as they are.
    for (size_t v = 0; v + 10 <= floats.size(); v += 10)
        for (size_t start : {v + 3, v + 6})
        {
            const float length = std::sqrt(floats[start] * floats[start] + floats[start + 1] * floats[start + 1] +
                                           floats[start + 2] * floats[start + 2]);
            // The length test sits in the loop condition, so a zero vector skips the division
            // instead of turning into NaN.
            for (size_t i = start; i < start + 3 && length > 0.0f; ++i)
                floats[i] /= length;
        }
    return floats;
}

// Lives outside the fixture so that the capture-free lambda in SetUp can read it. Each call of the
// hook sees the current value, which lets one test switch paths between frames.
bool s_AllowGPU = false;

class SkinnedMeshRendererGL : public GLES30SceneTest
{
protected:
    void SetUp() override
    {
        StartEngineForTests();
        GLES30SceneTest::SetUp();
        SetCurrentGfxDevice(m_Device);
        GetSkinningSettingsHooks().gpuSkinning = [] { return s_AllowGPU; };
    }
    // The scene goes first, so the renderer is gone before its mesh is deleted and while the
    // device is still current. The base class's tear-down comes last, after the device has been
    // unset.
    void TearDown() override
    {
        GetSkinningSettingsHooks().gpuSkinning = nullptr;
        m_Scene.reset();
        if (m_Mesh != nullptr)
            Object::DeleteObject(m_Mesh);
        SetCurrentGfxDevice(nullptr);
        GLES30SceneTest::TearDown();
    }

    std::unique_ptr<TestScene> m_Scene = std::make_unique<TestScene>();
    Mesh* m_Mesh = nullptr;
};

TEST_F(SkinnedMeshRendererGL, TheGPUPathEqualsTheCPUPath)
{
    m_Mesh = MakeSkinnedGrid();
    const StreamInfo& stream = m_Mesh->GetVertexData().GetStream(0);
    // Position 3, normal 3 and tangent 4 floats make the 10-float vertex that
    // UnitNormalsAndTangents steps by; another channel in this stream would break its offsets.
    ASSERT_EQ(stream.channelMask, (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                      (1u << kVertexChannelTangent))
        << "a skinned mesh keeps the skinned channels alone in stream 0";
    GameObject& object = m_Scene->MakeActive("Skinned");
    GameObject& bone0 = m_Scene->MakeActive("Bone0", &object);
    GameObject& bone1 = m_Scene->MakeActive("Bone1", &object);
    bone0.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.1f, -0.2f, 0.0f));
    bone1.QueryComponent<Transform>()->SetLocalRotation(Normalize(Quaternionf(0.1f, 0.3f, 0.2f, 1.0f)));
    // The uneven scale changes the length of the blended normals, so the comparison really depends
    // on the unit-length step.
    bone1.QueryComponent<Transform>()->SetLocalScale(Vector3f(1.2f, 0.9f, 1.0f));
    SkinnedMeshRenderer& renderer = m_Scene->AddComponent<SkinnedMeshRenderer>(object);
    renderer.SetQuality(2);
    renderer.SetBones({PPtr<Transform>(bone0.QueryComponent<Transform>()), PPtr<Transform>(bone1.QueryComponent<Transform>())});
    renderer.SetSharedMesh(m_Mesh);
    renderer.BecameVisible();
    const size_t bytes = size_t(stream.stride) * kVertices;

    s_AllowGPU = false;
    SkinnedMeshRenderer::UpdateAllSkinning();
    ASSERT_NE(renderer.GetSkinnedBuffer(), nullptr);
    EXPECT_FALSE(renderer.IsSkinnedOnGPU());
    const std::vector<float> cpu = ReadStream0(*renderer.GetSkinnedBuffer(), bytes);

    s_AllowGPU = true;
    SkinnedMeshRenderer::UpdateAllSkinning();
    ASSERT_TRUE(renderer.IsSkinnedOnGPU());
    const std::vector<float> gpu = ReadStream0(*renderer.GetSkinnedBuffer(), bytes);
    ASSERT_EQ(gpu.size(), cpu.size());
    // Positions, and tangents' w, alike; the device's feedback program returns normals and
    // tangents at unit length where the CPU routines leave the blend's length.
    const std::vector<float> cpuUnit = UnitNormalsAndTangents(cpu);
    // Guards against two buffers full of zeros passing as equal.
    bool moved = false;
    for (size_t i = 0; i < cpu.size(); ++i)
    {
        EXPECT_NEAR(gpu[i], cpuUnit[i], 1e-5) << "float " << i;
        moved |= cpu[i] != 0.0f;
    }
    EXPECT_TRUE(moved);

    // The same bones from an Animator's skeleton: the module's skin matrices reach the GPU alike.
    m_Scene->AddComponent<Animator>(object);
    const uint32_t hashes[2] = {Animator::StringToHash("Bone0"), Animator::StringToHash("Bone1")};
    m_Mesh->SetBoneNameHashes(hashes, 2);
    // With the list emptied, the bones can come from the Animator alone; setting the same mesh
    // again makes the renderer bind anew with the hashes just stored.
    renderer.SetBones({});
    renderer.SetSharedMesh(m_Mesh);
    SkinnedMeshRenderer::UpdateAllSkinning();
    ASSERT_TRUE(renderer.IsSkinnedOnGPU());
    ASSERT_NE(renderer.GetBoundAnimator(), nullptr);
    const std::vector<float> animated = ReadStream0(*renderer.GetSkinnedBuffer(), bytes);
    ASSERT_EQ(animated.size(), gpu.size());
    // Tighter than the 1e-5 above, since here both sides come from the GPU path.
    for (size_t i = 0; i < gpu.size(); ++i)
        EXPECT_NEAR(animated[i], gpu[i], 1e-6) << "float " << i;
    // The flag outlives the fixture, so it is put back to its initial value.
    s_AllowGPU = false;
}
}
}
