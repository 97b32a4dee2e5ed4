// Parameter tables, texture format codes, sizes and units of any bytes, as shader and texture
// assets bring them, fed to the Metal device over the recording fake: program creation and
// constant writes, uploads of every kind, texture bindings, draws with built-in values placed by
// the tables and draws of generated fixed-function programs, and a mesh's data of any layout and
// size. No input may crash, read or write outside a buffer or texture, or release a Metal object
// it does not hold.
// Slow per input by nature (about fifteen thousand a second): a mesh's data of any layout makes the
// device create and fill vertex buffers of up to a few MB, whose bytes the recording fake holds,
// besides the programs made and released and the draws.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/VBO.h"
#include "fuzz/GfxDevice/VertexDataInput.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Platform/System/SanitizerBuild.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/FakeMetalRuntime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#if OVRIN_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{
const char* const kVertexText = "metal_vs\nvertex xlatMtlShaderOutput xlatMtlMain (constant xlatMtlShaderUniform& "
                                "_mtl_u [[buffer(0)]]) { return _mtl_o; }\n";
const char* const kFragmentText = "metal_fs\nfragment xlatMtlShaderOutput xlatMtlMain () { return _mtl_o; }\n";

ovrintest::FakeMetal* s_Fake = nullptr;

struct Input
{
    const uint8_t* data;
    size_t size;

    template <typename T> T Take() { return fuzzinput::Take<T>(data, size); }
    // Up to count bytes of the input, zero-padded to count; valid until the next call.
    std::span<const uint8_t> Bytes(size_t count);
};

// The bytes inputs hand the device, in one block for the run: a fresh zero-filled vector of up
// to 64 KB per call cost more than the device's work on them. The block stays zero but for the
// bytes copied last, and what lies past the bytes asked for is poisoned, so a read beyond them is
// reported as it was past a vector of their size.
class ByteBlock
{
public:
    // Room for the largest count an input's 16-bit sizes ask for, so that no input grows it.
    ByteBlock() { Grow(0x10000); }

    // No bytes are no address, as a vector of none has.
    std::span<const uint8_t> Fill(const uint8_t* from, size_t copied, size_t count)
    {
        std::memset(m_Block.get(), 0, m_Copied);
        m_Copied = 0;
        if (count == 0)
            return {};
        if (count > m_Capacity)
            Grow(count);
        SetVisible(count);
        if (copied > 0)
            std::memcpy(m_Block.get(), from, copied);
        m_Copied = copied;
        return {m_Block.get(), count};
    }

private:
    void Grow(size_t capacity)
    {
        SetVisible(m_Capacity); // the block goes back to the allocator as it came
        m_Block = std::make_unique<uint8_t[]>(capacity);
        m_Capacity = capacity;
        m_Visible = capacity;
    }
    void SetVisible(size_t visible)
    {
#if OVRIN_ADDRESS_SANITIZER
        if (m_Capacity > 0)
            __sanitizer_annotate_contiguous_container(m_Block.get(), m_Block.get() + m_Capacity, m_Block.get() + m_Visible,
                                                      m_Block.get() + visible);
#endif
        m_Visible = visible;
    }

    std::unique_ptr<uint8_t[]> m_Block;
    size_t m_Capacity = 0;
    size_t m_Visible = 0;
    size_t m_Copied = 0;
};

std::span<const uint8_t> Input::Bytes(size_t count)
{
    static ByteBlock& block = *new ByteBlock();
    const size_t n = size < count ? size : count;
    const std::span<const uint8_t> bytes = block.Fill(data, n, count);
    data += n;
    size -= n;
    return bytes;
}

// Sizes stay small enough for the fake's texture memory; zero and negative ones stay in.
int Size(Input& in)
{
    return in.Take<int16_t>() % 257;
}

// One table for the run, emptied after each use: a table made per step cost its allocations, and
// what it gives back it gives back in the step that took it.
GpuProgramParameters& ScratchParameters()
{
    static GpuProgramParameters& parameters = *new GpuProgramParameters();
    return parameters;
}

void ApplyProgram(GfxDeviceMetal& device, GpuProgramMetal& program, Input& in)
{
    GpuProgramParameters& parameters = ScratchParameters();
    const int block = parameters.AddConstantBuffer("$Globals", in.Take<int16_t>(), 0);
    const int entries = in.Take<uint8_t>() % 8;
    for (int i = 0; i < entries; ++i)
    {
        const int offset = in.Take<int16_t>();
        const int type = in.Take<uint8_t>() % 8;
        const int columns = in.Take<uint8_t>() % 20;
        if (in.Take<uint8_t>() & 1)
            parameters.AddMatrixParam(offset, type, "_M", 4, 4, block, nullptr);
        else
            parameters.AddVectorParam(offset, type, columns, "_V", block, nullptr);
    }
    const int textures = in.Take<uint8_t>() % 4;
    for (int i = 0; i < textures; ++i)
        parameters.AddTextureParam(in.Take<int8_t>(), in.Take<int8_t>(), "_T", in.Take<uint8_t>() % 6, nullptr);
    MetalConstantRing& ring = device.GetConstantRing();
    ring.BeginLayout();
    ring.AddStage(program.GetProgramType(), std::max(0, static_cast<int>(parameters.GetConstantBuffers()[0].size)));
    ring.EndLayout();
    const std::span<const uint8_t> stream = in.Bytes(static_cast<size_t>(parameters.GetPreparedSize()));
    program.ApplyGpuProgram(parameters, stream.data());
    ring.Commit();
    parameters.Clear();
}
}

