// The mesh's data model and geometry operations: defaults, the channel setters and their messages,
// indices and submeshes, bounds, normals and transformed copies against numpy, the skin forms, and
// the render fence every mutation waits on.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "tests/MeshTexture/MeshReferenceTable.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// The fixture gives each test a newly made mesh, and the tests push data through its setters and
// read the outcome back from the vertex data, the submesh records, the bounds or the captured log.
// Positions usually go in first, because they fix the vertex count that the other channels and the
// triangle indices are checked against. The log is shared with the engine's start-up and with
// earlier calls in the same test, so tests that count or exclude messages clear it just before the
// call they examine. Two tests also change global state, the graphics caps and the current device,
// and put it back at their end.
class MeshGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        mesh = CreateObjectFromCode<Mesh>();
    }
    void TearDown() override { Object::DeleteObject(mesh); }

    // The list's length becomes the mesh's vertex count. A longer list makes the other channels
    // grow with default values, and a shorter one is refused while an index still names a vertex
    // it would drop.
    void SetPositions(const std::vector<Vector3f>& positions)
    {
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    }
    // Gathers the triangles of all submeshes in submesh order. Quads come out split into two
    // triangles each, while a submesh of lines or points adds nothing and logs an error.
    std::vector<uint32_t> Triangles() const
    {
        std::vector<uint32_t> triangles;
        mesh->GetAllTriangles(triangles);
        return triangles;
    }

    Mesh* mesh = nullptr;
    ovrintest::LogCapture log;
};

// x counts up by one and y cycles through 0, 1, 2, so the width of the bounds follows the count:
// six points span x from 0 to 5, an extent of 2.5.
std::vector<Vector3f> Line(int count)
{
    std::vector<Vector3f> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(Vector3f(float(i), float(i % 3), 0));
    return positions;
}

TEST_F(MeshGeometry, ANewMeshHasOneEmptySubmeshAndIsReadable)
{
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0u);
    EXPECT_TRUE(mesh->GetIsReadable());
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 0);
    EXPECT_TRUE(mesh->GetBounds() == AABB::zero);
    // Both halves count as changed from the start, although nothing has been set yet.
    EXPECT_TRUE(mesh->AreVerticesDirty());
    EXPECT_TRUE(mesh->AreIndicesDirty());
}

