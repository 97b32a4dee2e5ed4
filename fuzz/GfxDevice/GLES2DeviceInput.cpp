// What shader and scene data bring the OpenGL ES 2.0 device: state descriptors, fixed-function
// state with its combiner words, combiner sets of any stage count, read-back rectangles into
// images of any size, textures of any format, size and level count on a device of any size
// limit, and mesh data of any layout and size, on a real ES 2.0 context, with a native plug-in
// binding its own framebuffer between. No input may crash: descriptors outside their tables are
// refused, generated texts are made for any state, a read-back writes only inside its image, an
// upload reads only the data it was given, a mesh's data is read only within its block, and after
// a plug-in the device draws into its own target again.
// Slow per input by nature (one to two thousand a second): every input drives a real software GL
// context, whose state changes, uploads and read-backs are each a driver call.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionShaderGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/GfxDevice/VertexDataInput.h"
#include "bench/Support/RemovedAtExit.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/TestPropertySheet.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Mesa keeps allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:libGLESv2\n"
           "leak:libEGL.so\nleak:libdrm\n";
}

namespace
{
GfxDeviceGLES20* s_Device = nullptr;
GLuint s_Target = 0;
GLuint s_PluginTarget = 0;

bool AcceptSurface(int)
{
    return true;
}

using fuzzinput::Quiet;
using fuzzinput::Require;
using fuzzinput::Take;

// An RGBA8 target of 8x8 pixels, left bound.
GLuint MakeTarget()
{
    GLuint color = 0, framebuffer = 0;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 8, 8);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    return framebuffer;
}

void FuzzStates(const uint8_t*& data, size_t& size)
{
    const GfxBlendStateDescriptor blend = Take<GfxBlendStateDescriptor>(data, size);
    if (DeviceBlendState* state = s_Device->CreateBlendState(&blend))
        s_Device->SetBlendState(state, Take<float>(data, size));
    const GfxDepthStateDescriptor depth = Take<GfxDepthStateDescriptor>(data, size);
    if (DeviceDepthState* state = s_Device->CreateDepthState(&depth))
        s_Device->SetDepthState(state);
    const GfxStencilStateDescriptor stencil = Take<GfxStencilStateDescriptor>(data, size);
    if (DeviceStencilState* state = s_Device->CreateStencilState(&stencil))
        s_Device->SetStencilState(state, Take<uint8_t>(data, size));
    const GfxRasterStateDescriptor raster = Take<GfxRasterStateDescriptor>(data, size);
    if (DeviceRasterState* state = s_Device->CreateRasterState(&raster))
        s_Device->SetRasterState(state);
}

// Fixed-function state of any values, and each combiner word on its own.
void FuzzGeneratedTexts(const uint8_t*& data, size_t& size)
{
    FixedFunctionDeviceState state;
    state.lighting = Take<uint8_t>(data, size) & 1;
    state.lightCount = Take<int8_t>(data, size);
    for (int& type : state.lightTypes)
        type = Take<int8_t>(data, size);
    state.specular = Take<uint8_t>(data, size) & 1;
    state.colorMaterial = Take<int8_t>(data, size);
    state.unitCount = Take<int8_t>(data, size);
    state.alphaFunc = Take<int8_t>(data, size);
    state.topology = Take<int8_t>(data, size);
    for (TextureUnitStateGLES& unit : state.units)
    {
        unit.Reset();
        unit.colorCombiner = Take<uint32_t>(data, size);
        unit.alphaCombiner = Take<uint32_t>(data, size);
        unit.dimension = Take<int8_t>(data, size);
        unit.SetTexGen(Take<int8_t>(data, size));
        unit.identityMatrix = Take<uint8_t>(data, size) & 1;
        unit.projected = Take<uint8_t>(data, size) & 1;
    }
    FixedFunctionStateGLES key;
    BuildFixedFunctionStateGLES(state, Take<int8_t>(data, size), false, key);
    const int version = Take<uint8_t>(data, size) & 1 ? 300 : 100;
    Require(!GenerateFixedFunctionVertexShaderGLES(key, version, version == 300).empty());
    Require(!GenerateFixedFunctionFragmentShaderGLES(key, version).empty());
    std::string line;
    EmitTextureCombinerGLSL(line, Take<uint8_t>(data, size) % 8, Take<uint32_t>(data, size), Take<uint8_t>(data, size) % 3);
}

