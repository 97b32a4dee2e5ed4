// The mesh filter's hand-over, what a mesh renderer draws and bounds (deleted meshes, meshes
// without sub-meshes, scaled copies) and how runs of instances batch, on the recording device.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Bits for the channel masks given to Batch. How many are set matters as well as which, since the
// dynamic batching limit depends on the number of channels.
constexpr uint32_t kPositions = 1u << 0;
constexpr uint32_t kNormals = 1u << 1;
constexpr uint32_t kColors = 1u << 2;
constexpr uint32_t kUVs = 1u << 3;

// Runs each test on a recording device with dynamic batching switched on. Tests build meshes and
// renderers with the Make helpers, draw them through Batch and compare its three counts.
class MeshRendererTest : public ::testing::Test
{
protected:
    // The device current before the test is remembered so that TearDown can put it back; the
    // fixture's own device dies with the fixture.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&device);
        settings = CreateObjectFromCode<BuildSettings>();
        settings->enableDynamicBatching = true;
        SetGameManagerSlot(kBuildSettingsSlot, settings);
    }
    void TearDown() override
    {
        // Some tests delete their meshes themselves. Looking each one up by instance ID yields
        // null for those, so none is deleted twice.
        for (int32_t id : m_Meshes)
            if (Mesh* mesh = ResolveInstanceIDAs<Mesh>(id))
                Object::DeleteObject(mesh);
        SetGameManagerSlot(kBuildSettingsSlot, nullptr);
        Object::DeleteObject(settings);
        SetCurrentGfxDevice(m_Previous);
    }

    // A mesh of vertexCount vertices (positions, normals, colours, uvs) with one sub-mesh whose
    // indices cycle over them.
    Mesh& MakeMesh(uint32_t vertexCount, uint32_t indexCount, int topology = kPrimitiveTriangles)
    {
        // vertexCount must not be zero when there are indices, as they are taken modulo it.
        // Indices may outnumber vertices: 6 over 4 vertices give 0, 1, 2, 3, 0, 1, which lets a
        // small mesh reach the index limits.
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        // The ID is kept rather than the pointer, because a test may delete the mesh before
        // TearDown.
        m_Meshes.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> positions(vertexCount), normals(vertexCount, Vector3f(0, 0, 1));
        std::vector<Vector2f> uvs(vertexCount);
        std::vector<ColorRGBA32> colors(vertexCount);
        // Rows of seven along x, with z cycling through 0, 1 and 2: vertex 8 is at (1, 1, 2).
        // Fourteen vertices fill the rows y = 0 and y = 1, so different vertex ranges have
        // different bounds.
        for (uint32_t v = 0; v < vertexCount; ++v)
            positions[v] = Vector3f(float(v % 7), float(v / 7), float(v % 3));
        mesh->SetVertices(positions.data(), vertexCount);
        mesh->SetNormals(normals.data(), vertexCount);
        mesh->SetUV(0, uvs.data(), vertexCount);
        mesh->SetColors32(colors.data(), vertexCount);
        std::vector<uint32_t> indices(indexCount);
        for (uint32_t i = 0; i < indexCount; ++i)
            indices[i] = i % vertexCount;
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), indexCount, 0, topology));
        return *mesh;
    }
    // The renderer is added before the filter gets its mesh, so SetSharedMesh finds a renderer to
    // hand it to. The first test also covers the opposite order.
    MeshRenderer& MakeRenderer(Mesh& mesh, const char* name = "Drawn")
    {
        GameObject& gameObject = scene.MakeActive(name);
        MeshFilter& filter = scene.AddComponent<MeshFilter>(gameObject);
        MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(gameObject);
        filter.SetSharedMesh(PPtr<Mesh>(&mesh));
        return renderer;
    }
    // The world matrix is the identity whatever the object's transform says. subset picks the
    // sub-mesh to draw.
    static BatchInstance Instance(MeshRenderer& renderer, int subset = 0)
    {
        BatchInstance instance{};
        instance.worldMatrix.SetIdentity();
        instance.renderer = &renderer;
        instance.subsetIndex = subset;
        return instance;
    }
    // Draws through RenderBatch; answers {batches, parts merged into them, draws one by one}.
    std::vector<int> Batch(const std::vector<BatchInstance>& instances, uint32_t channelMask)
    {
        VertexChannelAssigns channels;
        channels.sourceMask = channelMask;
        channels.targetMask = channelMask;
        // The log and the counters are both cleared first, so the result describes this call only,
        // and a test may read the log afterwards for the same draws.
        device.log.clear();
        GfxDeviceStats& stats = device.GetFrameStats();
        stats.ResetDrawCounters();
        MeshRenderer::RenderBatch(instances.data(), int(instances.size()), channels);
        // rfind with position 0 can match only at the start, so this counts the entries that begin
        // with the call's name. Merged parts do not appear among them: a batch of two gives {1, 2,
        // 0}.
        const int single = int(std::count_if(device.log.begin(), device.log.end(), [](const std::string& entry) {
            return entry.rfind("VBO::DrawVBO", 0) == 0;
        }));
        return {stats.batches, stats.batchedDrawCalls, single};
    }

    ovrintest::FakeGfxDevice device;
    ovrintest::TestScene scene;
    BuildSettings* settings = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
    // Instance IDs of the meshes made by MakeMesh. Scaled copies made by a renderer are not listed
    // here.
    std::vector<int32_t> m_Meshes;
};

