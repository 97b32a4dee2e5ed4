// The threaded client over the Metal device, its frames driven by the shell's drawing surfaces:
// the fake framework gets the same messages through the client as from the device directly.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/MetalVBO.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "tests/Support/TestPropertySheet.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "tests/Support/MetalTestPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
const float kMatrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A static quad mesh of four positions, indexed as two triangles and as a quad.
VBO* MetalQuadMesh(GfxDevice& device)
{
    static const float positions[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    static const uint16_t indices[10] = {0, 1, 2, 3, 0, 1, 2, 0, 2, 3};
    VertexBufferData data = {};
    data.channels[0] = {0, 0, 0, 3};
    data.streams[0] = {1, 0, 0, 12, 0};
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(positions));
    data.dataSize = sizeof(positions);
    data.vertexCount = 4;
    VBO* mesh = device.CreateVBO();
    mesh->UpdateVertexData(data);
    mesh->UpdateIndexData(IndexBufferData{indices, 10, (1u << kPrimitiveTriangles) | (1u << kPrimitiveQuads)});
    return mesh;
}

// Two frames with state, targets, immediate geometry and a static mesh; the platform prepares and
// commits each.
void MetalFrames(MetalTestPlatform& platform, GfxDevice& device, std::vector<std::string>&)
{
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    VBO* mesh = nullptr;
    for (int frame = 0; frame < 2; ++frame)
    {
        platform.PrepareFrame();
        device.BeginFrame();
        if (mesh == nullptr)
            mesh = MetalQuadMesh(device);
        device.Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
        device.SetViewport(0, 0, 100, 200);
        device.SetScissorRect(1, 2, 30, 40);
        device.SetWorldMatrix(kMatrix);
        device.ImmediateBegin(kPrimitiveTriangles);
        device.ImmediateColor(1, 0, 0, 1);
        device.ImmediateVertex(0, 0, 0);
        device.ImmediateVertex(1, 0, 0);
        device.ImmediateVertex(0, 1, 0);
        device.ImmediateEnd();
        device.DisableScissor();
        // Operations that once borrowed the device from the render thread: batches, combiner sets,
        // material properties.
        const ShaderPropertyRecord record{Fragmora::PropertyID("_MetalTint"), 1, 1, 0, 0, 1, 0};
        const uint32_t value = 7u;
        device.SetMaterialProperties({&record, 1, &value, 1});
        Fragmora::TexEnvDescription stage = {};
        TextureCombinersHandle* combiners = device.CreateTextureCombiners(1, &stage, nullptr, false, false);
        device.DeleteTextureCombiners(combiners);
        VertexChannelAssigns channels;
        channels.Bind(0, 0);
        const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        device.BeginDynamicBatching(channels, 1, 4, 6, kPrimitiveTriangles);
        device.DynamicBatchSprite(kMatrix, SpriteVertexData{positions, uvs}, 4, indices, 6, 0xffffffffu);
        device.EndDynamicBatching(0);
        device.SetWorldMatrix(kMatrix);
        mesh->DrawVBO(channels, 4 * 2, 6, kPrimitiveTriangles, 0, 4);
        mesh->DrawVBO(channels, 0, 4, kPrimitiveQuads, 0, 4);
        device.FinishRendering();
        device.EndFrame();
        device.PresentFrame(nullptr);
        // Everything recorded has been replayed before the platform takes the command buffer.
        device.FinishRendering();
        platform.CommitFrame();
    }
    device.DeleteVBO(mesh);
    device.FinishRendering();
}

