// The Metal device's own CPU cost, side by side over the recording fake: preparing 1,000 draws of
// one state through the device against the same number of bare fake calls, and writing a
// program's constants into the constant ring against memcpy of the same bytes: copies written for
// the one layout, and copies read from a plan of it.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalVBO.h"
#include "bench/Support/BenchRatio.h"
#include "tests/Support/FakeMetalRuntime.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
ovrintest::FakeMetal* s_Fake = nullptr;

// A device over the fake with a pass open on a 64 x 64 target.
struct MetalBenchDevice
{
    ovrintest::FakeMetal fake;
    std::unique_ptr<GfxDevice> device;
    MetalRenderSurface color;

    MetalBenchDevice()
    {
        fake.SetLogging(false);
        s_Fake = &fake;
        GetMetalPlatformHooks().metalDevice = [] { return s_Fake->Device(); };
        GetMetalPlatformHooks().mainDisplayCommandQueue = [] { return s_Fake->CommandQueue(); };
        device.reset(CreateGfxDeviceMetal());
        Metal().BeginFrame();
        color.width = color.height = 64;
        color.isColor = 1;
        color.texture = metal::Send(metal::Send(GetMetalContext().descriptorClasses[kMetalTextureDescriptor], "new"), "init");
        RenderSurfaceHandle handle = MetalSurfaceHandle(&color);
        Metal().SetRenderTargets(1, &handle, nullptr, 0, 0);
        Metal().BeforeDrawCall();
    }
    ~MetalBenchDevice()
    {
        metal::Release(color.texture);
        device.reset();
        GetMetalPlatformHooks() = MetalPlatformHooks{};
    }
    GfxDeviceMetal& Metal() { return static_cast<GfxDeviceMetal&>(*device); }
};

// 1,000 draws of one mesh with one program pair and one state: the device binds the streams,
// finds the layout and the pipeline, writes the built-in matrices, binds and commits the
// constants and draws. The peer sends only the three calls each draw must reach Metal with.
void BM_MetalDrawPreparationAgainstBareFakeCalls(benchmark::State& state)
{
    MetalBenchDevice bench;
    GfxDeviceMetal& device = bench.Metal();
    std::unique_ptr<GpuProgramMetal> vertex(CreateGpuProgramMetal(
        "metal_vs\nvertex xlatMtlShaderOutput xlatMtlMain () { return _mtl_o; }\n"));
    std::unique_ptr<GpuProgramMetal> fragment(CreateGpuProgramMetal(
        "metal_fs\nfragment xlatMtlShaderOutput xlatMtlMain () { return _mtl_o; }\n"));
    GpuProgramParameters parameters;
    const int block = parameters.AddConstantBuffer("$Globals", 128, 0);
    parameters.AddMatrixParam(0, 0, "glstate_matrix_mvp", 4, 4, block, nullptr);
    parameters.AddVectorParam(64, 0, 4, "_Color", block, nullptr);
    GpuProgram* programs[6] = {nullptr, vertex.get(), fragment.get()};
    const GpuProgramParameters* tables[6] = {nullptr, &parameters, &parameters};
    std::vector<uint8_t> values(static_cast<size_t>(parameters.GetPreparedSize()), 0);
    const uint8_t* prepared[6] = {nullptr, values.data(), values.data()};
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    device.SetShadersThreadable(&channels, programs, tables, prepared);
    MetalVBO* mesh = static_cast<MetalVBO*>(device.CreateVBO());
    std::vector<uint8_t> positions(36 * 12);
    VertexBufferData data = {};
    data.channels[0] = {0, 0, 0, 3};
    data.streams[0] = {1, 0, 1, 12, 0};
    data.buffer = positions.data();
    data.dataSize = static_cast<int>(positions.size());
    data.vertexCount = 36;
    mesh->UpdateVertexData(data);
    std::vector<uint16_t> indices(36);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>(i);
    mesh->UpdateIndexData(indices.data(), 36);
    metal::Id encoder = GetMetalContext().renderEncoder;
    MetalConstantRing& ring = device.GetConstantRing();
    const int kDraws = 1000;
    SideBySide(state, 1, 3.0,
               [&] {
                   for (int draw = 0; draw < kDraws; ++draw)
                       mesh->DrawVBO(channels, 0, 36, 0, 0, 36);
                   device.SetFrameIndex(device.GetFrameIndex() + 1);
                   device.SetCompletedFrame(device.GetFrameIndex() - 1);
               },
               [&] {
                   for (int draw = 0; draw < kDraws; ++draw)
                   {
                       metal::Send(encoder, "setVertexBuffer:offset:atIndex:", {ring.CurrentBuffer(), 0, 0});
                       metal::Send(encoder, "setFragmentBuffer:offset:atIndex:", {ring.CurrentBuffer(), 128, 0});
                       metal::Send(encoder, "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:",
                                   {3, 36, 0, mesh->GetIndexBuffer(), 0});
                   }
               });
    device.DeleteVBO(mesh);
    device.InvalidateState();
    bench.fake.Drain();
}
BENCHMARK(BM_MetalDrawPreparationAgainstBareFakeCalls);

