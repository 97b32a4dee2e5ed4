/*
 * Keeps a render texture's settings apart from its device surfaces: setters and loading only
 * change fields, and Create turns the fields into surfaces, adjusting some of them to what the
 * device can do. Binding goes through SetActive, which makes missing surfaces on demand and hands
 * over to SetActiveSurfaces. Every path that drops surfaces ends in DestroySurfaces, which also
 * takes their bytes back out of the device's frame statistics. AfterLoad links a texture into a
 * global list, which ReleaseAll walks so that surfaces can be dropped together and made again on
 * the next use.
 */
#include "Runtime/MeshTexture/RenderTexture.h"

#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(RenderTexture)

namespace
{
// Colour surface flags.
constexpr uint32_t kColorSurfaceMipMaps = 2;
constexpr uint32_t kColorSurfaceSRGB = 4;
// Shared by both flag words: Create sets it on a colour or depth surface that must exist as a
// handle but holds no pixels.
constexpr uint32_t kSurfaceNoStorage = 0x40;
constexpr uint32_t kColorSurfaceGenerateMips = 0x80;
// Depth surface flags.
constexpr uint32_t kDepthSurfaceShadowMap = 8;
constexpr uint32_t kDepthSurfaceTempBufferOption = 0x20;

// Bytes per pixel, indexed by colour format number. The entry count is tied to kRTFormatCount, so
// a new format needs a new entry here; callers check the range before indexing.
constexpr int kFormatBytes[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
// Bytes per pixel for depth formats 0, 1 and 2; format 0 means no depth buffer and costs nothing.
constexpr int kDepthBytes[3] = {0, 2, 4};

// Every render texture that was loaded, most recent first.
List<RenderTexture>& GlobalRenderTextures()
{
    // Never destroyed: class clean-up and objects dying at exit still reach it after statics go.
    static List<RenderTexture>& list = *new List<RenderTexture>;
    return list;
}

// Without the hook the answer is false, which also switches off sRGB writes and the sRGB flag of
// new textures.
bool IsLinearColorSpace()
{
    const TextureHooks& hooks = GetTextureHooks();
    return hooks.activeColorSpace != nullptr && hooks.activeColorSpace() == 1;
}

int DefaultFormat()
{
    GfxDevice* device = CurrentGfxDevice();
    return device != nullptr ? device->GetDefaultRenderTextureFormat() : kRTFormatARGB32;
}

int DefaultHDRFormat()
{
    GfxDevice* device = CurrentGfxDevice();
    return device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : 2;
}

// The range check comes first because the format may come straight from a file and would otherwise
// index past the capability table.
bool SupportsFormat(int format)
{
    return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount &&
           GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// Whether the mip chain can be had for the dimension.
bool MipMapsAllowed(int dimension)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasMipMappedRenderTextures &&
           !(dimension == kRenderTextureCube && caps.noMipMappedCubeRenderTextures) &&
           !(dimension == kRenderTextureVolume && caps.noMipMapped3DRenderTextures);
}

// A null surface counts as not being a render texture, so callers treat it like the back buffer.
bool IsRenderTextureSurface(RenderSurfaceHandle surface)
{
    return surface != nullptr && surface->backBuffer == 0;
}

// Halves the longer side until it reaches 1, counting the full-size level too: 256 x 64 gives 9
// levels, 1 x 1 gives 1.
int MipCountForSize(int width, int height)
{
    int count = 1;
    for (int side = std::max(width, height); side > 1; side >>= 1)
        ++count;
    return count;
}

// a × b for non-negative factors, INT64_MAX when that does not fit.
int64_t SaturatingProduct(int64_t a, int64_t b)
{
    int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? INT64_MAX : product;
}

// Takes negative values as well, when surfaces go away. Without a device nothing is counted.
void AddCountedMemory(int64_t bytes)
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->GetFrameStats().renderTextureBytes += bytes;
}
}

// The second texture ID is reserved up front, so Create can hand it to a sampled depth buffer
// without allocating. With no real device it stays 0.
RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_GlobalNode(this)
{
    if (GfxDevice* device = GetRealGfxDeviceForResources())
        m_SecondaryTexID = device->AllocateTextureID();
}

RenderTexture::~RenderTexture()
{
    RenderTexture::ReleaseOwnedResources();
}

