// CPU skinning against the numpy reference, the packed routines and the stride loops alike, the
// faults a job's data can carry, and blend-shape frames.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/BlendShapeData.h"
#include "Runtime/MeshTexture/Mesh/MeshSkinning.h"
#include "tests/MeshTexture/MeshTestSupport.h"
#include "tests/MeshTexture/SkinReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace skinreference;

// Runs skinning jobs over a small table of reference vertices and compares the results with stored
// values, through the vectorized routines, the stride loops and the job entry point that chooses
// between them. SkinFixture and BlendFixture own the buffers their job points into, so a test
// builds one, alters the job or its data, runs it and reads the output. Skinning output starts as
// 0xEE bytes, which shows whether a refused job wrote anything. The order of the enumerators
// matters: they index the layout tables, and comparisons rely on each one adding a channel to the
// one before.
enum Channels
{
    kPos,
    kPosNormal,
    kPosNormalTangent,
};

// Where each channel sits in a vertex, and the stride.
struct Layout
{
    // Strides and offsets are in bytes.
    int32_t stride;
    int32_t normalOffset;
    int32_t tangentOffset;
    int32_t extraOffset; // a colour word the skinning must carry through; -1 when none
};

Layout PackedLayout(Channels channels)
{
    // Positions and normals take 12 bytes each and tangents 16, giving strides of 12, 24 and 40
    // with no gaps. An offset of 0 stands in the rows that lack the channel and is not used there.
    static const Layout layouts[] = {{12, 0, 0, -1}, {24, 12, 0, -1}, {40, 12, 24, -1}};
    return layouts[channels];
}

// Stream 0 with uvs and a colour besides: the routines' packed form does not fit it.
Layout WideLayout(Channels channels)
{
    // Each stride is 8 bytes more than the packed one: 4 for the extra word and 4 that stay zero.
    // Normals and tangents keep their packed offsets, which lets a test use the same offsets for
    // both layouts.
    static const Layout layouts[] = {{20, 0, 0, 12}, {32, 12, 0, 24}, {48, 12, 24, 40}};
    return layouts[channels];
}

constexpr uint32_t kExtraWord = 0xA1B2C3D4u;

// A heap block of exactly the bytes asked for, so that ASan sees a write past it.
struct ExactBuffer
{
    // The 0xEE fill marks bytes that no routine has written.
    explicit ExactBuffer(size_t size) : bytes(new uint8_t[size]), size(size) { std::memset(bytes.get(), 0xEE, size); }
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
    uint8_t* data() { return bytes.get(); }
};

std::vector<uint8_t> MakeVertices(const Layout& layout, Channels channels)
{
    // The vector starts zeroed, so bytes outside the channels have a known value.
    std::vector<uint8_t> vertices(size_t(layout.stride) * kVertices);
    for (int v = 0; v < kVertices; ++v)
    {
        uint8_t* vertex = vertices.data() + size_t(v) * layout.stride;
        std::memcpy(vertex, kPositions + v * 3, 12);
        if (channels >= kPosNormal)
            std::memcpy(vertex + layout.normalOffset, kNormals + v * 3, 12);
        if (channels == kPosNormalTangent)
            std::memcpy(vertex + layout.tangentOffset, kTangents + v * 4, 16);
        if (layout.extraOffset >= 0)
            std::memcpy(vertex + layout.extraOffset, &kExtraWord, 4);
    }
    return vertices;
}

// The skin in the job's form for a bone count: indices; weight, weight, index, index; or the
// four-bone record.
std::vector<uint8_t> MakeInfluences(int bones)
{
    // A vertex takes 4 bytes for one bone, 16 for two and 32 for four. The reference table has
    // four weights and four indices for every vertex, and only the first ones up to the bone count
    // are copied. A single bone has no weight stored.
    std::vector<uint8_t> skin;
    auto push = [&](const void* value) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        skin.insert(skin.end(), bytes, bytes + 4);
    };
    for (int v = 0; v < kVertices; ++v)
    {
        if (bones > 1)
            for (int k = 0; k < bones; ++k)
                push(&kWeights[v * 4 + k]);
        for (int k = 0; k < bones; ++k)
            push(&kIndices[v * 4 + k]);
    }
    return skin;
}

