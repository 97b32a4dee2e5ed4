/*
 * Drives Metal behind the engine's device interface by sending messages to Objective-C objects.
 * The state setters mostly record what is wanted and mark it dirty; the Apply methods later turn
 * that record into encoder calls and skip what has not changed. The record has to match the open
 * encoder, so the steps here that end a pass, such as a present or a read-back, also call
 * InvalidateState. Targets, encoder and command buffer live in the shared MetalContext rather than
 * in the device object. CreateGfxDeviceMetal must put the device into that context before the
 * constructor runs, because the constructor allocates buffers from it.
 */
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReadback.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/Math/HalfFloat.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalIndexRing.h"
#include "Runtime/GfxDevice/Metal/MetalReadback.h"
#include "Runtime/GfxDevice/Metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/Metal/MetalVBO.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Used as a ring of fixed records by EnableFog: 32768 / 32 gives 1024 records, the last starting
// at byte 32736.
const int32_t kFogConstantBufferBytes = 32768;
// Differs from texture 0, so binding 0 after a reset still counts as a change in SetTexture.
const uint32_t kNoTexture = 0xFFFFFFFFu;
const int32_t kFogRecordBytes = 32;
}

// Writes fixed values without asking the device for its limits; the renderer string alone depends
// on the argument, and a null name becomes an empty string.
void FillMetalCapabilities(GraphicsCaps& caps, const char* rendererName)
{
    LogPrintf("Initializing Metal device caps\n");
    caps.rendererString = rendererName != nullptr ? rendererName : "";
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.fixedVersionString = "Metal";
    caps.driverVersionString = "Metal";
    caps.shaderCapsLevel = 30;
    caps.maxLights = 8;
    caps.maxAnisoLevel = 16;
    caps.maxTexUnits = 16;
    caps.maxTexCoords = 16;
    caps.maxFixedFunctionTextureUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderTextureSize = 4096;
    caps.maxMRTs = 4;
    caps.hasAnisotropicFiltering = true;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    caps.hasMultiSample = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendReverseSubtract = true;
    caps.hasBlendMinMax = true;
    // Sets true for formats 0 to 6, 8 and 11 to 19. The others, such as 7, 9 and 10, are not
    // written and keep the value they had in caps.
    for (int format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        if (format <= 6 || format == 8 || (format >= 11 && format <= 19))
            caps.supportsRenderTextureFormat[format] = true;
    caps.hasRenderToTexture = true;
    caps.npotTextures = 2;
    caps.npotRenderTextures = 2;
    caps.hasSRGBReadWrite = true;
    caps.glesHasPackedDepthStencil = true;
    caps.glesHasDepthStencilTexture = true;
    caps.glesHasDepth24 = true;
    caps.glesHasDepthTexture = true;
    caps.hasNativeShadowMap = true;
    caps.hasTwoSidedStencil = true;
    caps.hasVertexHalfFloat = true;
}

// Returns null when no hook supplies a Metal device, before the capabilities, the context or the
// program maker have been touched. The display hook runs ahead of the device hook, and the size it
// reports goes to the log alone.
GfxDevice* CreateGfxDeviceMetal()
{
    MetalPlatformHooks& hooks = GetMetalPlatformHooks();
    int width = 0;
    int height = 0;
    if (hooks.initMainDisplayRendering != nullptr)
        hooks.initMainDisplayRendering(&width, &height);
    LogPrintf("Init: screen size %ix%i\n", width, height);
    metal::Id device = hooks.metalDevice != nullptr ? hooks.metalDevice() : nullptr;
    if (device == nullptr)
        return nullptr;
    const char* name = static_cast<const char*>(metal::Send(metal::Send(device, "name"), "UTF8String"));
    FillMetalCapabilities(GetGraphicsCaps(), name);
    // The context keeps this pointer for as long as the device object lives, so it takes a
    // reference of its own.
    metal::Retain(device);
    GetMetalContext().device = device;
    // From here on, program creation lands in the Metal maker. The lambda captures nothing, so it
    // stays valid after this function returns, and it ignores the parameter info it is given.
    SetMetalGpuProgramMaker([](const std::string& source, GpuProgramParameterInfo&) -> GpuProgram* {
        return CreateGpuProgramMetal(source);
    });
    return new GfxDeviceMetal();
}

// Expects the context to hold the Metal device already. It sets up the context's shared parts
// first, then the cached state, then the two buffers that live as long as the device.
GfxDeviceMetal::GfxDeviceMetal()
{
    MetalContext& context = GetMetalContext();
    for (int i = 0; i < kMetalDescriptorClassCount; ++i)
        context.descriptorClasses[i] = metal::LookUpClass(kMetalDescriptorClassNames[i]);
    // The back buffer's colour and depth records are members of the context, not allocations.
    // Their isBackBuffer mark is what makes DestroyRenderSurface leave them alone.
    context.backBufferColor = MetalRenderSurface{};
    context.backBufferColor.isBackBuffer = 1;
    context.backBufferColor.isColor = 1;
    context.backBufferDepth = MetalRenderSurface{};
    context.backBufferDepth.isBackBuffer = 1;
    m_BackBufferColorSurface = MetalSurfaceHandle(&context.backBufferColor);
    m_BackBufferDepthSurface = MetalSurfaceHandle(&context.backBufferDepth);
    context.gfxDevice = this;
    m_ConstantRing.SetFrame(0);
    InitCommonState();
    // Puts the cached state into its unbound form, with the dirty flags set, so the first draw
    // sends everything.
    InvalidateState();
    ResetFrameStats();
    m_RendererKind = kRendererMetal;
    m_UsesOpenGLTextureCoords = false;
    m_UsesHalfTexelOffset = false;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Sixteen bytes holding four floats of 1.0.
    m_DefaultVertexStream = metal::Send(context.device, "newBufferWithBytes:length:options:",
                                        {static_cast<const void*>(ones), int(sizeof(ones)), 0});
    m_FogConstantBuffer = metal::Send(context.device, "newBufferWithLength:options:", {kFogConstantBufferBytes, 0});
    metal::Send(m_FogConstantBuffer, "setLabel:", {"FogConstantBuffer"});
    // Puts values in the cache that ordinary fog does not produce, so the first EnableFog is not
    // taken for a repeat and does write a record.
    std::fill(std::begin(m_FogValueCache), std::end(m_FogValueCache), -1.0f);
}

// Everything made from the Metal device is let go before MetalResetContext clears the context, and
// the program maker is removed last, so later program creation no longer reaches this backend.
GfxDeviceMetal::~GfxDeviceMetal()
{
    MetalContext& context = GetMetalContext();
    // Cleared first, so that the context does not name this object while its parts are being torn
    // down.
    context.gfxDevice = nullptr;
    MetalDynamicIndexRing::Release();
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    MetalClearFixedFunctionPrograms();
    m_ConstantRing.Release();
    m_SamplerCache.Clear();
    m_VertexDescriptors.Clear();
    MetalReleasePlaceholderTexture();
    metal::Release(m_DefaultVertexStream);
    metal::Release(m_FogConstantBuffer);
    MetalResetContext();
    SetMetalGpuProgramMaker(nullptr);
}

// Forgets both the pending immediate vertices and every cached binding. Needed whenever a render
// encoder ends: a new Metal encoder inherits no state from the one before, so a cache left
// standing would suppress calls the new encoder needs.
void GfxDeviceMetal::InvalidateState()
{
    m_ImmediateVertices.clear();
    ResetBoundState();
}

// Leaves the record saying that nothing is bound, without sending anything to Metal. The null
// state pointers mean that the Set methods must be called again before a draw: ApplyRasterState,
// for one, does nothing while its state is null.
void MetalDeviceState::ResetBoundState()
{
    m_ImmediateCurrent = MetalImmediateVertex{};
    m_ImmediateColorSet = false;
    m_CurrentBlendState = nullptr;
    m_CurrentRasterState = nullptr;
    m_CurrentDepthState = nullptr;
    m_CurrentStencilState = nullptr;
    m_RasterDirty = 1;
    m_DepthStencilDirty = 1;
    // Differs from any reference of 0 or more, so the next SetStencilState is seen as a change.
    // Should a draw come first, ApplyDepthStencilState sends 0 in its place.
    m_StencilReference = -1;
    // Arrays cleared whole, and every binding kNoTexture, set bytewise: a fill by element made a
    // traced compare per element in the fuzzers, and every input invalidates.
    std::memset(m_Programs, 0, sizeof(m_Programs));
    std::memset(m_Parameters, 0, sizeof(m_Parameters));
    std::memset(m_FogCapablePrograms, 0, sizeof(m_FogCapablePrograms));
    static_assert(kNoTexture == 0xFFFFFFFFu);
    std::memset(m_TextureBindings, 0xFF, sizeof(m_TextureBindings));
    m_StateCache.Unbind();
    // Makes the next UpdateTargetFormats ask every texture for its format again instead of
    // trusting a pointer comparison with the textures of an earlier pass.
    m_TargetFormatsKnown = false;
    std::memset(m_StreamBuffers, 0, sizeof(m_StreamBuffers));
    // Offset 0 is a real stream offset, so clearing to zero could not tell it from an unset one.
    std::memset(m_StreamOffsets, 0xFF, sizeof(m_StreamOffsets)); // -1 each
    m_FixedFunction.unitCount = 0;
    MetalTextureUnitState::ResetAll(m_FixedFunction.units);
    m_TexGenMasks[0] = m_TexGenMasks[1] = 0;
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    MetalClear(clearFlags, color, depth, stencil);
}

void GfxDeviceMetal::SetViewport(int x, int y, int width, int height)
{
    const int32_t rect[4] = {x, y, width, height};
    std::copy(rect, rect + 4, m_Viewport);
    MetalSetViewport(rect);
}

// Reads back from the context, which is also the state the Metal calls work on, and not from the
// m_Viewport copy. GetScissorRect does the same for the scissor.
void GfxDeviceMetal::GetViewport(int out[4]) const
{
    std::copy(GetMetalContext().viewport, GetMetalContext().viewport + 4, out);
}

void GfxDeviceMetal::SetScissorRect(int x, int y, int width, int height)
{
    const int32_t rect[4] = {x, y, width, height};
    std::copy(rect, rect + 4, m_Scissor);
    MetalSetScissorRect(rect);
}

void GfxDeviceMetal::DisableScissor()
{
    MetalDisableScissor();
}

void GfxDeviceMetal::GetScissorRect(int out[4]) const
{
    std::copy(GetMetalContext().scissor, GetMetalContext().scissor + 4, out);
}

// Builds the complete target set before comparing it, so that asking for the current targets again
// costs nothing and keeps the open pass with its bindings.
void GfxDeviceMetal::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                                      int face)
{
    MetalRenderTargetSet set;
    // Bounds what the loop below reads from colors: a count of 6 becomes 4 and a negative one 0. A
    // null array yields null colour targets rather than a read through it.
    set.count = std::clamp(count, 0, 4);
    for (int i = 0; i < set.count; ++i)
        set.colors[i] = colors != nullptr ? MetalSurface(colors[i]) : nullptr;
    set.depth = MetalSurface(depth);
    set.mipLevel = mipLevel;
    set.face = std::clamp(face, 0, 5);
    if (set == GetMetalContext().targets)
        return;
    ++m_Stats.renderTargetChanges;
    // New targets mean a new encoder, so the cached bindings are dropped together with the switch.
    // The early return above must stay ahead of this, or a repeated call would discard bindings
    // that still hold.
    InvalidateState();
    MetalSetRenderTargets(set);
}

