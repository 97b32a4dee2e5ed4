// The mesh's device buffer on the recording device: what each request uploads, what it leaves
// alone, and the load step of a mesh that is not readable.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Gives each test a quad with positions and one uv set, and a fake device that logs what the mesh
// asks of it. The channels left out matter, as several tests request them.
class MeshDeviceBuffer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        // The device must be current before the mesh exists, so that all its device calls are
        // logged.
        SetCurrentGfxDevice(&device);
        mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh->SetVertices(positions, 4);
        mesh->SetUV(0, uvs, 4);
        SetQuadTriangles();
    }
    void TearDown() override
    {
        // The mesh goes while the fake device is still current, so its buffer is given back to the
        // device that made it.
        Object::DeleteObject(mesh);
        SetCurrentGfxDevice(m_Previous);
    }
    // Setting the same indices again still marks them changed, which the tests use to force an
    // index upload.
    void SetQuadTriangles()
    {
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
    }
    // The names of the calls logged since the last look, without their arguments.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const std::string& entry : device.log)
            calls.push_back(entry.substr(0, entry.find(' ')));
        device.log.clear();
        return calls;
    }

    ovrintest::FakeGfxDevice device;
    Mesh* mesh = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
};

using CallList = std::vector<std::string>;

TEST_F(MeshDeviceBuffer, RequestsUploadOnlyWhatChanged)
{
    // The argument is a mask of wanted channels: 0x01 positions, 0x04 colours, 0x08 uvs. Even an
    // empty mask creates the buffer and fills it the first time.
    VBO* buffer = mesh->GetSharedVBO(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Calls(), (CallList{"CreateVBO", "VBO::UpdateVertexData", "VBO::UpdateIndexData"}));
    EXPECT_FALSE(mesh->AreVerticesDirty());
    EXPECT_FALSE(mesh->AreIndicesDirty());
    EXPECT_EQ(mesh->GetSharedVBO(0x01), buffer);
    EXPECT_EQ(Calls(), CallList{});

    // The uvs were not in the buffer yet, so the vertices go up again although none changed.
    // Asking for 0x08 alone afterwards is already covered.
    EXPECT_EQ(mesh->GetSharedVBO(0x09), buffer);
    EXPECT_EQ(Calls(), (CallList{"VBO::UpdateVertexData"}));
    EXPECT_EQ(mesh->GetSharedVBO(0x08), buffer);
    EXPECT_EQ(Calls(), CallList{});

    SetQuadTriangles();
    // Discards what has been logged so far, leaving only the next request to be checked.
    Calls();
    EXPECT_EQ(mesh->GetSharedVBO(0x09), buffer);
    EXPECT_EQ(Calls(), (CallList{"VBO::UpdateIndexData"}));

    // Colours asked of a mesh without them: white ones, kept by the mesh.
    EXPECT_EQ(mesh->GetSharedVBO(0x04), buffer);
    EXPECT_EQ(Calls(), (CallList{"VBO::UpdateVertexData"}));
    EXPECT_NE(mesh->GetAvailableChannels() & 0x04u, 0u);
    // The last vertex is checked to show that the fill reached the end.
    EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<uint32_t>(kVertexChannelColor)[3], 0xFFFFFFFFu);
}

TEST_F(MeshDeviceBuffer, WithoutIndicesThereIsNoBufferAndABufferMadeAgainGetsTheVertices)
{
    ASSERT_NE(mesh->GetSharedVBO(0), nullptr);
    // An array cannot have length 0, so one unused element supplies the pointer while the count
    // passed is 0.
    const uint32_t none[1] = {};
    ASSERT_TRUE(mesh->SetTriangles(none, 0, 0, kPrimitiveTriangles));
    Calls();
    // Removing the indices also deletes the buffer made earlier, at the next request.
    EXPECT_EQ(mesh->GetSharedVBO(0), nullptr);
    EXPECT_EQ(Calls(), (CallList{"DeleteVBO"}));

    // New indices leave the vertices clean; the new buffer still needs them.
    SetQuadTriangles();
    Calls();
    ASSERT_NE(mesh->GetSharedVBO(0), nullptr);
    EXPECT_EQ(Calls(), (CallList{"CreateVBO", "VBO::UpdateVertexData", "VBO::UpdateIndexData"}));

    ASSERT_TRUE(mesh->SetTriangles(none, 0, 0, kPrimitiveTriangles));
    ovrintest::FakeVBO other(device.log);
    // Handing in a buffer does not help: without indices the upload reports failure.
    EXPECT_FALSE(mesh->UploadToVBO(0x01, other));
}