// A ready job over the reference data, with equal strides in and out. The job holds raw pointers
// into this object's own members, including the matrices array inside it, so the fixture must stay
// where it was built for as long as the job is used.
struct SkinFixture
{
    SkinFixture(int bones, Channels channels, const Layout& layout)
        : layout(layout), vertices(MakeVertices(layout, channels)), influences(MakeInfluences(bones)),
          output(size_t(layout.stride) * kVertices)
    {
        // The matrices are copied into a member aligned to 16 bytes, so the alignment does not
        // depend on the reference table's.
        std::memcpy(matrices, kBoneMatrices, sizeof matrices);
        job.bonesPerVertex = bones;
        job.influences = influences.data();
        job.boneCount = kBones;
        job.inVertices = vertices.data();
        job.outVertices = output.data();
        job.inStride = job.outStride = layout.stride;
        job.normalOffset = layout.normalOffset;
        job.tangentOffset = layout.tangentOffset;
        job.skinNormals = channels >= kPosNormal;
        job.skinTangents = channels == kPosNormalTangent;
        job.vertexCount = kVertices;
        job.boneMatrices = matrices;
    }
    // The offset is in bytes from the start of the vertex, though the result points to floats.
    const float* OutAt(int vertex, int offset) const
    {
        return reinterpret_cast<const float*>(output.bytes.get() + size_t(vertex) * layout.stride + offset);
    }
    const float* InAt(int vertex, int offset) const
    {
        return reinterpret_cast<const float*>(vertices.data() + size_t(vertex) * layout.stride + offset);
    }

    Layout layout;
    alignas(16) float matrices[kBones * 16];
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> influences;
    ExactBuffer output;
    SkinMeshInfo job;
};

// The reference tables have three rows, for one, two and four bones. Four bones therefore map to
// row 2, not 3.
int BoneRow(int bones)
{
    return bones == 4 ? 2 : bones - 1;
}

// The tolerance is 1e-6 for values up to 1 and grows with larger ones: an expected 250 allows
// 2.5e-4. A fixed tolerance would be finer than a float can resolve at that size.
void ExpectRelativelyNear(const float* actual, const float* expected, int count, const std::string& what)
{
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6 * std::max(1.0, std::fabs(double(expected[i])))) << what << " [" << i << "]";
}

// Checks only the channels the job was asked to skin, plus the extra word where the layout has
// one.
void ExpectMatchesReference(const SkinFixture& f, int bones, Channels channels, const std::string& what)
{
    const int row = BoneRow(bones);
    for (int v = 0; v < kVertices; ++v)
    {
        const std::string at = what + " vertex " + std::to_string(v);
        ExpectRelativelyNear(f.OutAt(v, 0), kSkinnedPositions[row] + v * 3, 3, at + " position");
        if (channels >= kPosNormal)
            ExpectRelativelyNear(f.OutAt(v, f.layout.normalOffset), kSkinnedNormals[row] + v * 3, 3, at + " normal");
        if (channels == kPosNormalTangent)
            ExpectRelativelyNear(f.OutAt(v, f.layout.tangentOffset), kSkinnedTangents[row] + v * 4, 4, at + " tangent");
        if (f.layout.extraOffset >= 0)
        {
            uint32_t extra;
            std::memcpy(&extra, f.OutAt(v, f.layout.extraOffset), 4);
            EXPECT_EQ(extra, kExtraWord) << at << ": the stream's other bytes are carried through";
        }
    }
}

const char* const kChannelNames[] = {"P", "PN", "PNT"};