// Leaves a hint on the surface's record and touches no pixels; the hint has its effect when a
// later pass is set up from that record. A handle without a record is ignored.
void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
    if (MetalRenderSurface* record = MetalSurface(surface))
        record->loadHint = kMetalLoadHintDontCare;
}

// An index outside 0 to 3 answers null instead of reading past the context's four colour slots.
RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index)
{
    if (index < 0 || index >= 4)
        return nullptr;
    return MetalSurfaceHandle(GetMetalContext().targets.colors[index]);
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface()
{
    return MetalSurfaceHandle(GetMetalContext().targets.depth);
}

void GfxDeviceMetal::BeginFrame()
{
    // The start hook runs once for each frame index. A second BeginFrame without a SetFrameIndex
    // in between, for example two calls at index 7, skips the hook but still makes sure there is a
    // command buffer.
    if (m_FrameIndex != m_FrameIndexAtLastBeginFrame)
    {
        if (GetMetalPlatformHooks().startFrameRendering != nullptr)
            GetMetalPlatformHooks().startFrameRendering();
        m_FrameIndexAtLastBeginFrame = m_FrameIndex;
    }
    m_InsideFrame = true;
    MetalEnsureCommandBuffer();
}

// The encoder is ended before the hook presents, because Metal does not accept a command buffer
// for commit while one of its encoders is open. The bindings went with that encoder, hence the
// invalidation at the end.
void GfxDeviceMetal::PresentFrameImpl(const void*)
{
    MetalEndCurrentEncoder();
    if (GetMetalPlatformHooks().presentFrameWithStats != nullptr)
        GetMetalPlatformHooks().presentFrameWithStats();
    InvalidateState();
}

// Answers false when no state object could be had. The dirty flag is then still set, so the next
// call tries again instead of taking the state as applied.
bool GfxDeviceMetal::ApplyDepthStencilState()
{
    if (!m_DepthStencilDirty)
        return true;
    MetalDepthStencilKey key;
    key.depth = m_CurrentDepthState;
    key.stencil = m_CurrentStencilState;
    // The flip is part of the key because an inverted projection swaps which side of a triangle
    // faces the viewer, and the two sides can have different stencil operations.
    key.backfaceFlip = GetInvertProjectionMatrix() ? 1 : 0;
    metal::Id state = m_StateCache.GetDepthStencilState(key);
    if (state == nullptr)
        return false;
    m_DepthStencilDirty = 0;
    metal::Id encoder = GetMetalContext().renderEncoder;
    metal::Send(encoder, "setDepthStencilState:", {state});
    // Sent together with the state object, which is why a change of the reference alone also has
    // to set the dirty flag. The unset value of -1 goes out as 0.
    metal::Send(encoder, "setStencilReferenceValue:", {std::max(m_StencilReference, 0)});
    return true;
}

// While no raster state is set, the flag stays dirty and nothing is sent, so the wireframe and
// backface changes made meanwhile are still applied once a state arrives.
void GfxDeviceMetal::ApplyRasterState()
{
    if (!m_RasterDirty || m_CurrentRasterState == nullptr)
        return;
    m_RasterDirty = 0;
    const GfxRasterStateDescriptor& raster = m_CurrentRasterState->descriptor;
    metal::Id encoder = GetMetalContext().renderEncoder;
    // An odd number of mirrorings turns the front faces counter-clockwise.
    const bool flipped = (int(m_MirroredBackface) + int(m_UserBackface) + int(GetInvertProjectionMatrix())) % 2 == 1;
    metal::Send(encoder, "setCullMode:", {raster.cullMode});
    // In Metal 1 is counter-clockwise and 0 clockwise. A mirrored transform drawn with an inverted
    // projection counts 2 and stays clockwise; either one alone counts 1 and flips. With culling
    // off, 0 is sent whatever the count.
    metal::Send(encoder, "setFrontFacingWinding:", {raster.cullMode != 0 && flipped ? 1 : 0});
    metal::Send(encoder, "setDepthBias:slopeScale:clamp:",
                {double(float(raster.depthBias)), double(raster.slopeScaledDepthBias), 0.0});
    metal::Send(encoder, "setTriangleFillMode:", {m_Wireframe ? 1 : 0});
}

// Fills the format slots that the pipeline key is built from: 0 to 3 for colour, 4 for depth, 5
// for the depth surface's second texture, which serves as stencil. An empty slot gets format 0,
// Metal's invalid format.
void GfxDeviceMetal::UpdateTargetFormats()
{
    const MetalContext& context = GetMetalContext();
    metal::Id textures[kTargetTextureCount] = {};
    for (int i = 0; i < std::min(context.targets.count, 4); ++i)
        if (const MetalRenderSurface* color = context.targets.colors[i])
            textures[i] = color->texture;
    if (const MetalRenderSurface* depth = context.targets.depth)
    {
        textures[4] = depth->texture;
        textures[5] = depth->secondTexture;
    }
    // A texture keeps its pixel format: only other textures are asked again.
    for (int i = 0; i < kTargetTextureCount; ++i)
        if (!m_TargetFormatsKnown || textures[i] != m_TargetTextures[i])
        {
            m_TargetTextures[i] = textures[i];
            m_TargetFormats[i] = textures[i] != nullptr
                                     ? static_cast<int32_t>(metal::AsInteger(metal::Send(textures[i], "pixelFormat")))
                                     : 0;
        }
    m_TargetFormatsKnown = true;
}

// Gathers everything a Metal pipeline fixes at creation into one key, has the cache find or build
// the pipeline, and binds it if it is not bound yet. The formats must be refreshed first, since
// the key copies them.
metal::Id GfxDeviceMetal::ApplyPipelineState(const MetalVertexDescriptor* layout)
{
    const MetalContext& context = GetMetalContext();
    UpdateTargetFormats();
    MetalPipelineKey key;
    key.vertexProgram = m_Programs[kGpuProgramVertex];
    key.fragmentProgram = m_Programs[kGpuProgramFragment];
    key.vertexDescriptor = layout != nullptr ? layout->descriptor : nullptr;
    key.blendState = m_CurrentBlendState;
    std::copy(m_TargetFormats, m_TargetFormats + 4, key.colorFormats);
    // Without a depth target the depth and stencil fields keep the key's defaults, so stale
    // formats cannot select a different pipeline.
    if (context.targets.depth != nullptr)
    {
        key.depthFormat = m_TargetFormats[4];
        key.stencilFormat = m_TargetFormats[5];
        key.hasStencil = context.targets.depth->secondTexture != nullptr ? 1 : 0;
    }
    const int fogMode = m_FogParams.mode;
    // Fog counts only with a vertex program bound, and a mode of -1 is folded into 0. Draws that
    // differ in nothing but these cases therefore share one pipeline.
    key.fogMode = m_FogCapablePrograms[kGpuProgramVertex] != nullptr && fogMode != -1 ? fogMode : 0;
    // Taken from the first colour target; a pass with depth alone counts as one sample.
    key.sampleCount = context.targets.colors[0] != nullptr ? context.targets.colors[0]->samples : 1;
    key.depthWrite = m_CurrentDepthState != nullptr ? m_CurrentDepthState->descriptor.write : 1;
    metal::Id state = m_StateCache.GetPipelineState(key, context.targets.count);
    // Bind tells whether the encoder still needs the state, so consecutive draws with the same
    // pipeline send the message once.
    if (m_StateCache.Bind(state))
        metal::Send(context.renderEncoder, "setRenderPipelineState:", {state});
    return state;
}

// Turns a caller's raw descriptor into a state handle. The handle is the address of the map's
// record under another type, and the Set methods cast it back, so a handle must go to the setter
// of its own kind. Null comes back for a null descriptor and for one that holds a value Metal does
// not have.
template <class Descriptor, class Record, class Handle>
Handle* InternState(MetalStateMap<Descriptor, Record>& map, const void* descriptor, const char* what)
{
    if (descriptor == nullptr)
        return nullptr;
    Descriptor copy;
    // Copied bytewise because the caller's pointer is untyped and promises no alignment. It must
    // point to at least sizeof(Descriptor) bytes.
    std::memcpy(&copy, descriptor, sizeof(copy));
    if (!IsValidMetalDescriptor(copy))
    {
        ErrorStringFormat("metal: %s state with a value Metal has none for refused", what);
        return nullptr;
    }
    return reinterpret_cast<Handle*>(map.Intern(copy));
}

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const void* descriptor)
{
    return InternState<GfxBlendStateDescriptor, MetalBlendState, DeviceBlendState>(m_BlendStates, descriptor, "blend");
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const void* descriptor)
{
    return InternState<GfxDepthStateDescriptor, MetalDepthState, DeviceDepthState>(m_DepthStates, descriptor, "depth");
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const void* descriptor)
{
    return InternState<GfxStencilStateDescriptor, MetalStencilState, DeviceStencilState>(m_StencilStates, descriptor,
                                                                                         "stencil");
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const void* descriptor)
{
    return InternState<GfxRasterStateDescriptor, MetalRasterState, DeviceRasterState>(m_RasterStates, descriptor,
                                                                                      "raster");
}

