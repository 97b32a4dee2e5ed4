/*
 * Turns device calls into text lines: overrides hand their arguments to Args, which joins them and
 * passes the result to Log, with float arrays flattened, byte buffers reduced to a checksum and
 * surfaces written as sizes. Create calls return handles that lead back to records held by the
 * device or are made-up numbers, so later calls can print a stable name instead of an address.
 * Matrix, skinning and batching overrides also run the FakeGfxDevice version. The main-thread
 * forms of shaders and combiners resolve their inputs first and then call the threadable forms, so
 * either route ends in the same kind of line.
 */
#pragma once
// The recording device with the argument values of every call the threaded client forwards: the
// same call made directly and through the client's command stream must log the same line. Objects
// the device makes (state objects, surfaces) are its own records, logged by what they were made
// from, so a proxy that reached the device unresolved shows.

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ShaderRecords/MaterialPropertyRecords.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "tests/Support/FakeGfxDevice.h"

#include <deque>
#include <memory>
#include <sstream>
#include <string>

namespace ovrintest
{
// A program of the stage its type names.
class StageProgram : public GpuProgram
{
public:
    // The type is written straight into the base's field, and it is what the log later prints for
    // a shader stage. Applying the program does nothing, so a StageProgram can be passed around
    // without any real shader behind it.
    explicit StageProgram(int type) { m_ProgramType = type; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// State, surface, combiner and program records stay in the device's containers until the device
// itself goes, even after the matching destroy call. Their handles are therefore valid for the
// device's lifetime and no longer. Skinning records are the exception: they are allocated and
// deleted one by one.
class ArgumentLogDevice : public FakeGfxDevice
{
public:
    ArgumentLogDevice()
    {
        // The base is pointed at members of this very object, so the back buffer surfaces need no
        // create call and must not be used after the device is gone.
        m_BackBufferColorSurface = &backColor;
        m_BackBufferDepthSurface = &backDepth;
        backColor.width = backDepth.width = -1;
        // Drops whatever was logged during construction, so the first line belongs to the first
        // call made on the finished device.
        log.clear();
    }

    // The fold puts one space before each value: Args("SetViewport", 0, 0, 640, 480) gives
    // "SetViewport 0 0 640 480". Bools print as 1 or 0. Floats take the stream's default six
    // significant digits, so 0.1234567 and 0.1234568 both come out as 0.123457 and count as equal
    // in a comparison.
    template <class... Values> void Args(const char* name, const Values&... values) const
    {
        std::ostringstream line;
        line << name;
        ((line << ' ' << values), ...);
        Log(line.str());
    }
    // Commas go between values and not after the last, so {1, 0.5, 0, 1} becomes "1,0.5,0,1" and a
    // count of 0 gives an empty string. The pointer must have count readable floats behind it;
    // there is no null check.
    static std::string Floats(const float* values, int count)
    {
        std::ostringstream text;
        for (int i = 0; i < count; ++i)
            text << (i ? "," : "") << values[i];
        return text.str();
    }
    // A surface by the size it was made with; the back buffer's are -1 wide.
    static std::string Surface(RenderSurfaceHandle surface)
    {
        // An absent surface gets a word of its own, so callers can pass optional colour or depth
        // handles without checking them first.
        if (surface == nullptr)
            return "null";
        return std::to_string(surface->width) + "x" + std::to_string(surface->height);
    }

    // The untyped descriptor is read as a GfxBlendStateDescriptor, so the caller must pass exactly
    // that. The state's name packs both factors: source 5 and destination 10 give 510, which is
    // what SetBlendState prints later. The write mask is not part of the name and shows only in
    // this create line.
    DeviceBlendState* CreateBlendState(const void* descriptor) override
    {
        const auto& d = *static_cast<const GfxBlendStateDescriptor*>(descriptor);
        Args("CreateBlendState", d.sourceColor, d.destColor, d.writeMask);
        return MakeState<DeviceBlendState>(d.sourceColor * 100 + d.destColor);
    }
    // The comparison alone becomes the name, so two states that differ just in their write flag
    // print alike when set; the flag is visible in the create line.
    DeviceDepthState* CreateDepthState(const void* descriptor) override
    {
        const auto& d = *static_cast<const GfxDepthStateDescriptor*>(descriptor);
        Args("CreateDepthState", int(d.write), d.comparison);
        return MakeState<DeviceDepthState>(d.comparison);
    }
    DeviceStencilState* CreateStencilState(const void* descriptor) override
    {
        const auto& d = *static_cast<const GfxStencilStateDescriptor*>(descriptor);
        Args("CreateStencilState", int(d.enabled), d.frontComparison);
        return MakeState<DeviceStencilState>(d.frontComparison);
    }
    DeviceRasterState* CreateRasterState(const void* descriptor) override
    {
        const auto& d = *static_cast<const GfxRasterStateDescriptor*>(descriptor);
        Args("CreateRasterState", d.cullMode, d.depthBias);
        return MakeState<DeviceRasterState>(d.cullMode);
    }
    // StateName casts the handle back to the record MakeState stored, so the state must be null or
    // come from one of this device's create calls. Anything else would be read as a record it is
    // not.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        Args("SetBlendState", StateName(state), alphaRef);
    }
    void SetRasterState(const DeviceRasterState* state) override { Args("SetRasterState", StateName(state)); }
    void SetDepthState(const DeviceDepthState* state) override { Args("SetDepthState", StateName(state)); }
    void SetStencilState(const DeviceStencilState* state, int reference) override
    {
        Args("SetStencilState", StateName(state), reference);
    }
    void SetDeviceParameter(int value) override { Args("SetDeviceParameter", value); }
    void Clear(uint32_t flags, const float color[4], float depth, int stencil) override
    {
        Args("Clear", flags, Floats(color, 4), depth, stencil);
    }
    void SetInvertProjectionMatrix(bool invert) override { Args("SetInvertProjectionMatrix", invert); }
    void SetSRGBWrite(bool enable) override { Args("SetSRGBWrite", enable); }
    void SetBackfaceMode(bool backface) override { Args("SetBackfaceMode", backface); }
    void SetWireframe(bool wireframe) override { Args("SetWireframe", wireframe); }
    // The base call has to come first: it writes the line, and the sixteen values are then
    // appended to log.back(). Were no line written there, the values would land on the previous
    // call's line. The view and projection setters depend on the same order.
    void SetWorldMatrix(const float matrix[16]) override
    {
        FakeGfxDevice::SetWorldMatrix(matrix);
        log.back() += " " + Floats(matrix, 16);
    }
    void SetViewMatrix(const float matrix[16]) override
    {
        FakeGfxDevice::SetViewMatrix(matrix);
        log.back() += " " + Floats(matrix, 16);
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        FakeGfxDevice::SetProjectionMatrix(matrix);
        log.back() += " " + Floats(matrix.GetPtr(), 16);
    }
    void SetInverseScale(float scale) override { Args("SetInverseScale", scale); }
    void SetLightingFlags(bool on, bool a, bool b) override { Args("SetLightingFlags", on, a, b); }
    void SetMaterial(const float a[4], const float d[4], const float s[4], const float e[4], float shininess) override
    {
        Args("SetMaterial", Floats(a, 4), Floats(d, 4), Floats(s, 4), Floats(e, 4), shininess);
    }
    void SetColor(const float color[4]) override { Args("SetColor", Floats(color, 4)); }
    void SetViewport(int x, int y, int w, int h) override { Args("SetViewport", x, y, w, h); }
    void SetScissorRect(int x, int y, int w, int h) override { Args("SetScissorRect", x, y, w, h); }
    void SetTextureParams(TextureID t, int dim, int filter, int wrap, int aniso, bool mips, int space) override
    {
        Args("SetTextureParams", t, dim, filter, wrap, aniso, mips, space);
    }
    // All 16 matrix values are read whatever the identity flag says, so the pointer must be valid
    // even when identity is true.
    void SetTextureTransform(int unit, int dim, int texGen, bool identity, const float* matrix) override
    {
        Args("SetTextureTransform", unit, dim, texGen, identity, Floats(matrix, 16));
    }
    void SetTextureName(TextureID texture, const char* name) override { Args("SetTextureName", texture, name); }
    void SetConstantBufferInfo(int nameID, int size) override { Args("SetConstantBufferInfo", nameID, size); }
    void DisableLights(int start) override { Args("DisableLights", start); }
    void SetLight(int light, const GfxVertexLight& data) override
    {
        Args("SetLight", light, Floats(data.position, 4), Floats(data.color, 4), data.range, data.type);
    }
    void SetAmbient(const float color[4]) override { Args("SetAmbient", Floats(color, 4)); }
    // Besides logging, this resets the stored mode to 0, which SetShadersMainThread uses to pick
    // the parameter table of each stage.
    void DisableFog() override
    {
        Args("DisableFog");
        m_FogParams.mode = 0;
    }
    void EnableFog(const GfxFogParams& fog) override
    {
        // The whole block is kept, not only logged: the mode decides which fog variant the next
        // SetShadersMainThread call prepares.
        m_FogParams = fog;
        Args("EnableFog", fog.mode, Floats(fog.color, 4), fog.start, fog.end, fog.density);
    }
    void AddBatchingStats(int primitives, int vertices, int objects) override
    {
        Args("AddBatchingStats", primitives, vertices, objects);
    }
    // The returned surface remembers just its width and height. Later lines name it by them, for
    // example "256x128", so surfaces that a test wants to tell apart need different sizes; the
    // other arguments appear only here.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t flags) override
    {
        Args("CreateRenderColorSurface", texture, width, height, samples, depth, dimension, format, flags);
        return MakeSurface(width, height);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 int dimension, int depthFormat, uint32_t flags) override
    {
        Args("CreateRenderDepthSurface", texture, width, height, samples, dimension, depthFormat, flags);
        return MakeSurface(width, height);
    }
    // The size is logged before the caller's handle is cleared through the reference; the other
    // way round the line would always say "null". The surface record itself stays in the deque.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        Args("DestroyRenderSurface", Surface(surface));
        surface = nullptr;
    }
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mip,
                          int face) override
    {
        std::string names;
        // Each colour target adds its size and a comma, so two targets of 64 by 64 give
        // "64x64,64x64," and an empty slot gives "null,". The slot order is kept in the text.
        for (int i = 0; i < count; ++i)
            names += Surface(colors[i]) + ",";
        Args("SetRenderTargets", count, names, Surface(depth), mip, face);
    }
    // Reuses SetRenderTargets for the line and then adds the flags to it. The call therefore
    // appears under the name SetRenderTargets and is recognised by the " flags N" at its end.
    void SetRenderTarget(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mip, int face,
                         uint32_t flags) override
    {
        SetRenderTargets(count, colors, depth, mip, face);
        log.back() += " flags " + std::to_string(flags);
    }
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override
    {
        Args("ResolveColorSurface", Surface(source), Surface(destination));
    }
    void DiscardContents(RenderSurfaceHandle& surface) override { Args("DiscardContents", Surface(surface)); }
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override
    {
        Args("ResolveDepthIntoTexture", Surface(color), Surface(depth));
    }
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t value, uint32_t keep) override
    {
        Args("SetSurfaceFlags", Surface(surface), value, keep);
    }
    // Pixel data is logged as a checksum of its size bytes plus the size, so the line depends on
    // the contents and not on where the buffer lies. Null data gives checksum 0 whatever the size.
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int size, int width, int height,
                         int format, int mips, uint32_t flags, int skip, int usage, int space) override
    {
        Args("UploadTexture2D", texture, dimension, Checksum(data, size), size, width, height, format, mips, flags,
             skip, usage, space);
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int size, int mip, int x, int y, int width,
                                int height, int format, int space) override
    {
        Args("UploadTextureSubData2D", texture, Checksum(data, size), size, mip, x, y, width, height, format, space);
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int size, int face, int width, int format,
                           int mips, uint32_t flags, int space) override
    {
        Args("UploadTextureCube", texture, Checksum(data, size), size, face, width, format, mips, flags, space);
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, int size, int width, int height, int depth,
                         int format, int mips, uint32_t flags) override
    {
        Args("UploadTexture3D", texture, Checksum(data, size), size, width, height, depth, format, mips, flags);
    }
    void DeleteTexture(TextureID texture) override { Args("DeleteTexture", texture); }
    // The answer is computed from the arguments so that a caller can check it got the reply to its
    // own query: 1, 2, 3, 4, 5, 6 returns {3, 7}. The last two arguments show only in the log.
    IntPair ReservedSyncQuery(int a, int b, int c, int d, int e, int f) override
    {
        Args("ReservedSyncQuery", a, b, c, d, e, f);
        return {a + b, c + d};
    }
    void ReservedDataCommand(int a, int b, int c, int d, const void* data, size_t size, int last) override
    {
        Args("ReservedDataCommand", a, b, c, d, Checksum(static_cast<const uint8_t*>(data), int(size)), size, last);
    }
    void ReservedSyncCommand(int value) override { Args("ReservedSyncCommand", value); }
    // The base logs the call and the position is appended to that line. std::to_string writes six
    // decimals, so 1.5 reads "1.500000" here, while the normal and colour calls, which go through
    // the stream, print "1.5".
    void ImmediateVertex(float x, float y, float z) override
    {
        FakeGfxDevice::ImmediateVertex(x, y, z);
        log.back() += " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
    }
    void ImmediateNormal(float x, float y, float z) override { Args("ImmediateNormal", x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { Args("ImmediateColor", r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { Args("ImmediateTexCoordAll", x, y, z); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override { Args("ImmediateTexCoord", unit, x, y, z); }
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba) override
    {
        Args("CaptureScreenshot", left, bottom, width, height);
        // A single marker byte shows that the caller's own memory was written. The buffer needs
        // room for at least one byte, and the rest of it keeps its old contents.
        rgba[0] = 77;
        return true;
    }
    // Reports success without touching the image, so only the rectangle and the target position
    // can be checked.
    bool ReadbackImage(ImageReference&, int left, int bottom, int width, int height, int x, int y) override
    {
        Args("ReadbackImage", left, bottom, width, height, x, y);
        return true;
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override
    {
        Args("GrabIntoRenderTexture", Surface(color), Surface(depth), x, y, width, height);
    }
    void InvokePluginEvent(int eventID) override { Args("InvokePluginEvent", eventID); }
    void ComputeSetData(ComputeBufferHandle handle, const void* data, int size) override
    {
        Args("ComputeSetData", handle, Checksum(static_cast<const uint8_t*>(data), size), size);
    }
    void ComputeGetData(ComputeBufferHandle handle, void* destination, int size) override
    {
        Args("ComputeGetData", handle, size);
        // Fills the whole destination with bytes of 9, so a four-byte integer read from it is
        // 0x09090909. A caller can thus see both that the data came back and how far it reached.
        memset(destination, 9, static_cast<size_t>(size));
    }
    void ComputeCommandA(int a, int b, int c) override { Args("ComputeCommandA", a, b, c); }
    void ComputeCommandB(int a, int b) override { Args("ComputeCommandB", a, b); }
    void ComputeCommandE(int a, int b, int c, int d) override { Args("ComputeCommandE", a, b, c, d); }
    // The handle is a number made from the code size, not an address: 16 bytes of code give
    // 0x5010. It repeats from run to run, so lines that print it can be compared, but it must
    // never be dereferenced, and programs of equal size share a handle.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        Args("CreateComputeProgram", Checksum(code, int(size)), size);
        return reinterpret_cast<ComputeProgramHandle>(static_cast<intptr_t>(0x5000 + size));
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        Args("DestroyComputeProgram", program);
        program = nullptr;
    }
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferHandle* out) override
    {
        // The first size is read for the log before the loop, so count must be at least 1. Every
        // handle is 0x7000 plus its size, for example 0x7040 for 64 bytes.
        Args("CreateComputeConstantBuffers", count, sizes[0]);
        for (int i = 0; i < count; ++i)
            out[i] = reinterpret_cast<ComputeBufferHandle>(static_cast<intptr_t>(0x7000 + sizes[i]));
    }
    void DestroyComputeConstantBuffers(int count, ComputeBufferHandle* handles) override
    {
        Args("DestroyComputeConstantBuffers", count, handles[0]);
    }
    void UpdateComputeConstantBuffers(int count, ComputeBufferHandle* handles, uint32_t word, const uint8_t* data,
                                      const uint32_t* a, const uint32_t* b) override
    {
        // Only the first element of each array is logged, so each array must hold at least one.
        // The data byte is cast to int because a uint8_t would be streamed as a character.
        Args("UpdateComputeConstantBuffers", count, handles[0], word, int(data[0]), a[0], b[0]);
    }
    void UpdateComputeResources(int textures, const TextureID* ids, const int* units, int buffers,
                                const ComputeBufferHandle* handles, const int* bufferUnits) override
    {
        // Both groups are sampled by their first entry, so a call needs at least one texture and
        // one buffer even though the counts are passed separately.
        Args("UpdateComputeResources", textures, ids[0], units[0], buffers, handles[0], bufferUnits[0]);
    }
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override
    {
        Args("DispatchComputeProgram", program, x, y, z);
    }
    void SetOutputSelector(int index) override { Args("SetOutputSelector", index); }
    void ReservedCameraHook(int value) override { Args("ReservedCameraHook", value); }
    void PresentFrameImpl(const void* info) override
    {
        // The untyped info is read as a zero-terminated string, so a caller must pass text or
        // null. The line says "PresentFrame", without the method's suffix.
        Args("PresentFrame", info != nullptr ? static_cast<const char*>(info) : "none");
    }

    // Texture combiners: the set remembers its stages; setting one from a sheet resolves the
    // stages as a device's main-thread form does, then takes the threadable form.
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* stages,
                                                   const Fragmora::DevicePropertySheet*, bool flagA, bool flagB) override
    {
        // One entry per stage, as property, colour combiner and alpha combiner: values 3, 1 and 2
        // give "3:1:2,".
        std::string words;
        for (int i = 0; i < count; ++i)
            words += std::to_string(stages[i].textureProperty) + ":" + std::to_string(stages[i].colorCombiner) + ":" +
                     std::to_string(stages[i].alphaCombiner) + ",";
        Args("CreateTextureCombiners", count, words, flagA, flagB);
        // The stage array is kept by pointer, not copied. It must outlive each SetTextureCombiners
        // call on this set, which reads the stages again.
        combinerSets.push_back(CombinerSet{count, stages});
        return reinterpret_cast<TextureCombinersHandle*>(&combinerSets.back());
    }
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override
    {
        // The stage count is read from the record before the handle is cleared; a null handle logs
        // -1. The set stays stored, so deleting one does not disturb the handles of the others.
        Args("DeleteTextureCombiners", combiners != nullptr ? reinterpret_cast<CombinerSet*>(combiners)->count : -1);
        combiners = nullptr;
    }
    void SetTextureCombiners(TextureCombinersHandle* combiners, const Fragmora::DevicePropertySheet* sheet) override
    {
        const CombinerSet& set = *reinterpret_cast<CombinerSet*>(combiners);
        // One binding and four colour floats per stage, stage i's colour starting at 4 * i. These
        // locals need to last only for the threadable call below, which turns them into text and
        // keeps no pointer.
        std::vector<TextureBinding> bindings(static_cast<size_t>(set.count));
        std::vector<float> colors(static_cast<size_t>(set.count) * 4);
        for (int i = 0; i < set.count; ++i)
        {
            Fragmora::GetTexEnvForDevice(set.stages[i], *sheet)->PrepareForDevice(-1, *sheet, bindings[i]);
            ResolveShaderVectorProperty(nullptr, set.stages[i].constantColor, colors.data() + 4 * i, nullptr, *sheet);
        }
        SetTextureCombinersThreadable(combiners, bindings.data(), colors.data());
    }
    void SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBinding* bindings,
                                       const float* colors) override
    {
        // The number of stages comes from the set, not from the caller, so both arrays must be
        // long enough for it. Each stage reads as texture, flags, matrix and colour separated by
        // slashes and closed by a semicolon.
        const CombinerSet& set = *reinterpret_cast<CombinerSet*>(combiners);
        std::string stages;
        for (int i = 0; i < set.count; ++i)
            stages += std::to_string(bindings[i].textureID) + "/" + std::to_string(bindings[i].flags) + "/" +
                      Floats(bindings[i].matrix, 16) + "/" + Floats(colors + 4 * i, 4) + ";";
        Args("SetTextureCombinersThreadable", set.count, stages);
    }
    void SetMaterialProperties(const MaterialPropertyRecords& properties) override
    {
        std::string text;
        // Records are written as name@offset, for example "12@0,15@4,", followed by the values.
        // Logging the offsets means the layout of the block is compared too, not only its
        // contents.
        for (uint32_t i = 0; i < properties.recordCount; ++i)
            text += std::to_string(properties.records[i].nameID) + "@" +
                    std::to_string(properties.records[i].valueOffset) + ",";
        for (uint32_t i = 0; i < properties.valueCount; ++i)
            text += std::to_string(properties.values[i]) + ",";
        Args("SetMaterialProperties", properties.recordCount, properties.valueCount, text);
    }
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramParameterInfo& info) override
    {
        Args("CreateGpuProgram", source, info.parameters != nullptr);
        // The stage type is the source length modulo 7, so a text of 10 characters makes type 3
        // and a test picks the type by the length of its source. The device owns the program;
        // growing the vector moves the unique_ptrs, not the programs, so returned pointers stay
        // valid.
        programs.push_back(std::make_unique<StageProgram>(static_cast<int>(strlen(source)) % 7));
        return programs.back().get();
    }
    // What the shader system's helper does for a threadable device: the fog variant first where
    // the parameters are not resolved, then the prepared values of each stage.
    void SetShadersMainThread(Fragmora::SubProgram* const stages[6], const Fragmora::DevicePropertySheet* sheet) override
    {
        GpuProgram* stagePrograms[6] = {};
        const GpuProgramParameters* parameters[6] = {};
        // The prepared bytes must live at function level: values[] points into these vectors until
        // SetShadersThreadable has run. Each vector is resized at most once, before its pointer is
        // taken.
        std::vector<uint8_t> buffers[6];
        const uint8_t* values[6] = {};
        // A negative mode falls back to table 0, since the result indexes the parameters array of
        // each stage.
        const int fog = std::max(GetFogParams().mode, 0);
        for (int i = 0; i < 6; ++i)
        {
            // An empty stage keeps null in all three arrays, and the threadable form prints it as
            // "-9/;".
            if (stages[i] == nullptr)
                continue;
            GpuProgramParameters* table = stages[i]->parameters[fog];
            // This step logs its own CreateProgramForVariant line, so such lines stand before the
            // SetShadersThreadable line of the same call. A stage without a table skips it.
            if (table != nullptr && table->GetStatus() != GpuProgramParameters::kStatusResolved)
            {
                CreateProgramForVariant(stages[i]->VariantBlock(), fog);
                table->ResolveNameIndices();
            }
            stagePrograms[i] = stages[i]->program;
            parameters[i] = table;
            // With nothing to prepare, the values pointer stays null while the program and table
            // are still passed on.
            if (table == nullptr || table->GetPreparedSize() == 0)
                continue;
            // The size is asked for after the names are resolved, and PrepareValues gets both the
            // start and the end of the buffer.
            buffers[i].resize(static_cast<size_t>(table->GetPreparedSize()));
            table->PrepareValues(*sheet, buffers[i].data(), buffers[i].data() + buffers[i].size());
            values[i] = buffers[i].data();
        }
        SetShadersThreadable(nullptr, stagePrograms, parameters, values);
    }
    void SetShadersThreadable(const VertexChannelAssigns*, GpuProgram* const stagePrograms[6],
                              const GpuProgramParameters* const parameters[6], const uint8_t* const values[6]) override
    {
        std::string text;
        for (int i = 0; i < 6; ++i)
        {
            // -9 marks a missing program; it cannot be mistaken for a type from CreateGpuProgram,
            // which lies between 0 and 6.
            text += std::to_string(stagePrograms[i] != nullptr ? stagePrograms[i]->GetProgramType() : -9) + "/";
            const int size = parameters[i] != nullptr ? parameters[i]->GetPreparedSize() : 0;
            // Prepared values are printed as floats, so the byte size is divided by 4: 32 bytes
            // print 8 numbers. The table is needed as well as the values, because without it the
            // size is 0 and nothing is printed.
            if (values[i] != nullptr)
                text += Floats(reinterpret_cast<const float*>(values[i]), size / 4);
            text += ";";
        }
        Args("SetShadersThreadable", text);
    }
    int CreateProgramForVariant(void* block, int fogMode) override
    {
        // The block is logged as present or not, since its address would differ between runs. No
        // program is made here.
        Args("CreateProgramForVariant", block != nullptr, fogMode);
        return 0;
    }
    void DestroySubProgram(Fragmora::SubProgram* program) override
    {
        // A subprogram that is not null must have its program set, since the type is read through
        // it.
        Args("DestroySubProgram", program != nullptr ? program->program->GetProgramType() : -1);
    }
    // CPU skinning and batching: logged, then the base's work, which reaches the buffers.
    void BeginSkinningJobs(int count) override
    {
        Args("BeginSkinningJobs", count);
        FakeGfxDevice::BeginSkinningJobs(count);
    }
    bool QueueSkinningJob(const SkinMeshInfo& job, VBO* buffer) override
    {
        // The target is named by kind through Buffer, so a buffer that is not the device's own
        // type shows up in the line before the base works on it.
        Args("QueueSkinningJob", job.vertexCount, job.inStride, Buffer(buffer));
        return FakeGfxDevice::QueueSkinningJob(job, buffer);
    }
    void EndSkinningJobs() override
    {
        Args("EndSkinningJobs");
        FakeGfxDevice::EndSkinningJobs();
    }
    void BeginStaticBatching(const VertexChannelAssigns& channels, int topology) override
    {
        Args("BeginStaticBatching", channels.targetMask, topology);
        FakeGfxDevice::BeginStaticBatching(channels, topology);
    }
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices, uint32_t firstIndex,
                         uint32_t indexCount) override
    {
        // Logs the index found at firstIndex as well as its position: with firstIndex 6 it prints
        // indices[6]. This shows that the index array arrived and is addressed from the same
        // start, but it needs that element to be readable.
        Args("StaticBatchMesh", firstVertex, vertexCount, indices[firstIndex], firstIndex, indexCount);
        FakeGfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndex, indexCount);
    }
    void EndStaticBatching(VBO& buffer, const float matrix[16], int transformType, int unused) override
    {
        Args("EndStaticBatching", Buffer(&buffer), Floats(matrix, 16), transformType, unused);
        FakeGfxDevice::EndStaticBatching(buffer, matrix, transformType, unused);
    }
    void BeginDynamicBatching(const VertexChannelAssigns& channels, uint32_t mask, uint32_t vertices,
                              uint32_t indices, int topology) override
    {
        Args("BeginDynamicBatching", channels.targetMask, mask, vertices, indices, topology);
        FakeGfxDevice::BeginDynamicBatching(channels, mask, vertices, indices, topology);
    }
    void DynamicBatchMesh(const float matrix[16], const VertexBufferData& data, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t firstIndex,
                          uint32_t indexCount) override
    {
        Args("DynamicBatchMesh", Floats(matrix, 16), data.vertexCount, firstVertex, vertexCount, indices[firstIndex],
             firstIndex, indexCount);
        FakeGfxDevice::DynamicBatchMesh(matrix, data, firstVertex, vertexCount, indices, firstIndex, indexCount);
    }
    void DynamicBatchSprite(const float matrix[16], const SpriteVertexData& sprite, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, uint32_t color) override
    {
        // The sprite is sampled by its first three position floats, first two texture coordinate
        // floats and first index; the base call below receives it whole.
        Args("DynamicBatchSprite", Floats(matrix, 16), Floats(sprite.positions, 3), Floats(sprite.uvs, 2),
             vertexCount, indices[0], indexCount, color);
        FakeGfxDevice::DynamicBatchSprite(matrix, sprite, vertexCount, indices, indexCount, color);
    }
    void EndDynamicBatching(int transformType) override
    {
        Args("EndDynamicBatching", transformType);
        FakeGfxDevice::EndDynamicBatching(transformType);
    }
    // GPU skinning: the device's record logs what reaches it.
    class SkinningRecord : public GPUSkinningInfo
    {
    public:
        // Keeps a reference to the device for logging, so a record must be deleted before its
        // device is destroyed.
        explicit SkinningRecord(ArgumentLogDevice& device) : m_Device(device) {}
        void UpdateSourceData(const void* vertices, const void*, bool dirty) override
        {
            // The vertex block is read as floats, its length being vertices times stride in bytes
            // over 4: 4 vertices of 12 bytes print 12 numbers. The counts are the record's own
            // fields and must be set before this call. The influences are not logged.
            m_Device.Args("UpdateSourceData", vertexCount, stride, bonesPerVertex,
                          Floats(static_cast<const float*>(vertices), vertexCount * stride / 4), dirty);
        }
        void UpdateBonePoses(int count, const Matrix4x4f* poses) override
        {
            // Only the last pose is printed, which is enough to show that the array arrived to its
            // end. The count must be at least 1.
            m_Device.Args("UpdateBonePoses", count, Floats(poses[count - 1].GetPtr(), 16));
        }
        void SkinOnGPU(bool last) override { m_Device.Args("SkinOnGPU", Buffer(destVBO), last); }

    private:
        ArgumentLogDevice& m_Device;
    };
    GPUSkinningInfo* CreateGPUSkinningInfo() override
    {
        Args("CreateGPUSkinningInfo");
        // Ownership passes to the caller, who gives the record back through DeleteGPUSkinningInfo.
        return new SkinningRecord(*this);
    }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override
    {
        // The vertex count has to be read before the delete, and info must not be null.
        Args("DeleteGPUSkinningInfo", info->GetVertexCount());
        delete info;
    }
    // The device-level skinning calls write no line of their own; the record they forward to does,
    // so each call is logged once.
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override { info->SkinOnGPU(last); }
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences,
                              bool dirty) override
    {
        info->UpdateSourceData(vertices, influences, dirty);
    }
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int count, const Matrix4x4f* poses) override
    {
        info->UpdateBonePoses(count, poses);
    }
    // A buffer the device made, or something else that reached it.
    static const char* Buffer(const VBO* buffer)
    {
        return buffer == nullptr ? "null" : dynamic_cast<const FakeVBO*>(buffer) != nullptr ? "own" : "foreign";
    }

    RenderSurfaceBase backColor;
    RenderSurfaceBase backDepth;