// Surfaces go first, while the object is still whole, since Release may have to unset it as the
// active texture. Leaving the global list keeps ReleaseAll from visiting a dead object.
bool RenderTexture::ReleaseOwnedResources()
{
    Release();
    m_GlobalNode.RemoveFromList();
    if (m_SecondaryTexID != 0)
    {
        // The map entry goes before the ID is given back, while the ID still belongs to this
        // texture.
        TextureIdMap::Remove(m_SecondaryTexID);
        ReleaseTextureID(m_SecondaryTexID);
    }
    return Super::ReleaseOwnedResources();
}

bool RenderTexture::IsUsable()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

// True means the setter must stop. The surfaces were built from the current fields, so changing a
// field under them would make the two disagree.
bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

// The value is not range-checked here: Create rejects sizes below 1, and UpdateTexelSizes skips
// its division when a side is 0.
void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    UpdateTexelSizes();
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSizes();
}

void RenderTexture::SetDepthFormat(int depthFormat)
{
    if (RefuseWhenCreated("Setting depth of render texture that is loaded not supported!"))
        return;
    // A value outside 0 to 2 is ignored without a message and the old format stays.
    if (depthFormat >= 0 && depthFormat <= 2)
        m_DepthFormat = depthFormat;
}

void RenderTexture::SetColorFormat(int format)
{
    if (RefuseWhenCreated("Changing format of render texture that is loaded not supported!"))
        return;
    // The default is replaced by a concrete format at once, so m_ColorFormat does not follow a
    // later change of device default.
    if (format == kRTFormatDefault)
        format = DefaultFormat();
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    // An unknown dimension, or the one already set, returns before the created check and so logs
    // nothing, even on a created texture.
    if (dimension == m_Dimension || (dimension != kRenderTexture2D && dimension != kRenderTextureVolume &&
                                     dimension != kRenderTextureCube))
        return;
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (samples == m_AntiAliasing)
        return;
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // The request is reduced to what the device allows for the current dimension before it is
    // compared, so asking for unavailable mips on a texture without them is a silent no-op. Set
    // the dimension first, because the answer depends on it.
    const bool effective = mipMap && MipMapsAllowed(m_Dimension);
    if (effective == m_MipMap)
        return;
    if (RefuseWhenCreated("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = effective;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (RefuseWhenCreated("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // Depends on the colour format and the active colour space at the time of the call, so the
    // format has to be set beforehand. In a non-linear colour space, or with the device's default
    // HDR format, the flag ends up false whatever was asked.
    m_SRGB = sRGB && IsLinearColorSpace() && m_ColorFormat != DefaultHDRFormat();
}

// Colour and depth are summed separately: 256 x 256 in ARGB32 is 262144 bytes, mips add a third
// for 349525, and depth format 2 adds 262144, giving 611669. Unknown formats and negative sizes
// count as 0.
int RenderTexture::GetRuntimeMemorySize(int width, int height, int volumeDepth, int format, int depthFormat,
                                        int dimension, bool mipMap)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Sizes read from a file may be anything: the products saturate, and the answer is clamped.
    const int64_t pixels = SaturatingProduct(std::max(width, 0), std::max(height, 0));
    int64_t color = format >= 0 && format < kRTFormatCount ? SaturatingProduct(pixels, kFormatBytes[format]) : 0;
    // With native support the pixels live in the depth surface, so counting colour too would
    // charge for them twice.
    if ((format == kRTFormatDepth && caps.hasNativeDepthTexture) ||
        (format == kRTFormatShadowMap && caps.hasNativeShadowMap))
        color = 0;
    if (dimension == kRenderTextureCube)
        color = SaturatingProduct(color, 6);
    else if (dimension == kRenderTextureVolume)
        color = SaturatingProduct(color, std::max(volumeDepth, 0));
    // A full mip chain adds about a third. Capping the value at half the range first keeps the
    // addition from overflowing.
    if (caps.hasMipMappedRenderTextures && mipMap)
        color = std::min(color, INT64_MAX / 2) + std::min(color, INT64_MAX / 2) / 3;
    const int64_t depth = depthFormat >= 0 && depthFormat <= 2 ? SaturatingProduct(pixels, kDepthBytes[depthFormat]) : 0;
    // Each half is capped at INT64_MAX / 2, so the sum fits before it is clamped to int.
    return int(std::min(std::min(color, INT64_MAX / 2) + std::min(depth, INT64_MAX / 2), int64_t(INT32_MAX)));
}

// Multiplies the one-sample estimate by the requested sample count, not the count Create settled
// on. A 1024 x 1024 ARGB32 texture with depth format 2 is 8388608 bytes per sample, so 33554432 at
// 4 samples.
int RenderTexture::GetExtraMemorySize() const
{
    const int64_t bytes = SaturatingProduct(
        GetRuntimeMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap),
        std::max(m_AntiAliasing, 0));
    return int(std::min<int64_t>(bytes, INT32_MAX));
}

