/*
 * Runs dynamic fonts against a fake graphics device that keeps a copy of each texture's pixels,
 * and checks what character requests leave in the font's records, its packing and the device
 * image. The fixture swaps in that device and a counting hook for each test and puts the old
 * globals back afterwards. A test makes a font, whose load already clears the texture once, then
 * requests text and compares sub-uploads, texture coordinates and pixels with bitmaps rendered
 * apart. Further tests force overflow to follow rebuilding, growth, notices and the size limit,
 * compare glyphs with outside renderers, and destroy fonts while others live on.
 */
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Text/FontFaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace facetest;

namespace
{
// The device as a texture sees it: every texture's pixels after each upload, and each sub-upload's
// rectangle.
class RecordingTextureDevice : public ovrintest::FakeGfxDevice
{
public:
    struct Rectangle
    {
        int x, y, width, height;
    };
    // One byte a texel and no gap between rows, so texel (x, y) is pixels[y * width + x].
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels;
    };
    std::map<TextureID, Image> textures;
    // In upload order. Tests note the size before a request and index from there to reach that
    // request's uploads.
    std::vector<Rectangle> subUploads;
    int fullUploads = 0;

    void UploadTexture2D(TextureID texture, int, const uint8_t* data, int dataSize, int width, int height, int format,
                         int, uint32_t, int, int, int) override
    {
        // A failed ASSERT returns from this function only, so the image stays as it was and the
        // calling test runs on, marked as failed.
        ASSERT_EQ(format, kTexFormatAlpha8);
        ASSERT_EQ(dataSize, width * height);
        textures[texture] = Image{width, height, std::vector<uint8_t>(data, data + dataSize)};
        ++fullUploads;
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int) override
    {
        ASSERT_EQ(format, kTexFormatAlpha8);
        ASSERT_EQ(mipLevel, 0);
        ASSERT_EQ(dataSize, width * height);
        Image& image = textures[texture];
        // A texture that had no full upload is a new 0 x 0 image here, so a sub-upload with any
        // area fails this check. The check must come before the copy, which would otherwise write
        // outside the pixels.
        ASSERT_TRUE(x >= 0 && y >= 0 && x + width <= image.width && y + height <= image.height)
            << x << "," << y << " " << width << "x" << height << " in " << image.width << "x" << image.height;
        // The source rows are tightly packed, as the size check requires, while the target rows
        // are image.width apart: at (3, 2) in a 256-wide image the first row starts at 2 * 256 + 3
        // = 515.
        for (int row = 0; row < height; ++row)
            std::copy_n(data + row * width, width, &image.pixels[(y + row) * image.width + x]);
        subUploads.push_back(Rectangle{x, y, width, height});
    }
    void DeleteTexture(TextureID texture) override
    {
        // Erasing the entry lets a test tell a live texture from a freed one by textures.count().
        textures.erase(texture);
        ++deletions;
    }
    int deletions = 0;
};

