// 2D textures on Mesa's OpenGL ES devices: the sampler settings read back through
// glGetTexParameter and every level reads back as the texture's image on both, and on ES 3 the
// master limit drops top levels and a size the device does not take is uploaded scaled with its
// padded twin.

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"

#include <GLES3/gl32.h>
// After the core header: the extension header needs its types.
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Raw GL calls need the driver's own texture name, which the engine's TextureID has to be mapped
// to first.
GLuint GLName(TextureID texture)
{
    return GLuint(TextureIdMap::Query(texture));
}

// The query works on the bound texture, so the texture is bound first and stays bound on the
// active unit afterwards. The value starts at zero because a failing query writes nothing.
GLint Parameter(TextureID texture, GLenum name)
{
    glBindTexture(GL_TEXTURE_2D, GLName(texture));
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Anisotropy is an extension parameter and is read as a float, so the caller must first make sure
// that the device supports it.
float Anisotropy(TextureID texture)
{
    glBindTexture(GL_TEXTURE_2D, GLName(texture));
    GLfloat value = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
    return value;
}

// Level queries are core from ES 3.1 on, so this helper is used by the ES 3 tests and not by the
// checks shared with ES 2.0.
void LevelSize(TextureID texture, int level, GLint& width, GLint& height)
{
    glBindTexture(GL_TEXTURE_2D, GLName(texture));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
}

// A level as RGBA bytes, read through a framebuffer it is attached to; the bound framebuffer is
// put back.
std::vector<uint8_t> ReadLevel(TextureID texture, int level, int width, int height)
{
    // OpenGL ES has no call that reads a texture image directly, hence the temporary framebuffer.
    // The old binding is saved because the device under test goes on rendering with it.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLName(texture), level);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Rows of four-byte pixels meet GL's default pack alignment of 4, so the result has no gaps
    // between rows and can be compared with an image as one block.
    std::vector<uint8_t> pixels(size_t(width * height * 4));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

// The texture is added to the caller's list before anything is checked, so it gets deleted even if
// its setup fails. In the fill, i * 31 alone would repeat every 256 bytes; the i / 7 term shifts
// it, so byte 0 is 0 and byte 256 is 36.
Texture2D* MakeTexture(std::vector<Texture2D*>& made, int width, int height, int format, int flags)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    made.push_back(texture);
    EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, 0));
    // Every byte of the chain a value of its own place.
    for (size_t i = 0; i < texture->GetCompleteImageSize(); ++i)
        texture->GetRawImageData()[i] = uint8_t(i * 31 + i / 7);
    // Nothing has been uploaded at this point; each test chooses UpdateImageData or Apply to send
    // the pixels.
    return texture;
}