// Checks run from cheap field tests to device capabilities, then texture IDs are dealt out, then
// surfaces are made. Some fields are changed for good on the way: the size may be halved and a
// missing depth format filled in.
bool RenderTexture::Create()
{
    if (!IsUsable())
        return false;
    // Old surfaces go before any check, so a failed call leaves the texture uncreated rather than
    // holding surfaces that no longer match its fields.
    DestroySurfaces();
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int id = GetInstanceID();
    const bool cube = m_Dimension == kRenderTextureCube;
    const bool volume = m_Dimension == kRenderTextureVolume;

    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    if (cube && (!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height", id);
        return false;
    }
    // Oversized power-of-two textures are halved until the device accepts them: 8192 x 2048
    // becomes 4096 x 1024 where 4096 is the limit. Other sizes fail instead, since halving could
    // not keep their proportions exactly.
    while (!device->IsRenderTargetSizeSupported(m_Width, m_Height))
    {
        if (!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        // Sides never shrink below 4, so with a limit of 3 or less the loop could not end.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", id);
            return false;
        }
        m_Width = std::max(4, m_Width / 2);
        m_Height = std::max(4, m_Height / 2);
    }
    if (!SupportsFormat(m_ColorFormat) || m_DepthFormat < 0 || m_DepthFormat > 2)
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", id);
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
    if (!powerOfTwo && caps.npotRenderTextures == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", id);
        return false;
    }
    if (cube && (!caps.hasRenderToCubemap || IsDepthRenderTextureFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", id);
        return false;
    }
    if (volume && !(caps.has3DTexture && caps.hasRenderTo3D))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }
    // True when the depth surface itself is what shaders sample; the colour surface is then only a
    // placeholder.
    const bool depthTexture = (m_ColorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
                              (m_ColorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap);
    if (depthTexture && m_DepthFormat == 0)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                            "buffer. Changing to a 16 bit depth buffer.",
                            id);
        m_DepthFormat = 1;
    }
    // Non-power-of-two textures are created without a mip chain even when one was asked for.
    const bool mips = m_MipMap && MipMapsAllowed(m_Dimension) && powerOfTwo;
    // Only the local count is lowered; m_AntiAliasing keeps the requested value. Volumes, cubes
    // and devices without multisampled render textures get one sample.
    int samples = std::clamp(m_AntiAliasing, 1, 8);
    if (!(caps.hasMultisampledRenderTextures && m_Dimension == kRenderTexture2D))
        samples = 1;

    // The main texture ID goes to whichever surface shaders will read: depth for a depth texture,
    // the resolve surface when multisampled storage cannot be sampled directly, otherwise colour.
    // An ID left at 0 marks a surface that is not sampled.
    TextureID colorID = 0, resolveID = 0, depthID = 0;
    m_SampledDepth = false;
    if (depthTexture)
        depthID = EnsureTextureID();
    else
    {
        if (samples > 1 && !caps.hasMultisampleToTexture)
            resolveID = EnsureTextureID();
        else
            colorID = EnsureTextureID();
        // A plain 2D colour texture can expose its depth buffer too, through the second ID.
        // ApplySettings relies on m_SampledDepth to know that this ID is in use.
        if (m_Dimension == kRenderTexture2D && samples < 2 && m_DepthFormat != 0 && caps.hasSampledDepthBuffer &&
            !caps.noSampledDepthBuffer)
        {
            depthID = m_SecondaryTexID;
            m_SampledDepth = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mips && samples < 2)
        colorFlags |= kColorSurfaceMipMaps;
    if (m_GenerateMips)
        colorFlags |= kColorSurfaceGenerateMips;
    if (m_SRGB)
        colorFlags |= kColorSurfaceSRGB;
    // The sample test matters: a multisampled colour surface awaiting a resolve also has ID 0, yet
    // it needs real storage.
    if (colorID == 0 && samples < 2)
        colorFlags |= kSurfaceNoStorage;
    m_ColorSurface = device->CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth,
                                                      m_Dimension, m_ColorFormat, colorFlags);
    // Single-sampled copy that ResolveAntiAliasedSurface fills; devices that can sample
    // multisampled surfaces do without it.
    if (samples >= 2 && !caps.hasMultisampleToTexture)
        m_ResolveSurface = device->CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth,
                                                            m_Dimension, m_ColorFormat, colorFlags);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kDepthSurfaceShadowMap;
    if (m_TempBufferDepthOption)
        depthFlags |= kDepthSurfaceTempBufferOption;
    // The depth surface is requested even with depth format 0, because a null handle counts as
    // failure below.
    if (depthID == 0 && m_DepthFormat == 0)
        depthFlags |= kSurfaceNoStorage;
    m_DepthSurface =
        device->CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", id);
        DestroySurfaces();
        // The surfaces that were made are gone; what failed was never counted.
        return false;
    }
    // The counted amount is remembered instead of being recomputed on release, because fields such
    // as m_VolumeDepth can still change while the surfaces exist.
    m_CountedMemory = GetExtraMemorySize();
    AddCountedMemory(m_CountedMemory);
    if (m_DiscardContentsHint)
    {
        device->SetSurfaceFlags(m_ColorSurface, 2, uint32_t(-4));
        device->SetSurfaceFlags(m_DepthSurface, 2, uint32_t(-4));
    }
    SetColorSpaceNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    // Needed again here because the halving above may have changed the width and height.
    UpdateTexelSizes();
    return true;
}