std::vector<uint16_t> Units(const std::u16string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

// Notices since the last SetUp. It lives outside the fixture because the hook receives only the
// font.
int s_RebuildNotices = 0;
void CountRebuildNotice(Font&)
{
    ++s_RebuildNotices;
}

class DynamicFontTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // The globals are saved before they are replaced, so TearDown can hand them back to
        // whatever test runs next.
        m_PreviousDevice = CurrentGfxDevice();
        SetCurrentGfxDevice(&device);
        m_PreviousMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        m_PreviousHooks = GetDynamicFontTextureHooks();
        s_RebuildNotices = 0;
        DynamicFontTextureHooks hooks;
        hooks.textureRebuilt = CountRebuildNotice;
        SetDynamicFontTextureHooks(hooks);
    }
    void TearDown() override
    {
        // Objects go first, while the recording device is still current, so the textures they
        // release are released on the device that made them.
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        SetDynamicFontTextureHooks(m_PreviousHooks);
        GetGraphicsCaps().maxTextureSize = m_PreviousMaxTextureSize;
        SetCurrentGfxDevice(m_PreviousDevice);
    }

    // A dynamic font over a font file, awake, with its texture.
    Font* NewDynamicFont(const char* path, int fontSize, std::vector<std::string> names = {})
    {
        Font* font = CreateObjectFromCode<Font>();
        // Each object is listed as soon as it exists, so TearDown deletes it whatever happens
        // later in the test.
        m_Objects.push_back(font);
        Texture2D* texture = NewTexture2DObject(0, kMemTexture);
        m_Objects.push_back(texture);
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontSize(fontSize);
        font->SetTexture(texture);
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        font->GetFontData().Assign(reinterpret_cast<const char*>(bytes.data()),
                                   reinterpret_cast<const char*>(bytes.data() + bytes.size()));
        font->GetFontNames() = std::move(names);
        // Size, texture, data and names are all in place before the load. The load makes one
        // sub-upload of its own, the clear, so a test that counts uploads takes its starting count
        // after this returns.
        font->AfterLoad(0);
        return font;
    }

    // Destroys an object made by the fixture before the test ends.
    void DestroyNow(Object* object)
    {
        // The object leaves the list before it is deleted, or TearDown would delete it again. It
        // must be in the list: erasing the end iterator is undefined.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
        Object::DeleteObject(object);
    }

    const RecordingTextureDevice::Image& TextureImage(const Font& font)
    {
        // The reference is to a map entry, so it stays valid when other textures are added and
        // shows later uploads to this one, until the device deletes the texture.
        return device.textures[GetDynamicFontTextureID(font)];
    }

    RecordingTextureDevice device;
    ovrintest::LogCapture log;

private:
    GfxDevice* m_PreviousDevice = nullptr;
    int m_PreviousMaxTextureSize = 0;
    DynamicFontTextureHooks m_PreviousHooks;
    std::vector<Object*> m_Objects;
};

// 108 characters. As full squares they take about 108 * 16 * 16 = 27,648 texels at 16 px and 108 *
// 32 * 32 = 110,592 at 32 px, against the 65,536 of a 256 x 256 texture; the overflow tests choose
// their sizes by this.
const char16_t kChineseParagraph[] =
    u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈剑号巨阙珠称"
    u"夜光果珍李柰菜重芥姜海咸河淡鳞潜羽翔龙师火帝鸟官人皇始制文字乃服衣裳推位让国有虞陶唐吊民伐罪周发殷汤坐朝问道";
} // namespace

TEST_F(DynamicFontTextureTest, EmptyAndControlTextChangeNothing)
{
    Font* font = NewDynamicFont(kLiberationSansPath, 16);
    const std::vector<uint16_t> controls = Units(u"\t\n\r\x01\x1f");
    // An empty request and one of control characters both succeed, yet neither adds a record nor
    // touches the device.
    EXPECT_TRUE(font->RequestCharactersInTexture({}, 0, 0));
    EXPECT_TRUE(font->RequestCharactersInTexture(controls, 0, 0));
    EXPECT_EQ(font->GetCharacterRects().Size(), 0u);
    EXPECT_TRUE(device.subUploads.size() == 1) << "only the clear at load";
}