// Needs no dirty flag: ApplyPipelineState reads the current blend state every time it builds a
// key. The alpha reference is a shader value instead, repeated in all four components.
void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Blend state reaches Metal through the pipeline key.
    m_CurrentBlendState = reinterpret_cast<const MetalBlendState*>(state);
    m_BuiltinParamValues.vectors[kShaderVecFFAlphaTestRef] = Vector4f(alphaRef, alphaRef, alphaRef, alphaRef);
}

// Comparing addresses is enough to detect a repeat, since the handle is the address of the map's
// record. The same holds for the depth and stencil setters.
void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    const MetalRasterState* raster = reinterpret_cast<const MetalRasterState*>(state);
    if (raster == m_CurrentRasterState)
        return;
    m_CurrentRasterState = raster;
    m_RasterDirty = 1;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    const MetalDepthState* depth = reinterpret_cast<const MetalDepthState*>(state);
    if (depth == m_CurrentDepthState)
        return;
    m_CurrentDepthState = depth;
    m_DepthStencilDirty = 1;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int reference)
{
    const MetalStencilState* stencil = reinterpret_cast<const MetalStencilState*>(state);
    // Both parts must match to skip. The same stencil state with reference 2 instead of 1 still
    // needs a new setStencilReferenceValue message.
    if (stencil == m_CurrentStencilState && reference == m_StencilReference)
        return;
    m_CurrentStencilState = stencil;
    m_StencilReference = reference;
    m_DepthStencilDirty = 1;
}