TEST_F(MeshGeometry, RefusalsLogTheirMessagesAndChangeNothing)
{
    SetPositions(Line(10));
    // Index 7 is what makes the five-vertex list below too small: the ten vertices here cover it,
    // while five end at index 4.
    const uint32_t triangle[3] = {0, 7, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles));
    const std::vector<Vector2f> uvs(4, Vector2f(0, 0));
    // One more than the 65535 that the end of this test shows to be accepted.
    const std::vector<Vector3f> tooMany(65536, Vector3f::zero);
    const uint32_t seven[7] = {0, 1, 2, 3, 4, 5, 6};
    // Index 10 is the first one out of range, since ten vertices end at index 9.
    const uint32_t outside[3] = {0, 1, 10};
    const std::vector<BoneInfluence> skin(3);
    const struct
    {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        {"Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
         [&] { mesh->SetVertices(tooMany.data(), 65536); }},
        {"Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array.",
         [&] { SetPositions(Line(5)); }},
        {"Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         [&] { mesh->SetUV(0, uvs.data(), 4); }},
        {"Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
         [&] { mesh->SetUV(1, uvs.data(), 4); }},
        {"Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         [&] { mesh->SetBoneWeights(skin.data(), 3); }},
        {"failed setting triangles. triangles is NULL", [&] { mesh->SetTriangles(nullptr, 3, 0, 0); }},
        {"Failed setting triangles. Submesh index is out of bounds.", [&] { mesh->SetTriangles(triangle, 3, 1, 0); }},
        {"Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
         [&] { mesh->SetTriangles(seven, 7, 0, kPrimitiveTriangles); }},
        {"Failed setting triangles. Some indices are referencing out of bounds vertices.",
         [&] { mesh->SetTriangles(outside, 3, 0, kPrimitiveTriangles); }},
        {"Failed getting triangles. Submesh index is out of bounds.",
         [&] {
             std::vector<uint32_t> out;
             mesh->AppendTriangles(out, 3);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The count below must cover this one call, not the messages of the cases before it.
        log.Clear();
        c.call();
        EXPECT_EQ(log.CountMessagesContaining(c.message), 1u);
        // Every case is compared with the same starting state: ten vertices, the position channel
        // alone (bit 0) and the one triangle. A setter that added its channel or resized the mesh
        // before checking its input would fail here.
        EXPECT_EQ(mesh->GetVertexCount(), 10u);
        EXPECT_EQ(mesh->GetAvailableChannels(), 0x01u);
        EXPECT_EQ(Triangles(), (std::vector<uint32_t>{0, 7, 2}));
    }
    // 65,535 positions are taken; lines take any count.
    ASSERT_TRUE(mesh->SetTriangles(seven, 7, 0, kPrimitiveLines));
    // The line indices reach only 6, so this vertex list covers them and the size alone decides.
    mesh->SetVertices(tooMany.data(), 65535);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
}

TEST_F(MeshGeometry, GrowingFillsNewVerticesWithDefaults)
{
    SetPositions(Line(4));
    const std::vector<Vector3f> normals(4, Vector3f(0, 1, 0));
    const std::vector<ColorRGBA32> colors(4, ColorRGBA32(1, 2, 3, 4));
    const std::vector<Vector2f> uvs = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    mesh->SetNormals(normals.data(), 4);
    mesh->SetColors32(colors.data(), 4);
    mesh->SetUV(0, uvs.data(), 4);
    SetPositions(Line(6));
    const VertexData& data = mesh->GetVertexData();
    // Vertices 0 to 3 existed before the growth and keep their values; 4 and 5 are new. New
    // normals are zero, but a new colour is opaque white, so the default differs by channel.
    EXPECT_TRUE(data.MakeStrideIterator<Vector3f>(kVertexChannelNormal)[5] == Vector3f::zero);
    EXPECT_TRUE(data.MakeStrideIterator<Vector3f>(kVertexChannelNormal)[3] == Vector3f(0, 1, 0));
    EXPECT_EQ(data.MakeStrideIterator<uint32_t>(kVertexChannelColor)[4], 0xFFFFFFFFu);
    // The vertex count changed, so the bounds were worked out again: x now runs from 0 to 5, and
    // half of that is 2.5.
    EXPECT_EQ(mesh->GetBounds().GetExtent().x, 2.5f);

    // An empty array removes the channel.
    mesh->SetNormals(nullptr, 0);
    // 0x0d is binary 1101: position, colour and the first UV channel remain, and the normals' bit
    // is gone.
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x0du);
    // Under stream compression the setters do nothing and say nothing.
    mesh->SetStreamCompression(1);
    log.Clear();
    // Three normals do not fit six vertices. The silence shows that the compression test ends the
    // call before the array's size is looked at.
    mesh->SetNormals(normals.data(), 3);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x0du);
}

// A stored mesh may claim vertices without a position or a second UV channel: copies of a
// missing channel are zeros, never a read through no channel.
TEST_F(MeshGeometry, CopiesOfAMissingChannelAreZeros)
{
    // Lays out three vertices with the first UV channel alone, a state that the position setter
    // would not produce.
    mesh->RelayoutVertices(3, 1u << kVertexChannelUV);
    const std::vector<Vector2f> uvs = {{1, 2}, {3, 4}, {5, 6}};
    mesh->SetUV(0, uvs.data(), 3);
    // Filled with sevens so that the zeros found afterwards must have been written by the copy; an
    // early return would leave the sevens in place.
    std::vector<Vector3f> positions(3, Vector3f(7, 7, 7));
    mesh->CopyVertexPositions(positions.data());
    for (const Vector3f& position : positions)
        EXPECT_TRUE(position == Vector3f::zero);
    std::vector<Vector2f> first(3), second(3, Vector2f(7, 7));
    mesh->CopyUVs(0, first.data());
    mesh->CopyUVs(1, second.data());
    EXPECT_TRUE(first == uvs);
    for (const Vector2f& uv : second)
        EXPECT_TRUE(uv == Vector2f::zero);
}

TEST_F(MeshGeometry, SubmeshesStayPackedInIndexOrder)
{
    SetPositions(Line(10));
    mesh->SetSubMeshCount(2, false);
    const uint32_t three[3] = {0, 1, 2}, six[6] = {5, 9, 7, 1, 2, 3}, quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(three, 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetTriangles(three, 3, 1, kPrimitiveTriangles));
    // Indices take two bytes each, so the three of submesh 0 push submesh 1 to byte 6. Growing
    // submesh 0 to six indices moves it to byte 12, and the data of submesh 1 has to move with it.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    ASSERT_TRUE(mesh->SetTriangles(six, 6, 0, kPrimitiveTriangles));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    // The vertex range runs from the lowest index to the highest: 1 to 9 gives 9 - 1 + 1 = 9
    // vertices, including 4, 6 and 8, which no index names.
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 9u);

    ASSERT_TRUE(mesh->SetTriangles(quad, 4, 1, kPrimitiveQuads));
    // The quad 0, 1, 2, 3 is read back as the triangles 0, 1, 2 and 0, 2, 3, after the six indices
    // of submesh 0.
    EXPECT_EQ(Triangles(), (std::vector<uint32_t>{5, 9, 7, 1, 2, 3, 0, 1, 2, 0, 2, 3}));
    mesh->SetSubMeshCount(4, true);
    // An added submesh starts empty at the end of the index data: six triangle indices and four
    // quad indices, at two bytes each, make 20.
    EXPECT_EQ(mesh->GetSubMesh(3).firstByte, 20u);
    ASSERT_TRUE(mesh->SetTriangles(three, 2, 2, kPrimitivePoints));
    log.Clear();
    // Submeshes 0 and 1 still give six indices each. The points are reported and skipped without
    // spoiling the rest of the result.
    EXPECT_EQ(Triangles().size(), 12u);
    EXPECT_TRUE(log.HasMessageContaining("Failed getting triangles. Submesh topology is lines or points."));
    mesh->SetSubMeshCount(1, false);
    // Lowering the count also drops the indices of the removed submeshes, leaving the six of
    // submesh 0.
    EXPECT_EQ(mesh->GetIndexCount(), 6u);
    // A count no mesh can use is refused with an error before anything is allocated.
    log.Clear();
    mesh->SetSubMeshCount(0x7FFFFFFFu, true);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_TRUE(log.HasMessageContaining("Mesh.subMeshCount can't be set to 2147483647: a mesh has at most 65536 sub-meshes"));
    mesh->SetSubMeshCount(0, false);
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
}

