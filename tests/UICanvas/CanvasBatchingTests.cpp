// The canvas batcher on hand-made render entries: layers from overlap, merging by material and
// texture, the vertex limit per mesh, the canvas tint and colour space, and the bytes it writes.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/UICanvas/CanvasBatching.h"
#include "tests/Support/LogCapture.h"
#include "tests/UICanvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using ovrintest::LogCapture;

namespace
{
// An entry of a renderer in root space with its own vertices (kept by the caller).
CanvasRenderEntry Entry(int32_t material, const std::vector<UIVertex>& vertices, Rectf rect, int32_t order)
{
    CanvasRenderEntry entry;
    // Only a few fields are set below; the others keep what this call gives them, so it has to
    // come first.
    InitRenderEntry(entry);
    entry.material = material;
    entry.canvasMatrix = Matrix4x4f::identity;
    entry.canvasRect = rect;
    // The entry borrows the list's storage, so the vector must stay alive and unresized for as
    // long as a build reads the vertices.
    entry.vertices = vertices.data();
    entry.vertexCount = int32_t(vertices.size());
    entry.orderIndex = order;
    return entry;
}

// The placeholder a nested canvas leaves among its parent's entries.
CanvasRenderEntry NestedCanvasEntry(int32_t order)
{
    CanvasRenderEntry entry;
    InitRenderEntry(entry);
    // The entry gets neither material nor vertices here. An ordinary entry like that takes no
    // layer, but with this flag it takes one and pushes later entries up.
    entry.isNestedCanvas = 1;
    entry.canvasRect = Rectf(0, 0, 10, 10);
    entry.orderIndex = order;
    return entry;
}

// The builder writes one depth per entry into an array the caller provides, so the array is sized
// first. A depth of -1 marks an entry that is not drawn.
std::vector<int32_t> Depths(const std::vector<CanvasRenderEntry>& entries)
{
    std::vector<int32_t> depths(entries.size());
    CanvasBatchBuilder::ComputeBatchDepths(entries.data(), int32_t(entries.size()), depths.data());
    return depths;
}

class CanvasBatchingTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    // Runs while the map still holds its records, so the meshes a test built are deleted before
    // the records that lead to them go away.
    void TearDown() override { CanvasBatchBuilder::ClearBatchMeshes(map); }
    CanvasBatchMeshMap map;
};

