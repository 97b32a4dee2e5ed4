// Render textures on Mesa's OpenGL ES 3 device, read back as pixels: each size, colour format and
// depth format takes its draws, four samples resolve into the texture, grabs of the back buffer
// are clipped to the texture, and after a lost context every texture is released and made again.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl32.h>

#include <vector>

namespace
{
using ovrintest::Pixel;

Pixel TexelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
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
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        m_Textures.push_back(texture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(format);
        texture->SetDepthFormat(depthFormat);
        texture->AfterLoad(0);
        return texture;
    }
    // Every texel of the texture's level 0.
    void ExpectTextureIs(const RenderTexture& texture, const Pixel& expected)
    {
        const std::vector<uint8_t> pixels = ReadTexture(texture.GetTextureID(), texture.GetWidth(), texture.GetHeight());
        for (int y = 0; y < texture.GetHeight(); ++y)
            for (int x = 0; x < texture.GetWidth(); ++x)
                ASSERT_EQ(TexelAt(pixels, texture.GetWidth(), x, y), expected) << x << ", " << y;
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
}