TEST(MeshSkinning, EveryBoneCountAndChannelSetEqualsTheReferenceThroughBothLayouts)
{
    for (int bones : {1, 2, 4})
        for (Channels channels : {kPos, kPosNormal, kPosNormalTangent})
            for (bool packed : {true, false})
            {
                const std::string what = std::to_string(bones) + " bones " + kChannelNames[channels] +
                                         (packed ? " packed" : " wide");
                SkinFixture f(bones, channels, packed ? PackedLayout(channels) : WideLayout(channels));
                // The vectorized routines take only the packed form. For the wide form they must
                // answer that they declined, so that the caller can turn to the loops.
                EXPECT_EQ(SkinVerticesVectorized(f.job), packed ? SkinOutcome::kSkinned : SkinOutcome::kDeclined)
                    << what;
                // A declined job leaves the skinning undone, so the loops fill the same output
                // before it is compared.
                if (!packed)
                    EXPECT_EQ(SkinVerticesByBoneCount(f.job), SkinOutcome::kSkinned) << what;
                ExpectMatchesReference(f, bones, channels, what);

                // The job entry point picks the same path; the stride loops give the same values.
                SkinFixture viaJob(bones, channels, packed ? PackedLayout(channels) : WideLayout(channels));
                EXPECT_EQ(DeformSkinnedMeshJob(&viaJob.job), 0) << what;
                ExpectMatchesReference(viaJob, bones, channels, what + " job");
                // The loops run on the packed layout too, so both implementations are held to the
                // same reference for identical input.
                SkinFixture scalar(bones, channels, PackedLayout(channels));
                EXPECT_EQ(SkinVerticesByBoneCount(scalar.job), SkinOutcome::kSkinned) << what;
                ExpectMatchesReference(scalar, bones, channels, what + " loops");
            }
}

TEST(MeshSkinning, TwoBoneWeightsAreUsedAsGivenAndScaleTheResult)
{
    // The first reference vertex weighs 0.6 and 0.2: a quarter short of the whole.
    SkinFixture f(2, kPos, PackedLayout(kPos));
    // The weights add up to 0.8. Dividing by their sum would make the result 1.25 times as large,
    // and the expected value below leaves that division out.
    ASSERT_EQ(SkinVerticesVectorized(f.job), SkinOutcome::kSkinned);
    const float* bone0 = kBoneMatrices + kIndices[0] * 16;
    const float* bone1 = kBoneMatrices + kIndices[1] * 16;
    for (int row = 0; row < 3; ++row)
    {
        float expected = 0;
        for (int column = 0; column < 4; ++column)
        {
            // Matrices are stored column by column, so element (row, column) is at column * 4 +
            // row. The fourth column is the translation and is multiplied by 1.
            const float p = column < 3 ? kPositions[column] : 1.0f;
            expected += (0.6f * bone0[column * 4 + row] + 0.2f * bone1[column * 4 + row]) * p;
        }
        EXPECT_NEAR(f.OutAt(0, 0)[row], expected, 1e-5);
    }
}

TEST(MeshSkinning, ABoneOutsideTheBonesLeavesThatVertexUnskinnedOnEveryPath)
{
    // One below the range, the first value past it, and the lowest 32-bit integer. The last is
    // written as a subtraction because 2147483648 does not fit an int.
    for (int32_t bad : {-1, kBones, -2147483647 - 1})
        for (bool packed : {true, false})
        {
            const std::string what = "index " + std::to_string(bad) + (packed ? " packed" : " wide");
            SkinFixture f(4, kPosNormalTangent, packed ? PackedLayout(kPosNormalTangent) : WideLayout(kPosNormalTangent));
            // Vertex 3 starts at 3 * 32 bytes, and its indices follow 16 bytes of weights. The bad
            // value goes into its third bone slot.
            int32_t* indices = reinterpret_cast<int32_t*>(f.influences.data() + 3 * 32 + 16);
            indices[2] = bad;
            EXPECT_EQ(DeformSkinnedMeshJob(&f.job), 1) << what;
            // Offsets 12 and 24 are right for both layouts. The vertex must equal its source in
            // all three channels, not hold a partial blend of its valid bones.
            EXPECT_EQ(std::memcmp(f.OutAt(3, 0), f.InAt(3, 0), 12), 0) << what;
            EXPECT_EQ(std::memcmp(f.OutAt(3, 12), f.InAt(3, 12), 12), 0) << what;
            EXPECT_EQ(std::memcmp(f.OutAt(3, 24), f.InAt(3, 24), 16), 0) << what;
            // Vertex 4 comes right after the bad one, so this shows that the loop goes on. Row 2
            // is the four-bone reference.
            ExpectRelativelyNear(f.OutAt(4, 0), kSkinnedPositions[2] + 4 * 3, 3, what + ": the others are skinned");
        }
}