// Each glyph uploads its own rectangle, and the texture then holds exactly the rendered coverage.
TEST_F(DynamicFontTextureTest, GlyphsUploadOnlyTheirRectangleAndLandInTheDirectTable)
{
    Font* font = NewDynamicFont(kLiberationSansPath, 16);
    // Counted after the load, so subUploads[clears + i] belongs to the i-th requested character.
    const size_t clears = device.subUploads.size();
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"AB"), 0, 0));
    ASSERT_EQ(font->GetCharacterRects().Size(), 2u);
    ASSERT_EQ(device.subUploads.size(), clears + 2);
    const RecordingTextureDevice::Image& image = TextureImage(*font);
    ASSERT_EQ(image.width, 256);
    for (int i = 0; i < 2; ++i)
    {
        const CharacterInfo& record = font->GetCharacterRects()[i];
        // The request passed size 0, and the record keeps that 0 for the font's own size. Lookups
        // by the real size, 16, must still find it.
        EXPECT_EQ(record.size, 0);
        EXPECT_TRUE(font->HasCharacterInTexture('A' + i, 16, 0));
        CharacterBitmap bitmap;
        // Rendered again here, apart from the request, to give the pixels that the upload should
        // hold.
        const uint8_t* pixels = GetCharacterBitmap(*font, 'A' + i, 16, 0, bitmap);
        ASSERT_NE(pixels, nullptr);
        const RecordingTextureDevice::Rectangle& upload = device.subUploads[clears + i];
        EXPECT_EQ(upload.width, int(bitmap.width));
        EXPECT_EQ(upload.height, int(bitmap.rows));
        for (uint32_t y = 0; y < bitmap.rows; ++y)
            for (uint32_t x = 0; x < bitmap.width; ++x)
                ASSERT_EQ(image.pixels[(upload.y + y) * 256 + upload.x + x], pixels[y * bitmap.pitch + x]);
        // The rectangle is stored bottom edge first with a negative height: rows 0 to 11 give uv.y
        // = 12/256 and uv.height = -12/256. Code that reads a record gets the top edge as uv.y +
        // uv.height.
        EXPECT_FLOAT_EQ(record.uv.x, upload.x / 256.0f);
        EXPECT_FLOAT_EQ(record.uv.y, (upload.y + upload.height) / 256.0f);
        EXPECT_FLOAT_EQ(record.uv.height, -upload.height / 256.0f);
        EXPECT_EQ(record.width, bitmap.advance);
    }
}

// The texture object's own image matches the device's blank start: uploading it again (its
// settings applied anew, a lost device) never shows new image memory's fill around the glyphs.
TEST_F(DynamicFontTextureTest, TheTexturesOwnImageIsBlankAfterEachResize)
{
    Font* font = NewDynamicFont(kLiberationSansPath, 16);
    for (const char16_t* text : {u"AB", kChineseParagraph})
    {
        ASSERT_TRUE(font->RequestCharactersInTexture(Units(text), 0, 0));
        auto* texture = dynamic_cast<Texture2D*>(font->GetTexture().Resolve());
        ASSERT_NE(texture, nullptr);
        // This is the image in main memory, not the device's copy. Glyph pixels go only to the
        // device, so every byte here must still be zero after text has been requested.
        const uint8_t* image = texture->GetRawImageData();
        ASSERT_NE(image, nullptr);
        // One byte a texel, so the product of the sides is also the byte count.
        const size_t bytes = size_t(texture->GetDataWidth()) * size_t(texture->GetDataHeight());
        EXPECT_EQ(size_t(std::count(image, image + bytes, uint8_t(0))), bytes) << texture->GetDataWidth();
    }
}

TEST_F(DynamicFontTextureTest, WideGlyphIsStoredTransposedWithAnUprightQuad)
{
    Font* font = NewDynamicFont(kLiberationSansPath, 40);
    CharacterBitmap bitmap;
    const uint8_t* pixels = GetCharacterBitmap(*font, '-', 40, 0, bitmap);
    ASSERT_NE(pixels, nullptr);
    // The test means something only if the glyph is wider than it is tall; an upright glyph would
    // take the other path.
    ASSERT_GT(bitmap.width, bitmap.rows);
    // Copied before the request, so the comparison does not depend on the renderer's buffer
    // outliving the rendering that the request does.
    const std::vector<uint8_t> rendered(pixels, pixels + bitmap.rows * bitmap.pitch);
    const size_t clears = device.subUploads.size();
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"-"), 0, 0));
    const CharacterInfo& record = font->GetCharacterRects()[0];
    EXPECT_TRUE(record.flipped);
    // Only the texture rectangle is turned. The quad keeps the bitmap's own width, so the glyph is
    // drawn upright.
    EXPECT_EQ(record.vert.width, float(bitmap.width));
    const RecordingTextureDevice::Rectangle& upload = device.subUploads.at(clears);
    EXPECT_EQ(upload.width, int(bitmap.rows));
    EXPECT_EQ(upload.height, int(bitmap.width));
    const RecordingTextureDevice::Image& image = TextureImage(*font);
    // For a 12 x 4 bitmap the upload is 4 wide and 12 high: pixel (0, 0) is found at column 3, row
    // 11, and pixel (11, 3) at column 0, row 0.
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        for (uint32_t x = 0; x < bitmap.width; ++x)
            ASSERT_EQ(image.pixels[(upload.y + bitmap.width - 1 - x) * image.width + upload.x + bitmap.rows - 1 - y],
                      rendered[y * bitmap.pitch + x]);
}

