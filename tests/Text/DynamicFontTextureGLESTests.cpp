// The dynamic font texture as the OpenGL ES 3.0 device holds it: drawn texel for texel and read
// back, it shows each glyph where the packer placed it and nothing elsewhere.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Text/FontFaceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Objects are deleted in TearDown before the scene goes, so the texture is released while its
// OpenGL ES device still exists.
class DynamicFontTextureGLES30Test : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        GLES30SceneTest::TearDown();
    }
    Font* NewDynamicFont(const char* path, int fontSize)
    {
        Font* font = CreateObjectFromCode<Font>();
        Texture2D* texture = NewTexture2DObject(0, kMemTexture);
        // The list is assigned, not appended to: a second call in one test would drop the first
        // font and texture from the clean-up, so a test calls this once.
        m_Objects = {font, texture};
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontSize(fontSize);
        font->SetTexture(texture);
        const std::vector<uint8_t> bytes = facetest::ReadFileBytes(path);
        font->GetFontData().Assign(reinterpret_cast<const char*>(bytes.data()),
                                   reinterpret_cast<const char*>(bytes.data() + bytes.size()));
        font->AfterLoad(0);
        return font;
    }

    ovrintest::LogCapture log;

private:
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(DynamicFontTextureGLES30Test, TextureReadBackShowsThePackersPlacements)
{
    Font* font = NewDynamicFont(facetest::kWenQuanYiPath, 16);
    const std::u16string text = u"永和九年岁在癸丑暮春之初会于会稽山阴之兰亭修禊事也群贤毕至少长咸集-_=Wg";
    ASSERT_TRUE(font->RequestCharactersInTexture(std::vector<uint16_t>(text.begin(), text.end()), 0, 0));
    const int width = int(font->GetPacking().m_TextureWidth), height = int(font->GetPacking().m_TextureHeight);
    ASSERT_EQ(width, 256);

    // What the texture should hold: each record's glyph, upright or transposed, at its rectangle.
    std::vector<uint8_t> expected(size_t(width) * height, 0);
    int flipped = 0;
    for (const CharacterInfo& record : font->GetCharacterRects())
    {
        CharacterBitmap bitmap;
        const uint8_t* pixels = GetCharacterBitmap(*font, record.index, 16, 0, bitmap);
        // A glyph without pixels leaves its texels at the expected zero.
        if (pixels == nullptr)
            continue;
        // uv.y is the bottom edge and uv.height is negative, so their sum is the top row: rows 20
        // to 31 of 256 give 32/256 - 12/256 = 20/256, which is row 20. Rounding to nearest absorbs
        // the float error of the division.
        const int x0 = int(std::lround(record.uv.x * width));
        const int y0 = int(std::lround((record.uv.y + record.uv.height) * height));
        flipped += record.flipped;
        for (uint32_t y = 0; y < bitmap.rows; ++y)
            for (uint32_t x = 0; x < bitmap.width; ++x)
            {
                // A 9 x 2 bitmap stored transposed fills 2 columns and 9 rows: its pixel (0, 0)
                // lands at column 1, row 8, and (8, 1) at column 0, row 0.
                const int column = record.flipped ? int(bitmap.rows - 1 - y) : int(x);
                const int row = record.flipped ? int(bitmap.width - 1 - x) : int(y);
                expected[size_t(y0 + row) * width + x0 + column] = pixels[y * bitmap.pitch + x];
            }
    }
    EXPECT_GT(flipped, 0) << "the wide dashes are stored transposed";

    const std::vector<uint8_t> read = ReadTexture(GetDynamicFontTextureID(*font), width, height);
    ASSERT_EQ(GLErrorCount(), 0);
    size_t mismatches = 0;
    // The read-back has four bytes a texel, coverage in the last. Every texel is compared, the
    // zeros between glyphs included, so a stray or misplaced pixel counts as well as a missing
    // one.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mismatches += read[(size_t(y) * width + x) * 4 + 3] != expected[size_t(y) * width + x];
    EXPECT_EQ(mismatches, 0u);
}
