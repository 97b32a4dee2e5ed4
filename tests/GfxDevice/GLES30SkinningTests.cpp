// Transform-feedback skinning on the OpenGL ES 3.0 device against the same skinning done on the
// CPU with GLM, for each bone method (the limits that choose them injected) and bone count per
// vertex; queueing, bone-count rounding and a program that fails to build.

#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/OpenGLES30/TransformFeedbackSkinning.h"
#include "tests/GfxDevice/GLCallCounters.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using GLES30SkinningTest = GLES30SceneTest;

// The scene's vertices, the destination buffer and the readback are all sized by this one count.
// At 24, the pattern of one to four weighted bones runs through six times.
constexpr int kVertices = 24;
constexpr uint32_t kAllChannels = kSkinPositionChannel | kSkinNormalChannel | kSkinTangentChannel;

// Interleaved position, normal and tangent, as the mesh stores them.
struct SkinVertex
{
    // Position, normal and tangent take 12 + 12 + 16 = 40 bytes with no padding. The tests pass 40
    // or sizeof(SkinVertex) as the source stride, so a new field here has to be carried into those
    // literals too.
    float position[3];
    float normal[3];
    float tangent[4];
};

struct Influence4
{
    // Weights come before indices, the same order InfluenceRecords writes them in. Slots beyond a
    // vertex's used bones hold weight 0 but still a valid index.
    float weights[4];
    int32_t indices[4];
};

// A mesh's source data and its bones, with some vertices under fewer bones than the record allows.
struct SkinScene
{
    // Entry v of the vertices and entry v of the influences describe the same vertex, so both
    // vectors must stay the same length and in the same order.
    std::vector<SkinVertex> vertices;
    std::vector<Influence4> influences;
    std::vector<Matrix4x4f> bones;