using Counts = std::vector<int>;

TEST_F(MeshRendererTest, TheFilterHandsItsMeshToTheRendererAndADeletedMeshDrawsNothing)
{
    Mesh& first = MakeMesh(3, 3);
    Mesh& second = MakeMesh(4, 6);
    MeshRenderer& renderer = MakeRenderer(first);
    EXPECT_EQ(renderer.GetMeshForRendering(), &first);

    // A renderer added after the filter is given its mesh once the filter re-offers it.
    GameObject& late = scene.MakeActive("Late");
    MeshFilter& filter = scene.AddComponent<MeshFilter>(late);
    filter.SetSharedMesh(PPtr<Mesh>(&second));
    MeshRenderer& added = scene.AddComponent<MeshRenderer>(late); // "OnDidAddComponent"
    EXPECT_EQ(added.GetMeshForRendering(), &second);

    // A run of one instance is a plain draw and not a batch of one.
    EXPECT_EQ(Batch({Instance(renderer)}, kPositions), (Counts{0, 0, 1}));
    // The mesh is deleted without telling the filter or the renderer, which must then find no mesh
    // instead of following a stale pointer.
    Object::DeleteObject(&first);
    EXPECT_EQ(renderer.GetMeshForRendering(), nullptr);
    EXPECT_EQ(Batch({Instance(renderer)}, kPositions), (Counts{0, 0, 0}));
    renderer.UpdateLocalAABB();
    // The bounds shrink to nothing and do not keep the size of the deleted mesh.
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetExtent(), Vector3f(0, 0, 0));

    // Losing its mesh does not disable the renderer for good: a new one from the filter draws
    // again.
    renderer.GetGameObjectPtr()->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&second));
    EXPECT_EQ(Batch({Instance(renderer)}, kPositions), (Counts{0, 0, 1}));
}

TEST_F(MeshRendererTest, AMeshWithoutSubMeshesDrawsNothingAndBoundsNothing)
{
    Mesh& mesh = MakeMesh(4, 6);
    MeshRenderer& renderer = MakeRenderer(mesh);
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 0);
    renderer.SetSubsetIndex(1, 5); // past the last: the last
    renderer.UpdateLocalAABB();
    // The mesh has a single sub-mesh, so index 5 falls back to sub-mesh 0 and the union of both
    // materials is just that sub-mesh's box.
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetCenter(), mesh.GetSubMesh(0).localAABB.GetCenter());

    mesh.SetSubMeshCount(0, false);
    VertexChannelAssigns channels;
    channels.sourceMask = kPositions;
    device.log.clear();
    renderer.Render(0, channels);
    renderer.ClearSubsetIndices();
    // With no sub-mesh left there is no last one to fall back to, so both subset 0 and the
    // out-of-range subset 3 must be skipped.
    EXPECT_EQ(Batch({Instance(renderer), Instance(renderer, 3)}, kPositions), (Counts{0, 0, 0}));
    // One material and several are both tried, as several need a union of boxes, and a union over
    // no sub-meshes must still come out as zero.
    for (int materials : {1, 2})
    {
        renderer.SetMaterialCount(materials);
        for (int i = 0; i < materials; ++i)
            renderer.SetSubsetIndex(i, i);
        renderer.UpdateLocalAABB();
        EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetCenter(), Vector3f(0, 0, 0)) << materials;
        EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetExtent(), Vector3f(0, 0, 0)) << materials;
    }
    for (const std::string& entry : device.log)
        EXPECT_NE(entry.rfind("VBO::DrawVBO", 0), 0u) << entry;
}