TEST_F(MeshGeometry, PrimitiveCountsFollowEachTopology)
{
    SetPositions(Line(10));
    // Nine indices serve the largest part; the other parts take a prefix of them.
    const uint32_t indices[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const struct
    {
        int32_t topology;
        uint32_t count;
    } parts[] = {{kPrimitiveTriangles, 9}, {kPrimitiveTriangleStripDeprecated, 5}, {kPrimitiveQuads, 8},
                 {kPrimitiveLines, 6},     {kPrimitiveLineStrip, 4},             {kPrimitivePoints, 3}};
    mesh->SetSubMeshCount(6, false);
    for (uint32_t s = 0; s < 6; ++s)
        ASSERT_TRUE(mesh->SetTriangles(indices, parts[s].count, s, parts[s].topology));
    EXPECT_EQ(mesh->GetPrimitiveCount(), 19u);
}

// The allowed error is relative to the length of the expected vector: for (3, 4, 0), of length 5,
// the distance may be 5e-6. The floor on the scale keeps the tolerance above zero when a zero
// vector is expected.
void ExpectNear(const Vector3f& got, const meshreference::Vec3& expected, const char* what, size_t index)
{
    const float scale = std::max(1e-6f, std::sqrt(expected.x * expected.x + expected.y * expected.y + expected.z * expected.z));
    const float error = Magnitude(got - Vector3f(expected.x, expected.y, expected.z));
    EXPECT_LE(error, 1e-6f * scale) << what << " " << index << ": (" << got.x << ", " << got.y << ", " << got.z
                                    << ") against (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST_F(MeshGeometry, BoundsNormalsAndTransformedCopiesMatchNumpy)
{
    for (const meshreference::Case& c : meshreference::Cases())
    {
        SCOPED_TRACE(c.name);
        std::vector<Vector3f> positions;
        for (const auto& p : c.positions)
            positions.push_back(Vector3f(p.x, p.y, p.z));
        // One mesh serves all cases. Without this, the indices of the previous case could make a
        // smaller position list be refused.
        mesh->Clear(false);
        SetPositions(positions);
        ASSERT_TRUE(mesh->SetTriangles(c.triangles.data(), uint32_t(c.triangles.size()), 0, kPrimitiveTriangles));
        ExpectNear(mesh->GetBounds().GetCenter(), c.center, "center", 0);
        ExpectNear(mesh->GetBounds().GetExtent(), c.extent, "extent", 0);
        // Creates the normal channel as well as filling it, so the normals can be read, and
        // carried into the copy below, only after this call.
        mesh->RecalculateNormals();
        const VertexData& data = mesh->GetVertexData();
        for (size_t v = 0; v < c.normals.size(); ++v)
            ExpectNear(data.MakeStrideIterator<Vector3f>(kVertexChannelNormal)[v], c.normals[v], "normal", v);

        Mesh* copy = CreateObjectFromCode<Mesh>();
        copy->CopyTransformedFrom(*mesh, Matrix4x4f(meshreference::kMatrix));
        const VertexData& copied = copy->GetVertexData();
        for (size_t v = 0; v < c.positions.size(); ++v)
        {
            ExpectNear(copied.MakeStrideIterator<Vector3f>(kVertexChannelPosition)[v], c.transformedPositions[v],
                       "position", v);
            ExpectNear(copied.MakeStrideIterator<Vector3f>(kVertexChannelNormal)[v], c.transformedNormals[v],
                       "transformed normal", v);
        }
        EXPECT_TRUE(copy->GetBounds() == mesh->GetBounds()); // copied, untransformed
        EXPECT_EQ(copy->GetIndexBuffer(), mesh->GetIndexBuffer());
        Object::DeleteObject(copy);
    }
}

TEST_F(MeshGeometry, TransformedCopiesAreFullPrecisionWhateverTheDestinationCompresses)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool hadHalf = caps.hasVertexHalfFloat;
    // Half floats are forced on so that the destination's compression setting could really take
    // effect; otherwise full precision might come from the device's limits alone. The caps are
    // shared by the whole process, hence the saved value put back at the end.
    caps.hasVertexHalfFloat = true;
    SetPositions(Line(5));
    const std::vector<Vector2f> uvs = {{0.25f, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9.5f}};
    const std::vector<ColorRGBA32> colors(5, ColorRGBA32(9, 8, 7, 6));
    mesh->SetUV(0, uvs.data(), 5);
    mesh->SetUV(1, uvs.data(), 5);
    mesh->SetColors32(colors.data(), 5);
    Mesh* copy = CreateObjectFromCode<Mesh>();
    // Only the destination is set to compress. The source stays uncompressed, so its setters still
    // accept data.
    copy->SetStreamCompression(2);
    Matrix4x4f identity;
    identity.SetIdentity();
    copy->CopyTransformedFrom(*mesh, identity);
    const VertexData& data = copy->GetVertexData();
    EXPECT_TRUE(data.ConformsToChannelFormats(FullPrecisionChannelFormats));
    for (uint32_t v = 0; v < 5; ++v)
    {
        EXPECT_TRUE(data.MakeStrideIterator<Vector2f>(kVertexChannelUV2)[v] == uvs[v]) << v;
        // Compared with the word the source stores, not with a literal, so the check does not
        // depend on the byte order of a stored colour.
        EXPECT_EQ(data.MakeStrideIterator<uint32_t>(kVertexChannelColor)[v],
                  mesh->GetVertexData().MakeStrideIterator<uint32_t>(kVertexChannelColor)[v]);
    }
    Object::DeleteObject(copy);
    caps.hasVertexHalfFloat = hadHalf;
}

TEST_F(MeshGeometry, SkinFormsSkipBonesOutsideTheBindPosesAndWeightsSummingToZero)
{
    SetPositions({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
    // Bone 0 leaves a vertex where it is and bone 1 shifts it by 10 in x, so the bone bounds below
    // show which bone each vertex was counted for.
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    mesh->SetBindposes(poses, 2);
    const BoneInfluence skin[3] = {
        {{0.0f, 0.0f, 0, 0}, {1, 0, 0, 0}},      // weighs nothing
        {{0.5f, 0.5f, 0, 0}, {1, 7, 0, 0}},      // bone 7 has no bind pose
        {{1.0f, 0.25f, 0, 0}, {-3, 0, 0, 0}},    // nor has bone -3
    };
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 3));
    EXPECT_TRUE(mesh->GetVertexData().ConformsToStreamLayout(SkinnedStreamLayout));
    // The two-bone form holds weights made to sum to one. Vertex 1 loses bone 7, and its 0.5 on
    // bone 1 becomes 1. Vertex 2 loses bone -3, and its 0.25 on bone 0 becomes 1. Vertex 0 has no
    // weight at all and falls to its first bone in full.
    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluences(2));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two[0].weight[0], 1.0f);
    EXPECT_EQ(two[0].weight[1], 0.0f);
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].boneIndex[0], 1);
    EXPECT_EQ(two[2].weight[0], 0.0f);
    EXPECT_EQ(two[2].weight[1], 1.0f);
    // The weight of the dropped bone is zero, yet its index is still replaced by 0, so code that
    // reads the matrix before weighting it stays inside the array.
    EXPECT_EQ(two[2].boneIndex[0], 0);
    // The one-bone form is a bare bone index per vertex, without weights.
    const auto* one = static_cast<const int32_t*>(mesh->GetSkinInfluences(1));
    EXPECT_EQ(one[2], 0);
    // Taken from the influences as they were set, so it can lie beyond the two bind poses.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 7);

    const std::vector<MinMaxAABB>& bounds = mesh->GetCachedBoneBounds();
    ASSERT_EQ(bounds.size(), 2u);
    // Vertex 1 at (0, 2, 0) moves to (10, 2, 0). Vertex 0 also names bone 1, but weighs nothing
    // and is left out: at (11, 0, 0) it would have pulled the minimum y down to 0.
    EXPECT_TRUE(bounds[1].GetMin() == Vector3f(10, 2, 0));
    // Bone 0 encloses vertex 2 alone, so its minimum and maximum are the same point.
    EXPECT_TRUE(bounds[0].GetMin() == Vector3f(0, 0, 3));
    EXPECT_TRUE(bounds[0].GetMax() == Vector3f(0, 0, 3));

    // Removing the skin also takes the vertices back from the skinned stream layout to a single
    // stream.
    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_TRUE(mesh->GetVertexData().ConformsToStreamLayout(SingleStreamLayout));
}