using MeshSkinningMeshTest = meshtest::MeshTest;

TEST_F(MeshSkinningMeshTest, AMeshNamesItsBonesInRangeOnlyWhenNoSlotIsNegativeOrTooLarge)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[2] = {{0, 0, 0}, {1, 0, 0}};
    mesh->SetVertices(positions, 2);
    BoneInfluence skin[2] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}}};
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 2));
    // The limit is exclusive: the highest index here is 1, which is below 2 but not below 1.
    EXPECT_TRUE(mesh->AreBoneIndicesBelow(2));
    EXPECT_FALSE(mesh->AreBoneIndicesBelow(1));
    skin[1].boneIndex[3] = -1; // weightless, yet read by the four-bone routines
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 2));
    // The maximum is still 1 and does not reveal the negative slot, so comparing it with the bone
    // count would not be enough.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 1);
    EXPECT_FALSE(mesh->AreBoneIndicesBelow(2));
}

TEST(MeshSkinning, JobsWithoutBonesOrWithOtherCountsAndTangentsWithoutNormals)
{
    {
        SkinFixture f(4, kPosNormalTangent, PackedLayout(kPosNormalTangent));
        // With no bones, missing matrices are no fault and the vertices are copied. The same null
        // pointer with a bone count above zero is refused, as a later test shows.
        f.job.boneCount = 0;
        f.job.boneMatrices = nullptr;
        EXPECT_EQ(DeformSkinnedMeshJob(&f.job), 0);
        EXPECT_EQ(std::memcmp(f.output.data(), f.vertices.data(), f.output.size), 0) << "copied unchanged";
    }
    {
        SkinFixture f(3, kPos, PackedLayout(kPos));
        // The job returns 0 here although nothing is written, so a zero result alone does not mean
        // the output was filled.
        EXPECT_EQ(DeformSkinnedMeshJob(&f.job), 0);
        for (size_t i = 0; i < f.output.size; ++i)
            ASSERT_EQ(f.output.data()[i], 0xEE) << "three bones per vertex leave the destination untouched";
    }
    {
        // Tangents without normals: positions skinned, the tangent carried through as it was.
        Layout layout = PackedLayout(kPosNormalTangent);
        SkinFixture f(1, kPosNormalTangent, layout);
        f.job.skinNormals = false;
        // The packed routines have no form for this pair of flags, even though the stride is the
        // packed one. The job entry point then has to reach the loops.
        EXPECT_EQ(SkinVerticesVectorized(f.job), SkinOutcome::kDeclined);
        EXPECT_EQ(DeformSkinnedMeshJob(&f.job), 0);
        for (int v = 0; v < kVertices; ++v)
        {
            ExpectRelativelyNear(f.OutAt(v, 0), kSkinnedPositions[0] + v * 3, 3, "position");
            EXPECT_EQ(std::memcmp(f.OutAt(v, 24), f.InAt(v, 24), 16), 0);
        }
    }
}