TEST_F(MeshRendererTest, SeveralMaterialsBoundTheUnionOfTheirSubMeshes)
{
    // Sub-mesh 0 uses vertices 0 to 5, spanning (0, 0, 0) to (5, 0, 2). Sub-mesh 1 uses 7, 8 and
    // 13, spanning (0, 1, 1) to (6, 1, 2). The union, (0, 0, 0) to (6, 1, 2), equals neither box,
    // so bounds taken from one sub-mesh alone would fail.
    Mesh& mesh = MakeMesh(14, 6);
    mesh.SetSubMeshCount(2, false);
    const uint32_t second[3] = {7, 8, 13};
    ASSERT_TRUE(mesh.SetTriangles(second, 3, 1, kPrimitiveTriangles));
    MeshRenderer& renderer = MakeRenderer(mesh);
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 0);
    renderer.SetSubsetIndex(1, 1);
    renderer.UpdateLocalAABB();
    const AABB& a = mesh.GetSubMesh(0).localAABB;
    const AABB& b = mesh.GetSubMesh(1).localAABB;
    const Vector3f low = Min(a.GetMin(), b.GetMin()), high = Max(a.GetMax(), b.GetMax());
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMin(), low);
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMax(), high);
}

TEST_F(MeshRendererTest, DynamicBatchesKeepToTheirVertexChannelAndIndexLimits)
{
    // Two renderers with separate meshes of equal vertex count, whose index counts may differ so
    // that a total can land exactly on a limit or one past it.
    struct Case
    {
        const char* what;
        uint32_t vertices;
        uint32_t indices[2];
        int topology;
        uint32_t channels;
        Counts counts; // batches, merged parts, draws one by one
    };
    // Each limit is tried on both sides. 300 vertices with 3 channels (900 values) merge, with 4
    // (1200) they do not, and 301 are too many even with one channel. Indices are summed over the
    // run: 16000 + 16000 merge, one more does not. Strips add 1 for the first part and 3 for the
    // next: 15999 + 16001 = 32000 fits, while 15999 + 16002 = 32001 does not. Points are used for
    // the index cases because any count of them is valid.
    const Case cases[] = {
        {"300 vertices, 3 channels", 300, {300, 300}, kPrimitiveTriangles, kPositions | kNormals | kUVs, {1, 2, 0}},
        {"300 vertices, 4 channels", 300, {300, 300}, kPrimitiveTriangles, kPositions | kNormals | kUVs | kColors, {0, 0, 2}},
        {"301 vertices", 301, {303, 303}, kPrimitiveTriangles, kPositions, {0, 0, 2}},
        {"32000 indices", 200, {16000, 16000}, kPrimitivePoints, kPositions, {1, 2, 0}},
        {"32001 indices", 200, {16000, 16001}, kPrimitivePoints, kPositions, {0, 0, 2}},
        {"strips count 1 and 3 more", 200, {15998, 15998}, kPrimitiveTriangleStripDeprecated, kPositions, {1, 2, 0}},
        {"strips past the limit", 200, {15998, 15999}, kPrimitiveTriangleStripDeprecated, kPositions, {0, 0, 2}},
        {"line strips never", 100, {100, 100}, kPrimitiveLineStrip, kPositions, {0, 0, 2}},
    };
    for (const Case& c : cases)
    {
        MeshRenderer& a = MakeRenderer(MakeMesh(c.vertices, c.indices[0], c.topology), "A");
        MeshRenderer& b = MakeRenderer(MakeMesh(c.vertices, c.indices[1], c.topology), "B");
        EXPECT_EQ(Batch({Instance(a), Instance(b)}, c.channels), c.counts) << c.what;
    }
    // Thirty vertices and indices are far inside every limit, so only the setting can keep these
    // two apart.
    settings->enableDynamicBatching = false;
    MeshRenderer& a = MakeRenderer(MakeMesh(30, 30), "A");
    MeshRenderer& b = MakeRenderer(MakeMesh(30, 30), "B");
    EXPECT_EQ(Batch({Instance(a), Instance(b)}, kPositions), (Counts{0, 0, 2})) << "switched off";
}