TEST_F(MeshGeometry, ClearKeepingTheLayoutLeavesTheChannelsWithoutVertices)
{
    SetPositions(Line(3));
    const std::vector<Vector2f> uvs(3, Vector2f(1, 1));
    mesh->SetUV(0, uvs.data(), 3);
    mesh->Clear(true);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    // 0x09 is the position bit and the first UV bit: the layout outlives its vertices.
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x09u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    SetPositions(Line(3));
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0u);
    EXPECT_EQ(mesh->GetVertexData().GetDataPointer(), nullptr);
}

// Records each fence it is asked to wait on, in order, so a test can tell both which fence was
// waited on and how often.
class FenceCountingDevice : public ovrintest::FakeGfxDevice
{
public:
    void WaitOnCPUFence(uint32_t fence) override { waited.push_back(fence); }
    std::vector<uint32_t> waited;
};

TEST_F(MeshGeometry, MutationsFirstWaitOnTheRenderFence)
{
    FenceCountingDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    // The mesh waits through the current device, so the recording one must be installed before the
    // first fence is set.
    SetCurrentGfxDevice(&device);
    SetPositions(Line(3));
    const uint32_t triangle[3] = {0, 1, 2};
    const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    const BoneInfluence skin[3] = {};
    // The mutations run in order on the same mesh. The first leaves four vertices, so the three
    // bone weights later are refused for their size; a wait is expected even then, because it
    // comes before the input is checked.
    const std::function<void()> mutations[] = {
        [&] { SetPositions(Line(4)); },
        [&] { mesh->SetNormals(normals.data(), 3); },
        [&] { mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles); },
        [&] { mesh->SetSubMeshCount(2, false); },
        [&] { mesh->RecalculateNormals(); },
        [&] { mesh->SetBoneWeights(skin, 3); },
        [&] { mesh->Clear(true); },
    };
    uint32_t fence = 40;
    for (const auto& mutate : mutations)
    {
        // Each mutation gets a number of its own, 41 for the first and 47 for the last, so a wait
        // left over from an earlier one cannot pass for the current one.
        mesh->SetRenderFence(++fence);
        mutate();
        ASSERT_FALSE(device.waited.empty());
        EXPECT_EQ(device.waited.back(), fence);
    }
    // Together with the check inside the loop this means exactly one wait per mutation: a second
    // wait on the same fence would raise the total.
    EXPECT_EQ(device.waited.size(), std::size(mutations));
    SetPositions(Line(2)); // no fence pending: no wait
    EXPECT_EQ(device.waited.size(), std::size(mutations));
    // The device is a local object, and the mesh is deleted later in TearDown, so the global
    // pointer must not still refer to it.
    SetCurrentGfxDevice(previous);
}

