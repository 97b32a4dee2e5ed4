// Render textures on Mesa's OpenGL ES 3 and ES 2 devices, read back as pixels: each size, colour
// format and depth format takes its draws, four samples resolve into the texture (ES 3), grabs of
// the back buffer are clipped to the texture, and after a lost context every texture is released
// and made again.

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl32.h>
// After the ES 3 header, which defines what the extension header would define again.
#include <GLES2/gl2ext.h>

#include <vector>

namespace
{
using ovrintest::Pixel;

Pixel TexelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// Made from code with its size and formats, and kept in made to be destroyed with the test.
RenderTexture* NewRenderTexture(std::vector<RenderTexture*>& made, int width, int height, int format, int depthFormat)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    made.push_back(texture);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(depthFormat);
    texture->AfterLoad(0);
    return texture;
}

// Every texel of a texture's level 0, read as RGBA bytes.
void ExpectTexelsAre(const std::vector<uint8_t>& pixels, const RenderTexture& texture, const Pixel& expected)
{
    for (int y = 0; y < texture.GetHeight(); ++y)
        for (int x = 0; x < texture.GetWidth(); ++x)
            ASSERT_EQ(TexelAt(pixels, texture.GetWidth(), x, y), expected) << x << ", " << y;
}

class RenderTextureGLES30 : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::GLES30SceneTest::SetUp();
        ovrintest::StartEngineForTests();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Textures)
            Object::DeleteObject(texture);
        ovrintest::GLES30SceneTest::TearDown();
    }
    RenderTexture* NewRenderTexture(int width, int height, int format = 0, int depthFormat = 2)
    {
        return ::NewRenderTexture(m_Textures, width, height, format, depthFormat);
    }
    void ExpectTextureIs(const RenderTexture& texture, const Pixel& expected)
    {
        ExpectTexelsAre(ReadTexture(texture.GetTextureID(), texture.GetWidth(), texture.GetHeight()), texture, expected);
    }
    static void LevelSize(TextureID texture, GLint& width, GLint& height)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::Query(texture)));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    }

    ovrintest::LogCapture log;