    explicit SkinScene(int boneCount)
    {
        for (int b = 0; b < boneCount; ++b)
        {
            // Each bone is translation * rotation * scale, so a vertex is scaled first and moved
            // last. Every bone gets its own angle and an uneven scale, so a wrong index, a
            // transposed matrix or a dropped translation changes the result. GLM and the engine's
            // matrix share one float order here, since the 16 values are handed over as they are
            // and copied back the same way in Expected.
            glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.1f * b, -0.05f * b, 0.3f));
            m = glm::rotate(m, 0.37f * static_cast<float>(b + 1), glm::normalize(glm::vec3(1.0f, 0.5f * b, 2.0f)));
            m = glm::scale(m, glm::vec3(1.0f + 0.02f * b, 0.9f, 1.1f));
            bones.emplace_back(&m[0][0]);
        }
        for (int v = 0; v < kVertices; ++v)
        {
            const float f = static_cast<float>(v);
            const glm::vec3 n = glm::normalize(glm::vec3(std::sin(f), std::cos(f), 0.5f));
            // The tangent (n.y, -n.x, 0) is perpendicular to the normal but not of unit length;
            // Expected normalises what it computes. Its fourth component alternates between 1 and
            // -1, so a skinning path that drops or overwrites it shows up.
            vertices.push_back({{std::sin(f * 0.7f), 0.1f * f - 1.0f, std::cos(f * 0.3f)},
                                {n.x, n.y, n.z},
                                {n.y, -n.x, 0.0f, v % 2 == 0 ? 1.0f : -1.0f}});
            Influence4 influence = {};
            const int used = 1 + v % 4; // 1 to 4 bones with weight
            float total = 0.0f;
            // The first weight is 1 before division, which keeps both the total and the sum of the
            // first two weights above zero. Vertex 5 uses two bones: the raw weights are 1 and 1 +
            // 5 % 3 = 3, the total is 4, and the stored weights are 0.25, 0.75, 0, 0.
            for (int i = 0; i < used; ++i)
                total += influence.weights[i] = 1.0f + static_cast<float>(i * v % 3);
            for (int i = 0; i < 4; ++i)
            {
                influence.weights[i] /= total;
                // The steps of 5 give a vertex four different bones for the bone counts used here
                // (4, 20 and 32). With 20 bones, vertex 5 gets 15, 0, 5 and 10. The modulo keeps
                // unused slots in range as well.
                influence.indices[i] = (v * 7 + i * 5) % boneCount;
            }
            influences.push_back(influence);
        }
    }

    // The caller's influence records for the bone count per vertex.
    std::vector<uint8_t> InfluenceRecords(int bonesPerVertex) const
    {
        std::vector<uint8_t> out;
        // Appends four raw bytes, which serves floats and 32-bit indices alike. A value of another
        // size must not be passed.
        auto put = [&out](const void* value) {
            const auto* bytes = static_cast<const uint8_t*>(value);
            out.insert(out.end(), bytes, bytes + 4);
        };
        for (const Influence4& influence : influences)
        {
            // The record's layout depends on the bone count: one bone is a lone 4-byte index
            // without a weight, two bones are two weights and two indices (16 bytes), and four are
            // 32 bytes. A count other than 1 or 2 is written as four.
            if (bonesPerVertex == 1)
                put(&influence.indices[0]);
            else
            {
                const int n = bonesPerVertex == 2 ? 2 : 4;
                // Two bones: the first two weights, renormalised.
                const float scale = n == 2 ? 1.0f / (influence.weights[0] + influence.weights[1]) : 1.0f;
                for (int i = 0; i < n; ++i)
                {
                    // Without the rescaling, vertices with three or four weighted bones would have
                    // weights summing to less than 1. Vertex 2 stores 1/6, 1/2 and 1/3; its first
                    // two sum to 2/3, so the scale of 1.5 turns them into 0.25 and 0.75.
                    const float weight = influence.weights[i] * scale;
                    put(&weight);
                }
                for (int i = 0; i < n; ++i)
                    put(&influence.indices[i]);
            }
        }
        return out;
    }

    // What the GPU must write for vertex v: the blend of its bones applied to the vertex.
    SkinVertex Expected(int v, int bonesPerVertex) const
    {
        // The weight rules here must stay in step with InfluenceRecords, because this side
        // computes from the full four-bone record while the GPU sees only the shortened one.
        const Influence4& influence = influences[static_cast<size_t>(v)];
        const int n = bonesPerVertex == 1 ? 1 : bonesPerVertex == 2 ? 2 : 4;
        const float scale = n == 2 ? 1.0f / (influence.weights[0] + influence.weights[1]) : 1.0f;
        glm::mat4 blend(0.0f);
        for (int i = 0; i < n; ++i)
        {
            // With one bone the stored weight is ignored and the bone counts in full, since the
            // one-bone record carries no weight at all.
            const float weight = n == 1 ? 1.0f : influence.weights[i] * scale;
            if (i > 0 && !(weight > 0.0f))
                continue;
            glm::mat4 bone;
            std::memcpy(&bone[0][0], bones[static_cast<size_t>(influence.indices[i])].GetPtr(), sizeof(bone));
            blend += bone * weight;
        }
        const SkinVertex& in = vertices[static_cast<size_t>(v)];
        const glm::vec4 p = blend * glm::vec4(in.position[0], in.position[1], in.position[2], 1.0f);
        // A w of 0 keeps the bones' translation out of directions. The normal goes through the
        // blended matrix itself, not its inverse transpose, although the bones scale unevenly; the
        // comparison holds only if the shader does the same.
        const glm::vec3 normal = glm::normalize(glm::vec3(blend * glm::vec4(in.normal[0], in.normal[1], in.normal[2], 0.0f)));
        const glm::vec3 tangent =
            glm::normalize(glm::vec3(blend * glm::vec4(in.tangent[0], in.tangent[1], in.tangent[2], 0.0f)));
        return {{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, {tangent.x, tangent.y, tangent.z, in.tangent[3]}};
    }
};

// A destination mesh whose stream 0 holds the channels of the map, interleaved.
GLES3VBO* MakeDestination(GfxDeviceGLES30& device, uint32_t channelMap, int stride)
{
    // The stream starts as zeros, so a vertex that skinning did not write reads back as zeros
    // instead of its expected values.
    std::vector<uint8_t> zeros(static_cast<size_t>(stride) * kVertices);
    VertexBufferData data = {};
    uint8_t offset = 0;
    for (int channel : {0, 1, 5})
        if (channelMap & (1u << channel))
        {
            // Offsets advance only for channels in the map: all three give 0, 12 and 24, and
            // position alone gives 0. The stride passed in must equal the sum of the sizes, which
            // nothing here checks.
            data.channels[channel] = {0, offset, 0, static_cast<uint8_t>(channel == 5 ? 4 : 3)};
            offset = static_cast<uint8_t>(offset + (channel == 5 ? 16 : 12));
        }
    data.streams[0] = {channelMap, 0, 0, static_cast<uint8_t>(stride), 0};
    data.buffer = zeros.data();
    data.dataSize = static_cast<int>(zeros.size());
    data.vertexCount = kVertices;
    auto* buffer = static_cast<GLES3VBO*>(device.CreateVBO());
    buffer->SetVertexStreamMode(0, 2);
    buffer->UpdateVertexData(data);
    return buffer;
}