// Each anisotropy mode, filter, wrap and level as glGetTexParameter reads them back.
void ExpectSamplerSettingsReadBack(Texture2D& texture)
{
    ASSERT_TRUE(GetGraphicsCaps().hasAnisotropicFiltering);
    struct Case
    {
        int mode, filter, wrap, aniso;
        GLint minFilter, magFilter, wrapMode;
        float anisotropy;
    };
    // In mode 1 a level of 4 reads back as 4 and 32 is capped at 16, while point filtering turns 8
    // into 1. Mode 2 raises 3 to 9 but leaves level 0 at 1, and mode 0 ignores a level of 16. The
    // minification filters name mipmaps, so the texture passed in needs a mip chain.
    const Case cases[] = {
        {1, 0, 0, 8, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, 1.0f},
        {1, 1, 1, 4, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, 4.0f},
        {1, 2, 0, 32, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, 16.0f},
        {2, 2, 1, 3, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, 9.0f},
        {0, 1, 0, 16, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, 1.0f},
        {2, 1, 0, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The mode is shared by all textures and has to be set before ApplySettings, which brings
        // the new settings to the GL texture.
        Texture::SetAnisoLimitsForAll(c.mode, true);
        texture.SetFilterMode(c.filter);
        texture.SetWrapMode(c.wrap);
        texture.SetAnisoLevel(c.aniso);
        texture.ApplySettings();
        const TextureID id = texture.GetTextureID();
        EXPECT_EQ(Parameter(id, GL_TEXTURE_MIN_FILTER), c.minFilter) << c.filter;
        EXPECT_EQ(Parameter(id, GL_TEXTURE_MAG_FILTER), c.magFilter) << c.filter;
        EXPECT_EQ(Parameter(id, GL_TEXTURE_WRAP_S), c.wrapMode);
        EXPECT_EQ(Parameter(id, GL_TEXTURE_WRAP_T), c.wrapMode);
        // The device's own maximum still applies: with a limit of 8, the cases for 16 and 9 both
        // expect 8.
        EXPECT_EQ(Anisotropy(id), std::min(c.anisotropy, float(GetGraphicsCaps().maxAnisoLevel)))
            << c.mode << " " << c.aniso;
    }
    // Back to the mode that TearDown also restores, so later checks do not inherit the last case's
    // mode.
    Texture::SetAnisoLimitsForAll(1, true);
}

// Every level of an uploaded RGBA32 chain reads back as the texture's own level.
void ExpectLevelsReadBack(Texture2D& texture)
{
    for (int level = 0; level < texture.CountMipmaps(); ++level)
    {
        // Each side halves separately and stops at 1, so 16x8 goes through 8x4, 4x2 and 2x1 to
        // 1x1.
        const int width = std::max(1, texture.GetDataWidth() >> level);
        const int height = std::max(1, texture.GetDataHeight() >> level);
        ImageReference image;
        ASSERT_TRUE(texture.GetImageReferenceForMip(image, 0, level));
        const std::vector<uint8_t> read = ReadLevel(texture.GetTextureID(), level, width, height);
        // The expected range takes width * 4 bytes per row, which holds for RGBA32 images without
        // row padding; other formats cannot use this helper.
        EXPECT_EQ(read, std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + width * height * 4))
            << level;
    }
}

class TextureGLES30 : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        // The base class goes first in SetUp and last in TearDown, so the engine starts and the
        // textures are deleted while the scene's device exists.
        ovrintest::GLES30SceneTest::SetUp();
        ovrintest::StartEngineForTests();
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            Object::DeleteObject(texture);
        // The anisotropy mode and the master limit are static state shared by all textures, so
        // they are put back here for the next test.
        Texture::SetAnisoLimitsForAll(1, true);
        Texture::ReapplyMasterTextureLimit(0, false);
        ovrintest::GLES30SceneTest::TearDown();
    }
    Texture2D* NewTexture(int width, int height, int format, int flags)
    {
        return MakeTexture(m_Textures, width, height, format, flags);
    }

private:
    std::vector<Texture2D*> m_Textures;
};

TEST_F(TextureGLES30, SamplerSettingsReadBack)
{
    // The sampler checks expect mipmap filters, hence the mip chain, and the upload comes first so
    // that there is a GL texture to query.
    Texture2D* texture = NewTexture(16, 16, kTexFormatRGBA32, kTextureInitMipMaps);
    texture->UpdateImageData();
    ExpectSamplerSettingsReadBack(*texture);
    EXPECT_EQ(GLErrorCount(), 0);
}

TEST_F(TextureGLES30, EveryLevelReadsBackAsItsImage)
{
    Texture2D* texture = NewTexture(16, 8, kTexFormatRGBA32, kTextureInitMipMaps);
    // The source image must stay readable after the upload, because the check compares each GL
    // level with it.
    texture->Apply(false, false);
    ExpectLevelsReadBack(*texture);
    EXPECT_EQ(GLErrorCount(), 0);
}