// Takes back exactly what Create counted, then zeroes it, so a repeated call subtracts nothing.
// Without a device the handles are simply forgotten.
void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = CurrentGfxDevice();
    AddCountedMemory(-int64_t(m_CountedMemory));
    m_CountedMemory = 0;
    for (RenderSurfaceHandle* surface : {&m_ColorSurface, &m_ResolveSurface, &m_DepthSurface})
    {
        if (*surface != nullptr && device != nullptr)
            device->DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

// The device must stop naming this texture as active before its surfaces go, or GetActive would
// return a texture with nothing behind it.
void RenderTexture::Release()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device != nullptr && device->GetActiveRenderTexture() == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        device->SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // Bound to the back buffer first, so that Release does not report the active texture as an
    // error.
    SetActive(nullptr, 0, -1, 0);
    // Release leaves the textures linked, so they stay reachable for the next call.
    GlobalRenderTextures().VisitAllowingRemoval([](RenderTexture* texture) { texture->Release(); });
}

// Create is tried only when both surfaces are missing. Its result is read from the handles
// afterwards, so a failure turns into null.
RenderTexture* RenderTexture::CreateIfNeeded(RenderTexture* texture)
{
    if (!IsUsable() || texture == nullptr)
        return nullptr;
    if (texture->m_ColorSurface != nullptr)
        return texture;
    if (texture->m_DepthSurface == nullptr)
        texture->Create();
    return texture->m_ColorSurface != nullptr || texture->m_DepthSurface != nullptr ? texture : nullptr;
}

RenderTexture* RenderTexture::GetActive()
{
    GfxDevice* device = CurrentGfxDevice();
    return device != nullptr ? device->GetActiveRenderTexture() : nullptr;
}

// A null texture, or one whose surfaces cannot be made, selects the back buffer at mip 0. A mip
// level is kept only for textures that use mips.
bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, int flags)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return false;
    RenderTexture* created = CreateIfNeeded(texture);
    RenderSurfaceHandle color = device->GetBackBufferColorSurface();
    RenderSurfaceHandle depth = device->GetBackBufferDepthSurface();
    if (created != nullptr)
    {
        color = created->m_ColorSurface;
        depth = created->m_DepthSurface;
        if (!created->HasMipMap())
            mipLevel = 0;
    }
    else
        mipLevel = 0;
    return SetActiveSurfaces(1, &color, depth, created, mipLevel, face, flags);
}