// Reads the start of stream 0 back as floats; bytes must not exceed the stream's size. The map is
// not unsynchronised, so GL finishes the pending transform feedback writes first. The copy-read
// target leaves the array and element buffer bindings as they were. A failed map is recorded as a
// test failure and yields zeros.
std::vector<float> ReadStream(GLES3VBO& buffer, int bytes)
{
    std::vector<float> floats(static_cast<size_t>(bytes) / 4);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer.GetStreamBufferName(0));
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, bytes, GL_MAP_READ_BIT);
    EXPECT_NE(mapped, nullptr);
    if (mapped != nullptr)
        std::memcpy(floats.data(), mapped, static_cast<size_t>(bytes));
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return floats;
}

// Plain pointers that free nothing: whoever calls Skin hands both back to the device, and the
// tests delete the record before the buffer it writes to.
struct SkinningRun
{
    GPUSkinningInfo* info;
    GLES3VBO* destination;
};

// Takes one mesh through the whole sequence: describe the record, upload the source and
// influences, upload the poses, then skin at once instead of leaving the job queued. The result
// can therefore be read back as soon as this returns.
SkinningRun Skin(GfxDeviceGLES30& device, const SkinScene& scene, uint32_t channelMap, int bonesPerVertex)
{
    // The destination's stride covers only the channels written: 40 bytes for all three, 24 for
    // position and normal, 12 for position alone. The source stride set below stays at 40 in each
    // case.
    int stride = 0;
    for (uint32_t channel : {kSkinPositionChannel, kSkinNormalChannel, kSkinTangentChannel})
        stride += (channelMap & channel) ? (channel == kSkinTangentChannel ? 16 : 12) : 0;
    GLES3VBO* destination = MakeDestination(device, channelMap, stride);
    GPUSkinningInfo* info = device.CreateGPUSkinningInfo();
    info->SetVertexCount(kVertices);
    info->SetChannelMap(channelMap);
    info->SetStride(static_cast<int>(sizeof(SkinVertex))); // the source keeps every channel
    info->SetDestVBO(destination);
    info->SetBonesPerVertex(bonesPerVertex);
    const std::vector<uint8_t> influences = scene.InfluenceRecords(bonesPerVertex);
    device.UpdateSkinSourceData(info, scene.vertices.data(), influences.data(), true);
    device.UpdateSkinBonePoses(info, static_cast<int>(scene.bones.size()), scene.bones.data());
    device.SkinOnGPU(info, true);
    return {info, destination};
}