// A set of any stage count: made only when it fits the attributes, applied with its bindings.
void FuzzCombiners(const uint8_t*& data, size_t& size)
{
    const int count = Take<int8_t>(data, size);
    std::vector<Fragmora::TexEnvDescription> stages(count > 0 ? static_cast<size_t>(count) : 0);
    for (Fragmora::TexEnvDescription& stage : stages)
    {
        stage.textureProperty = Take<int8_t>(data, size);
        stage.textureDimension = Take<int8_t>(data, size);
        stage.colorCombiner = Take<uint32_t>(data, size);
        stage.alphaCombiner = Take<uint32_t>(data, size);
        stage.constantColor.id = Take<int8_t>(data, size);
        for (Fragmora::FloatPropertyRef& component : stage.constantColor.components)
            component = {Take<float>(data, size), Take<int8_t>(data, size)};
    }
    TextureCombinersHandle* combiners =
        s_Device->CreateTextureCombiners(count, stages.empty() ? nullptr : stages.data(), nullptr, false, false);
    if (combiners == nullptr)
        return;
    Require(count >= 0 && count + 3 < GetGraphicsCaps().glesMaxVertexAttribs);
    TestPropertySheet sheet;
    s_Device->SetTextureCombiners(combiners, &sheet);
    s_Device->DeleteTextureCombiners(combiners);
    Require(combiners == nullptr);
}

// A rectangle of the target into an image of the stated size: the image lies inside a guarded
// allocation, so any write outside it is caught.
void FuzzReadback(const uint8_t*& data, size_t& size)
{
    const int format = Take<uint8_t>(data, size) % 32;
    const int imageWidth = Take<int8_t>(data, size);
    const int imageHeight = Take<int8_t>(data, size);
    const int rowBytes = Take<int16_t>(data, size);
    const int x = Take<int8_t>(data, size), y = Take<int8_t>(data, size);
    const int width = Take<int32_t>(data, size), height = Take<int32_t>(data, size);
    const int destX = Take<int32_t>(data, size), destY = Take<int32_t>(data, size);
    const size_t bytes = rowBytes > 0 && imageHeight > 0 ? static_cast<size_t>(rowBytes) * static_cast<size_t>(imageHeight) : 0;
    // One block for the run, poisoned but for the image's bytes: a fresh block of up to 4 MB per
    // input (mapped, unmapped and faulted in afresh) took a third of the run. The image starts
    // on a poisoned granule's end, so a write on either side of it is caught as before.
    static const size_t kGuard = 64;
    static const size_t kLargestImage = 32767 * 127;
    static uint8_t* const block = [] {
        uint8_t* made = new uint8_t[kGuard + kLargestImage + kGuard];
        ASAN_POISON_MEMORY_REGION(made, kGuard + kLargestImage + kGuard);
        return made;
    }();
    uint8_t* const pixels = bytes > 0 ? block + kGuard : nullptr;
    ASAN_UNPOISON_MEMORY_REGION(pixels, bytes);
    ImageReference image(imageWidth, imageHeight, rowBytes, format, pixels);
    s_Device->ReadbackImage(image, x, y, width, height, destX, destY);
    ASAN_POISON_MEMORY_REGION(pixels, bytes);
}

