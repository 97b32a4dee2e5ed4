/*
 * Holds the batch transform functions to the results of Matrix4x4f's single-vector and
 * single-matrix operations, which serve as the reference. Inputs come from fixed seeds or
 * literals, so a failure repeats. The array tests run a batch into separate output first and then
 * over its own input, which must change nothing in the results. Marker floats, sentinel values and
 * 0xEE fill bytes show whether a batch wrote outside the elements it was given.
 */
#include "tests/ObjectModel/MathTestSupport.h"

#include "Runtime/ObjectModel/Math/BatchTransforms.h"

#include <vector>

using namespace mathtest;

namespace
{
// Translation, rotation and unequal scale with one negative axis are all present, so a point and a
// direction come out different: only the point takes the translation.
Matrix4x4f SomeTransform()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, 3), Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f)), Vector3f(2, 0.5f, -1.5f));
    return m;
}
}

TEST(MathBatchTransforms, PointAndDirectionArrays)
{
    Matrix4x4f m = SomeTransform();
    RandomValues random(41);
    // 17 is odd, so code working in groups of two, four or eight has one element left over to
    // handle separately.
    std::vector<Vector3f> in(17);
    for (Vector3f& v : in)
        v = random.NextVector(-5, 5);
    std::vector<Vector3f> points(in.size()), directions(in.size());
    TransformPointsArray(m, in.data(), points.data(), int(in.size()));
    TransformDirectionsArray(m, in.data(), directions.data(), int(in.size()));
    for (size_t i = 0; i < in.size(); ++i)
    {
        EXPECT_EQ(points[i], m.MultiplyPoint3(in[i]));
        EXPECT_EQ(directions[i], m.MultiplyVector3(in[i]));
    }

    // With input and output the same array, an element's x, y and z must all be read before its
    // result is stored; otherwise y would be computed from the new x.
    std::vector<Vector3f> inPlace = in;
    TransformPointsArray(m, inPlace.data(), inPlace.data(), int(in.size()));
    EXPECT_EQ(inPlace, points);
    inPlace = in;
    TransformDirectionsArray(m, inPlace.data(), inPlace.data(), int(in.size()));
    EXPECT_EQ(inPlace, directions);

    // Counts of 0 and -1 must both leave the sevens in place. The count has to stay signed: as an
    // unsigned number, -1 would be a huge length.
    std::vector<Vector3f> untouched(3, Vector3f(7, 7, 7));
    TransformPointsArray(m, in.data(), untouched.data(), 0);
    TransformDirectionsArray(m, in.data(), untouched.data(), -1);
    EXPECT_EQ(untouched, std::vector<Vector3f>(3, Vector3f(7, 7, 7)));
}

TEST(MathBatchTransforms, StridedArraysLeaveTheOtherBytesAlone)
{
    // The marker directly follows the position, so a transform that stored four floats instead of
    // three would overwrite it.
    struct Vertex
    {
        Vector3f position;
        float marker;
    };
    Matrix4x4f m = SomeTransform();
    Vertex vertices[4] = {{{1, 2, 3}, 10}, {{-1, 0, 4}, 11}, {{0, 0, 0}, 12}, {{5, -5, 2}, 13}};
    Vertex points[4], directions[4];
    // Both outputs start as full copies, which gives their markers the right values before the
    // call. The directions array is also its own input below, while vertices stays unchanged as
    // the reference.
    std::memcpy(points, vertices, sizeof(vertices));
    std::memcpy(directions, vertices, sizeof(vertices));
    TransformPointsStrided(m, vertices, sizeof(Vertex), points, sizeof(Vertex), 4);
    TransformDirectionsStrided(m, directions, sizeof(Vertex), directions, sizeof(Vertex), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(points[i].position, m.MultiplyPoint3(vertices[i].position));
        EXPECT_EQ(directions[i].position, m.MultiplyVector3(vertices[i].position));
        EXPECT_EQ(points[i].marker, vertices[i].marker);
        EXPECT_EQ(directions[i].marker, vertices[i].marker);
    }
    // Packed output from strided input.
    Vector3f packed[4];
    // The two strides differ, so input and output must advance separately; the last element is
    // checked because a mixed-up stride puts it furthest off.
    TransformPointsStrided(m, vertices, sizeof(Vertex), packed, sizeof(Vector3f), 4);
    EXPECT_EQ(packed[3], m.MultiplyPoint3(vertices[3].position));
}

TEST(MathBatchTransforms, MatrixArraysMatchSingleProductsAndAllowOutOverA)
{
    RandomValues random(42);
    const int count = 9;
    std::vector<Matrix4x4f> a(count), b(count);
    for (int i = 0; i < count; ++i)
    {
        a[i] = random.NextMatrix(-2, 2);
        b[i] = random.NextMatrix(-2, 2);
    }
    Matrix4x4f m = SomeTransform();

    std::vector<Matrix4x4f> pairwise(count), skinned(count);
    MultiplyMatrixArrayPairwise4x4(a.data(), b.data(), pairwise.data(), count);
    MultiplyMatrixArray4x4(m, a.data(), b.data(), skinned.data(), count);
    for (int i = 0; i < count; ++i)
    {
        ExpectBitwiseEqual(pairwise[i], a[i] * b[i]);
        // The brackets matter: float products are not associative, so (m * a) * b can differ in
        // its last bits and fail this comparison.
        ExpectBitwiseEqual(skinned[i], m * (a[i] * b[i]));
    }

    std::vector<Matrix4x4f> overA = a;
    MultiplyMatrixArray4x4(m, overA.data(), b.data(), overA.data(), count);
    for (int i = 0; i < count; ++i)
        ExpectBitwiseEqual(overA[i], skinned[i]);
    // The previous call replaced overA with products, so it has to be refilled before the second
    // function reads it.
    overA = a;
    MultiplyMatrixArrayPairwise4x4(overA.data(), b.data(), overA.data(), count);
    for (int i = 0; i < count; ++i)
        ExpectBitwiseEqual(overA[i], pairwise[i]);

    // An empty batch writes nothing.
    Matrix4x4f sentinel = Matrix4x4f::identity;
    MultiplyMatrixArray4x4(m, a.data(), b.data(), &sentinel, 0);
    MultiplyMatrixArrayPairwise4x4(a.data(), b.data(), &sentinel, 0);
    ExpectBitwiseEqual(sentinel, Matrix4x4f::identity);
}