TEST(MeshSkinning, RecordsThatNameTooLittleAreRefusedWithoutAWrite)
{
    struct Case
    {
        const char* what;
        void (*damage)(SkinMeshInfo&);
    };
    // The starting job has a stride of 40, normals at 12 and tangents at 24. A normal at 32 would
    // end at 44, past the stride, and a stride of 8 cannot hold the 12 bytes of a position.
    const Case cases[] = {
        {"no vertices", [](SkinMeshInfo& j) { j.vertexCount = 0; }},
        {"no source", [](SkinMeshInfo& j) { j.inVertices = nullptr; }},
        {"no destination", [](SkinMeshInfo& j) { j.outVertices = nullptr; }},
        {"a stride below a position", [](SkinMeshInfo& j) { j.inStride = j.outStride = 8; }},
        {"strides that differ", [](SkinMeshInfo& j) { j.outStride = 44; }},
        {"a normal past the stride", [](SkinMeshInfo& j) { j.normalOffset = 32; }},
        {"a negative tangent offset", [](SkinMeshInfo& j) { j.tangentOffset = -4; }},
        {"bones without matrices", [](SkinMeshInfo& j) { j.boneMatrices = nullptr; }},
        {"bones without influences", [](SkinMeshInfo& j) { j.influences = nullptr; }},
        {"weights without blend shapes", [](SkinMeshInfo& j) { j.blendShapeWeightCount = 2; }},
    };
    for (const Case& c : cases)
    {
        // Each case damages a new fixture, so one fault cannot hide another and the 0xEE fill is
        // intact.
        SkinFixture f(2, kPosNormalTangent, PackedLayout(kPosNormalTangent));
        c.damage(f.job);
        EXPECT_EQ(DeformSkinnedMeshJob(&f.job), 1) << c.what;
        for (size_t i = 0; i < f.output.size; ++i)
            ASSERT_EQ(f.output.data()[i], 0xEE) << c.what;
    }
}

// Blend shapes: one vertex moved by frames of (1, 0, 0), (0, 10, 0) and (0, 0, 100) per channel.
struct BlendFixture
{
    // Builds one channel with a frame for each full weight, up to the three deltas given. Frame f
    // owns the single record f, which moves vertex 1. Each delta lies on its own axis, so the
    // result tells which frames took part and by how much: (0.5, 5, 0) is half of the first and
    // half of the second.
    explicit BlendFixture(std::vector<float> fullWeights)
    {
        const Vector3f deltas[3] = {{1, 0, 0}, {0, 10, 0}, {0, 0, 100}};
        for (size_t f = 0; f < fullWeights.size(); ++f)
        {
            BlendShapeVertex record;
            record.vertex = deltas[f];
            record.normal = Vector3f(0, 0, 1);
            record.index = 1;
            shapes.vertices.push_back(record);
            shapes.shapes.push_back({uint32_t(f), 1, true, false});
        }
        shapes.fullWeights = fullWeights;
        shapes.channels.push_back({"smile", 0, 0, int32_t(fullWeights.size())});
        // The source is all zeros, so the output position is the blended offset itself.
        std::memset(vertices, 0, sizeof vertices);
        job.inVertices = reinterpret_cast<const uint8_t*>(vertices);
        job.outVertices = reinterpret_cast<uint8_t*>(output);
        job.inStride = job.outStride = 24;
        job.normalOffset = 12;
        job.skinNormals = true;
        job.vertexCount = 2;
        // The job keeps the addresses of weight and shapes, so a test can change either after
        // construction and the next run uses the new values. The fixture must not be copied or
        // moved, or the pointers would still lead to the old one.
        job.blendShapeWeights = &weight;
        job.blendShapeWeightCount = 1;
        job.blendShapes = &shapes;
    }
    // Runs the job and returns the position of vertex 1. A vertex is 24 bytes, or 6 floats, so its
    // position starts at output[6].
    Vector3f Moved()
    {
        EXPECT_EQ(DeformSkinnedMeshJob(&job), 0);
        EXPECT_EQ(output[0], 0.0f) << "vertex 0 has no record";
        return Vector3f(output[6], output[7], output[8]);
    }

