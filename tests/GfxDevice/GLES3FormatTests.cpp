/*
 * Checks the GLES3 format tables and lookups: fixed case lists compare each result with the GL
 * enum expected for it, and two tests also ask a live context. The upload-path tests fill in
 * GraphicsCaps by hand, so the choice depends on the flags set there and not on a driver. Zero is
 * the lookups' answer for a format they do not offer, and the last test skips such entries before
 * calling GL. That test hands the remaining rows to the driver, which catches a triple that looks
 * plausible but that GL rejects.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Formats.h"
#include "Runtime/AssetFiles/BlobWrite/TargetPlatform.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <vector>

namespace ovrintest
{
namespace
{
TEST(GLES3FormatTest, RenderTextureAndDepthFormatsMapToInternalFormats)
{
    EXPECT_EQ(GLES3RenderTextureInternalFormat(0), GLenum(GL_RGBA8));
    // The colour lookup answers zero for depth and shadow map, since neither has colour storage.
    EXPECT_EQ(GLES3RenderTextureInternalFormat(1), 0u) << "depth";
    EXPECT_EQ(GLES3RenderTextureInternalFormat(3), 0u) << "shadow map";
    EXPECT_EQ(GLES3RenderTextureInternalFormat(9), GLenum(GL_R11F_G11F_B10F));
    EXPECT_EQ(GLES3RenderTextureInternalFormat(19), GLenum(GL_R32I));
    // 20 is one past the range the Mesa test walks, and -1 lies below it. Both fall back to
    // GL_RGBA8 instead of zero, so a nonzero result does not prove that the number was valid.
    EXPECT_EQ(GLES3RenderTextureInternalFormat(20), GLenum(GL_RGBA8));
    EXPECT_EQ(GLES3RenderTextureInternalFormat(-1), GLenum(GL_RGBA8));

    EXPECT_EQ(GLES3DepthInternalFormat(0), 0u);
    EXPECT_EQ(GLES3DepthInternalFormat(1), GLenum(GL_DEPTH_COMPONENT16));
    EXPECT_EQ(GLES3DepthInternalFormat(2), GLenum(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(GLES3DepthInternalFormat(3), 0u);
    // Index 0 means different things in the two lookups: no depth storage in the plain one, but
    // stencil-only storage here.
    EXPECT_EQ(GLES3DepthStencilInternalFormat(0), GLenum(GL_STENCIL_INDEX8));
    EXPECT_EQ(GLES3DepthStencilInternalFormat(2), GLenum(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(GLES3DepthStencilInternalFormat(3), 0u);
}

TEST(GLES3FormatTest, InternalFormatsGiveTheirTransferPair)
{
    // Integer storage has to pair with the _INTEGER transfer formats, because GL refuses GL_R16UI
    // with plain GL_RED. sRGB storage transfers as ordinary RGBA bytes. The unsized GL_LUMINANCE
    // and zero have no pair and give zero for both members.
    const struct
    {
        GLenum internal, format, type;
    } cases[] = {
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
        {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
        {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
        {GL_LUMINANCE, 0, 0},
        {0, 0, 0},
    };
    for (const auto& c : cases)
    {
        GLES3FormatType pair = GLES3FormatAndType(c.internal);
        EXPECT_EQ(pair.format, c.format) << std::hex << c.internal;
        EXPECT_EQ(pair.type, c.type) << std::hex << c.internal;
    }
}

TEST(GLES3FormatTest, ColourBitsGiveTheBackBufferFormat)
{
    EXPECT_EQ(GLES3ColorFormatFromBits(8, 8, 8, 8), GLenum(GL_RGBA8));
    EXPECT_EQ(GLES3ColorFormatFromBits(8, 8, 8, 0), GLenum(GL_RGB8));
    EXPECT_EQ(GLES3ColorFormatFromBits(5, 6, 5, 0), GLenum(GL_RGB565));
    EXPECT_EQ(GLES3ColorFormatFromBits(5, 5, 5, 1), GLenum(GL_RGB5_A1));
    EXPECT_EQ(GLES3ColorFormatFromBits(4, 4, 4, 4), GLenum(GL_RGBA4));
    // All four counts have to match: two alpha bits next to 8, 8, 8 give zero, not the nearest
    // format GL_RGBA8.
    EXPECT_EQ(GLES3ColorFormatFromBits(8, 8, 8, 2), 0u);

    GLESTestContext context;
    ASSERT_TRUE(context.IsCurrent()) << context.Error();
    const struct
    {
        GLenum storage, expected;
    } cases[] = {{GL_RGBA8, GL_RGBA8}, {GL_RGB565, GL_RGB565}};
    for (const auto& c : cases)
    {
        GLuint framebuffer = 0, renderbuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, c.storage, 4, 4);
        // GLES3BackBufferColorFormat takes no argument and works from the framebuffer bound at the
        // time, so the renderbuffer must have its storage and be attached before the call.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        EXPECT_EQ(GLES3BackBufferColorFormat(), c.expected) << std::hex << c.storage;
        // Binding framebuffer 0 first means the next pass does not start with a deleted object
        // bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
    }
}

TEST(GLES3FormatTest, TheFeatureLevelNeedsLevel30DepthShadowsAndEnoughMemory)
{
    GraphicsCaps caps;
    caps.shaderCapsLevel = 30;
    // Index 1 is the render-texture format that the first test labels as depth.
    caps.supportsRenderTextureFormat[1] = true;
    caps.hasNativeShadowMap = caps.glesHasDepthStencilTexture = caps.glesHasPackedDepthStencil = true;
    // 450 is the lowest amount that passes and 449 just misses it. Zero passes too, so it does not
    // count as too little memory.
    const struct
    {
        int memory;
        bool flag;
    } cases[] = {{0, true}, {449, false}, {450, true}, {4096, true}};
    for (const auto& c : cases)
    {
        // The call does two jobs: it returns the memory figure unchanged and writes the flag into
        // caps.
        EXPECT_EQ(UpdateFeatureLevelFlag(caps, c.memory), c.memory);
        EXPECT_EQ(caps.hasHighFeatureLevel, c.flag) << c.memory;
    }
    caps.shaderCapsLevel = 20;
    // Memory 0 passed above with full capabilities, so the false flag here can come only from the
    // shader level.
    UpdateFeatureLevelFlag(caps, 0);
    EXPECT_FALSE(caps.hasHighFeatureLevel);
    // The level goes back to 30 so that the missing depth format is the one condition that fails.
    caps.shaderCapsLevel = 30;
    caps.supportsRenderTextureFormat[1] = false;
    UpdateFeatureLevelFlag(caps, 0);
    EXPECT_FALSE(caps.hasHighFeatureLevel);
}

TEST(GLES3FormatTest, WideOffsetPointersBelongToFourTargets)
{
    for (uint32_t target : {19u, 22u, 24u, 25u})
        EXPECT_TRUE(TargetUsesWideOffsetPointers(target)) << target;
    // 20 and 23 lie between accepted targets, so a range test from 19 to 25 would be wrong; the
    // targets have to be matched one by one.
    for (uint32_t target : {0u, 20u, 23u, 26u, 0xFFFFFFFEu})
        EXPECT_FALSE(TargetUsesWideOffsetPointers(target)) << target;
}

TEST(GLES3FormatTest, EachFormatTakesItsUploadPath)
{
    // ETC2_RGB is the one compressed format marked as supported, which is why DXT5, ASTC and ETC1
    // below end up decompressed.
    GraphicsCaps caps;
    caps.supportsTextureFormat[kTexFormatETC2_RGB] = true;
    // uploadInternal comes from the row the choice points at. For a converted format that is the
    // target's row: format 5 converts to 4 and so reports GL_RGBA8. For a decompressed format it
    // is still the compressed format's own enum, so callers must look at path before using it.
    const struct
    {
        int format;
        bool bgra8888;
        GLES3UploadPath path;
        GLenum uploadInternal;
        const char* console;
    } cases[] = {
        {kTexFormatRGBA32, false, kGLES3UploadNative, GL_RGBA8, ""},
        {kTexFormatRGB565, false, kGLES3UploadNative, GL_RGB565, ""},
        {kTexFormatARGB32, false, kGLES3UploadConverted, GL_RGBA8,
         "WARNING: no native support for texture format 5, converting to 4!\n"},
        {8, false, kGLES3UploadConverted, GL_RGB8, "WARNING: no native support for texture format 8, converting to 3!\n"},
        {kTexFormatARGB4444, false, kGLES3UploadConverted, GL_RGBA4,
         "WARNING: no native support for texture format 2, converting to 13!\n"},
        {kTexFormatRGBA4444, false, kGLES3UploadNative, GL_RGBA4, ""},
        {kTexFormatBGRA32, true, kGLES3UploadNative, GL_BGRA_EXT, ""},
        {kTexFormatBGRA32, false, kGLES3UploadConverted, GL_RGBA8,
         "WARNING: no native support for texture format 14, converting to 4!\n"},
        {kTexFormatETC2_RGB, false, kGLES3UploadCompressed, GL_COMPRESSED_RGB8_ETC2, ""},
        {kTexFormatDXT5, false, kGLES3UploadDecompressed, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
         "WARNING: DXT compressed texture format not supported, decompressing!\n"},
        {kTexFormatASTC_RGBA_8x8, false, kGLES3UploadDecompressed, GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
         "WARNING: UNKNOWN compressed texture format not supported, decompressing!\n"},
        {kTexFormatETC_RGB4, false, kGLES3UploadDecompressed, GL_COMPRESSED_RGB8_ETC2,
         "WARNING: ETC1 compressed texture format not supported, decompressing!\n"},
    };
    for (const auto& c : cases)
    {
        // caps is shared by all cases, so the BGRA flag is rewritten on each pass. The same format
        // is native with the flag and converted to format 4 without it.
        caps.supportsTextureFormat[kTexFormatBGRA32] = c.bgra8888;
        // A new capture for each case keeps an earlier warning out of the exact text comparison.
        LogCapture log;
        GLES3UploadChoice choice = ChooseGLES3UploadPath(c.format, caps);
        EXPECT_EQ(choice.path, c.path) << c.format;
        EXPECT_EQ(choice.upload->internalFormat, c.uploadInternal) << c.format;
        EXPECT_EQ(log.ConsoleText(), c.console) << c.format;
        // The fallback warnings go to the console text alone and add no log entry.
        EXPECT_EQ(log.EntryCount(), 0u) << c.format;
    }
}

// Zero enums would reach GL, which refuses them and leaves the texture without storage.
TEST(GLES3FormatTest, CodesWithoutARowAreRefusedWithAnError)
{
    GraphicsCaps caps;
    // Negative and very large codes get the same refusal as zero, so the range has to be checked
    // before the code is used as a table index.
    for (int format : {-1, 0, 15, 29, 38, 40, 60, 1000})
    {
        LogCapture log;
        EXPECT_EQ(ChooseGLES3UploadPath(format, caps).path, kGLES3UploadRefused) << format;
        EXPECT_TRUE(log.HasMessageContaining("Texture format " + std::to_string(format) + " cannot be uploaded"))
            << format;
    }
}

TEST(GLES3FormatTest, TheFamilyNamesOfCompressedFormats)
{
    // Several families are tested with two codes, such as 30 and 33 for PVRTC. UNKNOWN covers code
    // 48 as well as the uncompressed code 4, so the name does not tell whether a format is
    // compressed.
    const struct
    {
        int format;
        const char* family;
    } cases[] = {{30, "PVRTC"}, {33, "PVRTC"}, {10, "DXT"}, {12, "DXT"}, {34, "ETC1"}, {36, "ATC"},
                 {45, "ETC2"}, {47, "ETC2"}, {41, "EAC"}, {44, "EAC"}, {48, "UNKNOWN"}, {4, "UNKNOWN"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetCompressedFormatFamilyName(c.format), c.family) << c.format;
}

// Every uncompressed row and every transfer pair is one GL accepts, and the compressed rows Mesa
// offers here take a block of their own format.
TEST(GLES3FormatTest, MesaAcceptsEveryRowOfTheTables)
{
    GLESTestContext context;
    ASSERT_TRUE(context.IsCurrent()) << context.Error();
    // The BGRA32 row uses GL_BGRA_EXT as its internal format, which core GLES3 refuses without
    // this extension.
    ASSERT_TRUE(GLESExtensionSupported("GL_EXT_texture_format_BGRA8888"));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // 16 bytes a pixel is enough for the widest row, four 32-bit channels, at 4 by 4. The same 256
    // bytes also cover the single compressed blocks further down.
    std::vector<uint8_t> pixels(4 * 4 * 16, 0);
    // glGetError hands back one recorded error at a time, so the loop empties it first; otherwise
    // an old error would be blamed on the first row.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    for (int format = 0; format < kTexFormatCount; ++format)
    {
        const GLES3TextureFormatInfo& row = GLES3TextureFormatEntry(format);
        if (row.kind != kGLES3FormatNative)
            continue;
        glTexImage2D(GL_TEXTURE_2D, 0, row.internalFormat, 4, 4, 0, row.format, row.type, pixels.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "format " << format;
        // The sRGB variant shares the row's transfer format and type; zero means the row has none.
        if (row.srgbInternalFormat != 0)
        {
            glTexImage2D(GL_TEXTURE_2D, 0, row.srgbInternalFormat, 4, 4, 0, row.format, row.type, pixels.data());
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "sRGB of format " << format;
        }
    }
    for (int number = 0; number < 20; ++number)
    {
        GLenum internal = GLES3RenderTextureInternalFormat(number);
        // The formats without colour storage, such as 1 and 3, stop here because GL would reject a
        // zero enum.
        if (internal == 0)
            continue;
        GLES3FormatType pair = GLES3FormatAndType(internal);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, 4, 4, 0, pair.format, pair.type, pixels.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "render-texture format " << number;
    }
    // Each texture is exactly one block, so blockBytes is the whole image size. GL refuses a size
    // that does not fit the dimensions: 12 by 12 texels of ASTC 12x12 are one block of 16 bytes,
    // while 4 by 4 texels of DXT1 take 8.
    const struct
    {
        int format;
        int blockBytes;
        int blockSize;
    } compressed[] = {{kTexFormatETC2_RGB, 8, 4},  {kTexFormatETC2_RGBA8, 16, 4}, {kTexFormatEAC_RG, 16, 4},
                      {kTexFormatDXT1, 8, 4},      {kTexFormatDXT5, 16, 4},      {kTexFormatASTC_RGBA_4x4, 16, 4},
                      {kTexFormatASTC_RGBA_12x12, 16, 12}};
    for (const auto& c : compressed)
    {
        const GLES3TextureFormatInfo& row = GLES3TextureFormatEntry(c.format);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, row.internalFormat, c.blockSize, c.blockSize, 0, c.blockBytes,
                               pixels.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "format " << c.format;
    }
    glDeleteTextures(1, &texture);
}
}
}
