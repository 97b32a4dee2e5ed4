// Cube maps and volume textures on Mesa's OpenGL ES 3 device: every level of every face, and every
// layer of every level, reads back through a framebuffer as the texture's own bytes.

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/Texture3D.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A face or a layer attached to a framebuffer of its own, read as RGBA bytes.
template <class Attach> std::vector<uint8_t> ReadAttached(int width, int height, Attach attach)
{
    // The current binding is saved here and restored below, so the read leaves the fixture's own
    // framebuffer in place.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Runs while the new framebuffer is bound, so the callback only has to attach its face or
    // layer to GL_FRAMEBUFFER.
    attach();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::vector<uint8_t> pixels(size_t(width * height * 4));
    // Row 0 of the framebuffer is row 0 of the attached level, so the bytes arrive in the order of
    // the texture's data without a flip. Rows of four-byte pixels also meet GL's default pack
    // alignment of 4, so no padding comes between them.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

// Textures carry the engine's own ids; GL calls need the name that the id maps to.
GLuint GLName(TextureID texture)
{
    return GLuint(TextureIdMap::Query(texture));
}

void FillBytes(uint8_t* data, size_t size)
{
    // The i / 3 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
    // 85. Swapped faces, layers or levels therefore show up as different bytes.
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t(i * 29 + i / 3);
}

// Runs the textures on a real GL device. Tests create objects through Make, which records them;
// TearDown deletes them while the base fixture is still up, then lets it tear down.
class CubeVolumeGLES30 : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::GLES30SceneTest::SetUp();
        ovrintest::StartEngineForTests();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        ovrintest::GLES30SceneTest::TearDown();
    }
    template <class T> T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }

    // Built with the fixture, before SetUp runs, so messages logged during the set-up also count
    // against the tests that expect an empty log.
    ovrintest::LogCapture log;

private:
    std::vector<Object*> m_Objects;
};

TEST_F(CubeVolumeGLES30, EveryCubeFaceAndLevelReadsBackAsItsImage)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMaps, 6, 0));
    // The six faces lie one after the other, each with its full mip chain: 256 + 64 + 16 + 4 = 340
    // bytes a face for sides of 8.
    FillBytes(cube->GetRawImageData(), cube->GetCompleteImageSize() * 6);
    // Uploads the lower levels as they were filled. Rebuilding them would replace the pattern with
    // averages, and mixed-up levels would be harder to tell apart.
    cube->UpdateImageDataKeepMips();
    ASSERT_TRUE(cube->IsUploaded());
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < cube->CountMipmaps(); ++level)
        {
            const int edge = std::max(1, 8 >> level);
            const std::vector<uint8_t> read = ReadAttached(edge, edge,
                                                           [&]
                                                           {
                                                               // The six face targets are consecutive GL constants
                                                               // that start at POSITIVE_X, so the face index is
                                                               // simply added.
                                                               glFramebufferTexture2D(
                                                                   GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                   GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                                                   GLName(cube->GetTextureID()), level);
                                                           });
            ImageReference image;
            ASSERT_TRUE(cube->GetImageReferenceForMip(image, face, level));
            EXPECT_EQ(read, std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + edge * edge * 4))
                << "face " << face << " level " << level;
        }
    glBindTexture(GL_TEXTURE_CUBE_MAP, GLName(cube->GetTextureID()));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &wrap);
    // The test sets no wrap mode itself; clamping comes with the cube upload.
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

TEST_F(CubeVolumeGLES30, EveryVolumeLayerAndLevelReadsBackAsItsSlice)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(8, 4, 4, kTexFormatRGBA32, true));
    FillBytes(volume->GetData(), volume->GetDataSize());
    ASSERT_TRUE(volume->UploadTexture(false));
    // Walks the volume's data, whose levels are packed without gaps: 512 + 64 + 8 + 4 = 588 bytes
    // for 8x4x4.
    size_t offset = 0;
    for (int level = 0; level < volume->CountMipmaps(); ++level)
    {
        // The depth halves along with the width and height, so a level has fewer layers than the
        // one above until the depth reaches 1.
        const int w = std::max(1, 8 >> level), h = std::max(1, 4 >> level), d = std::max(1, 4 >> level);
        const size_t slice = size_t(w * h * 4);
        for (int layer = 0; layer < d; ++layer)
        {
            const std::vector<uint8_t> read = ReadAttached(w, h,
                                                           [&]
                                                           {
                                                               glFramebufferTextureLayer(
                                                                   GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                   GLName(volume->GetTextureID()), level, layer);
                                                           });
            const uint8_t* expected = volume->GetData() + offset + slice * size_t(layer);
            EXPECT_EQ(read, std::vector<uint8_t>(expected, expected + slice)) << "level " << level << " layer " << layer;
        }
        offset += slice * size_t(d);
    }
    // Shows that the loops covered the whole data and that no level was left out.
    EXPECT_EQ(offset, volume->GetDataSize());
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}
}