TEST_F(MeshRendererTest, ASubMeshPastItsVertexDataIsLeftOutOfTheBatchWithAnErrorNamingTheMesh)
{
    MeshRenderer& a = MakeRenderer(MakeMesh(30, 30), "A");
    Mesh& damaged = MakeMesh(30, 30);
    // The error must name the mesh, so it needs a name to look for.
    damaged.SetName("Damaged");
    MeshRenderer& b = MakeRenderer(damaged, "B");
    MeshRenderer& c = MakeRenderer(MakeMesh(30, 30), "C");
    // A stored sub-mesh range reaching ten vertices past the mesh's thirty.
    damaged.SetSubMeshVertexRangeAndBounds(0, 10, 30, damaged.GetSubMesh(0).localAABB);
    ovrintest::LogCapture log;
    // The damaged part is neither merged nor drawn alone, and it does not split the run: A and C
    // on either side of it still form one batch of two.
    EXPECT_EQ(Batch({Instance(a), Instance(b), Instance(c)}, kPositions), (Counts{1, 2, 0}));
    EXPECT_EQ(1u, log.CountMessagesContaining("Mesh 'Damaged' has a sub-mesh past its vertex data"));
    const std::vector<ovrintest::CapturedLogEntry> entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    // The log entry carries the mesh's instance ID too, which ties the message to the object
    // itself.
    EXPECT_EQ(damaged.GetInstanceID(), entries.back().instanceID);
}

TEST_F(MeshRendererTest, ARunWhoseOthersLackAMeshDrawsTheSurvivorAlone)
{
    Mesh& gone = MakeMesh(30, 30);
    MeshRenderer& survivor = MakeRenderer(MakeMesh(30, 30), "Survivor");
    MeshRenderer& first = MakeRenderer(gone, "First");
    MeshRenderer& second = MakeRenderer(gone, "Second");
    Object::DeleteObject(&gone);
    // The survivor stands between two instances whose shared mesh is gone. With one usable part
    // left the run falls back to a single draw, with no batch counted.
    EXPECT_EQ(Batch({Instance(first), Instance(survivor), Instance(second)}, kPositions), (Counts{0, 0, 1}));
}

TEST_F(MeshRendererTest, StaticBatchesSplitBeforeTheInstanceThatCrossesTheIndexLimit)
{
    struct Case
    {
        std::vector<uint32_t> subMeshIndices;
        Counts counts;
    };
    // 48000 indices still merge and 49153 do not. In the last case 16000 + 16000 stay together and
    // adding 17153 would make 49153, so the run is cut before the third instance, which is then
    // alone.
    const Case cases[] = {
        {{16000, 16000, 16000}, {1, 3, 0}},
        {{24576, 24577}, {0, 0, 2}},       // 49153: each alone
        {{16000, 16000, 17153}, {1, 2, 1}}, // the third crosses: a batch of two, then one alone
    };
    for (const Case& c : cases)
    {
        // One shared mesh with a sub-mesh per instance, as a static batch has.
        uint32_t total = 0;
        for (uint32_t count : c.subMeshIndices)
            total += count;
        // 400 vertices are past the 300 a dynamic batch accepts, so although dynamic batching is
        // on, the merging seen here can only be static. The three indices are placeholders that
        // the loop replaces for sub-mesh 0.
        Mesh& mesh = MakeMesh(400, 3);
        mesh.SetSubMeshCount(uint32_t(c.subMeshIndices.size()), true);
        std::vector<BatchInstance> instances;
        for (size_t s = 0; s < c.subMeshIndices.size(); ++s)
        {
            std::vector<uint32_t> indices(c.subMeshIndices[s]);
            for (uint32_t i = 0; i < indices.size(); ++i)
                indices[i] = i % 400;
            ASSERT_TRUE(mesh.SetTriangles(indices.data(), uint32_t(indices.size()), uint32_t(s), kPrimitivePoints));
            MeshRenderer& renderer = MakeRenderer(mesh, "Static");
            // The renderer's own subset and the instance's subsetIndex name the same sub-mesh, so
            // each renderer stands for one part of the shared mesh.
            renderer.SetSubsetIndex(0, int(s));
            instances.push_back(Instance(renderer, int(s)));
        }
        EXPECT_EQ(Batch(instances, kPositions), c.counts) << total;
    }
}