// A program over a $Globals block of eight float4s and two float4x4s, and a prepared stream of
// their values with both matrices' count words full.
struct ConstantWriteScene
{
    MetalBenchDevice bench;
    std::unique_ptr<GpuProgramMetal> program;
    GpuProgramParameters parameters;
    std::vector<uint8_t> stream;
    uint8_t* destination = nullptr;

    ConstantWriteScene()
        : program(CreateGpuProgramMetal("metal_vs\nvertex xlatMtlShaderOutput xlatMtlMain () { return _mtl_o; }\n"))
    {
        const int block = parameters.AddConstantBuffer("$Globals", 8 * 16 + 2 * 64, 0);
        for (int i = 0; i < 8; ++i)
            parameters.AddVectorParam(i * 16, 0, 4, ("_V" + std::to_string(i)).c_str(), block, nullptr);
        parameters.AddMatrixParam(128, 0, "_M0", 4, 4, block, nullptr);
        parameters.AddMatrixParam(192, 0, "_M1", 4, 4, block, nullptr);
        stream.assign(static_cast<size_t>(parameters.GetPreparedSize()), 0);
        for (size_t at : {size_t(128), size_t(128 + 68)})
        {
            const int32_t count = 16;
            std::memcpy(stream.data() + at, &count, 4);
        }
        MetalConstantRing& ring = bench.Metal().GetConstantRing();
        ring.BeginLayout();
        ring.AddStage(1, 256);
        ring.EndLayout();
        destination = ring.StageData(1);
    }
    void Apply() { program->ApplyGpuProgram(parameters, stream.data()); }
};

// Against the three copies written for this one layout: sizes and places the compiler knows,
// which it turns into a few vector moves. No path that reads a layout at run time gets there
// (see the README).
void BM_MetalConstantWritesAgainstMemcpy(benchmark::State& state)
{
    ConstantWriteScene scene;
    uint8_t* destination = scene.destination;
    const uint8_t* stream = scene.stream.data();
    SideBySide(state, 1000, 2.0, [&] { scene.Apply(); },
               [&] {
                   std::memcpy(destination, stream, 128);
                   std::memcpy(destination + 128, stream + 132, 64);
                   std::memcpy(destination + 192, stream + 200, 64);
                   benchmark::ClobberMemory();
               });
}
BENCHMARK(BM_MetalConstantWritesAgainstMemcpy);

// Against what a user writes for a layout known only at run time: the same runs as a list of
// (stream offset, block offset, bytes), the count words checked, one memcpy per run.
void BM_MetalConstantWritesAgainstPlannedMemcpy(benchmark::State& state)
{
    struct Run
    {
        int32_t from, to, bytes, countAt;
    };
    ConstantWriteScene scene;
    std::vector<Run> runs = {{0, 0, 128, -1}, {132, 128, 64, 128}, {200, 192, 64, 196}};
    benchmark::DoNotOptimize(runs.data());
    uint8_t* destination = scene.destination;
    const uint8_t* stream = scene.stream.data();
    SideBySide(state, 1000, 2.0, [&] { scene.Apply(); },
               [&] {
                   bool full = true;
                   for (const Run& run : runs)
                   {
                       int32_t count = 16;
                       if (run.countAt >= 0)
                           std::memcpy(&count, stream + run.countAt, 4);
                       full = full && count >= 16;
                   }
                   if (full)
                       for (const Run& run : runs)
                           std::memcpy(destination + run.to, stream + run.from, static_cast<size_t>(run.bytes));
                   benchmark::ClobberMemory();
               });
}
BENCHMARK(BM_MetalConstantWritesAgainstPlannedMemcpy);
}