// Steers the choice of bone method through the caps alone and checks which one was taken before
// comparing results, so a case cannot pass by falling back to another method. The 20 bones round
// up to 24, which need 288 components even at twelve per matrix. A limit of 64 thus rules out the
// uniform array, and the uniform buffer flag then decides between block and texture.
TEST_F(GLES30SkinningTest, EveryBoneMethodSkinsAsTheCPUDoes)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    ASSERT_TRUE(caps.hasTransformFeedbackSkinning);
    const GraphicsCaps saved = caps;
    const SkinScene scene(20);
    const struct Case
    {
        const char* name;
        int kind;
        int vertexUniformComponents; // llvmpipe's 16,384 keep everything on uniforms
        bool uniformBuffers;
        bool mapping;
        uint32_t channelMap;
    } cases[] = {
        {"uniform array", TFMethod::kUniform, 16384, true, false, kAllChannels},
        {"uniform array, positions only", TFMethod::kUniform, 16384, true, false, kSkinPositionChannel},
        {"uniform block, mapped", TFMethod::kUniformBuffer, 64, true, true, kAllChannels},
        {"uniform block, uploaded", TFMethod::kUniformBuffer, 64, true, false,
         kSkinPositionChannel | kSkinNormalChannel},
        {"texture", TFMethod::kTexture, 64, false, false, kAllChannels},
    };
    for (const Case& c : cases)
        for (int bonesPerVertex : {1, 2, 4})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << bonesPerVertex << " bones per vertex");
            caps.maxVertexUniformComponents = c.vertexUniformComponents;
            caps.allowUniformBufferSkinning = c.uniformBuffers;
            caps.glesBuffersWrittenByMapping = c.mapping;
            SkinningRun run = Skin(*m_Device, scene, c.channelMap, bonesPerVertex);
            auto* record = static_cast<TransformFeedbackSkinningInfo*>(run.info);
            ASSERT_NE(record->GetMethod(), nullptr);
            EXPECT_EQ(record->GetMethod()->kind, c.kind);
            EXPECT_EQ(record->GetRoundedBoneCount(), 24);

            const bool normals = c.channelMap & kSkinNormalChannel, tangents = c.channelMap & kSkinTangentChannel;
            // Ten floats per vertex with all channels, six with normals, three with positions
            // only, so 960, 576 or 288 bytes are read back.
            const int floatsPerVertex = 3 + (normals ? 3 : 0) + (tangents ? 4 : 0);
            const std::vector<float> written = ReadStream(*run.destination, floatsPerVertex * 4 * kVertices);
            for (int v = 0; v < kVertices && !written.empty(); ++v)
            {
                const SkinVertex expected = scene.Expected(v, bonesPerVertex);
                const float* out = &written[static_cast<size_t>(v * floatsPerVertex)];
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(out[i], expected.position[i], 1e-5) << "vertex " << v;
                for (int i = 0; normals && i < 3; ++i)
                    EXPECT_NEAR(out[3 + i], expected.normal[i], 1e-5) << "normal of vertex " << v;
                // Offset 6 assumes that normals precede the tangents. A case with tangents but no
                // normals would need its tangents read from offset 3.
                for (int i = 0; tangents && i < 4; ++i)
                    EXPECT_NEAR(out[6 + i], expected.tangent[i], 1e-5) << "tangent of vertex " << v;
            }
            m_Device->DeleteGPUSkinningInfo(run.info);
            m_Device->DeleteVBO(run.destination);
        }
    caps = saved;
}

// The positions written for the scene's vertices match the CPU's.
void ExpectSkinnedPositions(GLES3VBO& destination, const SkinScene& scene, int bonesPerVertex)
{
    // Fixed at 40 bytes and ten floats per vertex, so the destination must have been made with all
    // channels.
    const std::vector<float> written = ReadStream(destination, 40 * kVertices);
    for (int v = 0; v < kVertices && !written.empty(); ++v)
    {
        const SkinVertex expected = scene.Expected(v, bonesPerVertex);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(written[static_cast<size_t>(v * 10 + i)], expected.position[i], 1e-5) << "vertex " << v;
    }
}

TEST_F(GLES30SkinningTest, AfterALostContextARecordSkinsAgainOnceGivenItsDataAnew)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.maxVertexUniformComponents = 64; // the uniform block, whose pooled buffer dies too
    const SkinScene scene(20);
    SkinningRun run = Skin(*m_Device, scene, kAllChannels, 4);
    ExpectSkinnedPositions(*run.destination, scene, 4);

    LoseContext();
    // Set again after the restore, so that the uniform block is chosen even if the caps were
    // filled anew with the context.
    caps.maxVertexUniformComponents = 64;
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetCachedProgramCount(), 0u);
    // The record has not been given its data again yet, so this request must be harmless: no GL
    // error, rather than a draw with stale names.
    m_Device->SkinOnGPU(run.info, true);
    EXPECT_EQ(GLErrorCount(), 0) << "nothing runs with the dead context's names";

    const std::vector<uint8_t> influences = scene.InfluenceRecords(4);
    // Only the source data and the poses are supplied again. Vertex count, channel map, stride and
    // destination are not set a second time, so the record must have kept them through the loss.
    m_Device->UpdateSkinSourceData(run.info, scene.vertices.data(), influences.data(), true);
    m_Device->UpdateSkinBonePoses(run.info, 20, scene.bones.data());
    m_Device->SkinOnGPU(run.info, true);
    ExpectSkinnedPositions(*run.destination, scene, 4);
    m_Device->DeleteGPUSkinningInfo(run.info);
    m_Device->DeleteVBO(run.destination);
    caps = saved;
}