// Without dynamic batching only statically batched renderers wait in the batcher for their run; a
// renderer nothing can merge with is drawn at once, after what the run collected before it.
TEST_F(MeshRendererTest, WithoutDynamicBatchingAPlainRendererDrawsAtOnceInItsPlaceAmongStaticOnes)
{
    settings->enableDynamicBatching = false;
    // The sub-meshes have 3 and 6 indices and the plain mesh has 9, so the count in each logged
    // draw tells which object it came from.
    Mesh& shared = MakeMesh(14, 3);
    shared.SetSubMeshCount(2, true);
    const uint32_t second[6] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(shared.SetTriangles(second, 6, 1, kPrimitiveTriangles));
    MeshRenderer& first = MakeRenderer(shared, "Static first");
    first.SetSubsetIndex(0, 0);
    MeshRenderer& plain = MakeRenderer(MakeMesh(14, 9), "Plain");
    MeshRenderer& last = MakeRenderer(shared, "Static last");
    last.SetSubsetIndex(0, 1);
    // The test rests on this difference: a non-zero index marks the two renderers of the shared
    // mesh as statically batched, and zero marks the plain one. Without it the expected order
    // would prove nothing.
    ASSERT_NE(first.GetStaticBatchIndex(), 0);
    ASSERT_EQ(plain.GetStaticBatchIndex(), 0);

    VertexChannelAssigns channels;
    channels.sourceMask = kPositions;
    channels.targetMask = kPositions;
    device.log.clear();
    device.GetFrameStats().ResetDrawCounters();
    {
        // The inner scope matters: the batcher draws what it still holds when it is destroyed, so
        // the log is complete only after the closing brace.
        BatchRenderer batcher;
        batcher.Add(first, 0, &channels, Matrix4x4f::identity, 0);
        EXPECT_EQ(batcher.GetInstanceCount(), 1);
        // Adding the plain renderer first draws the waiting static one, then the plain one itself,
        // and leaves the batcher empty. The count after the third Add is therefore 1 and not 3.
        batcher.Add(plain, 0, &channels, Matrix4x4f::identity, 0);
        batcher.Add(last, 1, &channels, Matrix4x4f::identity, 0);
        EXPECT_EQ(batcher.GetInstanceCount(), 1);
    }
    std::vector<std::string> draws;
    // Cuts each entry after its second argument. "VBO::DrawVBO " is 13 characters long, so the
    // inner find gives the space after the first argument and the outer one the space after the
    // second, leaving for example "VBO::DrawVBO 0 9".
    for (const std::string& entry : device.log)
        if (entry.rfind("VBO::DrawVBO", 0) == 0)
            draws.push_back(entry.substr(0, entry.find(' ', entry.find(' ', 13) + 1)));
    EXPECT_EQ(draws, (std::vector<std::string>{"VBO::DrawVBO 0 3", "VBO::DrawVBO 0 9", "VBO::DrawVBO 6 6"}));
    // The two static renderers share a mesh but must not merge across the plain one, as that would
    // change the drawing order.
    EXPECT_EQ(device.GetFrameStats().batches, 0);
}

TEST_F(MeshRendererTest, ANonUniformlyScaledObjectDrawsACopyTransformedAsGlmTransformsIt)
{
    Mesh& mesh = MakeMesh(14, 12);
    MeshRenderer& renderer = MakeRenderer(mesh);
    Transform& transform = *renderer.GetGameObjectPtr()->QueryComponent<Transform>();
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(renderer.GetMeshForRendering(), &mesh) << "uniform scale draws the mesh itself";
    EXPECT_FALSE(renderer.HasScaledMesh());

    // The expected positions below come from a scale matrix alone, so a translation that leaked
    // into the copy would show up in every vertex.
    transform.SetLocalPosition(Vector3f(5, 6, 7)); // position and rotation stay out of the copy
    transform.SetLocalScale(Vector3f(1, 3, 0.5f));
    Mesh* copy = renderer.GetMeshForRendering();
    ASSERT_NE(copy, &mesh);
    ASSERT_TRUE(renderer.HasScaledMesh());
    std::vector<Vector3f> original(mesh.GetVertexCount()), scaled(copy->GetVertexCount());
    mesh.CopyVertexPositions(original.data());
    copy->CopyVertexPositions(scaled.data());
    // Vertex 8, for example, goes from (1, 1, 2) to (1, 3, 1).
    const glm::mat4 scale = glm::scale(glm::mat4(1.0f), glm::vec3(1, 3, 0.5f));
    for (size_t v = 0; v < original.size(); ++v)
    {
        const glm::vec4 expected = scale * glm::vec4(original[v].x, original[v].y, original[v].z, 1.0f);
        EXPECT_NEAR(scaled[v].x, expected.x, 1e-6);
        EXPECT_NEAR(scaled[v].y, expected.y, 1e-6);
        EXPECT_NEAR(scaled[v].z, expected.z, 1e-6);
    }

    // The y scale moves by about 1e-6. Comparing pointers shows that the very same copy is kept
    // and not an equal new one.
    transform.SetLocalScale(Vector3f(1, 3.000001f, 0.5f));
    EXPECT_EQ(renderer.GetMeshForRendering(), copy) << "a change below 1e-5 keeps the copy";
    // Back at a uniform scale the renderer gives up its copy, so the copy pointer must not be used
    // from here on.
    transform.SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(renderer.GetMeshForRendering(), &mesh);
    EXPECT_FALSE(renderer.HasScaledMesh());
}

