// Packed bit vectors and the compressed stored form of a mesh: the packing cases, levels 1 to 3
// expanding within each stream's bit-size bound, and the read's refusal of stored forms whose
// item counts or bit sizes cannot be right.

#include "Runtime/MeshTexture/Mesh/CompressedMesh.h"
#include "tests/MeshTexture/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
TEST(PackedBitVector, IntegersTakeTheBitsOfTheirLargestValue)
{
    MeshPackedIntVector four;
    const uint32_t values[4] = {0, 1, 2, 3};
    four.PackInts(values, 4);
    EXPECT_EQ(four.m_BitSize, 2);
    // Items fill a byte from its low bits upwards: 0 + (1 << 2) + (2 << 4) + (3 << 6) = 4 + 32 +
    // 192 = 228, or 0xE4.
    EXPECT_EQ(four.m_Data, (std::vector<uint8_t>{0xE4}));
    uint32_t back[4] = {};
    four.UnpackInts(back);
    EXPECT_EQ(std::vector<uint32_t>(back, back + 4), std::vector<uint32_t>(values, values + 4));

    MeshPackedIntVector zeros;
    const uint32_t none[2] = {0, 0};
    zeros.PackInts(none, 2);
    // When the largest value is 0 the items need no bits at all, so an empty data vector is valid
    // here. Float vectors differ: one with 0 bits is refused further down.
    EXPECT_EQ(zeros.m_BitSize, 0);
    EXPECT_TRUE(zeros.m_Data.empty());

    MeshPackedIntVector wide;
    // Two values use the top bit, so items take the full 32 bits and must come back without losing
    // it.
    const uint32_t largest[3] = {0xFFFFFFFFu, 5, 0x80000000u};
    wide.PackInts(largest, 3);
    EXPECT_EQ(wide.m_BitSize, 32);
    uint32_t wideBack[3] = {};
    wide.UnpackInts(wideBack);
    EXPECT_EQ(wideBack[0], 0xFFFFFFFFu);
    EXPECT_EQ(wideBack[2], 0x80000000u);
}

TEST(PackedBitVector, FloatsEdgeCases)
{
    MeshPackedFloatVector equal;
    const float same[3] = {2.5f, 2.5f, 2.5f};
    // The last three arguments are the item count, the bit size and whether that size is adjusted
    // to the range.
    equal.PackFloats(same, 1, 4, 3, 8, false);
    EXPECT_EQ(equal.m_Range, 0.0f);
    float back[3] = {};
    equal.UnpackFloats(back, 1, 4, 0, 3);
    // With a range of 0 there is nothing to scale by, yet the common value must come back exactly
    // and not as NaN.
    EXPECT_EQ(back[2], 2.5f);

    MeshPackedFloatVector empty;
    empty.PackFloats(same, 1, 4, 0, 8, false);
    EXPECT_EQ(empty.m_NumItems, 0u);
    EXPECT_TRUE(empty.m_Data.empty());
    // Negative infinity is what the largest value less the smallest gives when they start at minus
    // and plus infinity and no item moves them.
    EXPECT_EQ(empty.m_Range, -std::numeric_limits<float>::infinity());

    // A range so small that the adjusted size would be 0 bits or fewer still packs one bit and reads back.
    MeshPackedFloatVector tiny;
    // The step is 2 to the power -12, which a float next to 1 holds exactly. The two values are
    // the ends of the range, so even a single bit can tell them apart.
    const float close[2] = {1.0f, 1.0f + 1.0f / 4096};
    tiny.PackFloats(close, 1, 4, 2, 8, true);
    EXPECT_GE(tiny.m_BitSize, 1);
    tiny.UnpackFloats(back, 1, 4, 0, 2);
    EXPECT_FALSE(std::isnan(back[0]));
    EXPECT_EQ(back[1], close[1]);

    // An infinite range keeps the bit size it was given.
    MeshPackedFloatVector endless;
    // The difference of these two overflows a float to infinity, so no bit size can be worked out
    // from it.
    const float extremes[2] = {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    endless.PackFloats(extremes, 1, 4, 2, 8, true);
    EXPECT_EQ(endless.m_BitSize, 8);
}

class MeshCompression : public meshtest::MeshTest
{
protected:
    // Positions over [-3, 5], two uv sets, unit normals and tangents, colours, a skin, a grid of triangles.
    Mesh* Rich()
    {
        Mesh* mesh = NewMesh();
        // The damaged cases further down rely on this count: 41 signs are one too many and 3
        // colours too few. Change them together.
        const uint32_t n = 40;
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs, uv2s;
        std::vector<Vector4f> tangents;
        std::vector<ColorRGBA32> colors;
        std::vector<BoneInfluence> skin;
        for (uint32_t v = 0; v < n; ++v)
        {
            // Runs from exactly 0 at the first vertex to 1 at the last, so x covers the full range
            // of 8 that the position tolerance is computed from.
            const float t = float(v) / float(n - 1);
            positions.push_back(Vector3f(-3 + 8 * t, std::sin(float(v)), 2 * t * t));
            // Before normalising, z is 0.5 or -0.5 and x and y have length 1, so z ends near 0.447
            // either way. That is far enough from 0 for its sign to be a fair check after
            // quantisation.
            normals.push_back(Normalize(Vector3f(std::cos(float(v)), std::sin(float(v)), v % 2 ? 0.5f : -0.5f)));
            tangents.push_back(Vector4f(Normalize(Vector3f(1, t, v % 3 ? 1.0f : -1.0f)), v % 2 ? 1.0f : -1.0f));
            uvs.push_back(Vector2f(t, 1 - t));
            uv2s.push_back(Vector2f(t * 0.5f, t));
            // The casts wrap on purpose-sized bytes: at vertex 39, 39 * 7 = 273 is stored as 17.
            colors.push_back(ColorRGBA32(uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), uint8_t(v * 3)));
            skin.push_back(BoneInfluence{{0.5f, 0.5f, 0, 0}, {int32_t(v % 4), 2, 0, 0}});
        }
        // Vertex 0 has no weight at all but names bone 3, and vertex 1 uses all four influences
        // with different weights. The skin checks at the end of the levels test look at these two
        // and at vertex 2.
        skin[0] = BoneInfluence{{0, 0, 0, 0}, {3, 1, 0, 0}};
        skin[1] = BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}};
        mesh->SetVertices(positions.data(), n);
        mesh->SetNormals(normals.data(), n);
        mesh->SetTangents(tangents.data(), n);
        mesh->SetUV(0, uvs.data(), n);
        mesh->SetUV(1, uv2s.data(), n);
        mesh->SetColors32(colors.data(), n);
        std::vector<uint32_t> triangles;
        // Each triangle shares two vertices with the one before; 40 vertices give 38 triangles and
        // 114 indices.
        for (uint32_t v = 0; v + 2 < n; ++v)
            triangles.insert(triangles.end(), {v, v + 1, v + 2});
        EXPECT_TRUE(mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles));
        EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), n));
        return mesh;
    }
};