// The entries share one vertex list whatever their rects say, because overlap is judged by the
// canvas rect alone.
TEST_F(CanvasBatchingTest, DepthsFollowOverlapAndMaterials)
{
    const std::vector<UIVertex> quad = canvastest::Quad(0, 0, 10, 10);
    struct Case
    {
        const char* what;
        std::vector<CanvasRenderEntry> entries;
        std::vector<int32_t> depths;
    };
    // In the first case A spans x 0 to 10, B 5 to 15 and C 12 to 22. B overlaps A with another
    // material, so it gets 0 + 1 = 1. C misses A but overlaps B, so it gets 1 + 1 = 2 although A's
    // material is its own. The touching and apart cases differ by half a unit: a left edge at 10
    // meets a right edge at 10, one at 10.5 does not.
    const Case cases[] = {
        // Image A, text B over A, image C (A's material) over B.
        {"A, B over A, C over B",
         {Entry(1, quad, Rectf(0, 0, 10, 10), 0), Entry(2, quad, Rectf(5, 0, 10, 10), 1),
          Entry(1, quad, Rectf(12, 0, 10, 10), 2)},
         {0, 1, 2}},
        {"same material overlapping shares the layer",
         {Entry(1, quad, Rectf(0, 0, 10, 10), 0), Entry(1, quad, Rectf(5, 5, 10, 10), 1)},
         {0, 0}},
        {"touching edges overlap", {Entry(1, quad, Rectf(0, 0, 10, 10), 0), Entry(2, quad, Rectf(10, 0, 10, 10), 1)}, {0, 1}},
        {"apart", {Entry(1, quad, Rectf(0, 0, 10, 10), 0), Entry(2, quad, Rectf(10.5f, 0, 10, 10), 1)}, {0, 0}},
        {"no material or no vertices is not drawn and pushes nothing",
         {Entry(0, quad, Rectf(0, 0, 10, 10), 0), Entry(1, {}, Rectf(0, 0, 10, 10), 1),
          Entry(2, quad, Rectf(0, 0, 10, 10), 2)},
         {-1, -1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Depths(c.entries), c.depths) << c.what;
}

// With 41 entries there are two full blocks of sixteen and a part of nine, and the last entry has
// to look back to the very first block to find what it overlaps.
TEST_F(CanvasBatchingTest, DepthsReachAcrossBlocksOfSixteen)
{
    const std::vector<UIVertex> quad = canvastest::Quad(0, 0, 1, 1);
    std::vector<CanvasRenderEntry> entries;
    // Unit-wide rects placed 3 apart leave gaps of 2, so these forty stay on layer 0 even though
    // neighbours differ in material.
    for (int i = 0; i < 40; ++i)
        entries.push_back(Entry(1 + (i % 2), quad, Rectf(float(i) * 3, 0, 1, 1), i));
    // The last one overlaps the first only.
    entries.push_back(Entry(3, quad, Rectf(0, 0, 1, 1), 40));
    const std::vector<int32_t> depths = Depths(entries);
    EXPECT_EQ(depths[39], 0);
    // Material 3 over the first entry's material 1 gives 0 + 1; a search that stopped at a nearer
    // block would give 0.
    EXPECT_EQ(depths[40], 1);
}

// The three quads lie apart, so all are on layer 0 and the two of material 1 can share a sub-mesh
// although one of material 2 stands between them in order.
TEST_F(CanvasBatchingTest, EqualMaterialsMergeAcrossOthersThatOverlapNothing)
{
    const std::vector<UIVertex> a = canvastest::Quad(0, 0, 10, 10);
    const std::vector<UIVertex> b = canvastest::Quad(20, 0, 30, 10);
    const std::vector<UIVertex> c = canvastest::Quad(40, 0, 50, 10);
    const std::vector<CanvasRenderEntry> entries = {Entry(1, a, Rectf(0, 0, 10, 10), 0),
                                                    Entry(2, b, Rectf(20, 0, 10, 10), 1),
                                                    Entry(1, c, Rectf(40, 0, 10, 10), 2)};
    CanvasBatchBuilder::Rebuild(entries.data(), 3, 1.0f, map);
    ASSERT_EQ(map.size(), 1u);
    const CanvasBatchMesh& record = map[0];
    ASSERT_EQ(record.GetSubMeshCount(), 2u);
    EXPECT_EQ(record.subMeshMaterials, (std::vector<int32_t>{1, 2}));
    // Three quads of 4 vertices make 12. The merged sub-mesh has two quads at 6 indices each, the
    // other has one.
    ASSERT_EQ(record.mesh.Get()->GetVertexCount(), 12u);
    EXPECT_EQ(record.mesh.Get()->GetSubMesh(0).indexCount, 12u);
    EXPECT_EQ(record.mesh.Get()->GetSubMesh(1).indexCount, 6u);
    EXPECT_STREQ(record.mesh.Get()->GetName(), "BatchedMesh");
    EXPECT_EQ(record.mesh.Get()->GetHideFlags(), unsigned(kHideAndDontSave));
    // A's vertices come before C's (by order index).
    const UIVertex* written =
        reinterpret_cast<const UIVertex*>(record.mesh.Get()->GetVertexData().MakeStrideIterator<UIVertex>(0).GetPointer());
    EXPECT_EQ(written[0].position.x, 0.0f);
    // Vertex 4 is the first of C, whose quad starts at x = 40; B's vertices, starting at 20, are
    // not between A's and C's.
    EXPECT_EQ(written[4].position.x, 40.0f);
}

// A destroy of every live object (or a script's, of all it finds) may take a canvas's hidden batch
// mesh: a retint then asks for a rebuild, which makes another, and the clear deletes only meshes
// that still live.
TEST_F(CanvasBatchingTest, ABatchMeshDestroyedByAnotherIsMadeAgainAndNotDeletedTwice)
{
    const std::vector<UIVertex> a = canvastest::Quad(0, 0, 10, 10);
    const std::vector<CanvasRenderEntry> entries = {Entry(1, a, Rectf(0, 0, 10, 10), 0)};
    std::vector<CanvasEntryPlacement> placements;
    // The placements filled here are what the retint below is given to find the entry's part of
    // the batch.
    CanvasBatchBuilder::Rebuild(entries.data(), 1, 1.0f, map, &placements);
    ASSERT_NE(map[0].mesh.Get(), nullptr);
    const int firstID = map[0].mesh.Get()->GetInstanceID();
    // The delete goes around the map: the record stays in it, and only its handle stops resolving
    // to a mesh.
    Object::DeleteObject(Object::FindByInstanceIDUnlocked(firstID));

    EXPECT_EQ(map[0].mesh.Get(), nullptr);
    EXPECT_FALSE(CanvasBatchBuilder::Retint(entries[0], placements[0], 0.5f, map)) << "the colours have nowhere to go";
    // Asking for the bounds of a record without a mesh is allowed and gives the zero box.
    EXPECT_EQ(CanvasBatchBuilder::GetBatchMeshBounds(map[0]), AABB::zero);
    // The same record is filled again, now with a mesh of another instance id, which teardown then
    // has to delete.
    CanvasBatchBuilder::Rebuild(entries.data(), 1, 1.0f, map, &placements);
    const Mesh* second = map[0].mesh.Get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetInstanceID(), firstID);
    EXPECT_EQ(second->GetVertexCount(), 4u);
}

TEST_F(CanvasBatchingTest, VertexLimitSplitsMeshesAndSkipsOneTooLarge)
{
    // Copies of a single vertex are enough, since only the counts matter to this test.
    const auto many = [](int count) {
        std::vector<UIVertex> vertices(size_t(count), canvastest::Quad(0, 0, 1, 1)[0]);
        return vertices;
    };
    // 40000 and 30000 each fit under 65535 but not together, as they make 70000; the list of 70000
    // fits in no mesh by itself.
    const std::vector<UIVertex> forty = many(40000), thirty = many(30000), seventy = many(70000);
    {
        const std::vector<CanvasRenderEntry> entries = {Entry(1, forty, Rectf(0, 0, 1, 1), 0),
                                                        Entry(2, thirty, Rectf(0, 0, 1, 1), 1)};
        LogCapture log;
        CanvasBatchBuilder::Rebuild(entries.data(), 2, 1.0f, map);
        ASSERT_EQ(map.size(), 2u);
        EXPECT_EQ(map[0].mesh.Get()->GetVertexCount(), 40000u);
        EXPECT_EQ(map[1].mesh.Get()->GetVertexCount(), 30000u);
        // Splitting is normal work and logs nothing, unlike an element that is too large for any
        // mesh.
        EXPECT_EQ(log.EntryCount(), 0u);
    }
    {
        // The map still holds the two records of the build above, so its size is only checked from
        // below afterwards.
        const std::vector<CanvasRenderEntry> entries = {Entry(1, seventy, Rectf(0, 0, 1, 1), 0)};
        LogCapture log;
        CanvasBatchBuilder::Rebuild(entries.data(), 1, 1.0f, map);
        EXPECT_EQ(log.CountMessagesContaining("Canvas element contains more than 65535 vertices. This is not supported"), 1u);
        ASSERT_GE(map.size(), 2u);
        // The oversized batch does not fit the first record, which stays empty, and is listed in
        // the second one without any vertices.
        EXPECT_EQ(map[0].GetSubMeshCount(), 0u);
        EXPECT_EQ(map[0].mesh.Get()->GetVertexCount(), 0u);
        EXPECT_EQ(map[1].GetSubMeshCount(), 1u) << "the skipped batch is still listed";
        EXPECT_EQ(map[1].mesh.Get()->GetVertexCount(), 0u);
    }
}

TEST_F(CanvasBatchingTest, CanvasAlphaAndLinearColourSpaceTint)
{
    // Grey 128 with alpha 200 lets one vertex show both rules: the canvas alpha changes only
    // alpha, the colour space only the colour.
    const std::vector<UIVertex> quad = canvastest::Quad(0, 0, 1, 1, ColorRGBA32(128, 128, 128, 200));
    const std::vector<CanvasRenderEntry> entries = {Entry(1, quad, Rectf(0, 0, 1, 1), 0)};
    const auto firstColor = [this] {
        return reinterpret_cast<const UIVertex*>(
                   map[0].mesh.Get()->GetVertexData().MakeStrideIterator<UIVertex>(0).GetPointer())[0]
            .color;
    };
    // The canvas alpha is rounded to a byte first: 0.5 * 255 + 0.5 is 128. The vertex alpha then
    // becomes about 200 * 128 / 255 = 100.4 before its own conversion to a byte, while red stays
    // 128.
    CanvasBatchBuilder::Rebuild(entries.data(), 1, 0.5f, map);
    EXPECT_EQ(firstColor().r, 128);
    // Alpha 0.5 tints by 128/255.
    EXPECT_EQ(firstColor().a, CanvasBatchBuilder::ColorChannelToByte(200.0f / 255.0f * 128.0f / 255.0f));

    // The query is set around the build alone and put back right after it, because it is global
    // state that later tests would otherwise inherit.
    SetColorSpaceQuery([] { return 1; });
    CanvasBatchBuilder::Rebuild(entries.data(), 1, 1.0f, map);
    SetColorSpaceQuery(nullptr);
    // 128 / 255 is about 0.502, which the sRGB curve turns into about 0.216, and 0.216 * 255 is
    // about 55.
    EXPECT_EQ(firstColor().r, 55);
    EXPECT_EQ(firstColor().a, 200) << "alpha is never converted";
}

// The batch's vertex bytes are those of a plain loop: transform, turn, tint and copy.
TEST_F(CanvasBatchingTest, BytesEqualThePlainLoop)
{
    std::vector<UIVertex> quad = canvastest::Quad(-1, -2, 3, 4, ColorRGBA32(10, 200, 30, 255));
    CanvasRenderEntry entry = Entry(1, quad, Rectf(-1, -2, 4, 6), 0);
    entry.canvasMatrix.SetScale(Vector3f(2, 2, 2));
    // Element 12 is the x translation, as the matrix is stored by columns. The vertex at x = -1
    // thus lands at -1 * 2 + 5 = 3.
    entry.canvasMatrix[12] = 5.0f;
    entry.color = ColorRGBAf(1, 0.5f, 1, 1);
    CanvasBatchBuilder::Rebuild(&entry, 1, 1.0f, map);
    const UIVertex* written =
        reinterpret_cast<const UIVertex*>(map[0].mesh.Get()->GetVertexData().MakeStrideIterator<UIVertex>(0).GetPointer());
    for (int v = 0; v < 4; ++v)
    {
        UIVertex expected = quad[size_t(v)];
        expected.position = Vector3f(quad[size_t(v)].position.x * 2 + 5, quad[size_t(v)].position.y * 2, 0);
        // Green is the only channel whose tint is not 1, so the other three keep the bytes of the
        // source vertex.
        expected.color.g = CanvasBatchBuilder::ColorChannelToByte(200.0f / 255.0f * 0.5f);
        // Comparing memory covers normal, uvs and tangent too, and tells -0 from 0, which a float
        // comparison would not.
        EXPECT_EQ(std::memcmp(&written[v], &expected, sizeof(UIVertex)), 0) << "vertex " << v;
    }
    EXPECT_EQ(written[0].normal, Vector3f(0, 0, -1)) << "normals keep unit length under scale 2";
}

// Under a rotated, unevenly scaled matrix, in both colour spaces, every byte is the rule's, each
// step in scalar arithmetic: positions by Matrix4x4f::MultiplyPoint3, normals and tangents by the
// 3x3 part with each element divided by the first column's length (negative zeros kept), colours
// tinted and clamped, uvs and tangent w copied; the box is the positions'.
TEST_F(CanvasBatchingTest, RotatedAndScaledEntriesWriteTheRulesBytes)
{
    // Every vertex gets values of its own, so one written to the wrong place or with another's
    // data shows up.
    std::vector<UIVertex> vertices(6);
    for (size_t v = 0; v < vertices.size(); ++v)
    {
        const float f = float(v);
        // The colour formulas stay within a byte up to v = 5: red reaches 200, green falls to 105
        // and alpha rises to 190. The negative zeros and the alternating tangent w are there to be
        // compared bit by bit.
        vertices[v] = UIVertex{Vector3f(f * 3.7f - 2.0f, 1.5f - f * 0.9f, f * 0.25f),
                               Vector3f(-0.0f, f * 0.3f - 0.5f, -1.0f),
                               ColorRGBA32(uint8_t(40 * v), uint8_t(255 - 30 * v), 17, uint8_t(90 + 20 * v)),
                               Vector2f(f * 0.125f, 1.0f - f), Vector2f(-f, f * 3.0f),
                               Vector4f(1.0f - f * 0.2f, -0.0f, f * 0.1f, v % 2 ? 1.0f : -1.0f)};
    }
    CanvasRenderEntry entry = Entry(1, vertices, Rectf(-10, -10, 20, 20), 0);
    // The quaternion is very nearly of unit length, and the three scales differ so that dividing
    // by the first column's length gives another result than normalizing each column.
    entry.canvasMatrix.SetTRS(Vector3f(4.5f, -3.0f, 0.75f), Quaternionf(0.1f, -0.3f, 0.5f, 0.806f),
                              Vector3f(2.5f, 0.6f, 1.3f));
    // Blue is above 1 to take the tint through the last branch of the linear conversion below.
    entry.color = ColorRGBAf(0.9f, 0.4f, 1.2f, 0.8f);
    entry.groupAlpha = 0.7f;
    const Matrix4x4f& m = entry.canvasMatrix;
    // This is about the x scale, 2.5. The second column is divided by it too, so a normal along y
    // comes out about 0.6 / 2.5 = 0.24 long.
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // The nine values are the first three of each column; elements 3 and 7 are skipped, and the
    // translation from 12 on does not apply to directions.
    float n[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    for (float& value : n)
        value /= length;
    // Each output takes one element from every column. The sums are written in x, y, z order
    // because float addition in another order could change the last bit, and the bytes are
    // compared.
    const auto turn = [&n](float x, float y, float z) {
        return Vector3f(n[0] * x + n[3] * y + n[6] * z, n[1] * x + n[4] * y + n[7] * z, n[2] * x + n[5] * y + n[8] * z);
    };
    for (const bool linear : {false, true})
    {
        SCOPED_TRACE(linear ? "linear" : "gamma");
        // The unary plus turns the lambda into a function pointer, which gives the conditional a
        // common type with nullptr.
        SetColorSpaceQuery(linear ? +[] { return 1; } : nullptr);
        CanvasBatchBuilder::Rebuild(&entry, 1, 0.6f, map);
        SetColorSpaceQuery(nullptr);
        // The sRGB curve: a straight line up to 0.04045, the offset power below 1, and a plain
        // power from 1 up. The blue tint of 1.2 takes the last and becomes about 1.55.
        const auto toLinear = [linear](float c) {
            if (!linear)
                return c;
            return c <= 0.04045f ? c / 12.92f : c < 1.0f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : std::pow(c, 2.4f);
        };
        // The canvas alpha passes through a byte: 0.6 * 255 is 153, and 153 / 255 is used in place
        // of the 0.6 given.
        const float canvasAlpha = float(int(std::floor(0.6f * 255.0f + 0.5f)) & 0xff) / 255.0f;
        // Alpha is the product of canvas, entry and group, 0.6 * 0.8 * 0.7 = 0.336, and is left
        // out of the linear conversion.
        const float tint[4] = {toLinear(entry.color.r), toLinear(entry.color.g), toLinear(entry.color.b),
                               canvasAlpha * entry.color.a * entry.groupAlpha};
        const UIVertex* written = reinterpret_cast<const UIVertex*>(
            map[0].mesh.Get()->GetVertexData().MakeStrideIterator<UIVertex>(0).GetPointer());
        MinMaxAABB box;
        for (size_t v = 0; v < vertices.size(); ++v)
        {
            const UIVertex& in = vertices[v];
            UIVertex expected = in;
            expected.position = m.MultiplyPoint3(in.position);
            expected.normal = turn(in.normal.x, in.normal.y, in.normal.z);
            const Vector3f t = turn(in.tangent.x, in.tangent.y, in.tangent.z);
            expected.tangent = Vector4f(t.x, t.y, t.z, in.tangent.w);
            const uint8_t bytes[4] = {in.color.r, in.color.g, in.color.b, in.color.a};
            uint8_t* out[4] = {&expected.color.r, &expected.color.g, &expected.color.b, &expected.color.a};
            // The vertex colour is converted before the tint is applied, and alpha takes the plain
            // path in both spaces. For vertex 0 alpha is 90 * 0.336, about 30.2. Dividing by 255
            // and multiplying by 1/255 can differ in the last bit, so each path keeps its own
            // form.
            for (int c = 0; c < 4; ++c)
                *out[c] = CanvasBatchBuilder::ColorChannelToByte(
                    (c < 3 && linear ? toLinear(float(bytes[c]) / 255.0f) : float(bytes[c]) * (1.0f / 255.0f)) *
                    tint[c]);
            box.Encapsulate(expected.position);
            EXPECT_EQ(std::memcmp(&written[v], &expected, sizeof(UIVertex)), 0) << "vertex " << v;
        }
        // The sign is compared apart because -0 and 0 are equal as floats.
        EXPECT_EQ(std::signbit(written[0].normal.x), std::signbit(turn(-0.0f, -0.5f, -1.0f).x));
        // The box is compared exactly, so the bounds have to come from the transformed positions,
        // not from transformed source bounds.
        const AABB bounds = map[0].mesh.Get()->GetBounds();
        EXPECT_EQ(bounds.GetCenter(), box.GetCenter());
        EXPECT_EQ(bounds.GetExtent(), box.GetExtent());
    }
}

TEST_F(CanvasBatchingTest, CountsNotMultiplesOfFourStayInsideTheirIndices)
{
    // Six vertices hold one whole quad; the two left over are copied but get no triangles, hence 6
    // indices.
    std::vector<UIVertex> six = canvastest::Quad(0, 0, 1, 1);
    six.push_back(six[0]);
    six.push_back(six[1]);
    const std::vector<UIVertex> quad = canvastest::Quad(5, 0, 6, 1);
    const std::vector<CanvasRenderEntry> entries = {Entry(1, six, Rectf(0, 0, 1, 1), 0),
                                                    Entry(2, quad, Rectf(5, 0, 1, 1), 1)};
    CanvasBatchBuilder::Rebuild(entries.data(), 2, 1.0f, map);
    const Mesh& mesh = *map[0].mesh.Get();
    ASSERT_EQ(mesh.GetSubMeshCount(), 2u);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 6u);
    EXPECT_EQ(mesh.GetSubMesh(1).indexCount, 6u);
    const uint16_t* second = mesh.GetSubMeshIndexPointer(1);
    // The start is 6, not 4, since the leftover vertices still take up room in the mesh.
    EXPECT_EQ(second[0], 6) << "the second batch's quads start at its own first vertex";
    EXPECT_EQ(mesh.GetIndexCount(), 12u);
    // The mesh has 6 + 4 = 10 vertices, so no index may be above 9.
    for (uint32_t i = 0; i < mesh.GetIndexCount(); ++i)
        EXPECT_LT(reinterpret_cast<const uint16_t*>(mesh.GetIndexBuffer().data())[i], mesh.GetVertexCount());
}

TEST_F(CanvasBatchingTest, NestedCanvasPlaceholderIsItsOwnSkippedBatch)
{
    const std::vector<UIVertex> quad = canvastest::Quad(0, 0, 10, 10);
    const CanvasRenderEntry nested = NestedCanvasEntry(1);
    const std::vector<CanvasRenderEntry> entries = {Entry(1, quad, Rectf(0, 0, 10, 10), 0), nested,
                                                    Entry(1, quad, Rectf(0, 0, 10, 10), 2)};
    // The placeholder overlaps the first image and gets 0 + 1, and the last entry overlaps the
    // placeholder and gets 1 + 1. The two images share a material but cannot merge, as the nested
    // canvas belongs between them.
    EXPECT_EQ(Depths(entries), (std::vector<int32_t>{0, 1, 2}));
    CanvasBatchBuilder::Rebuild(entries.data(), 3, 1.0f, map);
    // One flag per sub-mesh, in drawing order; the middle one is the placeholder's.
    EXPECT_EQ(map[0].subMeshSkip, (std::vector<uint8_t>{0, 1, 0}));
}
}