// A destroy of every live object (or a script's, of all it finds) may take the hidden scaled copy:
// the renderer then draws a new copy, and deletes only a copy that still lives.
TEST_F(MeshRendererTest, AScaledCopyDestroyedByAnotherIsMadeAgainAndNotDeletedTwice)
{
    Mesh& mesh = MakeMesh(14, 12);
    MeshRenderer& renderer = MakeRenderer(mesh);
    Transform& transform = *renderer.GetGameObjectPtr()->QueryComponent<Transform>();
    transform.SetLocalScale(Vector3f(1, 3, 0.5f));
    // Only the ID is remembered. The pointer would dangle after the delete, and a new copy could
    // be given the same address, so comparing pointers could not tell the two apart.
    const int firstID = renderer.GetMeshForRendering()->GetInstanceID();
    ASSERT_NE(firstID, mesh.GetInstanceID());
    Object::DeleteObject(Object::FindByInstanceIDUnlocked(firstID));

    Mesh* second = renderer.GetMeshForRendering();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetInstanceID(), firstID);
    EXPECT_NE(second, &mesh);
    EXPECT_EQ(second->GetVertexCount(), mesh.GetVertexCount()) << "the new copy holds the scaled vertices";
    Object::DeleteObject(second); // the scene's end then deletes the renderer, with no copy left
}

// A dynamic batch copies the mesh's own vertices: a mesh rewritten every frame and always batched
// is never uploaded to a buffer of its own; drawn alone it is, once for each change.
TEST_F(MeshRendererTest, AMeshDrawnOnlyInDynamicBatchesIsNeverUploadedAndAloneOnceAChange)
{
    Mesh& first = MakeMesh(30, 30);
    Mesh& second = MakeMesh(30, 30);
    MeshRenderer& a = MakeRenderer(first, "A");
    MeshRenderer& b = MakeRenderer(second, "B");
    // Batch clears the log when it starts, so this counts the uploads made during the latest Batch
    // call.
    auto uploads = [&] {
        return std::count_if(device.log.begin(), device.log.end(),
                             [](const std::string& entry) { return entry.rfind("VBO::UpdateVertexData", 0) == 0; });
    };
    // Shifts every vertex along x and writes it back through SetVertices, which is what makes the
    // mesh count as changed at its next draw.
    auto rewrite = [](Mesh& mesh, float by) {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertexPositions(positions.data());
        for (Vector3f& p : positions)
            p.x += by;
        mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    };
    for (int frame = 0; frame < 3; ++frame)
    {
        rewrite(first, 1);
        rewrite(second, 2);
        EXPECT_EQ(Batch({Instance(a), Instance(b)}, kPositions), (Counts{1, 2, 0})) << frame;
        EXPECT_EQ(uploads(), 0) << "batched frame " << frame << ": " << ::testing::PrintToString(device.log);
    }
    // Three rewrites have piled up without an upload, yet the first draw alone uploads once, with
    // the latest vertices. The next draw, with nothing rewritten, uploads nothing.
    EXPECT_EQ(Batch({Instance(a)}, kPositions), (Counts{0, 0, 1}));
    EXPECT_EQ(uploads(), 1) << "alone, from its own buffer";
    Batch({Instance(a)}, kPositions);
    EXPECT_EQ(uploads(), 0) << "unchanged";
    rewrite(first, 1);
    Batch({Instance(a)}, kPositions);
    EXPECT_EQ(uploads(), 1) << "changed";
}
}