TEST_F(DynamicFontTextureTest, SpaceAndMissingCharactersGetEmptyRecordsOnce)
{
    Font* font = NewDynamicFont(kLiberationSansPath, 16);
    // Padding of 1 on both sides gives a glyph without pixels a rectangle 2 texels wide, which the
    // check of uv.width below relies on.
    font->SetCharacterSpacing(2);
    font->SetCharacterPadding(1);
    const size_t uploads = device.subUploads.size();
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u" "), 0, 0));
    ASSERT_EQ(font->GetCharacterRects().Size(), 1u);
    // A space has no pixels but still moves the pen, so its record needs an advance, unlike the
    // missing character further down.
    EXPECT_GT(font->GetCharacterRects()[0].width, 0.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterRects()[0].uv.width, 2 / 256.0f) << "the padding around no pixels";
    EXPECT_EQ(device.subUploads.size(), uploads);
    // U+E000 is in no installed face: an empty record, kept, not rendered again.
    for (int request = 0; request < 3; ++request)
        ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"\uE000"), 0, 0));
    // Three requests add one record. The empty record is what stops the next request from looking
    // for the character again.
    EXPECT_EQ(font->GetCharacterRects().Size(), 2u);
    EXPECT_EQ(font->GetCharacterRects()[1].width, 0.0f);
    EXPECT_EQ(device.subUploads.size(), uploads);
}

TEST_F(DynamicFontTextureTest, MicrosoftYaHeiFontRendersChineseFromWenQuanYiAndLatinFromItsData)
{
    // The font data is Liberation Sans, which has no Chinese glyphs, so those must come from
    // another face, chosen through the name given here.
    Font* font = NewDynamicFont(kLiberationSansPath, 16, {"Microsoft YaHei"});
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"中文Ab"), 0, 0));
    ASSERT_EQ(font->GetCharacterRects().Size(), 4u);
    // A Chinese character advances by a full em, 16 at this size.
    EXPECT_EQ(font->GetCharacterRects()[0].width, 16.0f);
    // The face is filed under the family that was actually opened, not under the name that was
    // asked for.
    EXPECT_EQ(font->GetFaceMap()->count(FontFaceKey{"WenQuanYi Micro Hei", 0}), 1u);
    EXPECT_STREQ(font->GetFaceMap()->at(FontFaceKey{"Liberation Sans", 0})->family_name, "Liberation Sans");
}

// A Chinese paragraph at two sizes overflows 256 x 256: rebuilt first, then grown, one notice.
TEST_F(DynamicFontTextureTest, OverflowRebuildsThenDoublesAndNotifiesOnce)
{
    Font* font = NewDynamicFont(kWenQuanYiPath, 16);
    const std::vector<uint16_t> text = Units(kChineseParagraph);
    // The size is given explicitly here and below, so the two requests make separate records for
    // the same characters.
    ASSERT_TRUE(font->RequestCharactersInTexture(text, 16, 0));
    EXPECT_EQ(s_RebuildNotices, 0) << "fits at 16 px";
    ASSERT_TRUE(font->RequestCharactersInTexture(text, 32, 0));
    EXPECT_EQ(s_RebuildNotices, 1);
    const GlyphPacking& packing = font->GetPacking();
    EXPECT_GT(packing.m_TextureWidth * packing.m_TextureHeight, 256u * 256u);
    // The sides may be equal or the height twice the width, as in 256 x 512 or 512 x 512; a
    // texture wider than tall is wrong.
    EXPECT_TRUE(packing.m_TextureHeight == 2 * packing.m_TextureWidth || packing.m_TextureHeight == packing.m_TextureWidth);
    // Both sizes were used this frame, so both survive the rebuild.
    for (char16_t c : std::u16string(kChineseParagraph))
    {
        EXPECT_TRUE(font->HasCharacterInTexture(c, 16, 0));
        EXPECT_TRUE(font->HasCharacterInTexture(c, 32, 0));
    }
    for (const CharacterInfo& record : font->GetCharacterRects())
    {
        // As uv.height is negative, uv.y is the largest y and uv.y + uv.height the smallest, so
        // the upper bound is tested on the first and the lower on the sum. Coordinates must be
        // relative to the grown texture to stay within 0 and 1.
        EXPECT_GE(record.uv.x, 0.0f);
        EXPECT_LE(record.uv.x + record.uv.width, 1.0f);
        EXPECT_LE(record.uv.y, 1.0f);
        EXPECT_GE(record.uv.y + record.uv.height, 0.0f);
    }
    // The device texture must have grown together with the packing, or new glyphs would be placed
    // outside it.
    EXPECT_EQ(TextureImage(*font).width, int(packing.m_TextureWidth));
    EXPECT_EQ(TextureImage(*font).height, int(packing.m_TextureHeight));
}