// Returns true when the target changed as far as this function tracks it, and false on failure or
// when the same render texture surfaces were already bound. The back buffer is always set up
// afresh, even if already bound.
bool RenderTexture::SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                      RenderTexture* texture, int mipLevel, int face, int flags)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || count < 1 || colors == nullptr)
        return false;
    if (!IsUsable())
    {
        // Overwrites the caller's array: without render-to-texture support everything is
        // redirected to the back buffer.
        std::fill(colors, colors + count, nullptr);
        colors[0] = device->GetBackBufferColorSurface();
        depth = device->GetBackBufferDepthSurface();
    }
    const bool renderTextureTarget = IsRenderTextureSurface(colors[0]);
    const int width = renderTextureTarget ? colors[0]->width : 1;
    const int height = renderTextureTarget ? colors[0]->height : 1;
    // The back buffer was given size 1 x 1 above, so it always ends at level 0. A 256 x 64 target
    // has levels 0 to 8, and a request for 12 becomes 8.
    mipLevel = std::clamp(mipLevel, 0, MipCountForSize(width, height) - 1);

    // Read before SetRenderTarget, which would replace the values that the comparisons below need.
    RenderSurfaceHandle previousColor = device->GetActiveRenderColorSurface(0);
    RenderSurfaceHandle previousDepth = device->GetActiveRenderDepthSurface();
    // The outgoing multisampled texture is resolved while it is still the active one; later its
    // resolve surface would hold stale pixels. The always-resolve flag forces this even when the
    // colour target stays the same.
    if (colors[0] != previousColor || (flags & kRTActivateAlwaysResolve) != 0)
        if (RenderTexture* active = device->GetActiveRenderTexture(); active != nullptr && active->m_AntiAliasing >= 2)
            active->ResolveAntiAliasedSurface();
    // Called even for unchanged surfaces, since the mip level or face may differ. Bits 2 and 3 of
    // the flags move down to bits 0 and 1, and always-resolve becomes bit 3: flags of 6 are passed
    // on as 9.
    device->SetRenderTarget(count, colors, depth, mipLevel, face,
                            uint32_t(((flags >> 2) & 3) | ((flags & kRTActivateAlwaysResolve) != 0 ? 8 : 0)));
    if (colors[0] == previousColor && depth == previousDepth && renderTextureTarget)
        return false;

    device->SetActiveRenderTexture(texture);
    if ((flags & kRTActivateKeepViewport) == 0)
    {
        // The viewport shrinks with the mip level: 256 x 64 at level 2 gives 64 x 16. The back
        // buffer's viewport is left to the hook, as its size is not known here.
        if (renderTextureTarget)
            device->SetViewport(0, 0, width >> mipLevel, height >> mipLevel);
        else if (GetTextureHooks().setBackBufferViewport != nullptr)
            GetTextureHooks().setBackBufferViewport();
    }
    // Devices whose render textures are upside down relative to the back buffer need a flipped
    // projection, and only for render textures.
    device->SetInvertProjectionMatrix(renderTextureTarget && !device->HasUprightRenderTargets());
    return true;
}

// A null texture stands for the back buffer, which gets sRGB writes whenever the colour space is
// linear.
void RenderTexture::ApplySRGBWrite(const RenderTexture* texture)
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetSRGBWrite(IsLinearColorSpace() && (texture == nullptr || texture->m_SRGB));
}

// Does nothing without a resolve surface, so callers need not check how the texture was created.
void RenderTexture::ResolveAntiAliasedSurface()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device != nullptr && m_ResolveSurface != nullptr)
        device->ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
}

void RenderTexture::GrabFromFramebuffer(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    GfxDevice* device = CurrentGfxDevice();
    // With anti-aliasing requested, the grab goes to the single-sampled resolve surface. A null
    // target, as after a failed Create, ends the call.
    RenderSurfaceHandle target = m_AntiAliasing > 1 ? m_ResolveSurface : m_ColorSurface;
    if (device == nullptr || target == nullptr)
        return;
    // A negative origin is cut off together with the part of the rectangle it covers: x = -10 with
    // width 100 becomes x = 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    device->GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
    device->CountGrab();
}