// Copies one value per vertex out of the vertex data. T must match how the channel is stored, as
// the iterator reads the bytes as that type; colours are read as uint32_t to compare all four
// bytes at once.
template <class T>
std::vector<T> ChannelOf(const Mesh& mesh, int channel)
{
    std::vector<T> out;
    StrideIterator<T> it = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        out.push_back(it[v]);
    return out;
}

TEST_F(MeshCompression, LevelsExpandWithinEachStreamsBitBound)
{
    const struct
    {
        // The bits each level gives to a position or normal component. The tolerances below are
        // computed from them.
        int level, positionBits, normalBits;
    } levels[] = {{1, 20, 8}, {2, 16, 8}, {3, 10, 6}};
    for (const auto& l : levels)
    {
        SCOPED_TRACE(l.level);
        Mesh* source = Rich();
        source->SetMeshCompression(l.level);
        const std::vector<uint8_t> bytes = Write(*source);
        Mesh* read = NewMesh();
        // Drops whatever building and writing the mesh logged, so the check after the read covers
        // the read alone.
        log.Clear();
        ReadObjectFromBuffer(*read, bytes, 0);
        EXPECT_EQ(log.EntryCount(), 0u);
        ASSERT_EQ(read->GetVertexCount(), source->GetVertexCount());
        // Six bits for six channels: positions, normals, colours, both uv sets and tangents all
        // came back.
        EXPECT_EQ(read->GetAvailableChannels(), 0x3fu);
        // Indices and colours are packed as integers, so they must match exactly at every level.
        EXPECT_EQ(read->GetIndexBuffer(), source->GetIndexBuffer());
        EXPECT_EQ(ChannelOf<uint32_t>(*read, kVertexChannelColor), ChannelOf<uint32_t>(*source, kVertexChannelColor));

        // One quantisation step of the range, per component.
        const float positionStep = 8.0f / float((1u << l.positionBits) - 1);
        const std::vector<Vector3f> positions = ChannelOf<Vector3f>(*read, kVertexChannelPosition);
        const std::vector<Vector3f> expected = ChannelOf<Vector3f>(*source, kVertexChannelPosition);
        for (size_t v = 0; v < positions.size(); ++v)
        {
            EXPECT_LE(std::fabs(positions[v].x - expected[v].x), positionStep * 1.001f) << v;
            EXPECT_LE(std::fabs(positions[v].y - expected[v].y), positionStep * 1.001f) << v;
        }
        // Components of a unit normal lie between -1 and 1, hence the range of 2; with 6 bits the
        // step is 2 / 63, about 0.032.
        const float normalStep = 2.0f / float((1u << l.normalBits) - 1);
        const std::vector<Vector3f> normals = ChannelOf<Vector3f>(*read, kVertexChannelNormal);
        const std::vector<Vector3f> expectedNormals = ChannelOf<Vector3f>(*source, kVertexChannelNormal);
        for (size_t v = 0; v < normals.size(); ++v)
        {
            EXPECT_LE(std::fabs(normals[v].x - expectedNormals[v].x), normalStep) << v;
            // Signs are stored in a vector of their own, so a sign given to the wrong vertex shows
            // here even when x is within its bound.
            EXPECT_EQ(normals[v].z > 0, expectedNormals[v].z > 0) << v;
        }
        const std::vector<Vector4f> tangents = ChannelOf<Vector4f>(*read, kVertexChannelTangent);
        const std::vector<Vector4f> expectedTangents = ChannelOf<Vector4f>(*source, kVertexChannelTangent);
        // The w of a tangent is 1 or -1 and must survive exactly, whatever the bit size.
        for (size_t v = 0; v < tangents.size(); ++v)
            EXPECT_EQ(tangents[v].w, expectedTangents[v].w) << v;

        // Skin: all-zero weights give the first bone in full; halves are 15/31 and 16/31.
        const std::vector<BoneInfluence>& skin = read->GetSkin();
        ASSERT_EQ(skin.size(), source->GetVertexCount());
        EXPECT_EQ(skin[0].weight[0], 1.0f);
        EXPECT_EQ(skin[0].boneIndex[0], 3);
        EXPECT_EQ(skin[0].weight[1], 0.0f);
        // Weights are counted in 31sts: 0.5 * 31 = 15.5 is kept as 15, and the second weight gets
        // the remaining 16 so that the total stays 31.
        EXPECT_EQ(skin[2].weight[0], float(15.0 / 31.0));
        EXPECT_EQ(skin[2].weight[1], float(16.0 / 31.0));
        EXPECT_EQ(skin[1].boneIndex[3], 3);
        EXPECT_NEAR(skin[1].weight[0] + skin[1].weight[1] + skin[1].weight[2] + skin[1].weight[3], 1.0f, 1e-6f);
    }
}