TEST_F(DynamicFontTextureTest, RebuildKeepsOnlyTheGlyphsOfTheCurrentFrame)
{
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    // The rebuild decides by frame, so the test installs a time manager whose frames it advances
    // itself.
    SetGameManagerSlot(kTimeManagerSlot, time);
    Font* font = NewDynamicFont(kWenQuanYiPath, 16);
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"旧"), 0, 0));
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"留"), 0, 0));
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"再\n"), 0, 0));
    // After this all three glyphs belong to an earlier frame, and a rebuild would drop them unless
    // something uses them again.
    time->Update();
    time->Update();
    // The lookup is more than a check: finding the glyph marks it as used in this frame, which is
    // what saves it from the rebuild below.
    EXPECT_TRUE(font->HasCharacterInTexture(u'留', 16, 0)) << "found this frame";
    const size_t records = font->GetCharacterRects().Size();
    // Asked for at 16 instead of 0, the same record is found, and the line break adds none.
    // Nothing is rendered, but the use must still be noted.
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"再\n"), 16, 0)) << "asked for again, all there";
    EXPECT_EQ(font->GetCharacterRects().Size(), records);
    // About 108 * 40 * 40 = 172,800 texels, far over 65,536, so a rebuild is certain.
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(kChineseParagraph), 40, 0));
    EXPECT_GE(s_RebuildNotices, 1);
    EXPECT_TRUE(font->HasCharacterInTexture(u'留', 16, 0));
    EXPECT_TRUE(font->HasCharacterInTexture(u'再', 16, 0)) << "a request of glyphs already there marks them used";
    // This glyph may be looked up only now. An earlier lookup would have marked it as used and
    // kept it.
    EXPECT_FALSE(font->HasCharacterInTexture(u'旧', 16, 0));
    // The slot is emptied before the manager is deleted, so that no one reaches a dead manager
    // through it.
    SetGameManagerSlot(kTimeManagerSlot, nullptr);
    Object::DeleteObject(time);
}

// Text meshes rebuilt after a rebuild request glyphs again and may rebuild again: still one notice.
TEST_F(DynamicFontTextureTest, NestedRebuildFromTheTextMeshesDoesNotNotifyAgain)
{
    // Static, so the hook below can use them without capturing anything. They outlive the test and
    // are therefore set afresh at its start.
    static Font* s_Font = nullptr;
    static int s_Nested = 0;
    Font* font = NewDynamicFont(kWenQuanYiPath, 16);
    s_Font = font;
    s_Nested = 0;
    // Starts from the fixture's hooks, so the notice counter stays installed next to the new hook.
    DynamicFontTextureHooks hooks = GetDynamicFontTextureHooks();
    hooks.rebuildTextMeshes = [] {
        // The first two calls request more glyphs from inside the rebuild, at a size not yet in
        // the texture. From the third call on the hook does nothing, which ends the recursion.
        if (s_Nested++ < 2)
            s_Font->RequestCharactersInTexture(Units(std::u16string(kChineseParagraph) + u"一二三四五六七八九十"), 60, 0);
    };
    SetDynamicFontTextureHooks(hooks);
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(kChineseParagraph), 48, 0));
    EXPECT_GE(s_Nested, 2);
    EXPECT_EQ(s_RebuildNotices, 1);
    // Each nested rebuild has to undo its own count, or later rebuilds would still be taken for
    // nested ones and give no notice.
    EXPECT_EQ(GetFontEngineState().rebuildNesting, 0);
}