void GfxDeviceMetal::SetBackfaceMode(bool backface)
{
    if (backface == m_UserBackface)
        return;
    m_UserBackface = backface;
    m_RasterDirty = 1;
}

void GfxDeviceMetal::SetWireframe(bool wireframe)
{
    if (wireframe == m_Wireframe)
        return;
    m_Wireframe = wireframe;
    m_RasterDirty = 1;
}

// The inversion feeds three things: the projection matrix, the winding computed in
// ApplyRasterState and the flip in the depth-stencil key. Each has its own flag, and leaving one
// out would draw with a value from the old orientation.
void GfxDeviceMetal::SetInvertProjectionMatrix(bool invert)
{
    if (invert == GetInvertProjectionMatrix())
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    m_MatrixDirty |= 4;
    m_RasterDirty = 1;
    m_DepthStencilDirty = 1;
}

void GfxDeviceMetal::SetNormalizationBackface(int mode, bool backface)
{
    // Stored ahead of the early return, because the mode can change while the backface setting
    // stays the same.
    m_NormalizationMode = mode;
    if (backface == m_MirroredBackface)
        return;
    m_MirroredBackface = backface;
    m_RasterDirty = 1;
}

// Works in two passes over the six stages. The first records programs and tables and reports each
// stage's constant buffer size to the ring; the second writes the values. They cannot be merged,
// because the ring has to know the sizes of all stages before it can place any of them.
void GfxDeviceMetal::SetShadersThreadable(const VertexChannelAssigns* channels, GpuProgram* const programs[6],
                                          const GpuProgramParameters* const parameters[6],
                                          const uint8_t* const preparedValues[6])
{
    // Copied, so the caller's record need not outlive the call. Null gives a default set of
    // assignments.
    m_ChannelAssigns = channels != nullptr ? *channels : VertexChannelAssigns();
    m_ConstantRing.BeginLayout();
    for (int stage = 0; stage < 6; ++stage)
    {
        // Every program this device is given is one of its own.
        m_Programs[stage] = static_cast<GpuProgramMetal*>(programs[stage]);
        m_Parameters[stage] = parameters[stage];
        m_FogCapablePrograms[stage] = m_Programs[stage];
        // Only the first constant buffer of a table takes part in the layout; a stage without a
        // program, a table or a buffer reserves nothing.
        if (m_Programs[stage] != nullptr && parameters[stage] != nullptr && parameters[stage]->GetConstantBuffers().size() > 0)
            m_ConstantRing.AddStage(stage, parameters[stage]->GetConstantBuffers()[0].size);
    }
    // When the ring cannot provide the space, the programs stay recorded but no values are written
    // for them.
    if (!m_ConstantRing.EndLayout())
        return;
    for (int stage = 0; stage < 6; ++stage)
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr)
            m_Programs[stage]->ApplyGpuProgram(*m_Parameters[stage], preparedValues[stage]);
}