// Recalculated bounds of submesh 0 are those of the vertices its indices name, whether or not they
// name every vertex and whatever changed since the indices were set: each case sets its indices
// over one set of positions, then moves the vertices (the same count keeps the old bounds) and
// recalculates.
TEST_F(MeshGeometry, RecalculatedSubmeshBoundsEncloseOnlyTheVerticesItsIndicesName)
{
    struct Case
    {
        const char* name;
        int vertices;
        std::vector<uint32_t> triangles;
        std::function<void()> after; // a change between setting the indices and the move
        // Must equal the vertex count that the mesh has after the change, so that the move itself
        // keeps the count and leaves the old bounds in place.
        int movedVertices;
    };
    const Case cases[] = {
        {"two quads naming every vertex", 8, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}, nullptr, 8},
        {"a vertex in the range left out", 4, {0, 1, 3, 3, 1, 0}, nullptr, 4},
        {"vertices added after the indices", 3, {0, 1, 2}, [&] { SetPositions(Line(5)); }, 5},
        {"indices set again leaving one out", 4, {0, 1, 2, 2, 3, 0}, [&] {
             SetPositions(Line(4));
             const uint32_t first[3] = {0, 1, 2};
             mesh->SetTriangles(first, 3, 0, kPrimitiveTriangles);
         }, 4},
        {"a second submesh", 4, {0, 1, 2, 2, 3, 0}, [&] { mesh->SetSubMeshCount(2, false); }, 4},
        {"cleared and set again with fewer", 4, {0, 1, 2, 2, 3, 0}, [&] {
             mesh->Clear(true);
             SetPositions(Line(4));
             const uint32_t first[6] = {0, 1, 2, 2, 1, 0};
             mesh->SetTriangles(first, 6, 0, kPrimitiveTriangles);
         }, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mesh->Clear(false);
        SetPositions(Line(c.vertices));
        ASSERT_TRUE(mesh->SetTriangles(c.triangles.data(), uint32_t(c.triangles.size()), 0, kPrimitiveTriangles));
        if (c.after)
            c.after();
        // Every vertex moves, the last one far out.
        std::vector<Vector3f> moved;
        // The last vertex is the only one at z = 100; the others stay at -1. Where five vertices
        // are indexed by 0, 1, 2, a box around submesh 0 that reached z = 100 would have taken in
        // a vertex no index names.
        for (int v = 0; v < c.movedVertices; ++v)
            moved.push_back(Vector3f(float(v) * 2.0f - 3.0f, float(v * v), v + 1 == c.movedVertices ? 100.0f : -1.0f));
        SetPositions(moved);
        mesh->RecalculateBounds();

        MinMaxAABB named, all;
        for (const Vector3f& p : moved)
            all.Encapsulate(p);
        // Read back from the mesh rather than taken from the case, since the change in between may
        // have set other indices.
        std::vector<uint32_t> indices;
        mesh->AppendTriangles(indices, 0);
        for (uint32_t index : indices)
            named.Encapsulate(moved[index]);
        // The mesh's own bounds enclose every vertex, named or not; only the submesh's box follows
        // the indices.
        EXPECT_TRUE(mesh->GetBounds() == all.ToAABB());
        EXPECT_TRUE(mesh->GetSubMesh(0).localAABB == named.ToAABB());
    }
}
}