TEST_F(MeshDeviceBuffer, TheVertexRecordDescribesAMissingUV2AsTheUV)
{
    VertexBufferData data = {};
    mesh->FillVertexBufferData(data, 0x01);
    const ChannelInfo& uv = data.channels[kVertexChannelUV];
    const ChannelInfo& uv2 = data.channels[kVertexChannelUV2];
    EXPECT_EQ(std::memcmp(&uv, &uv2, sizeof uv), 0);
    // 0x19 is 0x01 + 0x08 + 0x10: the stream claims the second uv set, while the vertex data
    // itself, checked next, still lacks it.
    EXPECT_EQ(data.streams[0].channelMask, 0x19u);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelUV2));
    IndexBufferData indices = {};
    mesh->FillIndexBufferData(indices);
    EXPECT_EQ(indices.count, 6);
    EXPECT_EQ(indices.topologyMask, 1u);
}

TEST_F(MeshDeviceBuffer, TheLoadStepOfAnUnreadableMeshDropsTheCopiesTheDeviceHolds)
{
    mesh->SetIsReadable(false);
    // The upload happens inside the load step, before the copies are dropped. Afterwards the index
    // count is 0, but the vertex count and channel mask remain.
    mesh->AfterLoad(0);
    EXPECT_NE(mesh->GetSharedVBO(0), nullptr);
    EXPECT_EQ(mesh->GetVertexData().GetDataPointer(), nullptr);
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x0du); // colours added for the device
    EXPECT_NE(mesh->GetRuntimeMeshID(), 0u);
    // The frozen buffer is handed out as it is.
    Calls();
    // The mask asks for normals and tangents the mesh never had. With the vertex copy gone there
    // is nothing to build them from, so the same buffer comes back and no call is made.
    EXPECT_NE(mesh->GetSharedVBO(0x3f), nullptr);
    EXPECT_EQ(Calls(), CallList{});
}

TEST_F(MeshDeviceBuffer, TheLoadStepKeepsWhatAMeshKeepsOrItsSkinNeeds)
{
    const struct
    {
        const char* name;
        // These four set the mesh up; the three on the next line are what must hold after the load
        // step.
        bool readable, keepVertices, keepIndices, skinned;
        bool hasBuffer, hasVertices, hasIndices;
    } cases[] = {
        {"readable", true, false, false, false, true, true, true},
        {"unreadable keeping vertices", false, true, false, false, true, true, false},
        {"unreadable keeping indices", false, false, true, false, true, false, true},
        {"unreadable skinned", false, false, false, true, false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* loaded = CreateObjectFromCode<Mesh>();
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        const uint32_t triangle[3] = {0, 1, 2};
        loaded->SetVertices(positions, 3);
        ASSERT_TRUE(loaded->SetTriangles(triangle, 3, 0, kPrimitiveTriangles));
        if (c.skinned)
        {
            // Zeroed influences are enough, because only the presence of a skin matters here.
            const BoneInfluence skin[3] = {};
            ASSERT_TRUE(loaded->SetBoneWeights(skin, 3));
        }
        loaded->SetIsReadable(c.readable);
        loaded->SetKeepVertices(c.keepVertices);
        loaded->SetKeepIndices(c.keepIndices);
        Calls();
        loaded->AfterLoad(0);
        // Any device call counts as a sign of a buffer. The skinned mesh makes none and keeps both
        // its copies, though it is unreadable.
        EXPECT_EQ(Calls().empty(), !c.hasBuffer);
        EXPECT_EQ(loaded->GetVertexData().GetDataPointer() != nullptr, c.hasVertices);
        EXPECT_EQ(loaded->GetIndexCount() != 0, c.hasIndices);
        Object::DeleteObject(loaded);
    }
}
}