bool GfxDeviceMetal::IsShaderActive(int stage) const
{
    return stage >= 0 && stage < 6 && m_FogCapablePrograms[stage] != nullptr;
}

// Takes ownership and deletes the variant. The bound table pointers are cleared first, since they
// point at tables belonging to the variant and would dangle after the delete.
void GfxDeviceMetal::DestroySubProgram(Fragmora::SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    // Stages bound to the variant's tables have nothing left to write from.
    for (const GpuProgramParameters*& bound : m_Parameters)
        for (const GpuProgramParameters* table : subProgram->parameters)
            if (table != nullptr && bound == table)
                bound = nullptr;
    subProgram->Destroy(*this);
    delete subProgram;
}

void GfxDeviceMetal::ReleaseProgramObject(GpuProgram* program)
{
    if (program != nullptr)
        ReleaseProgramObjects({&program, 1});
}

// Works in three steps whose order matters: unbind the programs from every stage, make the state
// cache forget the pipelines built from them, and release the objects last. Null entries are
// skipped.
void GfxDeviceMetal::ReleaseProgramObjects(std::span<GpuProgram* const> programs)
{
    for (GpuProgram* program : programs)
        for (int stage = 0; stage < 6 && program != nullptr; ++stage)
        {
            if (m_Programs[stage] == program)
                m_Programs[stage] = nullptr;
            if (m_FogCapablePrograms[stage] == program)
                m_FogCapablePrograms[stage] = nullptr;
        }
    // A pipeline is found by the programs' addresses, which a later program may take.
    m_StateCache.ForgetPrograms(programs);
    for (GpuProgram* program : programs)
        if (program != nullptr)
            GfxDevice::ReleaseProgramObject(program);
}