namespace
{
// The depth rule checked against every earlier entry, on scattered rects of two materials (some
// touching, some not drawn), and on rects that are not finite.
TEST(CanvasBatchDepths, EqualTheRuleOverEveryEarlierEntry)
{
    ovrintest::StartEngineForTests();
    const std::vector<UIVertex> quad = canvastest::Quad(0, 0, 1, 1);
    // The seed is fixed, so a failing round can be run again.
    uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around; the low 8 bits are
    // dropped because they repeat after short periods.
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 40; ++round)
    {
        std::vector<CanvasRenderEntry> entries;
        // Between 1 and 200 entries, so lists shorter and longer than a block of sixteen both
        // occur.
        const int count = 1 + int(next() % 200);
        for (int i = 0; i < count; ++i)
        {
            // Whole numbers in a small area make touching edges and zero sizes frequent.
            const Rectf rect(float(next() % 64), float(next() % 64), float(next() % 12), float(next() % 12));
            CanvasRenderEntry entry = Entry(int32_t(next() % 3), next() % 9 == 0 ? std::vector<UIVertex>{} : quad, rect, i);
            // Rounds 9, 19, 29 and 39 get one rect with a NaN width in the middle of the list.
            if (round % 10 == 9 && i == count / 2)
                entry.canvasRect.width = std::numeric_limits<float>::quiet_NaN();
            entries.push_back(entry);
        }
        // Entries made from a temporary vertex list keep a dangling pointer: only the count is read here.
        std::vector<int32_t> expected(entries.size());
        auto overlap = [](const Rectf& a, const Rectf& b) {
            // Written as the negation of being apart, so touching edges overlap, and a comparison
            // with NaN, which is false, cannot separate two rects. The comparisons that do not use
            // the NaN width still can.
            return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
        };
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const CanvasRenderEntry& e = entries[i];
            if (e.vertexCount == 0 || e.material == 0)
            {
                expected[i] = -1;
                continue;
            }
            int32_t depth = 0;
            // Earlier depths are final by now. Over an overlapped entry on layer 2 this one needs
            // at least 2 when material and texture are equal, otherwise 3, and the largest need
            // wins.
            for (size_t j = 0; j < i; ++j)
                if (expected[j] != -1 && overlap(entries[j].canvasRect, e.canvasRect))
                    depth = std::max(depth, entries[j].material == e.material && entries[j].texture == e.texture
                                                ? expected[j]
                                                : expected[j] + 1);
            expected[i] = depth;
        }
        EXPECT_EQ(Depths(entries), expected) << "round " << round;
    }
}
}