private:
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(RenderTextureGLES30, EachSizeAndFormatTakesItsDraws)
{
    struct Case
    {
        int width, height, format, depthFormat;
    };
    // ARGB32, ARGBHalf and RGB565 with each depth buffer, power-of-two and not.
    const Case cases[] = {{16, 16, 0, 2}, {12, 20, 0, 1}, {8, 4, 2, 0}, {16, 8, 4, 2}, {1, 1, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format << " depth "
                                        << c.depthFormat);
        RenderTexture* texture = NewRenderTexture(c.width, c.height, c.format, c.depthFormat);
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        ClearTo(1.0f, 0.0f, 1.0f);
        GLint width = 0, height = 0;
        LevelSize(texture->GetTextureID(), width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        ExpectTextureIs(*texture, {255, 0, 255, 255});
    }
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

TEST_F(RenderTextureGLES30, FourSamplesResolveIntoTheTextureWhenTheTargetChanges)
{
    ASSERT_TRUE(GetGraphicsCaps().hasMultisampledRenderTextures);
    RenderTexture* texture = NewRenderTexture(8, 8);
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ASSERT_NE(texture->GetResolveSurface(), nullptr);
    EXPECT_EQ(texture->GetColorSurface()->samples, 4);
    ClearTo(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    ExpectTextureIs(*texture, {0, 255, 0, 255});
}

TEST_F(RenderTextureGLES30, GrabsAreClippedToTheTexture)
{
    const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    RenderTexture* texture = NewRenderTexture(ovrintest::kSceneSize, ovrintest::kSceneSize);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ClearTo(0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    UseNoTextureStages();
    ImmediateQuad(-1.0f, 0.0f, 0.0f, green);
    ImmediateQuad(0.0f, 1.0f, 0.0f, red);
    // From x -4 the width loses 4 and clips to the texture; only the lower half is copied.
    texture->GrabFromFramebuffer(-4, 0, 100, ovrintest::kSceneSize / 2);
    const std::vector<uint8_t> pixels = ReadTexture(texture->GetTextureID(), texture->GetWidth(), texture->GetHeight());
    for (int y = 0; y < ovrintest::kSceneSize; ++y)
        for (int x = 0; x < ovrintest::kSceneSize; ++x)
        {
            const Pixel expected = y >= ovrintest::kSceneSize / 2 ? Pixel{0, 0, 255, 255}
                                   : x < ovrintest::kSceneSize / 2 ? Pixel{0, 255, 0, 255}
                                                                   : Pixel{255, 0, 0, 255};
            ASSERT_EQ(TexelAt(pixels, ovrintest::kSceneSize, x, y), expected) << x << ", " << y;
        }
}

TEST_F(RenderTextureGLES30, TexturesAreMadeAgainAfterALostContext)
{
    RenderTexture* texture = NewRenderTexture(8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ClearTo(1.0f, 0.0f, 0.0f);
    LoseContext();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ClearTo(0.0f, 0.0f, 1.0f);
    ExpectTextureIs(*texture, {0, 0, 255, 255});
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

// The ES 2.0 device, in a child process (Mesa fixes its ES version at the first context), drawing
// into a framebuffer of the test's own that stands for the back buffer.
class RenderTextureGLES20
{
public:
    ~RenderTextureGLES20()
    {
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Textures)
            Object::DeleteObject(texture);
    }
    // False (with the failure recorded) when the ES 2.0 device cannot be made.
    bool Start()
    {
        ovrintest::StartEngineForTests();
        const bool started = m_Scene.Start();
        EXPECT_TRUE(started) << "no ES 2.0 device: " << m_Scene.Error();
        return started;
    }
    RenderTexture* NewRenderTexture(int width, int height, int format = 0, int depthFormat = 2)
    {
        return ::NewRenderTexture(m_Textures, width, height, format, depthFormat);
    }
    static void ClearTo(float r, float g, float b)
    {
        const float color[4] = {r, g, b, 1.0f};
        CurrentGfxDevice()->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    }
    // Level 0 of the texture as RGBA bytes, read through a framebuffer of its own; the binding the
    // device made is put back.
    static std::vector<uint8_t> ReadTexture(const RenderTexture& texture)
    {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               GLuint(TextureIdMap::Query(texture.GetTextureID())), 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint8_t> pixels(size_t(texture.GetWidth()) * size_t(texture.GetHeight()) * 4);
        glReadPixels(0, 0, texture.GetWidth(), texture.GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    static void ExpectTextureIs(const RenderTexture& texture, const Pixel& expected)
    {
        ExpectTexelsAre(ReadTexture(texture), texture, expected);
    }

    ovrintest::LogCapture log;

private:
    ovrintest::GLES20Scene m_Scene;
    std::vector<RenderTexture*> m_Textures;
};

TEST(RenderTextureGLES20Test, SizesFormatsGrabsAndALostContextReadBack)
{
    if (!ovrintest::InES2ChildProcess())
        return;
    RenderTextureGLES20 scene;
    ASSERT_TRUE(scene.Start());
    {
        SCOPED_TRACE("each size and format");
        struct Case
        {
            int width, height, format, depthFormat;
        };
        // ARGB32 and RGB565 with each depth buffer, power-of-two and not.
        const Case cases[] = {{16, 16, 0, 2}, {12, 20, 0, 1}, {16, 8, 4, 2}, {6, 10, 4, 0}, {1, 1, 0, 0}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format << " depth "
                                            << c.depthFormat);
            RenderTexture* texture = scene.NewRenderTexture(c.width, c.height, c.format, c.depthFormat);
            ASSERT_TRUE(RenderTexture::SetActive(texture));
            RenderTextureGLES20::ClearTo(1.0f, 0.0f, 1.0f);
            RenderTextureGLES20::ExpectTextureIs(*texture, {255, 0, 255, 255});
        }
    }
    {
        SCOPED_TRACE("no multisampling on ES 2.0: the samples are dropped");
        ASSERT_FALSE(GetGraphicsCaps().hasMultisampledRenderTextures);
        RenderTexture* texture = scene.NewRenderTexture(8, 8);
        texture->SetAntiAliasing(4);
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        EXPECT_EQ(texture->GetResolveSurface(), nullptr);
        RenderTextureGLES20::ClearTo(0.0f, 1.0f, 0.0f);
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        RenderTextureGLES20::ExpectTextureIs(*texture, {0, 255, 0, 255});
    }
    {
        SCOPED_TRACE("grabs are clipped to the texture");
        const int size = ovrintest::kSceneSize;
        RenderTexture* texture = scene.NewRenderTexture(size, size);
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        RenderTextureGLES20::ClearTo(0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        // The back buffer: green on the left half, red on the right, scissored clears.
        GfxDevice& device = *CurrentGfxDevice();
        const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
        device.SetScissorRect(0, 0, size / 2, size);
        device.Clear(kGfxClearColor, green, 1.0f, 0);
        device.SetScissorRect(size / 2, 0, size / 2, size);
        device.Clear(kGfxClearColor, red, 1.0f, 0);
        device.DisableScissor();
        // From x -4 the width loses 4 and clips to the texture; only the lower half is copied.
        texture->GrabFromFramebuffer(-4, 0, 100, size / 2);
        const std::vector<uint8_t> pixels = RenderTextureGLES20::ReadTexture(*texture);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const Pixel expected = y >= size / 2 ? Pixel{0, 0, 255, 255}
                                       : x < size / 2 ? Pixel{0, 255, 0, 255}
                                                      : Pixel{255, 0, 0, 255};
                ASSERT_EQ(TexelAt(pixels, size, x, y), expected) << x << ", " << y;
            }
    }
    {
        SCOPED_TRACE("made again after a lost context");
        RenderTexture* texture = scene.NewRenderTexture(8, 8);
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        RenderTextureGLES20::ClearTo(1.0f, 0.0f, 0.0f);
        // The context stays; the device forgets every GL name as after a loss and makes them again.
        dynamic_cast<GfxThreadableDevice&>(*CurrentGfxDevice()).RestoreAfterContextLoss();
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
        CurrentGfxDevice()->SetViewport(0, 0, ovrintest::kSceneSize, ovrintest::kSceneSize);
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        RenderTextureGLES20::ClearTo(0.0f, 0.0f, 1.0f);
        RenderTextureGLES20::ExpectTextureIs(*texture, {0, 0, 255, 255});
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(scene.log.EntryCount(), 0u) << scene.log.ConsoleText();
}
}