// Passes the new index to every ring that hands out memory per frame, so that they all move on
// together. The dynamic vertex buffer may not exist yet and is then left out.
void GfxDeviceMetal::SetFrameIndex(int32_t frameIndex)
{
    m_FrameIndex = frameIndex;
    m_ConstantRing.SetFrame(frameIndex);
    MetalDynamicIndexRing::BeginFrame(frameIndex);
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->BeginFrame(frameIndex);
    GetMetalContext().currentFrame = frameIndex;
}

// Passes on how far the finished frames have got, separately from the frame now being recorded, so
// that the constant ring can tell memory still in use from memory it may hand out again.
void GfxDeviceMetal::SetCompletedFrame(int32_t frameIndex)
{
    m_ConstantRing.SetCompletedFrame(frameIndex);
    GetMetalContext().completedFrame = frameIndex;
}

void GfxDeviceMetal::SetTexture(int programType, int unit, int samplerUnit, TextureID texture, int, float)
{
    // The sampler unit indexes the encoder's sampler table, which holds the device's unit count.
    if (programType < 0 || programType >= 6 || unit < 0 || unit >= 32 || samplerUnit < 0 ||
        samplerUnit >= GetGraphicsCaps().maxTexUnits)
    {
        ErrorStringFormat("metal: texture binding of program type %d at unit %d (sampler unit %d) is out of range",
                          programType, unit, samplerUnit);
        return;
    }
    uint32_t& bound = m_TextureBindings[programType][unit];
    // Repeating a binding sends nothing. This relies on ResetBoundState having cleared the table
    // whenever the encoder changed.
    if (bound == static_cast<uint32_t>(texture))
        return;
    // Remembered only on success: after a failed bind the same call is tried again next time
    // instead of being skipped as already done.
    if (MetalBindTexture(m_SamplerCache, GetMetalContext().renderEncoder, programType, unit, samplerUnit, texture))
        bound = static_cast<uint32_t>(texture);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int, int filter, int wrap, int anisotropy, bool hasMips, int)
{
    MetalSetTextureSamplerParams(texture, filter, wrap, anisotropy, hasMips);
}

// The name becomes the Metal object's label, which shows up in GPU debugging tools. A texture
// without a record is ignored.
void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (MetalTextureRecord* record = MetalLookupTextureRecord(texture))
        metal::Send(record->texture, "setLabel:", {name != nullptr ? name : ""});
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int, const uint8_t* data, int dataSize, int width, int height,
                                     int format, int mipCount, uint32_t, int skipMipLevels, int, int colorSpace)
{
    MetalUploadTexture2DLevels(texture, data, dataSize, width, height, format, mipCount, skipMipLevels, colorSpace);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int, int x, int y,
                                            int width, int height, int format, int colorSpace)
{
    MetalUploadTextureSubRect(texture, data, dataSize, x, y, width, height, format, colorSpace);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                       int format, int mipCount, uint32_t, int colorSpace)
{
    MetalUploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                     int depth, int format, int mipCount, uint32_t)
{
    MetalUploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount);
}