TEST_F(GLES30SkinningTest, RequestsQueueOnceAndBoneCountsRoundToEight)
{
    // 32 matrices cover the largest pose count passed below, 25, and the 32 it rounds to.
    const SkinScene scene(32);
    GLES3VBO* destination = MakeDestination(*m_Device, kAllChannels, 40);
    GPUSkinningInfo* info = m_Device->CreateGPUSkinningInfo();
    auto* record = static_cast<TransformFeedbackSkinningInfo*>(info);
    info->SetVertexCount(kVertices);
    info->SetChannelMap(kAllChannels);
    info->SetStride(40);
    info->SetDestVBO(destination);
    EXPECT_EQ(info->GetBonesPerVertex(), 4) << "a new record blends four bones";
    const std::vector<uint8_t> influences = scene.InfluenceRecords(4);
    m_Device->UpdateSkinSourceData(info, scene.vertices.data(), influences.data(), true);
    m_Device->UpdateSkinBonePoses(info, 20, scene.bones.data());
    // The program is already there once the poses are given, before anything is skinned, because
    // the rounded bone count takes part in choosing it.
    const TransformFeedbackSkinningInfo::Program* program = record->GetProgram();
    ASSERT_NE(program, nullptr);

    // 23 bones round to the same 24: method and program stay; 25 round to 32 and look it up again,
    // keeping the method, which carries 32.
    const TFMethod* method = record->GetMethod();
    EXPECT_EQ(record->GetRoundedBoneCount(), 24);
    m_Device->UpdateSkinBonePoses(info, 23, scene.bones.data());
    EXPECT_EQ(record->GetRoundedBoneCount(), 24);
    EXPECT_EQ(record->GetMethod(), method);
    EXPECT_EQ(record->GetProgram(), program);
    m_Device->UpdateSkinBonePoses(info, 25, scene.bones.data());
    EXPECT_EQ(record->GetRoundedBoneCount(), 32);
    EXPECT_EQ(record->GetMethod(), method);
    EXPECT_NE(record->GetProgram(), program);
    EXPECT_NE(record->GetProgram()->program, 0u);

    // An unchanged record uploads nothing without the dirty flag.
    const int bufferData = GLBufferCalls(kGLBufferData), subData = GLBufferCalls(kGLBufferSubData);
    m_Device->UpdateSkinSourceData(info, scene.vertices.data(), influences.data(), false);
    EXPECT_EQ(GLBufferCalls(kGLBufferData), bufferData);
    EXPECT_EQ(GLBufferCalls(kGLBufferSubData), subData);

    // Two requests for one record make a single job. The immediate request that follows must leave
    // the queue empty, not run its own job beside the waiting one.
    m_Device->SkinOnGPU(info, false);
    m_Device->SkinOnGPU(info, false);
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetQueuedJobCount(), 1u);
    m_Device->SkinOnGPU(info, true);
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetQueuedJobCount(), 0u);

    // A record deleted while queued leaves the queue.
    m_Device->SkinOnGPU(info, false);
    // A job left behind here would point at a deleted record when the queue is next run.
    m_Device->DeleteGPUSkinningInfo(info);
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetQueuedJobCount(), 0u);

    // Bad input is refused with an error.
    GPUSkinningInfo* empty = m_Device->CreateGPUSkinningInfo();
    LogCapture log;
    m_Device->UpdateSkinSourceData(empty, nullptr, nullptr, true);
    m_Device->UpdateSkinBonePoses(empty, 0, scene.bones.data());
    EXPECT_TRUE(log.HasMessageContaining("GPU skinning refuses source data"));
    EXPECT_TRUE(log.HasMessageContaining("GPU skinning refuses 0 bone poses"));
    // A record whose input was refused can still be submitted and deleted like any other.
    m_Device->SkinOnGPU(empty, true);
    m_Device->DeleteGPUSkinningInfo(empty);
    m_Device->DeleteVBO(destination);
}