// What the shader system's helper does for a threadable device. Metal programs read fog from the
// device's fog record, so the mode-0 tables serve every fog mode.
void SetMetalShadersAsTheHelperDoes(GfxThreadableDevice& device, Fragmora::SubProgram* const stages[6],
                                    const TestPropertySheet& sheet)
{
    GpuProgram* programs[6] = {};
    const GpuProgramParameters* tables[6] = {};
    std::vector<uint8_t> buffers[6];
    const uint8_t* values[6] = {};
    for (int stage = 0; stage < 6; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        GpuProgramParameters* table = stages[stage]->parameters[0];
        if (table != nullptr && table->GetStatus() != GpuProgramParameters::kStatusResolved)
        {
            device.CreateProgramForVariant(stages[stage]->VariantBlock(), 0);
            table->ResolveNameIndices();
        }
        programs[stage] = stages[stage]->program;
        tables[stage] = table;
        if (table == nullptr || table->GetPreparedSize() == 0)
            continue;
        buffers[stage].resize(size_t(table->GetPreparedSize()));
        table->PrepareValues(sheet, buffers[stage].data(), buffers[stage].data() + buffers[stage].size());
        values[stage] = buffers[stage].data();
    }
    device.SetShadersThreadable(stages[kGpuProgramVertex] != nullptr ? &stages[kGpuProgramVertex]->channels : nullptr,
                                programs, tables, values);
}

// A frame with programs made from Metal texts, set with a property sheet while fog is on, drawn
// twice (the second time with the variant already resolved) and destroyed; the stages' constants
// the draws wrote are noted.
void MetalShaderFrame(MetalTestPlatform& platform, GfxDevice& device, std::vector<std::string>& seen)
{
    platform.PrepareFrame();
    device.BeginFrame();
    VBO* mesh = MetalQuadMesh(device);
    TestPropertySheet sheet;
    const float tint[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    sheet.SetVector(Fragmora::PropertyID("_MetalShaderTint"), tint);
    sheet.SetFloat(Fragmora::PropertyID("_MetalShaderGloss"), 3.0f);
    const struct
    {
        const char* text;
        const char* property;
        int columns;
    } stageRows[2] = {{"metal_vs\nvertex xlatMtlShaderOutput xlatMtlMain () {}\n", "_MetalShaderTint", 4},
                      {"metal_fs\nfragment xlatMtlShaderOutput xlatMtlMain () {}\n", "_MetalShaderGloss", 1}};
    Fragmora::SubProgram* stages[6] = {};
    for (int row = 0; row < 2; ++row)
    {
        auto* program = new Fragmora::SubProgram;
        GpuProgramParameterInfo info;
        program->program = device.CreateGpuProgram(stageRows[row].text, info);
        seen.push_back(program->program != nullptr ? "program " + std::to_string(program->program->GetProgramType())
                                                   : "no program");
        auto* table = new GpuProgramParameters;
        const int block = table->AddConstantBuffer("$Globals", 64, 0);
        table->AddVectorParam(0, 0, stageRows[row].columns, stageRows[row].property, block, nullptr);
        program->parameters[0] = table;
        program->channels.Bind(0, 0);
        stages[row + 1] = program; // slots by program type
    }
    device.EnableFog(GfxFogParams{2, {1, 1, 1, 1}, 0.0f, 10.0f, 0.5f});
    VertexChannelAssigns channels;
    channels.Bind(0, 0);
    for (int draw = 0; draw < 2; ++draw)
    {
        if (&device == platform.Device())
            SetMetalShadersAsTheHelperDoes(*platform.Device(), stages, sheet);
        else
            device.SetShadersMainThread(stages, &sheet);
        mesh->DrawVBO(channels, 4 * 2, 6, kPrimitiveTriangles, 0, 4);
        device.FinishRendering();
        for (int stage : {kGpuProgramVertex, kGpuProgramFragment})
        {
            const float* values = reinterpret_cast<const float*>(platform.Device()->GetConstantRing().StageData(stage));
            seen.push_back("stage " + std::to_string(stage) + ": " +
                           (values != nullptr ? std::to_string(values[0]) + "," + std::to_string(values[3]) : "none"));
        }
    }
    device.DisableFog();
    device.DestroySubProgram(stages[1]);
    device.DestroySubProgram(stages[2]);
    device.FinishRendering();
    // The pipeline made with the programs goes with them.
    seen.push_back("pipelines " + std::to_string(platform.Device()->GetStateCache().PipelineCount()));
    device.DeleteVBO(mesh);
    device.EndFrame();
    device.PresentFrame(nullptr);
    device.FinishRendering();
    platform.CommitFrame();
}

// A frame whose mesh is skinned by a job (through the client, on the render thread into the real
// buffer) and drawn; the positions the buffer then holds are noted.
void MetalSkinningFrame(MetalTestPlatform& platform, GfxDevice& device, std::vector<std::string>& seen)
{
    platform.PrepareFrame();
    device.BeginFrame();
    VBO* mesh = MetalQuadMesh(device);
    const float skinned[12] = {0, 0, 1, 0, 2, 1, 2, 2, 1, 2, 0, 1};
    device.BeginSkinningJobs(1);
    SkinMeshInfo job;
    job.inVertices = reinterpret_cast<const uint8_t*>(skinned);
    job.vertexCount = 4;
    job.inStride = job.outStride = 12;
    seen.push_back(device.QueueSkinningJob(job, mesh) ? "queued" : "refused");
    device.EndSkinningJobs();
    VertexChannelAssigns channels;
    channels.Bind(0, 0);
    mesh->DrawVBO(channels, 4 * 2, 6, kPrimitiveTriangles, 0, 4);
    device.FinishRendering();
    ThreadedVBO* proxy = dynamic_cast<ThreadedVBO*>(mesh);
    const MetalVBO& real = static_cast<const MetalVBO&>(proxy != nullptr ? *proxy->GetCell()->real : *mesh);
    const float* positions = static_cast<const float*>(metal::Send(real.GetStreamBuffer(0), "contents"));
    std::string text = "skinned";
    for (int i = 0; i < 12; ++i)
        text += " " + std::to_string(positions[i]);
    seen.push_back(text);
    device.DeleteVBO(mesh);
    device.EndFrame();
    device.PresentFrame(nullptr);
    device.FinishRendering();
    platform.CommitFrame();
}

struct MetalClientCase
{
    const char* name;
    void (*frames)(MetalTestPlatform&, GfxDevice&, std::vector<std::string>& seen);
    int indexedDraws;
    std::vector<std::string> notes; // what the direct frames must note
};

// The fake's messages (and what the frames noted) with the device driven directly (mode 0),
// through the forwarding client (1) and through the threaded one (2); at the end nothing made is
// left unreleased.
std::vector<std::string> MetalLog(const MetalClientCase& metalCase, int mode)
{
    FakeMetal fake;
    std::vector<std::string> log;
    std::vector<std::string> seen;
    {
        MetalTestPlatform platform(fake);
        fake.TakeLog();
        if (mode == 0)
            metalCase.frames(platform, *platform.Device(), seen);
        else
        {
            GfxDeviceClient client(mode == 2, 64 * 1024, nullptr);
            client.AttachExistingDevice(platform.Device());
            metalCase.frames(platform, client, seen);
        }
        fake.WaitForCompletions();
        log = fake.TakeLog();
    }
    EXPECT_EQ(fake.Problems(), "");
    log.insert(log.end(), seen.begin(), seen.end());
    return log;
}
} // namespace