// Native textures cross this interface as integers; the result is the wrapped object as an integer
// again, and CreateTextureFromNative takes that form.
intptr_t GfxDeviceMetal::AdoptNativeTexture(intptr_t native)
{
    return reinterpret_cast<intptr_t>(MetalWrapNativeTexture(reinterpret_cast<metal::Id>(native)));
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t native)
{
    CreateTextureFromNative(texture, native);
}

int GfxDeviceMetal::CreateTextureFromNative(TextureID texture, intptr_t native)
{
    MetalSetNativeTexture(texture, reinterpret_cast<metal::Id>(native), 0);
    return 0;
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                             int dimension, int format, uint32_t flags)
{
    return MetalSurfaceHandle(MetalCreateColorSurface(format, texture, dimension, flags, {width, height, samples, 0}));
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                             int dimension, int depthFormat, uint32_t flags)
{
    return MetalSurfaceHandle(MetalCreateDepthSurface(depthFormat, texture, dimension, flags, {width, height, samples, 0}));
}

// Does nothing for a handle without a record or for the back buffer, and then leaves the handle as
// it was. Otherwise the handle is set to null so that the caller does not keep a pointer to a
// destroyed record.
void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    MetalRenderSurface* record = MetalSurface(surface);
    if (record == nullptr || record->isBackBuffer != 0)
        return;
    // A surface still among the targets would be read by the next pass.
    MetalRenderTargetSet& targets = GetMetalContext().targets;
    for (MetalRenderSurface*& color : targets.colors)
        if (color == record)
            color = nullptr;
    if (targets.depth == record)
        targets.depth = nullptr;
    MetalDestroySurface(record);
    surface = nullptr;
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    MetalRenderSurface* from = MetalSurface(source);
    MetalRenderSurface* to = MetalSurface(destination);
    if (from == nullptr || to == nullptr)
        return;
    // No pixels are copied here: the destination takes over the source's second texture as its
    // own.
    metal::Replace(to->texture, from->secondTexture);
    // A destination that is also known by a texture ID has to be registered again, or sampling
    // through that ID would still find the previous texture.
    if (to->textureID != 0)
        MetalSetNativeTexture(to->textureID, to->texture, 0);
}

void GfxDeviceMetal::SetTexGenMasks(uint32_t needsPosition, uint32_t needsNormal)
{
    m_TexGenMasks[0] = needsPosition;
    m_TexGenMasks[1] = needsNormal;
}

// Gets the device ready to draw again after a read-back has ended the pass. The used command
// buffer is released before a new one is ensured, the targets stay chosen but without an open
// encoder, and all bindings are forgotten.
void GfxDeviceMetal::ResumeAfterReadback()
{
    MetalContext& context = GetMetalContext();
    metal::Release(context.commandBuffer);
    MetalEnsureCommandBuffer();
    context.encoderState = kMetalTargetsSet;
    InvalidateState();
}

// Reads the back buffer, whatever the current targets are. The rgba buffer needs width * height *
// 4 bytes with no padding between rows: 4x2 pixels take 32 bytes.
bool GfxDeviceMetal::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba)
{
    MetalReadbackImage image;
    const bool read = MetalReadbackSurface(GetMetalContext().backBufferColor, left, bottom, width, height, image);
    // The pass was ended for the read: without this the frame's later draws would be lost.
    ResumeAfterReadback();
    if (!read || rgba == nullptr)
        return false;
    ImageReference source = image.Image();
    source.FlipImageY(); // rows now bottom row first
    ImageReference(width, height, width * 4, kTexFormatRGBA32, rgba).BlitImage(source);
    return true;
}

// Reads the first colour target into part of an image. Both checks come before the read, so a
// refused request leaves the current pass and its bindings untouched; once the read has been
// tried, the pass is resumed even if it failed.
bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                   int destY)
{
    MetalRenderSurface* color = GetMetalContext().targets.colors[0];
    if (color == nullptr)
    {
        ErrorString("ReadbackImage: no colour target to read");
        return false;
    }
    if (!ReadbackFitsImage(image, width, height, destX, destY))
        return false;
    MetalReadbackImage read;
    const bool done = MetalReadbackSurface(*color, left, bottom, width, height, read);
    ResumeAfterReadback();
    if (!done)
        return false;
    ImageReference source = read.Image();
    source.FlipImageY();
    // Clipping first gives a view of the destination rectangle alone, so the blit converts to the
    // image's format without writing outside it.
    image.ClipImage(destX, destY, width, height).BlitImage(source);
    return true;
}