namespace
{
using CanvasBatchRecordTest = CanvasBatchingTest;

// These are expectations rather than assertions, so one record out of step does not hide the
// others.
void ExpectListsInStep(const CanvasBatchMeshMap& map, const char* when)
{
    for (const auto& [index, record] : map)
    {
        EXPECT_EQ(record.subMeshSkip.size(), record.GetSubMeshCount()) << when << ", record " << index;
        EXPECT_EQ(record.subMeshProperties.size(), record.GetSubMeshCount()) << when << ", record " << index;
    }
}

// A record that a smaller build leaves unused, and every record once cleared, keeps no skip flag
// of an earlier build: each list holds one entry per sub-mesh.
TEST_F(CanvasBatchRecordTest, ListsOfUnusedAndClearedRecordsStayInStep)
{
    const std::vector<UIVertex> quad = canvastest::Quad(0, 0, 10, 10);
    const std::vector<UIVertex> many(40000, quad[0]);
    const CanvasRenderEntry nested = NestedCanvasEntry(1);
    // The two entries of 40000 vertices cannot share a mesh, which forces a second record, and the
    // last placeholder leaves that record a skip flag.
    const std::vector<CanvasRenderEntry> large = {Entry(1, many, Rectf(0, 0, 1, 1), 0), nested,
                                                  Entry(2, many, Rectf(0, 0, 1, 1), 2), nested};
    CanvasBatchBuilder::Rebuild(large.data(), int32_t(large.size()), 1.0f, map);
    ASSERT_EQ(map.size(), 2u);
    ExpectListsInStep(map, "after the large build");

    const std::vector<CanvasRenderEntry> small = {Entry(1, quad, Rectf(0, 0, 10, 10), 0)};
    // One quad needs the first record only; the second stays in the map and has to be emptied, not
    // just ignored.
    CanvasBatchBuilder::Rebuild(small.data(), 1, 1.0f, map);
    EXPECT_EQ(map[1].GetSubMeshCount(), 0u);
    ExpectListsInStep(map, "after the small build");

    // The records are filled again so that the clear has lists to empty. Teardown clears the same
    // map once more, so clearing twice must work.
    CanvasBatchBuilder::Rebuild(large.data(), int32_t(large.size()), 1.0f, map);
    CanvasBatchBuilder::ClearBatchMeshes(map);
    ExpectListsInStep(map, "after clearing");
}
}
