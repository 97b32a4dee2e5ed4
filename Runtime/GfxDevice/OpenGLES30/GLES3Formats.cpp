/*
 * Translates the engine's texture, render-texture and depth format numbers into OpenGL ES 3.0
 * enums and decides how a texture reaches the GPU. A compile-time table holds a row per texture
 * format code; ChooseGLES3UploadPath reads a row, weighs it against the device's GraphicsCaps and
 * returns a path with pointers into that constant data. GLES3FormatAndType supplies the transfer
 * format and type that go with a sized internal format. The back-buffer query needs a current GL
 * context, and the capability fields must be filled in before the upload choice or the
 * feature-level flag is computed.
 */
#include "Runtime/GfxDevice/OpenGLES30/GLES3Formats.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

namespace
{
constexpr GLES3TextureFormatInfo Native(uint32_t internal, uint32_t srgb, uint32_t format, uint32_t type)
{
    return {kGLES3FormatNative, internal, srgb, format, type, 0};
}
// The GL enums stay 0 because a converted format is not uploaded under its own row: the row that
// convertTo names supplies them.
constexpr GLES3TextureFormatInfo Convert(int to)
{
    return {kGLES3FormatConverted, 0, 0, 0, 0, to};
}
// Format and type stay 0 because glCompressedTexImage2D takes only the internal format, which
// already fixes the block layout.
constexpr GLES3TextureFormatInfo Compressed(uint32_t internal, uint32_t srgb = 0)
{
    return {kGLES3FormatCompressed, internal, srgb, 0, 0, 0};
}

// Built at compile time, so lookups do not depend on static initialisation order. The index is the
// engine's format code. A code not assigned below, such as 0, keeps its zeroed row, whose kind is
// kGLES3FormatNoEntry; BGRA32 aside, its upload is refused.
struct FormatTable
{
    GLES3TextureFormatInfo rows[kTexFormatCount] = {};
    constexpr FormatTable()
    {
        // Core ES 3.0 has no sized alpha or luminance-alpha internal format, so these rows repeat
        // the unsized enum as the internal format.
        rows[1] = Native(GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE);
        // GL's 4-bit order is R, G, B, A from the top nibble down; the engine's puts A on top.
        rows[2] = Convert(kTexFormatRGBA4444);
        rows[3] = Native(GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE);
        rows[4] = Native(GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
        rows[5] = Convert(kTexFormatRGBA32);
        rows[6] = Native(GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT);
        rows[7] = Native(GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        rows[8] = Convert(kTexFormatRGB24);
        rows[9] = Native(GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE);
        rows[10] = Compressed(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT);
        rows[11] = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT);
        rows[12] = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT);
        rows[13] = Native(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        rows[30] = Compressed(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG);
        rows[31] = Compressed(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG);
        rows[32] = Compressed(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG);
        rows[33] = Compressed(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG);
        // ETC1 data is valid ETC2 RGB8 data.
        rows[34] = Compressed(GL_COMPRESSED_RGB8_ETC2);
        rows[35] = Compressed(GL_ATC_RGB_AMD);
        rows[36] = Compressed(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD);
        rows[37] = Native(GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE);
        rows[41] = Compressed(GL_COMPRESSED_R11_EAC);
        rows[42] = Compressed(GL_COMPRESSED_SIGNED_R11_EAC);
        rows[43] = Compressed(GL_COMPRESSED_RG11_EAC);
        rows[44] = Compressed(GL_COMPRESSED_SIGNED_RG11_EAC);
        rows[45] = Compressed(GL_COMPRESSED_RGB8_ETC2);
        rows[46] = Compressed(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2);
        rows[47] = Compressed(GL_COMPRESSED_RGBA8_ETC2_EAC);
        const uint32_t astc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,  GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                                  GL_COMPRESSED_RGBA_ASTC_6x6_KHR,  GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                                  GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
        // Two runs of six codes share the ASTC enums, since GL has no separate RGB variant of a
        // block size: i = 2 puts 6x6 in rows 50 and 56. The last index written is 59, so
        // kTexFormatCount must be at least 60.
        for (int i = 0; i < 6; ++i)
            rows[48 + i] = rows[54 + i] = Compressed(astc[i]);
    }
};
constexpr FormatTable kFormatTable;
constexpr GLES3TextureFormatInfo kNoEntry = {};
// BGRA32 has no row of its own: the BGRA8888 extension's row, or a conversion where it is absent.
constexpr GLES3TextureFormatInfo kBGRA32Native = Native(GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE);
constexpr GLES3TextureFormatInfo kBGRA32Converted = Convert(kTexFormatRGBA32);
}

uint32_t GLES3RenderTextureInternalFormat(int format)
{
    // Indexed directly by the render-texture format, so the order is part of the contract: 8 gives
    // GL_RGB10_A2, while 1 and 3 give GL_NONE, which is 0.
    static const uint32_t kFormats[20] = {GL_RGBA8,   GL_NONE,   GL_RGBA16F, GL_NONE,  GL_RGB565,
                                          GL_RGBA4,   GL_RGB5_A1, GL_RGBA8,  GL_RGB10_A2, GL_R11F_G11F_B10F,
                                          GL_RGBA8,   GL_RGBA32F, GL_RG32F,  GL_RG16F, GL_R32F,
                                          GL_R16F,    GL_R8,      GL_RGBA32I, GL_RG32I, GL_R32I};
    if (format < 0 || format > 19)
        return GL_RGBA8;
    return kFormats[format];
}

uint32_t GLES3DepthInternalFormat(int depthFormat)
{
    switch (depthFormat)
    {
    case 1:
        return GL_DEPTH_COMPONENT16;
    case 2:
        return GL_DEPTH_COMPONENT24;
    default:
        return 0;
    }
}

// ES 3.0 has no packed format with 16-bit depth, so a 16-bit request with stencil gets the same
// 24-bit depth as a 24-bit one.
uint32_t GLES3DepthStencilInternalFormat(int depthFormat)
{
    switch (depthFormat)
    {
    case 0:
        return GL_STENCIL_INDEX8;
    case 1:
    case 2:
        return GL_DEPTH24_STENCIL8;
    default:
        return 0;
    }
}

// Looks through the integer formats first, then the switch. For GL_RG16UI the scan stops at
// channels = 1, i = 3 and returns GL_RG_INTEGER with GL_UNSIGNED_SHORT. Integer formats need the
// _INTEGER transfer enums; GL rejects them with the normalised ones.
GLES3FormatType GLES3FormatAndType(uint32_t internalFormat)
{
    // The integer formats come in sixes: 8I, 8UI, 16I, 16UI, 32I, 32UI.
    static const uint32_t kIntegerTypes[6] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, GL_INT, GL_UNSIGNED_INT};
    // Columns must stay in step with kIntegerTypes and rows with kIntegerTransfer, because the
    // loop uses the same two indices for all three tables.
    static const uint32_t kIntegerFormats[4][6] = {
        {GL_R8I, GL_R8UI, GL_R16I, GL_R16UI, GL_R32I, GL_R32UI},
        {GL_RG8I, GL_RG8UI, GL_RG16I, GL_RG16UI, GL_RG32I, GL_RG32UI},
        {GL_RGB8I, GL_RGB8UI, GL_RGB16I, GL_RGB16UI, GL_RGB32I, GL_RGB32UI},
        {GL_RGBA8I, GL_RGBA8UI, GL_RGBA16I, GL_RGBA16UI, GL_RGBA32I, GL_RGBA32UI}};
    static const uint32_t kIntegerTransfer[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
    for (int channels = 0; channels < 4; ++channels)
        for (int i = 0; i < 6; ++i)
            if (kIntegerFormats[channels][i] == internalFormat)
                return {kIntegerTransfer[channels], kIntegerTypes[i]};

    switch (internalFormat)
    {
    case GL_RGB8:
    case GL_SRGB8:
        return {GL_RGB, GL_UNSIGNED_BYTE};
    case GL_RGBA8:
    case GL_SRGB8_ALPHA8:
        return {GL_RGBA, GL_UNSIGNED_BYTE};
    case GL_RGBA4:
        return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case GL_RGB5_A1:
        return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    case GL_RGB10_A2:
        return {GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV};
    case GL_RGB565:
        return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case GL_R11F_G11F_B10F:
        return {GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV};
    case GL_RGB9_E5:
        return {GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV};
    case GL_RGBA32F:
        return {GL_RGBA, GL_FLOAT};
    case GL_RGB32F:
        return {GL_RGB, GL_FLOAT};
    case GL_RG32F:
        return {GL_RG, GL_FLOAT};
    case GL_R32F:
        return {GL_RED, GL_FLOAT};
    case GL_RGBA16F:
        return {GL_RGBA, GL_HALF_FLOAT};
    case GL_RGB16F:
        return {GL_RGB, GL_HALF_FLOAT};
    case GL_RG16F:
        return {GL_RG, GL_HALF_FLOAT};
    case GL_R16F:
        return {GL_RED, GL_HALF_FLOAT};
    case GL_R8:
        return {GL_RED, GL_UNSIGNED_BYTE};
    case GL_RG8:
        return {GL_RG, GL_UNSIGNED_BYTE};
    case GL_R8_SNORM:
        return {GL_RED, GL_BYTE};
    case GL_RG8_SNORM:
        return {GL_RG, GL_BYTE};
    case GL_RGB8_SNORM:
        return {GL_RGB, GL_BYTE};
    case GL_RGBA8_SNORM:
        return {GL_RGBA, GL_BYTE};
    // An integer format too, but its channels are packed into one 32-bit word, so it does not fit
    // the table of sixes.
    case GL_RGB10_A2UI:
        return {GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV};
    case GL_DEPTH_COMPONENT16:
        return {GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
    // There is no 24-bit transfer type; GL takes 32-bit unsigned values here.
    case GL_DEPTH_COMPONENT24:
        return {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case GL_DEPTH_COMPONENT32F:
        return {GL_DEPTH_COMPONENT, GL_FLOAT};
    case GL_DEPTH24_STENCIL8:
        return {GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case GL_DEPTH32F_STENCIL8:
        return {GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV};
    // GL_STENCIL_INDEX8 and the compressed formats end up here. A texture-image call given this
    // zero pair fails with a GL error.
    default:
        return {0, 0};
    }
}

uint32_t GLES3ColorFormatFromBits(int red, int green, int blue, int alpha)
{
    // One byte per channel, red on top, turns four comparisons into one switch: 5, 6, 5, 0 becomes
    // 0x05060500 and gives GL_RGB565. The match is exact, so 10, 10, 10, 2 becomes 0x0A0A0A02 and
    // returns 0.
    const uint32_t bits = static_cast<uint32_t>(red) << 24 | static_cast<uint32_t>(green) << 16 |
                          static_cast<uint32_t>(blue) << 8 | static_cast<uint32_t>(alpha);
    switch (bits)
    {
    case 0x04040404:
        return GL_RGBA4;
    case 0x05050501:
        return GL_RGB5_A1;
    case 0x05060500:
        return GL_RGB565;
    case 0x08080800:
        return GL_RGB8;
    case 0x08080808:
        return GL_RGBA8;
    default:
        return 0;
    }
}

// The bit counts describe the framebuffer bound for drawing at the time of the call, so the back
// buffer must be bound for the answer to be about it.
uint32_t GLES3BackBufferColorFormat()
{
    // Starting from 0 means that a query which writes nothing leads to the "not listed" result
    // instead of garbage.
    GLint red = 0, green = 0, blue = 0, alpha = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    return GLES3ColorFormatFromBits(red, green, blue, alpha);
}

// The reference is to constant data with static storage, so callers may keep it or its address for
// as long as they like.
const GLES3TextureFormatInfo& GLES3TextureFormatEntry(int format)
{
    if (format < 0 || format >= kTexFormatCount)
        return kNoEntry;
    return kFormatTable.rows[format];
}

// The range tests rely on the codes of a family being contiguous in the engine's enum. A format
// inserted between two of them would be reported under that family's name.
const char* GetCompressedFormatFamilyName(int format)
{
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        return "PVRTC";
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        return "DXT";
    if (format == kTexFormatETC_RGB4)
        return "ETC1";
    if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        return "ATC";
    if (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8)
        return "ETC2";
    if (format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED)
        return "EAC";
    return "UNKNOWN";
}

GLES3UploadChoice ChooseGLES3UploadPath(int format, const GraphicsCaps& caps)
{
    const GLES3TextureFormatInfo* entry = &GLES3TextureFormatEntry(format);
    // The choice depends on the device, so it cannot live in the constant table; it replaces the
    // looked-up row before the kind is examined.
    if (format == kTexFormatBGRA32)
        entry = caps.supportsTextureFormat[kTexFormatBGRA32] ? &kBGRA32Native : &kBGRA32Converted;
    switch (entry->kind)
    {
    case kGLES3FormatNative:
        return {kGLES3UploadNative, entry, entry};
    case kGLES3FormatConverted:
        LogPrintf("WARNING: no native support for texture format %d, converting to %d!\n", format, entry->convertTo);
        // The target row is not resolved any further, so convertTo must name a format with a
        // native row; a chain of conversions would not be followed.
        return {kGLES3UploadConverted, entry, &GLES3TextureFormatEntry(entry->convertTo)};
    case kGLES3FormatCompressed:
        // Indexing by format is within the table's range here: a code outside it got the empty row
        // and goes to the default case.
        if (caps.supportsTextureFormat[format])
            return {kGLES3UploadCompressed, entry, entry};
        LogPrintf("WARNING: %s compressed texture format not supported, decompressing!\n",
                  GetCompressedFormatFamilyName(format));
        // Both pointers still name the compressed row, so the choice itself does not say which
        // uncompressed layout the decoder produces.
        return {kGLES3UploadDecompressed, entry, entry};
    default:
        ErrorStringFormat("Texture format %d cannot be uploaded to OpenGL ES 3.0", format);
        return {kGLES3UploadRefused, entry, entry};
    }
}

int UpdateFeatureLevelFlag(GraphicsCaps& caps, int physicalMemoryMB)
{
    // Index 1 is a render-texture format that maps to GL_NONE in the colour table above, the depth
    // one.
    const bool depthAndShadows = caps.supportsRenderTextureFormat[1] && caps.hasNativeShadowMap &&
                                 caps.glesHasDepthStencilTexture && caps.glesHasPackedDepthStencil;
    // An unknown size counts as enough: 0 and 450 pass, 449 does not.
    const bool enoughMemory = physicalMemoryMB == 0 || physicalMemoryMB >= 450;
    caps.hasHighFeatureLevel = caps.shaderCapsLevel >= 30 && depthAndShadows && enoughMemory;
    return physicalMemoryMB;
}

std::string MakeGraphicsInfoString()
{
    CurrentGfxDevice();
    return std::string();
}