private:
    struct StateRecord
    {
        int name;
    };
    // The handle is the address of the new record, cast to a type that is never dereferenced as
    // such. Adding at the end of a deque leaves existing elements in place, so earlier handles
    // stay good; a vector would break them when it grew.
    template <class Handle> Handle* MakeState(int name)
    {
        states.push_back(StateRecord{name});
        return reinterpret_cast<Handle*>(&states.back());
    }
    template <class Handle> static std::string StateName(const Handle* state)
    {
        return state == nullptr ? "null" : std::to_string(reinterpret_cast<const StateRecord*>(state)->name);
    }
    RenderSurfaceHandle MakeSurface(int width, int height)
    {
        surfaces.emplace_back();
        surfaces.back().width = width;
        surfaces.back().height = height;
        return &surfaces.back();
    }
    // This is the 32-bit FNV-1a hash, so the order of the bytes matters and the multiplication is
    // meant to wrap. An empty buffer that is not null returns the starting value, which keeps it
    // apart from null's 0.
    static uint32_t Checksum(const uint8_t* data, int size)
    {
        if (data == nullptr)
            return 0;
        uint32_t sum = 2166136261u;
        for (int i = 0; i < size; ++i)
            sum = (sum ^ data[i]) * 16777619u;
        return sum;
    }

    struct CombinerSet
    {
        int count;
        // Borrowed from the caller of CreateTextureCombiners and never freed here.
        const Fragmora::TexEnvDescription* stages;
    };
    // Combiner handles are addresses of these elements, so the container must keep them in place
    // as it grows and nothing may be erased from the middle.
    std::deque<CombinerSet> combinerSets;
    std::vector<std::unique_ptr<GpuProgram>> programs;
    std::deque<StateRecord> states;
    std::deque<RenderSurfaceBase> surfaces;
};
} // namespace ovrintest