// A 2D texture of any format, size, level count and skipped levels on a device whose limit is
// 1 to 64: the data is a copy of the rest of the input of exactly its size, so a read past it is
// a report. The format may be hidden from the device, so that it converts or decompresses.
void FuzzUpload(const uint8_t*& data, size_t& size)
{
    const int format = Take<int8_t>(data, size);
    const int width = Take<int16_t>(data, size), height = Take<int16_t>(data, size);
    const int mips = Take<int8_t>(data, size), skip = Take<int8_t>(data, size);
    const uint8_t options = Take<uint8_t>(data, size);
    GraphicsCaps& caps = GetGraphicsCaps();
    const int savedLimit = caps.maxTextureSize;
    caps.maxTextureSize = 1 + (options & 63);
    const bool hide = (options & 64) != 0 && format >= 0 && format < kGraphicsCapsTextureFormatCount;
    const bool supported = hide && caps.supportsTextureFormat[format];
    if (hide)
        caps.supportsTextureFormat[format] = false;
    const std::vector<uint8_t> pixels(data, data + size);
    const TextureID texture = s_Device->AllocateTextureID();
    s_Device->UploadTexture2D(texture, 2, pixels.empty() ? nullptr : pixels.data(), static_cast<int>(pixels.size()),
                              width, height, format, mips, 0, skip, 0, options >> 7);
    s_Device->DeleteTexture(texture);
    if (hide)
        caps.supportsTextureFormat[format] = supported;
    caps.maxTextureSize = savedLimit;
    data += size;
    size = 0;
}

void BindThePluginsFramebuffer(int)
{
    glBindFramebuffer(GL_FRAMEBUFFER, s_PluginTarget);
}

// A plug-in callback that leaves its own framebuffer bound: the next clear is the device's own.
void FuzzPluginEvent(const uint8_t*& data, size_t& size)
{
    if ((Take<uint8_t>(data, size) & 1) == 0)
        return;
    RegisterRenderPluginEventCallback(BindThePluginsFramebuffer);
    s_Device->InvokePluginEvent(1);
    ClearRenderPluginEventCallbacks();
    const float black[4] = {0, 0, 0, 1};
    s_Device->Clear(0, black, 1.0f, 0);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    Require(static_cast<GLuint>(bound) == s_Target);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Mesa takes the ES version at the process's first context.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    static const TemporaryFolder s_Home("/tmp/ovrin-fuzz-gles2-");
    if (!s_Home.Path().empty())
        setenv("OVRIN_USER_DATA_PATH", s_Home.Path().c_str(), 1);
    SetPrintfHook(Quiet);
    if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}))
        std::abort();
    GLESContext* context = GLESContext::Create(kGLESAPI2, nullptr);
    if (context == nullptr || !SetCurrentGLESContext(context) || context->GetMajorVersion() != 2)
        std::abort();
    SetGLES20DevicePlatformHooks({AcceptSurface, nullptr, nullptr, nullptr, nullptr});
    if (!CreateGfxDeviceForPlayer(2))
        std::abort();
    s_Device = dynamic_cast<GfxDeviceGLES20*>(CurrentGfxDevice());
    if (s_Device == nullptr)
        std::abort();
    s_PluginTarget = MakeTarget();
    s_Target = MakeTarget();
    // The device's first binding takes the target as its back buffer.
    s_Device->InvalidateState();
    const float black[4] = {0, 0, 0, 1};
    s_Device->Clear(kGfxClearColor, black, 1.0f, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(Quiet);
    FuzzStates(data, size);
    FuzzGeneratedTexts(data, size);
    FuzzCombiners(data, size);
    FuzzReadback(data, size);
    FuzzPluginEvent(data, size);
    // Each input is a frame: its upload counters start again, as the player's do.
    s_Device->GetFrameStats().ResetDrawCounters();
    VBO* buffer = s_Device->CreateVBO();
    FuzzVertexAndIndexData(*buffer, data, size);
    s_Device->DeleteVBO(buffer);
    // Takes what is left.
    FuzzUpload(data, size);
    return 0;
}