// A shader that does not compile is logged by its kind with the driver's log; the fragment shader,
// shared by every program, is compiled for the device's first one, so its case comes first.
TEST_F(GLES30SkinningTest, AShaderThatDoesNotCompileIsLoggedByItsKindWithTheDriversLog)
{
    const SkinScene scene(4);
    const struct Case
    {
        const char* what;
        unsigned broken;
        int bonesPerVertex;
        std::vector<std::string> logged;
    } cases[] = {
        {"the shared fragment shader (the link then fails)", GL_FRAGMENT_SHADER, 4,
         {"ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n",
          "ERROR: Unable to link Transform Feedback shader! Error: \n"}},
        {"a program's vertex shader", GL_VERTEX_SHADER, 2,
         {"ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Errors are counted from here, so that only those this case provokes are taken back below
        // and earlier ones still count against the test.
        const int errors = GLErrorCount();
        // Affects the next shader source of the given kind, so it must come right before Skin. The
        // two cases use different bone counts per vertex, so that the second builds a program of
        // its own instead of finding the first one's cached result.
        BreakNextGLShaderSource(c.broken);
        const SkinningRun run = Skin(*m_Device, scene, kAllChannels, c.bonesPerVertex);
        // The driver reports the failed compile (and link) as errors of its own.
        EXPECT_GT(GLErrorCount(), errors);
        ForgetGLErrors(GLErrorCount() - errors);
        for (const std::string& message : c.logged)
            EXPECT_TRUE(log.HasMessageContaining(message)) << message;
        // The exact count also rules out extra messages: two for the fragment shader, compile and
        // link, but one for the vertex shader, whose failure must not be followed by a link error.
        EXPECT_EQ(log.CountMessagesContaining("Transform Feedback"), c.logged.size());
        m_Device->DeleteGPUSkinningInfo(run.info);
        m_Device->DeleteVBO(run.destination);
    }
    // Clears the request, so that no later shader is broken by one that was not used up.
    BreakNextGLShaderSource(0);
}

TEST_F(GLES30SkinningTest, AProgramThatFailsToBuildIsTriedOnceAndItsRecordsAreNotSkinned)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    // Claimed uniforms far beyond the driver's: the uniform array of 2,000 bones cannot link.
    caps.maxVertexUniformComponents = 1 << 20;
    // At twelve components per matrix, 2,000 bones need at least 24,000. That fits the claimed
    // 1,048,576, so the uniform array is chosen, but not the 16,384 that llvmpipe offers.
    std::vector<Matrix4x4f> bones(2000, Matrix4x4f::identity);
    const SkinScene scene(4);
    const std::vector<uint8_t> influences = scene.InfluenceRecords(4);
    GLES3VBO* destination = MakeDestination(*m_Device, kAllChannels, 40);
    GPUSkinningInfo* records[2] = {m_Device->CreateGPUSkinningInfo(), m_Device->CreateGPUSkinningInfo()};
    LogCapture log;
    int compilesOfSecond = 0;
    for (GPUSkinningInfo* info : records)
    {
        info->SetVertexCount(kVertices);
        info->SetChannelMap(kAllChannels);
        info->SetStride(40);
        info->SetDestVBO(destination);
        m_Device->UpdateSkinSourceData(info, scene.vertices.data(), influences.data(), true);
        const int compiles = GLCompileShaderCalls();
        m_Device->UpdateSkinBonePoses(info, 2000, bones.data());
        // Overwritten on each pass, so after the loop it holds the count for the second record,
        // which asks for the same program as the first.
        compilesOfSecond = GLCompileShaderCalls() - compiles;
        m_Device->SkinOnGPU(info, false);
    }
    EXPECT_EQ(compilesOfSecond, 0) << "the failure is cached";
    // One message for two records: the first logs the failed link and the second finds the cached
    // failure without logging again.
    EXPECT_EQ(log.CountMessagesContaining("Transform Feedback"), 1u);
    EXPECT_TRUE(log.HasMessageContaining("ERROR: Unable to link Transform Feedback shader! Error: \n")) << "with the driver's log";
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetQueuedJobCount(), 0u) << "neither record is skinned";
    m_Device->SkinOnGPU(records[0], true);
    for (GPUSkinningInfo* info : records)
        m_Device->DeleteGPUSkinningInfo(info);
    m_Device->DeleteVBO(destination);
    caps = saved;
}
} // namespace
} // namespace ovrintest