// Copies part of the current colour target into another surface in the middle of a frame. Equal
// pixel formats go through a GPU copy; different ones go through the CPU, which has to wait for
// the read. A request that fails the checks, or comes with no encoder open, returns without a
// message.
void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle, int x, int y,
                                           int width, int height)
{
    MetalContext& context = GetMetalContext();
    MetalRenderSurface* destination = MetalSurface(colorHandle);
    MetalRenderSurface* target = context.targets.colors[0];
    if (context.encoderState != kMetalEncoderOpen || destination == nullptr || destination->texture == nullptr ||
        target == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > target->width ||
        y + height > target->height || width > destination->width || height > destination->height)
        return;
    // The second texture is preferred when there is one, as in ResolveColorSurface, where it is
    // the one handed to the destination.
    metal::Id source = target->secondTexture != nullptr ? target->secondTexture : target->texture;
    const int sourceFormat = static_cast<int>(metal::AsInteger(metal::Send(source, "pixelFormat")));
    const int destinationFormat = static_cast<int>(metal::AsInteger(metal::Send(destination->texture, "pixelFormat")));
    if (sourceFormat == destinationFormat)
    {
        // The copy splits one pass into two, so the hints on depth and colour go back to 0 for
        // both the part ending here and the part that follows. This also overrides a mark left by
        // DiscardContents.
        if (context.targets.depth != nullptr)
            context.targets.depth->loadHint = context.targets.depth->storeHint = 0;
        target->loadHint = target->storeHint = 0;
        // A Metal command buffer allows one open encoder at a time, so the render encoder must end
        // before the blit encoder can be made.
        metal::Send(context.renderEncoder, "endEncoding");
        metal::Release(context.renderEncoder);
        // The same bottom-left rectangle as the readback path reads.
        metal::Id blit = metal::Send(context.commandBuffer, "blitCommandEncoder");
        // The caller's y counts from the bottom and Metal's from the top. For a target 100 high, y
        // = 10 and height = 20 give a source origin of 100 - 10 - 20 = 70. The copy lands at the
        // destination's top-left corner.
        metal::Send(blit, "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:",
                    {source, 0, 0, x, target->height - y - height, 0, width, height, 1, destination->texture, 0, 0, 0, 0, 0});
        metal::Send(blit, "endEncoding");
        context.encoderState = kMetalTargetsSet;
        InvalidateState();
        return;
    }
    MetalReadbackImage image;
    if (MetalReadbackSurface(*target, x, y, width, height, image))
    {
        // Converted to the destination's own format, rows in the order the GPU copy gives.
        ImageBuffer converted(width, height, MetalTextureFormatForPixelFormat(destinationFormat));
        converted.BlitImage(image.Image());
        const int rowBytes = converted.GetRowBytes();
        // An image that could not be made for the destination's format has no pixels, and the
        // upload is skipped.
        if (!converted.IsEmpty())
            metal::Send(destination->texture, "replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:",
                        {0, 0, 0, width, height, 1, 0, 0, static_cast<const void*>(converted.GetImageData()), rowBytes,
                         rowBytes * height});
    }
    // Runs whether the read worked or not, as it had to end the pass either way.
    ResumeAfterReadback();
}

// Updates the fog in two places: the built-in shader values, on every call, and a record in the
// fog buffer, only when one of the eight numbers has changed.
void GfxDeviceMetal::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    const float range = fog.end - fog.start;
    // Mode 1 is linear fog. A start and end closer than 0.0001 give a scale of 0 instead of a
    // division by almost nothing.
    const float scale = fog.mode == 1 && std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
    m_BuiltinParamValues.vectors[kShaderVecFFFogColor] = Vector4f(fog.color[0], fog.color[1], fog.color[2], fog.color[3]);
    // x for exp2 fog (the square root of 1/ln 2), y for exp fog (1/ln 2), z and w for linear fog.
    const float parameters[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, fog.mode == 1 ? -scale : 0.0f,
                                 fog.mode == 1 ? fog.end * scale : 0.0f};
    m_BuiltinParamValues.vectors[kShaderVecFFFogParams] = Vector4f(parameters[0], parameters[1], parameters[2], parameters[3]);
    float values[8];
    std::copy(parameters, parameters + 4, values);
    std::copy(fog.color, fog.color + 4, values + 4);
    if (std::equal(values, values + 8, m_FogValueCache))
        return;
    std::copy(values, values + 8, m_FogValueCache);
    // Each change takes the next record instead of overwriting the current one, which draws
    // already recorded may still read. From offset 32704 the next is 32736; from there 32768 would
    // be the end of the buffer, so it wraps to 0.
    m_FogBufferOffset = m_FogBufferOffset + kFogRecordBytes >= kFogConstantBufferBytes ? 0 : m_FogBufferOffset + kFogRecordBytes;
    uint8_t* record = static_cast<uint8_t*>(metal::Send(m_FogConstantBuffer, "contents"));
    if (record == nullptr)
        return;
    record += m_FogBufferOffset;
    // The record starts with the four parameters as floats in bytes 0 to 15. The colour follows as
    // four half floats in bytes 16 to 23, and the last 8 bytes are not written.
    std::memcpy(record, parameters, sizeof(parameters));
    for (int c = 0; c < 4; ++c)
    {
        const uint16_t half = FloatToHalf(fog.color[c]);
        std::memcpy(record + 16 + 2 * c, &half, 2);
    }
}

// Mode 0 reaches the pipeline through the key in ApplyPipelineState. The buffer and its value
// cache are left alone, so enabling the same fog again reuses the record already written.
void GfxDeviceMetal::DisableFog()
{
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
}