// A null texture means the back buffer. Colour takes the resolve copy with it, since both hold the
// same image.
void RenderTexture::DiscardSurfaceContents(RenderTexture* texture, bool color, bool depth)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    RenderSurfaceHandle colorSurface = texture != nullptr ? texture->m_ColorSurface : device->GetBackBufferColorSurface();
    RenderSurfaceHandle resolveSurface = texture != nullptr ? texture->m_ResolveSurface : nullptr;
    RenderSurfaceHandle depthSurface = texture != nullptr ? texture->m_DepthSurface : device->GetBackBufferDepthSurface();
    if (color)
        for (RenderSurfaceHandle surface : {colorSurface, resolveSurface})
            if (surface != nullptr)
                device->DiscardContents(surface);
    if (depth && depthSurface != nullptr)
        device->DiscardContents(depthSurface);
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        DiscardSurfaceContents(this, true, true);
}

// Returns true, changing nothing, on devices with upright render targets. Otherwise it gives the
// vertical texel size the wanted sign and returns false: for height 256 and wantPositive false,
// 1/256 becomes -1/256.
bool RenderTexture::CorrectTexelSizeSign(bool wantPositive)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device != nullptr && device->HasUprightRenderTargets())
        return true;
    if ((wantPositive && m_TexelSizeY < 0.0f) || (!wantPositive && m_TexelSizeY > 0.0f))
        m_TexelSizeY = -m_TexelSizeY;
    return false;
}

// Sets positive texel sizes again, so a sign chosen through CorrectTexelSizeSign has to be
// requested anew afterwards.
void RenderTexture::UpdateTexelSizes()
{
    SetUVScale(1.0f, 1.0f);
    UpdateTexEnvUsersSize();
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

void RenderTexture::ApplySettings()
{
    // Anisotropic filtering is dropped from the stored settings, not just for this call, once
    // depth is going to be sampled.
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_SampledDepth)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(EnsureTextureID(), m_Dimension, m_MipMap, colorSpace);
    // The sampled depth buffer has its own texture ID, so the sampler settings must be applied to
    // it separately.
    if (m_SampledDepth)
        m_TextureSettings.Apply(m_SecondaryTexID, m_Dimension, m_MipMap, colorSpace);
    NotifyTexEnvUsersMipBias();
}

void RenderTexture::SetGlobalTexture(const char* propertyName)
{
    if (GetTextureHooks().setGlobalTexture != nullptr)
        GetTextureHooks().setGlobalTexture(propertyName, *this);
}

// Repairs loaded values in dependent order: sides are raised to at least 1 and a cube's height
// copied from its width before the power-of-two test reads them. The surfaces are not made here.
void RenderTexture::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    // Only the range is enforced; a loaded 3 stays 3, although SetAntiAliasing would refuse it.
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    const bool depthFormat = IsDepthRenderTextureFormat(m_ColorFormat);
    if (depthFormat)
        m_MipMap = false;
    if (m_Dimension == kRenderTextureCube)
        m_Height = m_Width;
    // Wrap mode 0 is replaced by 1 for depth formats and non-power-of-two sizes, so a 300 x 256
    // texture loaded with mode 0 ends with 1.
    if ((!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height) || depthFormat) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsFloatOrDepthRenderTextureFormat(m_ColorFormat) && !GetGraphicsCaps().hasHalfFloatFiltering)
        m_TextureSettings.m_FilterMode = 0;
    // Unlinked first: pushing the node that is already at the front would link it to itself.
    m_GlobalNode.RemoveFromList();
    GlobalRenderTextures().PushFront(m_GlobalNode);
    UpdateTexelSizes();
}

// Names and order define the stored layout, so reordering fields changes the data. Remapping
// passes see only the base class's fields. Dimension, volume depth and the two hints are not
// transferred and keep the values the object already has.
template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_GenerateMips, "m_GenerateMips");
        transfer.Transfer(m_SRGB, "m_SRGB");
        // The three bools before this leave the stream off a boundary, so it is padded before the
        // settings block.
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(RenderTexture)

void RegisterClassCallbacks_RenderTexture()
{
    // The temporary-texture pool lives from engine start-up to shutdown.
    RegisterClassCallbacks(RenderTexture::kClassID, &RenderTexture::RegisterClass, &RenderBufferManager::InitializeGlobal,
                           nullptr, &RenderBufferManager::CleanupGlobal);
}