namespace
{
// A source vertex as the batching code sees it: position, normal, then colour and two texture coordinate sets
// contiguous (the copied bytes), then a tangent.
struct SourceVertex
{
    Vector3f position;
    Vector3f normal;
    // A layout copies a prefix of these bytes, from 0 to 20 in steps of 4.
    uint8_t copied[20];
    float tangent[4];
};
}

TEST(MathBatchTransforms, VertexStreamsWriteEveryLayoutOfTheTable)
{
    Matrix4x4f m = SomeTransform();
    RandomValues random(43);
    SourceVertex source[5];
    for (int i = 0; i < 5; ++i)
    {
        source[i].position = random.NextVector(-3, 3);
        source[i].normal = Normalize(random.NextVector(-1, 1));
        // The bytes run from 1 to 100 without repeating, so a byte taken from the wrong vertex or
        // offset shows, and none equals the 0xEE fill.
        for (int b = 0; b < 20; ++b)
            source[i].copied[b] = uint8_t(i * 20 + b + 1);
        Vector3f t = random.NextVector(-1, 1);
        source[i].tangent[0] = t.x;
        source[i].tangent[1] = t.y;
        source[i].tangent[2] = t.z;
        // The fourth component alternates between -1 and 1 and must arrive unchanged; only the
        // first three are transformed as a direction.
        source[i].tangent[3] = i % 2 ? 1.0f : -1.0f;
    }

    const VertexStreamGroup groups[] = {kVertexStreamPosition, kVertexStreamPositionNormal,
                                        kVertexStreamPositionNormalTangent};
    // A stride is the group's fixed part (12, 24 or 40 bytes) plus the copied bytes: position,
    // normal and tangent with 8 copied bytes give 40 + 8 = 48.
    const int expectedStrides[3][6] = {{12, 16, 20, 24, 28, 32}, {24, 28, 32, 36, 40, 44}, {40, 44, 48, 52, 56, 60}};
    for (int g = 0; g < 3; ++g)
    {
        for (int copy = 0; copy <= 20; copy += 4)
        {
            SCOPED_TRACE(testing::Message() << "group " << g << " copy " << copy);
            VertexStreamGroup group = groups[g];
            const int stride = GetVertexStreamDestinationStride(group, copy);
            ASSERT_EQ(stride, expectedStrides[g][copy / 4]);
            // The table holds six copy lengths per group, in the order of groups above: group 1
            // with 12 bytes is entry 1 * 6 + 3 = 9.
            EXPECT_EQ(GetVertexStreamTransform(group, copy), VertexStreamTransformTable[g * 6 + copy / 4]);

            // The 16 extra bytes catch a write that runs past the fifth vertex.
            std::vector<uint8_t> destination(stride * 5 + 16, 0xEE);
            // The source range is half open, ending at one past the last vertex. The copied bytes
            // and the tangent are passed as pointers into the first vertex and share its stride.
            GetVertexStreamTransform(group, copy)(&source[0], &source[5], source[0].copied, m, destination.data(),
                                                  sizeof(SourceVertex), source[0].tangent);
            for (int i = 0; i < 5; ++i)
            {
                const uint8_t* out = destination.data() + i * stride;
                Vector3f position, normal;
                std::memcpy(&position, out, 12);
                EXPECT_EQ(position, m.MultiplyPoint3(source[i].position));
                int offset = 12;
                if (group != kVertexStreamPosition)
                {
                    std::memcpy(&normal, out + offset, 12);
                    EXPECT_EQ(normal, m.MultiplyVector3(source[i].normal)); // not renormalised
                    offset += 12;
                }
                EXPECT_EQ(std::memcmp(out + offset, source[i].copied, copy), 0);
                offset += copy;
                if (group == kVertexStreamPositionNormalTangent)
                {
                    float tangent[4];
                    std::memcpy(tangent, out + offset, 16);
                    Vector3f t(source[i].tangent);
                    EXPECT_EQ(Vector3f(tangent), m.MultiplyVector3(t));
                    EXPECT_EQ(tangent[3], source[i].tangent[3]);
                    offset += 16;
                }
                // The parts must fill the stride without padding; the largest layout is 12 + 12 +
                // 20 + 16 = 60 bytes.
                EXPECT_EQ(offset, stride);
            }
            for (size_t b = stride * 5; b < destination.size(); ++b)
                ASSERT_EQ(destination[b], 0xEE) << "written past the last vertex";
        }
    }
}

TEST(MathBatchTransforms, EmptyVertexStreamWritesNothing)
{
    SourceVertex source[1] = {};
    uint8_t destination[64];
    std::memset(destination, 0xEE, sizeof(destination));
    // Entry 17 is 2 * 6 + 5, the 60-byte layout. Begin equals end, so no vertex may be processed;
    // one written by mistake would still fit in the 64 bytes and be seen.
    VertexStreamTransformTable[17](&source[0], &source[0], source[0].copied, SomeTransform(), destination,
                                   sizeof(SourceVertex), source[0].tangent);
    for (uint8_t b : destination)
        ASSERT_EQ(b, 0xEE);
}