// A draw of one triangle through the dynamic buffer: with a program pair whose tables place
// built-in matrices and values anywhere, or without programs, with fixed-function state of any
// combiner words, texgen modes and dimensions.
void Draw(GfxDeviceMetal& device, Input& in)
{
    static const char* const kBuiltins[] = {"glstate_matrix_mvp", "_Object2World", "glstate_matrix_texture3",
                                            "_glesNormalMatrix", "glstate_matrix_invtrans_modelview0", "ovrin_Scale",
                                            "_glesFogColor", "_V"};
    VertexChannelAssigns channels;
    channels.Bind(in.Take<uint8_t>() % 6, 1 + in.Take<uint8_t>() % 12);
    channels.Bind(0, 1);
    // One program pair for the run, as a player keeps its shaders: the device's pipeline cache is
    // keyed by program, so a pair per input would add pipelines for ever.
    static GpuProgramMetal* const vertex = CreateGpuProgramMetal(kVertexText);
    static GpuProgramMetal* const fragment = CreateGpuProgramMetal(kFragmentText);
    GpuProgramParameters& parameters = ScratchParameters();
    const bool programs = in.Take<uint8_t>() & 1;
    std::span<const uint8_t> stream;
    if (programs)
    {
        const int block = parameters.AddConstantBuffer("$Globals", in.Take<int16_t>(), 0);
        const int entries = in.Take<uint8_t>() % 6;
        for (int i = 0; i < entries; ++i)
        {
            const char* name = kBuiltins[in.Take<uint8_t>() % 8];
            const int offset = in.Take<int16_t>();
            if (in.Take<uint8_t>() & 1)
                parameters.AddMatrixParam(offset, in.Take<uint8_t>() % 6, name, 4, 4, block, nullptr);
            else
                parameters.AddVectorParam(offset, in.Take<uint8_t>() % 6, in.Take<uint8_t>() % 6, name, block, nullptr);
        }
        parameters.ResolveNameIndices();
        stream = in.Bytes(static_cast<size_t>(parameters.GetPreparedSize()));
    }
    GpuProgram* const bound[6] = {nullptr, programs ? vertex : nullptr, programs ? fragment : nullptr};
    const GpuProgramParameters* const tables[6] = {nullptr, programs ? &parameters : nullptr, programs ? &parameters : nullptr};
    const uint8_t* const values[6] = {nullptr, stream.data(), stream.data()};
    device.SetShadersThreadable(&channels, bound, tables, values);
    if (!programs)
    {
        // Stages of any combiner words; a set may name more stages than the device's 8 units.
        Fragmora::TexEnvDescription environments[10] = {};
        TextureBinding bindings[10] = {};
        for (int stage = 0; stage < 10; ++stage)
        {
            environments[stage].colorCombiner = in.Take<uint32_t>();
            environments[stage].alphaCombiner = in.Take<uint32_t>();
            bindings[stage].flags = in.Take<uint8_t>();
        }
        TextureCombinersHandle combiners(in.Take<uint8_t>() % 11, environments);
        device.SetTextureCombinersThreadable(&combiners, bindings, nullptr);
        for (int unit = 0; unit < 8; ++unit)
            device.SetTextureTransform(unit, 2, in.Take<int8_t>(), in.Take<uint8_t>() & 1, nullptr);
        device.SetLightingFlags(in.Take<uint8_t>() & 1, in.Take<uint8_t>() & 1, in.Take<uint8_t>() & 1);
        device.DisableLights(in.Take<int8_t>());
    }
    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (dynamic.GetChunk(1, 3, 3, 0, &vertices, &indices))
    {
        const uint16_t triangle[3] = {0, 1, 2};
        std::memcpy(indices, triangle, sizeof(triangle));
        dynamic.ReleaseChunk(3, 3);
        dynamic.DrawChunk(channels);
    }
    // The next draw starts from no bound state.
    device.InvalidateState();
    parameters.Clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    // One fake and one device for the run, as the player has one device: per input only what
    // the input made is given back.
    static ovrintest::FakeMetal* fake = new ovrintest::FakeMetal();
    static MetalRenderSurface color;
    static GfxDeviceMetal* created = [] {
        s_Fake = fake;
        fake->SetLogging(false);
        GetMetalPlatformHooks().metalDevice = [] { return s_Fake->Device(); };
        GetMetalPlatformHooks().mainDisplayCommandQueue = [] { return s_Fake->CommandQueue(); };
        GfxDeviceMetal* device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        // A 64 x 64 target, so that draws open a pass.
        color.width = color.height = 64;
        color.isColor = 1;
        color.texture = metal::Send(metal::Send(GetMetalContext().descriptorClasses[kMetalTextureDescriptor], "new"), "init");
        return device;
    }();
    GfxDeviceMetal& device = *created;
    // An input that draws is a frame on the target: the last frame's present ended its pass, and
    // its first draw opens a pass again. Inputs without draws (most uploads) begin no frame, which
    // would cost them a third of their time.
    bool framed = false;
    // One program for the run, as a player keeps its shaders, made at its first use and kept while
    // it stays supported: a refused table leaves it unsupported, and the next input's first use
    // puts a fresh one in its place. Replaced there, the old program's storage goes in the input
    // whose writes take the new one's, which spares libFuzzer a leak search. Its table writes are
    // planned under the table's revision, which no later table has: a program still supported
    // meets the next input as a fresh one would.
    static GpuProgramMetal* program = nullptr;
    bool programUsed = false;
    TextureID ids[4];
    for (TextureID& id : ids)
        id = device.AllocateTextureID();
    Input in{data, size};
    for (int step = 0; step < 16 && in.size > 0; ++step)
    {
        const TextureID id = ids[in.Take<uint8_t>() % 4];
        const int format = in.Take<int8_t>();
        switch (in.Take<uint8_t>() % 8)
        {
        case 0:
            if (!programUsed && program != nullptr && !program->IsSupported())
            {
                delete program;
                program = nullptr;
            }
            programUsed = true;
            if (program == nullptr)
                program = CreateGpuProgramMetal(kVertexText);
            ApplyProgram(device, *program, in);
            break;
        case 7:
            // A draw after the frame's present finds its pass ended. The draw uses no format, and
            // one value keeps the seeds' draws in their pass.
            if (format == 127)
                device.PresentFrame(nullptr);
            else if (!framed)
            {
                RenderSurfaceHandle handle = MetalSurfaceHandle(&color);
                device.BeginFrame();
                device.SetRenderTargets(1, &handle, nullptr, 0, 0);
            }
            framed = true;
            Draw(device, in);
            break;
        case 1:
        {
            const int width = Size(in), height = Size(in), mips = in.Take<uint8_t>() % 16, skip = in.Take<uint8_t>() % 16;
            const std::span<const uint8_t> bytes = in.Bytes(in.Take<uint16_t>());
            device.UploadTexture2D(id, 2, bytes.data(), int(bytes.size()), width, height, format, mips, 0, skip, 0,
                                   in.Take<uint8_t>() % 2);
            break;
        }
        case 2:
        {
            const int x = Size(in), y = Size(in), width = Size(in), height = Size(in);
            const std::span<const uint8_t> bytes = in.Bytes(in.Take<uint16_t>());
            device.UploadTextureSubData2D(id, bytes.data(), int(bytes.size()), 0, x, y, width, height, format, 0);
            break;
        }
        case 3:
        {
            const int edge = Size(in), mips = in.Take<uint8_t>() % 16, face = in.Take<int16_t>();
            const std::span<const uint8_t> bytes = in.Bytes(in.Take<uint16_t>());
            device.UploadTextureCube(id, bytes.data(), int(bytes.size()), face, edge, format, mips, 0, 0);
            break;
        }
        case 4:
        {
            const int width = Size(in) % 33, height = Size(in) % 33, depth = Size(in) % 33, mips = in.Take<uint8_t>() % 8;
            const std::span<const uint8_t> bytes = in.Bytes(in.Take<uint16_t>());
            device.UploadTexture3D(id, bytes.data(), int(bytes.size()), width, height, depth, format, mips, 0);
            break;
        }
        case 5: device.SetTexture(in.Take<int8_t>(), in.Take<int8_t>(), in.Take<int8_t>(), id, 2, 0.0f); break;
        default:
            device.SetTextureParams(id, 2, in.Take<int8_t>(), in.Take<int8_t>(), in.Take<int16_t>(), in.Take<uint8_t>() & 1, 0);
            break;
        }
    }
    // What the steps left: a mesh's vertices and indices.
    if (in.size > 0)
    {
        VBO* buffer = device.CreateVBO();
        FuzzVertexAndIndexData(*buffer, in.data, in.size);
        device.DeleteVBO(buffer);
    }
    for (TextureID id : ids)
        device.DeleteTexture(id);
    // The fixed-function programs stay for later inputs, as a player keeps them across frames,
    // up to a bound: the programs of a key met before are found, those of a new key generated,
    // and past the bound the oldest key's go, so that an input keeping a new key's programs
    // gives back about as many allocations as it made.
    MetalTrimFixedFunctionPrograms(1024);
    // Each input is a frame: its pass ends, so its encoder goes with what the input set on it.
    device.PresentFrame(nullptr);
    fake->Drain();
    // A misuse is a finding: its text goes with the report.
    const std::string misuses = fake->Misuses();
    if (!misuses.empty())
    {
        std::fputs(misuses.c_str(), stderr);
        std::abort();
    }
    // What the input released goes, so libFuzzer sees no allocation outlive it.
    fake->ForgetReleased();
    return 0;
}