    BlendShapeData shapes;
    float vertices[12];
    // Not initialized: it has meaning only after Moved has run the job.
    float output[12];
    float weight = 0;
    SkinMeshInfo job;
};

TEST(MeshSkinning, BlendShapeFramesInterpolateByTheirFullWeights)
{
    struct Case
    {
        std::vector<float> fullWeights;
        float weight;
        Vector3f moved;
    };
    // Worked through for full weights 10, 20, 40 and weight 30: it lies between 20 and 40, and (30
    // - 20) / (40 - 20) is 0.5, so the second and third frames each count half, giving 0.5 * 10 =
    // 5 and 0.5 * 100 = 50. Below the first frame the share is weight / first, as in 25 / 50 =
    // 0.5.
    const Case cases[] = {
        {{1.0f}, 1e-4f, {0, 0, 0}},       // at the threshold: ignored
        {{1.0f}, 0.5f, {0.5f, 0, 0}},     // one frame, half way
        {{1.0f}, 2.0f, {1, 0, 0}},        // one frame, clamped to the whole
        {{50, 100}, 75, {0.5f, 5, 0}},    // between two frames: both at 0.5
        {{50, 100}, 25, {0.5f, 0, 0}},    // below the first: the first at 0.5 alone
        {{50, 100}, 100, {0, 10, 0}},     // at the last: the last alone
        {{50, 100}, 150, {0, 10, 0}},     // past the last: the last holds, nothing past the channel
        {{10, 20, 40}, 30, {0, 5, 50}},   // the frames around the weight, not the first
        {{10, 20, 40}, 400, {0, 0, 100}}, // past the last of three
    };
    for (const Case& c : cases)
    {
        BlendFixture f(c.fullWeights);
        f.weight = c.weight;
        const Vector3f moved = f.Moved();
        const std::string what = "weight " + std::to_string(c.weight) + " over " + std::to_string(c.fullWeights.size());
        // The x tolerance of 1e-5 is tighter than the 1e-4 that the threshold case would move if
        // it were applied. The z tolerance is wider because that delta is 100.
        EXPECT_NEAR(moved.x, c.moved.x, 1e-5) << what;
        EXPECT_NEAR(moved.y, c.moved.y, 1e-5) << what;
        EXPECT_NEAR(moved.z, c.moved.z, 1e-4) << what;
    }
}

TEST(MeshSkinning, BlendShapesComeBeforeBonesAndOnlyInsideTheirData)
{
    BlendFixture f({1.0f});
    f.weight = 1.0f;
    // One bone translating by (0, 0, 3): the blended vertex (1, 0, 0) lands at (1, 0, 3).
    alignas(16) float bone[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1};
    // One index for each of the two vertices, and no weights, as the one-bone form requires.
    const int32_t indices[2] = {0, 0};
    f.job.bonesPerVertex = 1;
    f.job.boneCount = 1;
    f.job.boneMatrices = bone;
    f.job.influences = indices;
    const Vector3f moved = f.Moved();
    EXPECT_EQ(moved, Vector3f(1, 0, 3));
    // Vertex 1's normal starts at float 9, so this is its z. The source normal is zero and the
    // shape adds 1. The bone's translation of 3 must not reach a normal, or this would be 4.
    EXPECT_EQ(f.output[9 + 2], 1.0f) << "the normal offset applied, then turned by the bone";

    // Records and frames outside the data are passed over, not read or written.
    BlendFixture outside({1.0f});
    outside.weight = 1.0f;
    // Index 2 is the first past the two vertices. The job still returns 0, as Moved expects, and
    // the vertex stays in place.
    outside.shapes.vertices[0].index = 2;
    EXPECT_EQ(outside.Moved(), Vector3f(0, 0, 0));
    // The channel now claims five frames where the data has one.
    outside.shapes.channels[0].frameCount = 5;
    EXPECT_EQ(outside.Moved(), Vector3f(0, 0, 0));
}
}