TEST_F(TextureGLES30, MasterLimitDropsTopLevels)
{
    // The limit is in place before the texture is uploaded. With one level dropped, GL level 0 of
    // an 8x4 texture is 8 >> 1 by 4 >> 1, that is 4x2.
    Texture::ReapplyMasterTextureLimit(1, false);
    Texture2D* texture = NewTexture(8, 4, kTexFormatRGBA32, kTextureInitMipMaps);
    texture->Apply(false, false);
    GLint width = 0, height = 0;
    LevelSize(texture->GetTextureID(), 0, width, height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    ImageReference level1;
    // The texture's own data keeps its full chain, so its level 1 is what GL must hold as level 0.
    ASSERT_TRUE(texture->GetImageReferenceForMip(level1, 0, 1));
    EXPECT_EQ(ReadLevel(texture->GetTextureID(), 0, 4, 2),
              std::vector<uint8_t>(level1.GetImageData(), level1.GetImageData() + 4 * 2 * 4));
    EXPECT_EQ(GLErrorCount(), 0);
}

TEST_F(TextureGLES30, SizesTheDeviceRefusesAreScaledWithAPaddedTwin)
{
    // The capability is changed before the upload, as it decides whether 100x60 can be sent as it
    // is or must go up to the next powers of two, 128x64.
    GetGraphicsCaps().npotTextures = 1;
    Texture2D* texture = NewTexture(100, 60, kTexFormatRGBA32, kTextureInitMipMaps);
    texture->UpdateImageData();
    GLint width = 0, height = 0;
    LevelSize(texture->GetTextureID(), 0, width, height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    ASSERT_TRUE(texture->IsUnscaledUploaded());
    // The twin has the enlarged size too, but holds the original pixels unscaled in its first 100
    // columns and 60 rows.
    const std::vector<uint8_t> padded = ReadLevel(texture->GetUnscaledTextureID(), 0, 128, 64);
    ImageReference image;
    ASSERT_TRUE(texture->GetImageReferenceForMip(image, 0, 0));
    // The points are the first pixel, the last one of the image and the last one of the padding on
    // each axis. Padding repeats the nearest edge pixel, so (127, 63) must equal source pixel (99,
    // 59).
    for (int y : {0, 59, 63})
        for (int x : {0, 99, 127})
        {
            const uint8_t* expected =
                image.GetImageData() + std::min(y, 59) * image.GetRowBytes() + std::min(x, 99) * 4;
            EXPECT_EQ(0, std::memcmp(&padded[size_t((y * 128 + x) * 4)], expected, 4)) << x << "," << y;
        }
    EXPECT_EQ(GLErrorCount(), 0);
}

// Mesa fixes its ES version at a process's first context: the ES 2.0 device runs in a child.
TEST(TextureGLES20, SamplerSettingsAndLevelsReadBack)
{
    // The process for which this returns false stops here, before it creates any ES 2.0 context.
    if (!ovrintest::InES2ChildProcess())
        return;
    ovrintest::GLES20DeviceFixture fixture(kGLESAPI2);
    ASSERT_TRUE(fixture.IsCurrent()) << fixture.Error();
    ASSERT_NE(fixture.Create(), nullptr);
    ovrintest::StartEngineForTests();
    // This test has no fixture class to own its textures, so it keeps its own list and deletes
    // them at the end, before the device fixture goes out of scope.
    std::vector<Texture2D*> made;
    Texture2D* sampled = MakeTexture(made, 16, 16, kTexFormatRGBA32, kTextureInitMipMaps);
    sampled->UpdateImageData();
    ExpectSamplerSettingsReadBack(*sampled);
    Texture2D* levels = MakeTexture(made, 16, 8, kTexFormatRGBA32, kTextureInitMipMaps);
    levels->Apply(false, false);
    ExpectLevelsReadBack(*levels);
    // GL keeps an error flag until it is read, so one query here covers the uploads and read-backs
    // above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (Texture2D* texture : made)
        Object::DeleteObject(texture);
}
}