TEST_F(MeshCompression, StoredFormsThatCannotBeRightAreRefused)
{
    // Each case spoils one stream of a form that was good, and names a fragment of the message
    // expected for it.
    const struct
    {
        const char* name;
        void (*damage)(CompressedMesh&);
        const char* message;
    } cases[] = {
        {"more normal signs than vertices", [](CompressedMesh& c) { c.m_NormalSigns.PackInts(std::vector<uint32_t>(41, 1).data(), 41); },
         "the normals disagree with the vertex count"},
        {"fewer colours than vertices", [](CompressedMesh& c) { c.m_Colors.PackInts(std::vector<uint32_t>(3, 7).data(), 3); },
         "the colours disagree with the vertex count"},
        {"uv items of no vertex count", [](CompressedMesh& c) { c.m_UV.m_NumItems = 81; },
         "does not hold its items"},
        {"a bit size above 32", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 40; }, "does not hold its items"},
        {"a float vector of 0 bits", [](CompressedMesh& c) {
             // The data is emptied too, so size and bit count agree with each other; the refusal
             // must come from the 0 bits themselves.
             c.m_Vertices.m_BitSize = 0;
             c.m_Vertices.m_Data.clear();
         },
         "does not hold its items"},
        {"weights past the bones", [](CompressedMesh& c) { c.m_BoneIndices.PackInts(std::vector<uint32_t>(2, 1).data(), 2); },
         "the skin holds fewer"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* source = Rich();
        CompressedMesh compressed;
        compressed.Compress(*source, 2);
        // Null means success. Expanding the form before the damage proves that a later refusal is
        // due to the damage alone.
        ASSERT_EQ(compressed.Decompress(*NewMesh()), nullptr);
        c.damage(compressed);
        Mesh* target = NewMesh();
        const char* fault = compressed.Decompress(*target);
        ASSERT_NE(fault, nullptr);
        EXPECT_NE(std::string(fault).find(c.message), std::string::npos) << fault;
        // A refused form must not leave a partly filled mesh behind.
        EXPECT_EQ(target->GetVertexCount(), 0u);
    }
}

TEST_F(MeshCompression, OnlyASecondUVSetIsDroppedWithAnError)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector2f uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    mesh->SetVertices(positions, 3);
    // Fills the second uv set and leaves the first unset. Compressing still goes ahead: it logs
    // the error and leaves the uv stream empty.
    mesh->SetUV(1, uvs, 3);
    CompressedMesh compressed;
    compressed.Compress(*mesh, 1);
    EXPECT_TRUE(log.HasMessageContaining("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no "
                                         "UV0 channel. UVs will be dropped."));
    EXPECT_TRUE(compressed.m_UV.IsEmpty());
}
}