TEST(GfxDeviceClientConcurrency, MetalFramesThroughTheClientSendTheSameMessages)
{
    const MetalClientCase cases[] = {
        {"frames", MetalFrames, 6, {}},
        {"shader programs",
         MetalShaderFrame,
         2,
         {"program 1", "program 2", "stage 1: 0.500000,1.000000", "stage 2: 3.000000,0.000000", "pipelines 0"}},
        {"skinning jobs",
         MetalSkinningFrame,
         1,
         {"queued", "skinned 0.000000 0.000000 1.000000 0.000000 2.000000 1.000000 2.000000 2.000000 1.000000 "
                    "2.000000 0.000000 1.000000"}},
    };
    for (const MetalClientCase& metalCase : cases)
    {
        SCOPED_TRACE(metalCase.name);
        const std::vector<std::string> direct = MetalLog(metalCase, 0);
        EXPECT_GT(direct.size(), 20u);
        const auto isIndexedDraw = [](const std::string& line) {
            return line.find("drawIndexedPrimitives:") != std::string::npos;
        };
        EXPECT_EQ(std::count_if(direct.begin(), direct.end(), isIndexedDraw), metalCase.indexedDraws);
        for (const std::string& note : metalCase.notes)
            EXPECT_NE(std::find(direct.begin(), direct.end(), note), direct.end()) << note;
        EXPECT_EQ(MetalLog(metalCase, 1), direct);
        EXPECT_EQ(MetalLog(metalCase, 2), direct);
    }
}
} // namespace ovrintest
