/*
 * Exercises the device's base behaviour and its batching helpers through a fake device that logs
 * the calls reaching it and keeps the vertices and indices sent. Tests on the fixture install that
 * device as the current one, drive a begin, part and end sequence or a setter, then compare the
 * log, the frame statistics or the stored buffers. The later tests call the vertex and index copy
 * routines directly, with no device. They check them byte by byte against glm, the matrix class's
 * own functions or a second layout of the same vertices. Buffers there are filled with a marker
 * value, so a write past the expected end shows up.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/FreshProcess.h"
#include "tests/Support/LogCapture.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace ovrintest
{
namespace
{
// Vertex data of positions alone, three floats each, in one stream.
template <size_t N> VertexBufferData PositionsOnly(float (&positions)[N])
{
    VertexBufferData data = {};
    // A channel is given as stream, offset, format and dimension: positions sit in stream 0 at
    // offset 0 with three components.
    data.channels[0] = {0, 0, 0, 3};
    // Channel mask 1 (positions), start 0 and a stride of 12 bytes, which is three floats.
    data.streams[0] = {1u, 0u, 0, 12, 0};
    // The data only points at the caller's array, so that array must outlive every use of the
    // result.
    data.buffer = reinterpret_cast<uint8_t*>(positions);
    data.dataSize = int(sizeof(positions));
    // N counts floats, not vertices: an array of 24 floats gives 8 vertices and a dataSize of 96
    // bytes.
    data.vertexCount = int(N / 3);
    return data;
}

// Googletest builds a new fixture for each test, so the device's log, statistics and matrices
// start fresh every time. What belongs to the process, such as the ID counters, does not.
class GfxDeviceBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { SetCurrentGfxDevice(&m_Device); }
    // The device is a member and dies with the fixture, so the current-device pointer is cleared
    // before it could dangle.
    void TearDown() override { SetCurrentGfxDevice(nullptr); }

    FakeGfxDevice m_Device;
};

// The counters are the process's (an ID is never handed out twice, whichever device asks), so
// their start is seen only in a fresh process.
TEST_F(GfxDeviceBaseTest, TextureIDsStartAtElevenAndResourceIDsAtOne)
{
    ExpectInAFreshProcess([this] {
        EXPECT_EQ(m_Device.AllocateTextureID(), 11);
        EXPECT_EQ(m_Device.AllocateTextureID(), 12);
        // Releasing 12 does not hand it back to the allocator: the next ID is 13, not 12.
        m_Device.ReleaseTextureID(12);
        EXPECT_EQ(m_Device.AllocateTextureID(), 13) << "IDs are never reused";
        // Resource IDs have a counter of their own. Three texture IDs have been taken by now and
        // the first resource ID is still 1.
        EXPECT_EQ(m_Device.AllocateResourceID(), 1u);
        EXPECT_EQ(m_Device.AllocateResourceID(), 2u);
    });
}

// Registers one ID twice and reads it back through the device. The second value replaces the
// first, and an ID that was not registered reads as 0.
TEST_F(GfxDeviceBaseTest, NativeTexturesKeepOneEntryPerIDWithTheLastValue)
{
    const intptr_t wide = static_cast<intptr_t>(0x7FFF12345678LL); // a pointer-wide value survives
    m_Device.RegisterNativeTexture(40, 5);
    m_Device.RegisterNativeTexture(40, wide);
    EXPECT_EQ(m_Device.GetNativeTexturePointerBase(40), wide);
    EXPECT_EQ(m_Device.GetNativeTexturePointerBase(41), 0);
    // The removal goes through TextureIdMap and not the device, yet the device no longer finds the
    // entry: both look at the same map.
    TextureIdMap::Remove(40);
    EXPECT_EQ(m_Device.GetNativeTexturePointerBase(40), 0);
}

TEST_F(GfxDeviceBaseTest, InvertingTheProjectionFlipsItOnceAndBackExactly)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // A symmetric perspective has zero here, which would hide whether the whole row is negated or
    // just its diagonal element.
    projection.Get(1, 3) = 0.25f;
    m_Device.SetProjectionMatrix(projection);
    m_Device.SetInvertProjectionMatrix(true);
    // Setting the same state again must do nothing. A second negation would bring the original
    // signs back, and the checks below would fail.
    m_Device.SetInvertProjectionMatrix(true);
    // A reference, so the reads after the next SetInvertProjectionMatrix call see the updated
    // values.
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    EXPECT_EQ(values.matrices[1].Get(1, 1), -projection.Get(1, 1));
    EXPECT_EQ(values.matrices[1].Get(1, 3), -0.25f);
    EXPECT_EQ(values.matrices[1].Get(0, 0), projection.Get(0, 0));
    EXPECT_EQ(values.vectors[kShaderVecProjectionParams].x, -1.0f);
    EXPECT_TRUE(m_Device.GetInvertProjectionMatrix());
    m_Device.SetInvertProjectionMatrix(false);
    // Compared exactly and not within a tolerance: negating a float loses nothing, so flipping
    // back must restore the same values.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(values.matrices[1][i], projection[i]) << i;
    EXPECT_EQ(values.vectors[kShaderVecProjectionParams].x, 1.0f);
}

// Compares the conversion with the same product built in glm. The first call, with its second
// argument true, must leave the matrix untouched even though the third argument is true as well.
TEST_F(GfxDeviceBaseTest, DeviceProjectionMapsClipDepthToZeroOneAsGLMDoes)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    Matrix4x4f kept = projection;
    MakeDeviceProjectionMatrix(kept, true, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kept[i], projection[i]);
    Matrix4x4f converted = projection;
    MakeDeviceProjectionMatrix(converted, false, true);
    glm::mat4 reference = glm::make_mat4(projection.GetPtr());
    // Row 2 becomes 0.5 * z + 0.5 * w, which takes clip depth from -w..w to 0..w: with w = 1, -1
    // goes to 0 and 1 goes to 1. In glm the first subscript is the column, so [3][2] is row 2 of
    // the last column.
    glm::mat4 depthRemap(1.0f);
    depthRemap[2][2] = 0.5f;
    depthRemap[3][2] = 0.5f;
    glm::mat4 flip(1.0f);
    flip[1][1] = -1.0f;
    // The rightmost factor applies first. The flip touches only row 1 and the remap only row 2, so
    // those two could change places without changing the result.
    glm::mat4 expected = depthRemap * flip * reference;
    // Get takes row then column, while glm is indexed column first, hence the swapped subscripts.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(converted.Get(row, column), expected[column][row], 1e-6f) << row << " " << column;
}

// Feeds three variants of one light into different slots and compares each with values glm
// computes from the same view matrix. A slot number is added to the first index of each vector
// array, so slot 2 is read at kShaderVecLightPosition0 + 2.
TEST_F(GfxDeviceBaseTest, VertexLightsMatchTheViewSpaceValuesGLMComputes)
{
    Matrix4x4f view;
    // The quaternion is a turn of 45 degrees about y (0.38268343 is the sine of 22.5 degrees,
    // 0.92387953 its cosine), so a direction left in world space differs clearly from one in view
    // space.
    view.SetTRInverse(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    m_Device.SetViewMatrix(view.GetPtr());
    glm::mat4 glmView = glm::make_mat4(view.GetPtr());

    GfxVertexLight point = {{4.0f, 5.0f, 6.0f, 1.0f}, {0, 0, 1, 0}, {1.0f, 0.5f, 0.25f, 1.0f}, 10.0f, 25.0f, 0.0f,
                            kGfxLightPoint};
    m_Device.ComputeVertexLightParams(2, point);
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    glm::vec4 position = glmView * glm::vec4(4.0f, 5.0f, 6.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(values.vectors[kShaderVecLightPosition0 + 2][i], position[i], 1e-5f);
    EXPECT_EQ(values.vectors[kShaderVecLightPosition0 + 2].w, 1.0f);
    // The light's own direction is (0, 0, 1), which the 45 degree view would turn to a z of about
    // 0.707 in size. Reading exactly 1 shows that the view turn is not applied when there is no
    // cone.
    EXPECT_EQ(values.vectors[kShaderVecSpotDirection0 + 2].z, 1.0f);
    // Without a cone x and y are -1 and 1, which leave the cone term with no edge to cut at. z is
    // the 25 given above, and w is the range squared, 10 * 10 = 100.
    const Vector4f& attenuation = values.vectors[kShaderVecLightAtten0 + 2];
    EXPECT_EQ(attenuation.x, -1.0f);
    EXPECT_EQ(attenuation.y, 1.0f);
    EXPECT_EQ(attenuation.z, 25.0f);
    EXPECT_EQ(attenuation.w, 100.0f);
    EXPECT_EQ(values.vectors[kShaderVecLightColor0 + 2].y, 0.5f);

    GfxVertexLight directional = point;
    directional.type = kGfxLightDirectional;
    directional.position[0] = 0.0f;
    directional.position[1] = -1.0f;
    directional.position[2] = 0.0f;
    m_Device.ComputeVertexLightParams(0, directional);
    // The 3x3 part drops the view's translation, which must not move a direction.
    glm::vec3 direction = glm::mat3(glmView) * glm::vec3(0.0f, -1.0f, 0.0f);
    // Stored negated, so the vector points towards the light. The w of 0 checked below tells it
    // apart from a position, which has w = 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(values.vectors[kShaderVecLightPosition0][i], -direction[i], 1e-6f);
    EXPECT_EQ(values.vectors[kShaderVecLightPosition0].w, 0.0f);

    // The type stays kGfxLightPoint, so the cone values checked below do not depend on a separate
    // light type.
    GfxVertexLight spot = point;
    spot.spotAngle = 90.0f;
    spot.spotDirection[0] = 1.0f;
    spot.spotDirection[2] = 0.0f;
    m_Device.ComputeVertexLightParams(7, spot);
    glm::vec3 spotDirection = glm::mat3(glmView) * glm::vec3(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(values.vectors[kShaderVecSpotDirection0 + 7][i], -spotDirection[i], 1e-6f);
    // For an angle of 90 degrees c1 is the cosine of the half angle, about 0.7071, and c2 that of
    // a quarter of the angle, about 0.9239. With x = c1 and y = 1 / (c2 - c1), about 4.61, the
    // expression (cosine - x) * y is 0 at the cone's edge and 1 from 22.5 degrees inwards.
    float c1 = std::cos(glm::radians(45.0f));
    float c2 = std::cos(glm::radians(22.5f));
    EXPECT_NEAR(values.vectors[kShaderVecLightAtten0 + 7].x, c1, 1e-6f);
    // The tolerance is wider than for x, since dividing by a difference of about 0.217 magnifies a
    // rounding error some twenty times.
    EXPECT_NEAR(values.vectors[kShaderVecLightAtten0 + 7].y, 1.0f / (c2 - c1), 1e-4f);
}

// A cube goes out as quads (topology 2), 6 faces of 4 vertices, which makes 24. A sphere goes out
// as triangles (topology 0), 12 faces of 3 triangles, which makes 108.
TEST_F(GfxDeviceBaseTest, ImmediateShapesSendTheirVertexCountsAndUnknownKindsNothing)
{
    m_Device.ImmediateShape(1.0f, 2.0f, 3.0f, 0.5f, kImmediateShapeCube);
    EXPECT_EQ(m_Device.Count("ImmediateVertex"), 24);
    EXPECT_EQ(m_Device.log.front(), "ImmediateBegin 2");
    EXPECT_EQ(m_Device.log.back(), "ImmediateEnd");
    // The size argument is half an edge: with centre 1 and size 0.5, x is either 0.5 or 1.5, and z
    // is 2.5 or 3.5.
    for (const Vector3f& v : m_Device.immediateVertices)
        EXPECT_TRUE(std::fabs(std::fabs(v.x - 1.0f) - 0.5f) < 1e-6f && std::fabs(std::fabs(v.z - 3.0f) - 0.5f) < 1e-6f);

    // Both records are emptied, because the fake device appends and the cube's 24 vertices would
    // otherwise be counted with the sphere's.
    m_Device.log.clear();
    m_Device.immediateVertices.clear();
    m_Device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, kImmediateShapeSphere);
    EXPECT_EQ(m_Device.Count("ImmediateVertex"), 108);
    EXPECT_EQ(m_Device.log.front(), "ImmediateBegin 0");
    for (const Vector3f& v : m_Device.immediateVertices)
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.258408f, 2e-3f);

    m_Device.log.clear();
    LogCapture capture;
    // Kind 2 is neither cube nor sphere. It must be turned down before ImmediateBegin, since a
    // begin without its end would leave the log non-empty.
    m_Device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, 2);
    EXPECT_TRUE(capture.HasMessageContaining("Unknown ImmediateShape"));
    EXPECT_TRUE(m_Device.log.empty());
}

TEST_F(GfxDeviceBaseTest, TheSphereFacesArePlanarPentagonsOfTheDodecahedron)
{
    m_Device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, kImmediateShapeSphere);
    const std::vector<Vector3f>& v = m_Device.immediateVertices;
    // Stops the test on a wrong count, since the loops below index up to element 107 without
    // checking.
    ASSERT_EQ(v.size(), 108u);
    for (size_t face = 0; face < 12; ++face)
    {
        // Each face's three triangles share one normal that points away from the centre.
        Vector3f reference;
        for (size_t triangle = 0; triangle < 3; ++triangle)
        {
            // Nine vertices per face and three per triangle: face 11, triangle 2 starts at 11 * 9
            // + 2 * 3 = 105.
            const Vector3f* t = &v[face * 9 + triangle * 3];
            Vector3f normal = Normalize(Cross(t[1] - t[0], t[2] - t[0]));
            if (triangle == 0)
                reference = normal;
            // A dot product above 0.999 allows about 2.5 degrees between the normals, and it also
            // requires the same winding, as a reversed triangle would give about -1.
            EXPECT_GT(Dot(normal, reference), 0.999f) << face;
            // The shape is centred on the origin, so a corner's position is also the direction
            // from the centre to it.
            EXPECT_GT(Dot(normal, t[0]), 0.0f) << face;
        }
    }
}

// Two parts are collected and drawn with one call at the end. The part arguments are first vertex,
// vertex count, indices, first index and index count.
TEST_F(GfxDeviceBaseTest, AStaticBatchOfQuadsDrawsOnceAndCountsTwoTrianglesPerQuad)
{
    VBO* buffer = m_Device.CreateVBO();
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 6, 7};
    VertexChannelAssigns channels;
    m_Device.BeginStaticBatching(channels, kPrimitiveQuads);
    m_Device.StaticBatchMesh(10, 4, indices, 0, 4);
    m_Device.StaticBatchMesh(2, 4, indices, 4, 4);
    Matrix4x4f identity;
    identity.SetIdentity();
    // Cleared after the parts are added, so the comparison covers just what ending the batch
    // sends.
    m_Device.log.clear();
    m_Device.EndStaticBatching(*buffer, identity.GetPtr(), 1, 0);
    // The draw has 8 indices, topology 2, the vertex range 2 to 14 and 8 vertices. The range spans
    // both parts whatever their order: the lowest first vertex is 2, and the highest end is 10 + 4
    // = 14.
    EXPECT_EQ(m_Device.log, (std::vector<std::string>{"SetWorldMatrix", "SetNormalizationBackface 1 0",
                                                      "VBO::DrawCustomIndexed 8 2 2 14 8"}));
    // One batch stands for the two draws it replaced. Its 8 quad indices are 2 quads, counted as 4
    // triangles.
    const GfxDeviceStats& stats = m_Device.GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedDrawCalls, 2);
    EXPECT_EQ(stats.batchedPrimitives, 4);
    EXPECT_EQ(stats.batchedVertices, 8);
    m_Device.DeleteVBO(buffer);
}

TEST_F(GfxDeviceBaseTest, AStaticBatchOfStripsJoinsThemWithDegenerateTriangles)
{
    VBO* buffer = m_Device.CreateVBO();
    const uint16_t first[] = {0, 1, 2, 3};
    const uint16_t second[] = {4, 5, 6};
    VertexChannelAssigns channels;
    m_Device.BeginStaticBatching(channels, kPrimitiveTriangleStripDeprecated);
    m_Device.StaticBatchMesh(0, 4, first, 0, 4);
    m_Device.StaticBatchMesh(4, 3, second, 0, 3);
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device.EndStaticBatching(*buffer, identity.GetPtr(), 0, 0);
    // After 0 1 2 3 come the joint 3 4 and then 4 5 6. The triangles that use a repeated index
    // have no area and draw nothing. The first strip has an even count, so two extra indices are
    // enough to keep the second one's winding.
    EXPECT_EQ(static_cast<FakeVBO*>(buffer)->drawnIndices, (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6}));
    m_Device.DeleteVBO(buffer);
}

// A list fills the batch to its limit exactly; a strip after the first needs room for its joint too.
TEST_F(GfxDeviceBaseTest, AStaticBatchTakesMeshesUpToItsIndexLimitExactly)
{
    const uint32_t limit = uint32_t(GetStaticBatchIndexLimit());
    // The values do not matter, only the counts, so one array of zeros serves each case.
    const std::vector<uint16_t> indices(limit, 0);
    VertexChannelAssigns channels;
    struct Case
    {
        int topology;
        uint32_t first, second;
        bool secondTaken;
    };
    // For lists, limit - 3 + 3 lands on the limit and is taken, while limit - 3 + 4 is one past
    // it. A strip may need three more for the joint: limit - 4 + 3 + 1 still fits, and limit - 3 +
    // 3 + 1 does not.
    const Case cases[] = {
        {kPrimitiveTriangles, limit - 3, 3, true},
        {kPrimitiveTriangles, limit - 3, 4, false},
        {kPrimitiveTriangleStripDeprecated, limit - 4, 1, true},
        {kPrimitiveTriangleStripDeprecated, limit - 3, 1, false},
    };
    for (const Case& c : cases)
    {
        VBO* buffer = m_Device.CreateVBO();
        LogCapture capture;
        m_Device.BeginStaticBatching(channels, c.topology);
        m_Device.StaticBatchMesh(0, 1, indices.data(), 0, c.first);
        m_Device.StaticBatchMesh(0, 1, indices.data(), 0, c.second);
        EXPECT_EQ(capture.HasMessageContaining("Static batch exceeds its index limit"), !c.secondTaken)
            << c.topology << " " << c.second;
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device.EndStaticBatching(*buffer, identity.GetPtr(), 0, 0);
        // The joint repeats the last index and the next first, once more after an odd count.
        const size_t joint = c.topology == kPrimitiveTriangleStripDeprecated ? (c.first % 2 == 1 ? 3 : 2) : 0;
        // A refused mesh leaves what was collected before it as it was: the first mesh is still
        // drawn, with no half-written joint after it.
        EXPECT_EQ(static_cast<FakeVBO*>(buffer)->drawnIndices.size(),
                  c.secondTaken ? c.first + c.second + joint : c.first);
        m_Device.DeleteVBO(buffer);
    }
}

// A part with no indices (none given, as a corrupted command stream may send, and any first index)
// adds nothing to a batch of lists or strips, static or dynamic: only the whole part beside it is drawn.
TEST_F(GfxDeviceBaseTest, AnEmptyPartWithNoIndicesAddsNothingToABatch)
{
    const uint16_t indices[] = {0, 1, 2};
    constexpr uint32_t kFarFirstIndex = 1677721600;
    float positions[3 * 3] = {};
    VertexBufferData data = PositionsOnly(positions);
    Matrix4x4f identity;
    identity.SetIdentity();
    VertexChannelAssigns channels;
    // Strips are tried as well because a further part normally brings a joint, and an empty one
    // must not add even that.
    for (int topology : {kPrimitiveTriangles, kPrimitiveTriangleStripDeprecated})
    {
        VBO* buffer = m_Device.CreateVBO();
        m_Device.BeginStaticBatching(channels, topology);
        m_Device.StaticBatchMesh(0, 3, indices, 0, 3);
        // The pointer is null and the first index far out of range, so the count of 0 has to be
        // tested before either is used.
        m_Device.StaticBatchMesh(0, 3, nullptr, kFarFirstIndex, 0);
        m_Device.EndStaticBatching(*buffer, identity.GetPtr(), 0, 0);
        EXPECT_EQ(static_cast<FakeVBO*>(buffer)->drawnIndices, (std::vector<uint16_t>{0, 1, 2})) << topology;
        m_Device.DeleteVBO(buffer);

        m_Device.BeginDynamicBatching(channels, 1u, 6, 6, topology);
        m_Device.DynamicBatchMesh(identity.GetPtr(), data, 0, 3, indices, 0, 3);
        m_Device.DynamicBatchMesh(identity.GetPtr(), data, 0, 0, nullptr, kFarFirstIndex, 0);
        m_Device.EndDynamicBatching(0);
        // Six indices were reserved but only the three written are handed back. A joint for the
        // empty part would make it more.
        EXPECT_EQ(m_Device.dynamicVBO.releasedIndices, 3u) << topology;
        EXPECT_EQ(std::vector<uint16_t>(m_Device.dynamicVBO.indices.begin(), m_Device.dynamicVBO.indices.begin() + 3),
                  (std::vector<uint16_t>{0, 1, 2}))
            << topology;
    }
}

// Checks how quads are turned into triangles in a dynamic batch and how positions are transformed
// on the way into the chunk.
TEST_F(GfxDeviceBaseTest, ADynamicBatchOfQuadsReservesSixIndicesPerQuadAndExpandsThem)
{
    float positions[8 * 3];
    // Each float holds its own index, so a written value tells which source element it came from.
    for (int i = 0; i < 24; ++i)
        positions[i] = static_cast<float>(i);
    VertexBufferData data = PositionsOnly(positions);
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 6, 7};
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(100.0f, 0.0f, 0.0f));
    VertexChannelAssigns channels;
    m_Device.BeginDynamicBatching(channels, 1u, 8, 8, kPrimitiveQuads);
    // The chunk is asked for when the batch begins: channel mask 1, 8 vertices, and 8 / 4 * 6 = 12
    // indices, since a quad becomes two triangles.
    EXPECT_EQ(m_Device.log.back(), "DynamicVBO::GetChunk 1 8 12 6");
    m_Device.DynamicBatchMesh(translate.GetPtr(), data, 0, 4, indices, 0, 4);
    m_Device.DynamicBatchMesh(translate.GetPtr(), data, 4, 4, indices, 4, 4);
    m_Device.EndDynamicBatching(0);
    FakeDynamicVBO& dynamic = m_Device.dynamicVBO;
    EXPECT_EQ(dynamic.releasedVertices, 8u);
    EXPECT_EQ(dynamic.releasedIndices, 12u);
    // Quad 0 1 2 3 becomes 0 1 2 and 0 2 3. The second part's indices are raised by the four
    // vertices already in the batch, so 4 becomes 8.
    EXPECT_EQ(dynamic.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 8, 9, 10, 8, 10, 11}));
    const float* written = reinterpret_cast<const float*>(dynamic.vertices.data());
    EXPECT_EQ(written[0], 100.0f);
    // Element 15 is the x of vertex 5, from the second part: 15 in the source, plus the
    // translation of 100.
    EXPECT_EQ(written[3 * 5], 115.0f);
    EXPECT_EQ(m_Device.GetFrameStats().batchedPrimitives, 4);
    EXPECT_EQ(m_Device.GetFrameStats().batches, 1);
    EXPECT_EQ(m_Device.log.back(), "DynamicVBO::DrawChunk");
}

// When no chunk can be had, the batch stays open but invalid. Parts and the end may still be sent,
// and they neither draw, release nor count anything, so a caller need not branch on the failure.
TEST_F(GfxDeviceBaseTest, ADynamicBatchWhoseChunkFailsIsSkippedWhole)
{
    m_Device.dynamicVBO.chunkSucceeds = false;
    float positions[12] = {};
    VertexBufferData data = PositionsOnly(positions);
    const uint16_t indices[] = {0, 1, 2};
    Matrix4x4f identity;
    identity.SetIdentity();
    VertexChannelAssigns channels;
    m_Device.BeginDynamicBatching(channels, 1u, 3, 3, kPrimitiveTriangles);
    EXPECT_FALSE(m_Device.IsDynamicBatchValid());
    m_Device.DynamicBatchMesh(identity.GetPtr(), data, 0, 3, indices, 0, 3);
    m_Device.EndDynamicBatching(0);
    EXPECT_EQ(m_Device.Count("DynamicVBO::DrawChunk"), 0);
    EXPECT_EQ(m_Device.Count("DynamicVBO::ReleaseChunk 0 0"), 0);
    EXPECT_EQ(m_Device.GetFrameStats().batches, 0);
}

// Nine vertices and nine indices are offered in total to a chunk of three each. What is released
// at the end must be within the reservation.
TEST_F(GfxDeviceBaseTest, ADynamicBatchNeverWritesPastItsChunk)
{
    float positions[12 * 3] = {};
    VertexBufferData data = PositionsOnly(positions);
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5};
    Matrix4x4f identity;
    identity.SetIdentity();
    VertexChannelAssigns channels;
    m_Device.BeginDynamicBatching(channels, 1u, 3, 3, kPrimitiveTriangles);
    m_Device.DynamicBatchMesh(identity.GetPtr(), data, 0, 6, indices, 0, 6); // more than reserved
    m_Device.DynamicBatchMesh(identity.GetPtr(), data, 0, 3, indices, 0, 3);
    m_Device.EndDynamicBatching(0);
    EXPECT_EQ(m_Device.dynamicVBO.releasedVertices, 3u);
    EXPECT_EQ(m_Device.dynamicVBO.releasedIndices, 3u);
}

// The range of vertices a part names is checked against its source data before copying. A part
// that reaches outside it is refused with a logged error, and the batch carries on with the next
// one.
TEST_F(GfxDeviceBaseTest, ADynamicBatchPartPastItsVertexDataIsRefusedWithAnError)
{
    float positions[4 * 3];
    for (int i = 0; i < 12; ++i)
        positions[i] = float(i);
    VertexBufferData data = PositionsOnly(positions);
    const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
    Matrix4x4f identity;
    identity.SetIdentity();
    VertexChannelAssigns channels;
    ovrintest::LogCapture log;
    m_Device.BeginDynamicBatching(channels, 1u, 8, 6, kPrimitiveTriangles);
    m_Device.DynamicBatchMesh(identity.GetPtr(), data, 2, 3, indices, 0, 3); // vertices 2..4 of 4
    m_Device.DynamicBatchMesh(identity.GetPtr(), data, 1, 3, indices, 0, 3); // vertices 1..3 fit
    m_Device.EndDynamicBatching(0);
    EXPECT_TRUE(log.HasMessageContaining("outside its vertex data"));
    EXPECT_EQ(m_Device.dynamicVBO.releasedVertices, 3u) << "only the part that fits was copied";
    const float* written = reinterpret_cast<const float*>(m_Device.dynamicVBO.vertices.data());
    // Vertex 1 starts at float 3. Finding it at the start of the chunk shows that the refused part
    // left no gap before it.
    EXPECT_EQ(written[0], 3.0f) << "the second part's first vertex";

    // The arguments are first vertex, vertex count and channel mask. The data has four vertices,
    // so 0 + 4 fits and 0 + 5 does not.
    EXPECT_TRUE(VertexDataHoldsVertices(data, 0, 4, 1u));
    EXPECT_FALSE(VertexDataHoldsVertices(data, 0, 5, 1u));
    EXPECT_TRUE(VertexDataHoldsVertices(data, 3, 5, 2u)) << "normals are absent: nothing is read";
    data.buffer = nullptr;
    EXPECT_TRUE(VertexDataHoldsVertices(data, 0, 100, 1u)) << "sizes only: nothing is read";
}

// A job that only copies its vertices, as the device does until a skinning function is installed.
SkinMeshInfo CopyJob(const uint8_t* source, uint8_t* destination, int vertexCount, int stride)
{
    // The job carries raw pointers, so the source and any destination must stay valid until
    // EndSkinningJobs returns. Equal strides make the copy byte for byte.
    SkinMeshInfo job;
    job.inVertices = source;
    job.outVertices = destination;
    job.vertexCount = vertexCount;
    job.inStride = job.outStride = stride;
    return job;
}

// Queues one job that writes into a vertex buffer's mapped stream, one that writes to plain memory
// and one whose buffer cannot be mapped.
TEST_F(GfxDeviceBaseTest, SkinningJobsWriteIntoMappedStreamsAndUnmapThemAtTheEnd)
{
    // The scheduler has to exist before jobs are queued, and it is destroyed only after they have
    // ended.
    CreateJobScheduler();
    VBO* target = m_Device.CreateVBO();
    VBO* failing = m_Device.CreateVBO();
    static_cast<FakeVBO*>(failing)->mapSucceeds = false;
    uint8_t source[36];
    for (int i = 0; i < 36; ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    // Zeroed, while the source bytes run from 1 to 36, so a job that did not run cannot pass for a
    // copy.
    uint8_t ownOutput[36] = {};
    // No destination is given: it is the stream mapped from the vertex buffer passed along when
    // the job is queued.
    SkinMeshInfo toBuffer = CopyJob(source, nullptr, 3, 12);
    SkinMeshInfo toMemory = CopyJob(source, ownOutput, 3, 12);
    SkinMeshInfo refused = CopyJob(source, nullptr, 3, 12);
    // The queue call takes this block over even when it returns false, so the test must not free
    // it again.
    refused.memoryBlock = OVRIN_MALLOC(kMemSkinning, 16);
    m_Device.BeginSkinningJobs(3);
    EXPECT_TRUE(m_Device.QueueSkinningJob(toBuffer, target));
    EXPECT_TRUE(m_Device.QueueSkinningJob(toMemory, nullptr));
    EXPECT_FALSE(m_Device.QueueSkinningJob(refused, failing)) << "its buffers are released";
    // The outputs may be read only after this call, which ends the jobs and then unmaps the
    // streams they wrote to.
    m_Device.EndSkinningJobs();
    EXPECT_EQ(std::memcmp(static_cast<FakeVBO*>(target)->stream0.data(), source, 36), 0);
    EXPECT_EQ(std::memcmp(ownOutput, source, 36), 0);
    // One unmap only: the job writing to memory has no stream, and the failing buffer was not
    // mapped.
    EXPECT_EQ(m_Device.Count("VBO::UnmapVertexStream 0"), 1);
    m_Device.DeleteVBO(target);
    m_Device.DeleteVBO(failing);
    DestroyJobScheduler();
}

// The device keeps track of the vertex buffers it has created. Creating one adds it to the count
// and deleting one takes it off.
TEST_F(GfxDeviceBaseTest, LiveVertexBuffersAreMarkedLostAndRecreated)
{
    VBO* first = m_Device.CreateVBO();
    VBO* second = m_Device.CreateVBO();
    EXPECT_EQ(m_Device.GetLiveVBOCount(), 2u);
    m_Device.log.clear();
    m_Device.ResetAllVBOBuffers();
    m_Device.RecreateAllVBOs();
    // Every buffer is marked lost before the first one is recreated, and the dynamic buffer
    // follows after the ordinary ones.
    EXPECT_EQ(m_Device.log, (std::vector<std::string>{"VBO::MarkBuffersLost", "VBO::MarkBuffersLost", "VBO::Recreate",
                                                      "VBO::Recreate", "DynamicVBO::Recreate"}));
    m_Device.DeleteVBO(first);
    EXPECT_EQ(m_Device.GetLiveVBOCount(), 1u);
    m_Device.DeleteVBO(second);
}

TEST_F(GfxDeviceBaseTest, MaterialPropertiesAreCopiedAndInverseScaleClearsTheFade)
{
    ShaderPropertyRecord record{7, 1, 1, 0, 0, 1, 0};
    uint32_t value = 0x3F800000u;
    m_Device.SetMaterialProperties({&record, 1, &value, 1});
    // Changing the source after the call shows that the device holds its own copy and not the
    // caller's pointer.
    value = 0;
    ASSERT_EQ(m_Device.GetPendingValues().Size(), 1u);
    EXPECT_EQ(m_Device.GetPendingValues()[0], 0x3F800000u);
    EXPECT_EQ(m_Device.GetPendingProperties()[0].nameID, 7);

    // Both components start with values other than the expected ones, so the check fails if either
    // is left alone: z must drop to 0 and w must become the given scale.
    m_Device.GetBuiltinParamValues().objectVector = Vector4f(0.0f, 0.0f, 0.5f, 2.0f);
    m_Device.SetInverseScale(0.25f);
    const Vector4f& object = m_Device.GetBuiltinParamValues().objectVector;
    EXPECT_EQ(object.z, 0.0f);
    EXPECT_EQ(object.w, 0.25f);
}

// Reads the values of a device nobody has set anything on. The eight light positions start with x
// = 1, while the first vector starts with x = 0.
TEST_F(GfxDeviceBaseTest, BuiltinValuesStartWithLightPositionsOnTheXAxis)
{
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    for (int light = 0; light < 8; ++light)
        EXPECT_EQ(values.vectors[kShaderVecLightPosition0 + light].x, 1.0f);
    EXPECT_EQ(values.vectors[0].x, 0.0f);
    EXPECT_EQ(values.textures[3].dimension, 5);
    // Parameter indices and constant buffers start at -1 and not at 0, which could be taken for a
    // real slot.
    EXPECT_EQ(m_Device.GetBuiltinMatrixParams(5)->stateMatrices[14].index, -1);
    EXPECT_EQ(m_Device.GetBuiltinMatrixParams(0)->objectScale.constantBuffer, -1);
}

// The size is width * height * (d + s * (c + e)), where c, d and e are the third, fourth and fifth
// arguments in bytes per pixel and s is the sixth, the sample count.
TEST(GfxDeviceStatsTest, ScreenMemoryFollowsTheScreenParameters)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.screenBytes, 49152);
    EXPECT_EQ(stats.renderTextureBytes, 0);
    // A -1 takes the default: four bytes for each of the three sizes and one sample, so 12 bytes
    // per pixel here.
    stats.SetScreenParams(1024, 768, -1, -1, -1, -1);
    EXPECT_EQ(stats.screenBytes, 1024 * 768 * (4 + 1 * (4 + 4)));
    stats.SetScreenParams(1024, 768, -1, -1, -1, 4);
    EXPECT_EQ(stats.screenBytes, 1024 * 768 * (4 + 4 * (4 + 4)));
    // The three sizes differ, which shows which one is left out of the multiplication: 3 + 1 * (2
    // + 1) = 6 bytes per pixel, 600 in all. A sample count of 0 counts as 1.
    stats.SetScreenParams(10, 10, 2, 3, 1, 0);
    EXPECT_EQ(stats.screenBytes, 10 * 10 * (3 + 1 * (2 + 1)));
}

TEST_F(GfxDeviceBaseTest, SaveDrawMoreRestoreLeavesTheCountersAsSaved)
{
    // Held across save, restore and reset: these write into the same object, so the reference
    // keeps showing the current counters.
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    // Thirty indices of a triangle list make the 10 primitives expected after the restore.
    stats.AddDrawCall(30, kPrimitiveTriangles, 12, 5);
    stats.shadowCasters = 3;
    m_Device.SaveStats();
    stats.AddDrawCall(8, kPrimitiveQuads, 8, 5);
    // The batch counters are raised after the save as well, so the restore has to bring back more
    // than the draw call fields.
    m_Device.AddBatchingStats(10, 20, 2);
    stats.shadowCasters = 9;
    m_Device.RestoreStats();
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.primitives, 10);
    EXPECT_EQ(stats.primitivesSent, 10);
    EXPECT_EQ(stats.vertices, 12);
    EXPECT_EQ(stats.batches, 0);
    EXPECT_EQ(stats.shadowCasters, 3);
    m_Device.ResetFrameStats();
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.shadowCasters, 0);
}

TEST(GfxDeviceStatsTest, PrimitiveCountsFollowTheTopology)
{
    const struct
    {
        int topology;
        int count;
        int primitives;
    } cases[] = {{0, 9, 3}, {1, 6, 4}, {2, 8, 4}, {3, 6, 3}, {4, 6, 5}, {5, 6, 6}, {6, 6, 0}, {-1, 6, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c.count, c.topology), c.primitives) << c.topology;
}

// count vertices of the channels in mask, each four bytes' bits from bitsOf(vertex, byte), twice:
// packed in the batch's own layout, and with four bytes of padding after each vertex (which takes
// them channel by channel).
struct BatchPartSources
{
    // These vectors own the bytes that packed and spread point into. They must not be resized once
    // built, and a copy of the struct would still point into the original's vectors.
    std::vector<uint8_t> interleaved, padded;
    VertexBufferData packed = {}, spread = {};

    template <class BitsOf>
    BatchPartSources(uint32_t mask, uint32_t count, BitsOf bitsOf)
    {
        const uint32_t stride = DefaultVertexStride(mask), paddedStride = stride + 4;
        interleaved.resize(size_t(stride) * count);
        // Padding bytes hold 0x11, so a copy that took them for vertex data would differ from the
        // packed one.
        padded.assign(size_t(paddedStride) * count, 0x11);
        uint32_t offset = 0;
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            if (!(mask & (1u << channel)))
                continue;
            const uint32_t size = kDefaultVertexChannelSize[channel];
            // Offsets run on in channel order with no gaps: for mask 0x05 the position is at 0 and
            // the colour at 12. The dimension counts floats, except that a colour's four bytes
            // count as one.
            packed.channels[channel] = {0, uint8_t(offset), 0, uint8_t(channel == 2 ? 1 : size / 4)};
            offset += size;
        }
        for (uint32_t v = 0; v < count; ++v)
            for (uint32_t b = 0; b < stride; b += 4)
            {
                // Asked for once and written to both layouts, so they hold the same bits. Copying
                // bits and not floats keeps a signalling NaN as it is.
                const uint32_t bits = bitsOf(v, b);
                std::memcpy(&interleaved[v * stride + b], &bits, 4);
                std::memcpy(&padded[v * paddedStride + b], &bits, 4);
            }
        // Copied once the channels are complete and before the streams are set: both layouts share
        // the channel offsets and differ in stride, bytes and size.
        spread = packed;
        packed.streams[0] = {mask, 0, 0, uint8_t(stride), 0};
        spread.streams[0] = {mask, 0, 0, uint8_t(paddedStride), 0};
        packed.buffer = interleaved.data();
        packed.dataSize = int(interleaved.size());
        spread.buffer = padded.data();
        spread.dataSize = int(padded.size());
        packed.vertexCount = spread.vertexCount = int(count);
    }
};

// The same vertices interleaved in the batch's own layout (copied whole, positions and normals
// transformed over the copy), with four bytes of padding after each vertex (channel by channel),
// and split over two streams: the first two equal bytes; all three as the vertex transformer's
// formulas give them. Positions with the bits of Matrix4x4f::MultiplyPoint3; normals and tangents'
// xyz turned by the upper 3x3 as it is where the channels take the vector path, else by it divided
// by the length of its first column; tangents' w and the other channels copied.
TEST(DynamicBatchTransform, TheBatchLayoutPathWritesWhatTheChannelPathWrites)
{
    Matrix4x4f matrix;
    // The three scales differ on purpose of the check: dividing by the first column's length
    // removes 1.3 only, so the two ways of turning a normal give different bytes.
    matrix.SetTRS(Vector3f(1.5f, -2.25f, 7.0f), Quaternionf(0.1f, 0.7f, -0.3f, 0.64f), Vector3f(1.3f, 0.7f, 2.1f));
    Matrix3x3f normalMatrix(matrix);
    const float scale = Magnitude(Vector3f(matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0)));
    for (int i = 0; i < 9; ++i)
        normalMatrix.GetPtr()[i] /= scale;
    constexpr uint32_t kCount = 7;
    // With tangents: alone with positions and with a colour (no normal: the general path), with
    // normals, and all six; a colour and a second uv without the first (the general path).
    for (uint32_t mask : {0x01u, 0x03u, 0x05u, 0x09u, 0x0bu, 0x0du, 0x0fu, 0x1bu, 0x2bu, 0x3du, 0x3fu, 0x21u, 0x25u,
                          0x23u, 0x2fu, 0x15u, 0x17u})
    {
        SCOPED_TRACE(mask);
        const uint32_t stride = DefaultVertexStride(mask);
        const bool normals = (mask & 2u) != 0, tangents = (mask & 0x20u) != 0;
        // The last four bytes of odd vertices, when not transformed, a signalling NaN: they keep
        // their bits, never passing through arithmetic. Some normal and tangent components -0,
        // which stay -0.
        const BatchPartSources sources(mask, kCount, [&](uint32_t v, uint32_t b) {
            const float value = float(v * 13 + b) * (b % 8 == 0 ? -0.37f : 0.61f);
            // The NaN goes in only where the last four bytes are plain copies. For mask 0x05 that
            // is the colour at byte 12. For mask 0x03 the last four bytes belong to the normal, at
            // 20, which is below 24, so there is none.
            const bool signalling = v % 2 == 1 && b + 4 == stride && b >= (normals ? 24u : 12u);
            const bool negativeZero = v == 2 && b >= 12;
            return signalling ? 0x7f800001u : negativeZero ? 0x80000000u : std::bit_cast<uint32_t>(value);
        });
        const std::vector<uint8_t>& interleaved = sources.interleaved;
        const VertexBufferData &packed = sources.packed, &spread = sources.spread;
        // Every count, odd ones too (vertices go two at a time on some paths, the last alone), on every
        // path this processor has.
        for (int path = 0; path <= int(DynamicBatcher::ProcessorBatchVectorPath()); ++path)
            for (uint32_t part = 1; part < kCount; ++part)
            {
                std::vector<uint8_t> fast(interleaved.size(), 0xcd), general(interleaved.size(), 0xcd);
                // Takes the last part vertices, so the source start moves along with the count.
                // With part below kCount, the marker byte at stride * part is still inside the
                // buffer.
                DynamicBatcher::TransformVertices(fast.data(), matrix, packed, kCount - part, part, mask,
                                                  DynamicBatcher::BatchVectorPath(path));
                DynamicBatcher::TransformVertices(general.data(), matrix, spread, kCount - part, part, mask);
                EXPECT_EQ(fast, general) << part << " vertices on path " << path;
                EXPECT_EQ(fast[stride * part], 0xcd) << "nothing past the vertices";
            }

        // The position and normal in stream 0, the other channels in stream 1 after it.
        VertexBufferData split = packed;
        // For mask 0x0f the stride of 36 splits into 24 for position and normal and 12 for the
        // rest. With positions and normals alone, the second stride is 0.
        const uint32_t firstStride = 12 + (normals ? 12 : 0), secondStride = stride - firstStride;
        std::vector<uint8_t> separate(interleaved.size());
        for (uint32_t v = 0; v < kCount; ++v)
        {
            std::memcpy(&separate[v * firstStride], &interleaved[v * stride], firstStride);
            std::memcpy(&separate[kCount * firstStride + v * secondStride], &interleaved[v * stride + firstStride],
                        secondStride);
        }
        split.buffer = separate.data();
        split.streams[0] = {mask & 3u, 0, 0, uint8_t(firstStride), 0};
        // Stream 1 begins after the whole of stream 0, at kCount * firstStride bytes.
        split.streams[1] = {mask & ~3u, kCount * firstStride, 0, uint8_t(secondStride), 0};
        // Channels from the colour on move to stream 1, and their offsets now count from the start
        // of that stream's vertex: for mask 0x0f the colour goes from 24 to 0 and the uv from 28
        // to 4.
        for (int channel = 2; channel < kVertexChannelCount; ++channel)
            if (mask & (1u << channel))
                split.channels[channel] = {1, uint8_t(split.channels[channel].offset - firstStride), 0,
                                           split.channels[channel].dimension};

        // Two kinds of mask leave the vector path: tangents without normals (0x21, 0x25), and a
        // colour with the second uv but not the first (0x15, 0x17). Which formula is expected for
        // normals and tangents depends on this.
        const bool vectorPath = !(tangents && !normals) && !((mask & 0x14u) == 0x14u && !(mask & 8u));
        const struct
        {
            const VertexBufferData& data;
            // A split layout counts as the batch's own only when its second stream is empty, that
            // is for masks 0x01 and 0x03.
            bool vectorPath;
        } layouts[] = {{packed, vectorPath}, {split, secondStride == 0 && vectorPath}};
        for (const auto& layout : layouts)
        {
            SCOPED_TRACE(&layout.data == &split ? "two streams" : "one stream");
            std::vector<uint8_t> written(interleaved.size(), 0xcd);
            // Starts at vertex 1, so the output's vertex v - 1 is compared with the source's
            // vertex v. The return value is the number of vertices written.
            ASSERT_EQ(DynamicBatcher::TransformVertices(written.data(), matrix, layout.data, 1, kCount - 1, mask),
                      kCount - 1);
            EXPECT_EQ(written[stride * (kCount - 1)], 0xcd) << "nothing past the vertices";
            const auto turn = [&](const Vector3f& d)
            { return layout.vectorPath ? matrix.MultiplyVector3(d) : normalMatrix.MultiplyVector3(d); };
            for (uint32_t v = 1; v < kCount; ++v)
            {
                const uint8_t* in = &interleaved[v * stride];
                const uint8_t* out = &written[(v - 1) * stride];
                // Begins as the input's bytes and is overwritten only where a transform applies,
                // so copied channels are compared bit for bit.
                std::vector<uint8_t> expected(in, in + stride);
                Vector3f three;
                std::memcpy(&three, in, 12);
                three = matrix.MultiplyPoint3(three);
                std::memcpy(expected.data(), &three, 12);
                if (normals)
                {
                    std::memcpy(&three, in + 12, 12);
                    three = turn(three);
                    std::memcpy(expected.data() + 12, &three, 12);
                }
                if (tangents)
                {
                    // The tangent is the last channel: its xyz starts 16 bytes before the vertex's
                    // end, and its w, the final four bytes, stays as copied.
                    std::memcpy(&three, in + stride - 16, 12);
                    three = turn(three);
                    std::memcpy(expected.data() + stride - 16, &three, 12);
                }
                EXPECT_EQ(std::vector<uint8_t>(out, out + stride), expected) << "vertex " << v;
            }
        }
    }
}

// A part whose matrix only translates, in the batch's own layout, is copied whole with its
// positions moved: every other byte as it was (a colour that reads as a signalling NaN, a -0
// normal), each position the value MultiplyPoint3 gives, nothing written past the part, the same
// bytes on every path and for every count (whole runs of 32-byte windows and the vertices after).
// A padded copy of the same vertices (the channel path) writes the same values.
TEST(DynamicBatchTransform, APartThatIsOnlyMovedIsCopiedWithItsPositionsMoved)
{
    Matrix4x4f identity, moved;
    identity.SetIdentity();
    moved.SetTranslate(Vector3f(1.5f, -2.25f, 7.0f));
    constexpr uint32_t kCount = 19;
    for (const Matrix4x4f* matrix : {&identity, &moved})
        for (uint32_t mask : {0x01u, 0x03u, 0x05u, 0x07u, 0x09u, 0x0fu, 0x15u, 0x1fu, 0x21u, 0x2fu, 0x3fu})
        {
            SCOPED_TRACE(testing::Message() << "mask " << mask << (matrix == &moved ? ", moved" : ", identity"));
            const uint32_t stride = DefaultVertexStride(mask);
            // Past the positions, a signalling NaN in every third vertex, -0 in the next.
            const BatchPartSources sources(mask, kCount, [](uint32_t v, uint32_t b) {
                // The + 1 keeps the value from being zero, even for the first component of vertex
                // 0.
                const float value = float(v * 13 + b + 1) * (b % 8 == 0 ? -0.37f : 0.61f);
                // Past the positions, vertices 1, 4, 7 and so on hold the NaN, vertices 2, 5, 8
                // and so on hold -0, and the others hold ordinary values.
                return b >= 12 && v % 3 == 1   ? 0x7f800001u
                       : b >= 12 && v % 3 == 2 ? 0x80000000u
                                               : std::bit_cast<uint32_t>(value);
            });
            const std::vector<uint8_t>& interleaved = sources.interleaved;
            const VertexBufferData &packed = sources.packed, &spread = sources.spread;
            // Runs from an empty part to the full 19 vertices, so both a part shorter than one
            // vector step and the leftover vertices after whole steps are covered.
            for (uint32_t part = 0; part <= kCount; ++part)
            {
                std::vector<uint8_t> first;
                for (int path = 0; path <= int(DynamicBatcher::ProcessorBatchVectorPath()); ++path)
                {
                    // One byte more than the vertices need: when part equals kCount, the marker
                    // checked below lies just past the last vertex.
                    std::vector<uint8_t> written(interleaved.size() + 1, 0xcd);
                    ASSERT_EQ(DynamicBatcher::TransformVertices(written.data(), *matrix, packed, kCount - part, part,
                                                                mask, DynamicBatcher::BatchVectorPath(path)),
                              part);
                    EXPECT_EQ(written[stride * part], 0xcd) << "nothing past the vertices";
                    // The output of path 0 is the reference for the other paths, and it is checked
                    // against the source further down.
                    if (path == 0)
                        first = written;
                    else
                        EXPECT_EQ(written, first) << part << " vertices on path " << path;
                }
                for (uint32_t v = 0; v < part; ++v)
                {
                    const uint8_t* in = &interleaved[(kCount - part + v) * stride];
                    const uint8_t* out = &first[v * stride];
                    Vector3f position, expected;
                    std::memcpy(&position, out, 12);
                    std::memcpy(&expected, in, 12);
                    expected = matrix->MultiplyPoint3(expected);
                    // Positions are compared as floats, so 0 and -0 count as equal. The bytes
                    // after them are compared with memcmp, where a changed sign or NaN bit fails.
                    EXPECT_EQ(position.x, expected.x) << part << " vertices, vertex " << v;
                    EXPECT_EQ(position.y, expected.y) << part << " vertices, vertex " << v;
                    EXPECT_EQ(position.z, expected.z) << part << " vertices, vertex " << v;
                    EXPECT_EQ(std::memcmp(out + 12, in + 12, stride - 12), 0) << part << " vertices, vertex " << v;
                }
                std::vector<uint8_t> channels(interleaved.size() + 1, 0xcd);
                DynamicBatcher::TransformVertices(channels.data(), *matrix, spread, kCount - part, part, mask);
                for (uint32_t at = 0; at < stride * part; at += 4)
                {
                    float a, b;
                    std::memcpy(&a, &first[at], 4);
                    std::memcpy(&b, &channels[at], 4);
                    // Only positions are compared with the channel path. Further on lie NaNs,
                    // which are not equal even to themselves when compared as floats.
                    if (at % stride < 12)
                        EXPECT_EQ(a, b) << "byte " << at << " of " << part << " vertices";
                }
            }
        }
}

// Index copies of every length across the 32-, eight-, four- and one-at-a-time steps: each index
// moved by the offset modulo 2^16 (as stored), nothing written past the copy; a strip joined to an
// odd and to an even count of indices by its degenerate triangles.
TEST(BatchIndexCopy, EveryLengthIsMovedByTheOffsetAndStripsJoinByDegenerates)
{
    std::vector<uint16_t> source(81);
    // With the offset of 0x20 the first value, 0xfff0, becomes 0x10010 and is stored as 0x0010.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t(0xfff0u + 3 * i); // some wrap past 0xffff once moved
    for (uint32_t count = 0; count <= 80; ++count)
    {
        std::vector<uint16_t> copied(count + 2, 0xabcd);
        // Copying starts at source element 1, so the longest run, of 80, ends at the last of the
        // 81 elements. The return value is the number of indices written.
        EXPECT_EQ(BatchCopyIndicesWithOffset(copied.data(), 0, source.data(), 1, count, 0x20, false), count);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(copied[i], uint16_t(source[1 + i] + 0x20)) << count << " indices, index " << i;
        EXPECT_EQ(copied[count], 0xabcd) << count;
    }
    // Each expected list begins with the index already in the batch. After 2 indices the joint is
    // 7 10, after 3 it is 7 10 10. Either way the new strip starts at an even position, 4 or 6,
    // and so keeps its winding.
    const struct
    {
        uint32_t existing;
        std::vector<uint16_t> joined;
    } strips[] = {{2, {7, 7, 10, 10, 11, 12}}, {3, {7, 7, 10, 10, 10, 11, 12}}};
    for (const auto& strip : strips)
    {
        std::vector<uint16_t> batch(strip.existing + 8, 0xabcd);
        // The joint repeats this index. The copy gets a pointer just past it, so it has to read
        // the element before its destination, which is allowed only when the batch already holds
        // indices.
        batch[strip.existing - 1] = 7;
        const uint16_t indices[] = {0, 1, 2};
        const uint32_t written =
            BatchCopyIndicesWithOffset(batch.data() + strip.existing, strip.existing, indices, 0, 3, 10, true);
        // One less than the list, whose first entry was there before the call.
        ASSERT_EQ(written, strip.joined.size() - 1) << strip.existing;
        EXPECT_EQ(std::vector<uint16_t>(batch.begin() + strip.existing - 1, batch.begin() + strip.existing + written),
                  strip.joined)
            << strip.existing;
        EXPECT_EQ(batch[strip.existing + written], 0xabcd);
    }
}

// A sprite's vertices in every layout a batch may ask for, against the channels written one by one
// from Matrix4x4f::MultiplyPoint3: the same bytes (the second uv, which a sprite lacks, as zeros),
// the indices moved by the offset, and nothing written past the last vertex.
TEST(DynamicBatchTransform, SpriteGeometryIsWrittenInEveryChannelLayout)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(0.5f, -3.25f, 2.0f), Quaternionf(0.2f, -0.6f, 0.3f, 0.72f), Vector3f(1.7f, 0.4f, 1.0f));
    // Interleaved records (position, uv), as a sprite's render data holds them.
    constexpr uint32_t kVertices = 5;
    float records[kVertices * 5];
    for (uint32_t i = 0; i < kVertices * 5; ++i)
        records[i] = float(i * 7 % 11) * 0.37f - 1.1f;
    // Position and uv pointers into the same records, each with a step of 5 floats, so the uv
    // starts at float 3 of a record.
    const SpriteVertexData sprite{records, records + 3, 5, 5};
    const uint16_t source[6] = {0, 1, 2, 2, 1, 4};
    const uint32_t color = 0x80402010u;
    // Goes through each combination of channels, including mask 0, where the stride is 0 and no
    // vertex byte may be written though the indices still are.
    for (uint32_t mask = 0; mask < (1u << kVertexChannelCount); ++mask)
    {
        SCOPED_TRACE(mask);
        const uint32_t stride = DefaultVertexStride(mask);
        std::vector<uint8_t> expected(size_t(stride) * kVertices + 1, 0xcd), written(expected.size(), 0xcd);
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            uint8_t* out = expected.data() + v * stride;
            const Vector3f position = matrix.MultiplyPoint3(Vector3f(records + 5 * v));
            // A sprite has no normals or tangents of its own: the normal is the matrix's third
            // column negated and the tangent its first column with w = -1, neither scaled to unit
            // length.
            const float normal[3] = {-matrix[8], -matrix[9], -matrix[10]};
            const float tangent[4] = {matrix[0], matrix[1], matrix[2], -1.0f};
            const float noUV[2] = {0.0f, 0.0f};
            // Ordered by channel number, so that the loop below can use the channel as the
            // subscript and append those in the mask one after another.
            const void* channels[kVertexChannelCount] = {&position, normal, &color, records + 5 * v + 3, noUV, tangent};
            for (int channel = 0; channel < kVertexChannelCount; ++channel)
                if (mask & (1u << channel))
                {
                    std::memcpy(out, channels[channel], kDefaultVertexChannelSize[channel]);
                    out += kDefaultVertexChannelSize[channel];
                }
        }
        // The seventh entry is a marker behind the six indices.
        uint16_t indices[7] = {0, 0, 0, 0, 0, 0, 0xabcd};
        EXPECT_EQ(DynamicBatcher::AppendGeometry(written.data(), indices, mask, matrix.GetPtr(), sprite, kVertices, source, 6,
                                                 color, 100),
                  kVertices);
        EXPECT_EQ(written, expected);
        // The last source index, 4, plus the offset of 100.
        EXPECT_EQ(indices[5], 104);
        EXPECT_EQ(indices[6], 0xabcd);
    }
}
}
}