TEST_F(DynamicFontTextureTest, LimitIsTheDeviceMaximumUpTo4096)
{
    const struct
    {
        int deviceMaximum;
        int limit;
    } cases[] = {{2048, 2048}, {8192, 4096}, {4096, 4096}};
    for (const auto& c : cases)
    {
        // TearDown restores the real value, so the test may leave the last case in place.
        GetGraphicsCaps().maxTextureSize = c.deviceMaximum;
        EXPECT_EQ(DynamicFontTextureLimit(), c.limit);
    }
}

// Past the limit: one message, false, the sides at the limit; the next request starts from a resize,
// so no glyph is placed by the stale packing outside the texture.
TEST_F(DynamicFontTextureTest, OverTheLimitLogsAndTheNextRequestResizesFirst)
{
    // The limit equals the starting side, so a rebuild is possible but growth is not.
    GetGraphicsCaps().maxTextureSize = 256;
    Font* font = NewDynamicFont(kWenQuanYiPath, 16);
    // At 64 px the paragraph needs about 108 * 64 * 64 = 442,368 texels and has 65,536.
    EXPECT_FALSE(font->RequestCharactersInTexture(Units(kChineseParagraph), 64, 0));
    EXPECT_EQ(log.CountMessagesContaining("Failed to generate dynamic font texture"), 1u);
    EXPECT_EQ(font->GetPacking().m_TextureWidth, 256u);
    EXPECT_EQ(font->GetPacking().m_TextureHeight, 256u);
    // The failed request leaves no records, so nothing can point at glyphs from the abandoned
    // packing.
    EXPECT_EQ(font->GetCharacterRects().Size(), 0u);
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"字"), 16, 0));
    ASSERT_EQ(font->GetCharacterRects().Size(), 1u);
    EXPECT_FLOAT_EQ(font->GetCharacterRects()[0].uv.x, 0.0f) << "placed in a fresh packing";
}

TEST_F(DynamicFontTextureTest, RequestedSizesAreClampedToTheLimit)
{
    GetGraphicsCaps().maxTextureSize = 256;
    Font* font = NewDynamicFont(kLiberationSansPath, 16);
    ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"A"), -5, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 16, 0)) << "negative is 0: the font's own size";
    // A huge size must end in the ordinary failure, false and one message, as for text that does
    // not fit.
    EXPECT_FALSE(font->RequestCharactersInTexture(Units(u"A"), 2000000000, 0));
    EXPECT_EQ(log.CountMessagesContaining("Failed to generate dynamic font texture"), 1u);
}

// The glyphs as uploaded into the texture (turned upright where stored transposed), trimmed, against
// ImageMagick's label: of the same face and pixel size; their records' advances against hb-shape.
TEST_F(DynamicFontTextureTest, UploadedGlyphsMatchImageMagickLabelsAndHarfBuzzAdvances)
{
    ovrintest::TemporaryFolder folder;
    const struct
    {
        const char* path;
        const char* text;
    } cases[] = {{kLiberationSansPath, "A"}, {kLiberationSansPath, "g"}, {kLiberationSansPath, "&"},
                 {kLiberationSansPath, "-"}, {kWenQuanYiPath, "中"},     {kWenQuanYiPath, "文"}};
    // Both rasterise the same outlines with FreeType, ImageMagick hinted and at its own fraction of a
    // pixel; blurred, the worst case here (中 at 32 px) reads 0.14 and the Latin ones at most 0.07.
    const double kRmseBound = 0.15;
    for (const auto& c : cases)
    {
        for (int size : {12, 16, 32})
        {
            // A new font for each case and size, so record 0 and the single new upload both belong
            // to this character. The fonts stay alive until TearDown.
            Font* font = NewDynamicFont(c.path, size);
            // Every character in the table fits in one UTF-16 unit, so the narrowing below loses
            // nothing.
            const uint32_t character = CodePoints(c.text)[0];
            const size_t uploads = device.subUploads.size();
            ASSERT_TRUE(font->RequestCharactersInTexture(std::vector<uint16_t>{uint16_t(character)}, 0, 0));
            ASSERT_EQ(device.subUploads.size(), uploads + 1) << c.text;
            const RecordingTextureDevice::Rectangle upload = device.subUploads.back();
            const RecordingTextureDevice::Image& texture = TextureImage(*font);
            const CharacterInfo& record = font->GetCharacterRects()[0];
            GreyImage glyph;
            // A transposed upload has its sides swapped: 4 x 12 in the texture is a glyph 12 wide
            // and 4 high.
            glyph.width = record.flipped ? upload.height : upload.width;
            glyph.height = record.flipped ? upload.width : upload.height;
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x)
                {
                    // Undoes the transposition: with a 4 x 12 upload, the upright pixel (0, 0) is
                    // read from column 3, row 11. Pixels are appended row by row, the order a grey
                    // image expects.
                    const int column = record.flipped ? upload.width - 1 - y : x;
                    const int row = record.flipped ? upload.height - 1 - x : y;
                    glyph.pixels.push_back(texture.pixels[(upload.y + row) * texture.width + upload.x + column]);
                }
            int widthDifference = 0, heightDifference = 0;
            const double rmse =
                RmseAgainstImageMagickLabel(folder, glyph, c.path, size, c.text, &widthDifference, &heightDifference);
            // Unhinted against hinted: an edge may land on the next row on either side.
            EXPECT_LE(widthDifference, 2) << c.text << " at " << size;
            EXPECT_LE(heightDifference, 2) << c.text << " at " << size;
            EXPECT_LT(rmse, kRmseBound) << c.text << " at " << size;
            const std::vector<int> advances = HarfBuzzAdvances(c.path, 0, size, c.text);
            ASSERT_EQ(advances.size(), 1u);
            // Advances are whole pixels and must agree exactly; the tolerance above is for the
            // pixels alone.
            EXPECT_EQ(record.width, float(advances[0])) << c.text << " at " << size;
        }
    }
}

// Destroying an object clears its instance ID before the destructor runs: the font's upload state and
// device texture must still be found and freed, for every font destroyed.
TEST_F(DynamicFontTextureTest, DestroyedDynamicFontsDropTheirUploadStateAndLeaveTheTexturesOwn)
{
    // Lives through the destruction of the other fonts, to show that each one removes its own
    // state and no one else's.
    Font* kept = NewDynamicFont(kLiberationSansPath, 16);
    ASSERT_TRUE(kept->RequestCharactersInTexture(Units(u"A"), 0, 0));
    const TextureID keptTexture = GetDynamicFontTextureID(*kept);
    ASSERT_NE(keptTexture, 0u);
    for (int i = 0; i < 3; ++i)
    {
        Font* font = NewDynamicFont(kLiberationSansPath, 12 + i);
        ASSERT_TRUE(font->RequestCharactersInTexture(Units(u"Bc"), 0, 0));
        const TextureID texture = GetDynamicFontTextureID(*font);
        ASSERT_NE(texture, 0u);
        ASSERT_EQ(device.textures.count(texture), 1u);
        // The glyphs are in the texture object's own device texture, the one materials bind: the
        // font leaves it to the texture, whose release frees it.
        Texture* object = font->GetTexture().Resolve();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(texture, object->GetTextureID());
        // Taken directly before the font is destroyed, so any deletion counted afterwards is the
        // font's doing.
        const int deletions = device.deletions;
        DestroyNow(font);
        EXPECT_EQ(device.deletions, deletions);
        // The texture object is still in the fixture's list, so its device texture has to survive
        // the font.
        EXPECT_EQ(device.textures.count(texture), 1u);
    }
    EXPECT_EQ(GetDynamicFontTextureID(*kept), keptTexture);
    EXPECT_EQ(device.textures.count(keptTexture), 1u);
    // A font made after the others starts with no upload state of theirs, wherever it is allocated.
    Font* fresh = CreateObjectFromCode<Font>();
    // This font was never loaded and has no texture. If it gets the memory of a destroyed font,
    // state left behind under that address would show up as a nonzero ID.
    EXPECT_EQ(GetDynamicFontTextureID(*fresh), 0u);
    // Made without the fixture's helper, so it is not in the list and has to be deleted here.
    Object::DeleteObject(fresh);
}
