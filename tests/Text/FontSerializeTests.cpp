// The font's stored form: bytes against streams built field by field, the type tree, the remap
// order, write-read-write, the read's handling of dynamic fonts, sizes and counts, and a sweep of
// every damaged form of a stored font.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Text/FontTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using fonttest::FontTest;
using fonttest::Record;

// A stream built value by value, little-endian, as the stored form lays it out.
class StreamBuilder
{
public:
    // The number writers copy the value's bytes from memory, so the stream is little-endian only
    // on a little-endian host.
    StreamBuilder& Int(int32_t value) { return Raw(&value, 4); }
    StreamBuilder& UInt(uint32_t value) { return Raw(&value, 4); }
    StreamBuilder& Float(float value) { return Raw(&value, 4); }
    StreamBuilder& U16(uint16_t value) { return Raw(&value, 2); }
    StreamBuilder& Byte(uint8_t value) { return Raw(&value, 1); }
    // Pads with zeros up to a multiple of 4, counted from the start of the whole stream and not
    // from the start of the field.
    StreamBuilder& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // The length counts the text alone, without the padding. "Hello" takes 4 + 5 + 3 = 12 bytes
    // and an empty string 4.
    StreamBuilder& String(const std::string& text)
    {
        Int(int32_t(text.size()));
        Raw(text.data(), text.size());
        return Align();
    }
    StreamBuilder& Reference(int32_t fileID, int32_t pathID) { return Int(fileID).Int(pathID); }
    // 4 for the index, 32 for the two rectangles, 4 for the width and 1 for the flag make 41
    // bytes, padded to 44. The record's size and lastUsedFrame are memory-only and are left out.
    StreamBuilder& Record(const CharacterInfo& record)
    {
        UInt(record.index);
        for (const Rectf& rect : {record.uv, record.vert})
            Float(rect.x).Float(rect.y).Float(rect.width).Float(rect.height);
        Float(record.width).Byte(record.flipped ? 1 : 0);
        return Align();
    }
    StreamBuilder& Raw(const void* data, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
        return *this;
    }

    // Its size is the current write position, which Align depends on.
    std::vector<uint8_t> bytes;
};

// The defaults are those of a newly made font, so StoredFont().Bytes() is what such a font must
// write. A test sets only the fields it is about and compares the whole stream. Changing a default
// in Font means changing it here too.
struct StoredFont
{
    std::string name = "";
    int32_t asciiStartOffset = 0;
    float kerning = 1.0f;
    float lineSpacing = 0.1f;
    int32_t characterSpacing = 1;
    int32_t characterPadding = 0;
    int32_t convertCase = 0;
    int32_t material = 0;
    std::vector<CharacterInfo> records;
    int32_t texture = 0;
    // Written in the order listed, without sorting. For a stream to come back identical after a
    // read and a write, the pairs have to be listed in the order the font's map writes them, which
    // is ascending by first and then second character.
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, float>> kerningValues;
    float pixelScale = 0.1f;
    std::string fontData;
    // Stored as a float, although the font hands it out as a whole number.
    float fontSize = 0.0f;
    float ascent = 0.0f;
    uint32_t defaultStyle = 0;
    std::vector<std::string> names;
    std::vector<int32_t> fallbacks;
    int32_t renderingMode = 0;

    // References as instance IDs: the stream of a transfer without file references.
    std::vector<uint8_t> Bytes() const
    {
        // The order of the calls below is the stored layout itself, so a field moved here no
        // longer matches the font.
        StreamBuilder s;
        s.String(name);
        s.Int(asciiStartOffset).Float(kerning).Float(lineSpacing).Int(characterSpacing).Int(characterPadding);
        s.Int(convertCase).Reference(material, 0);
        s.Int(int32_t(records.size()));
        for (const CharacterInfo& record : records)
            s.Record(record);
        s.Reference(texture, 0);
        s.Int(int32_t(kerningValues.size()));
        for (const auto& [pair, value] : kerningValues)
            s.U16(pair.first).U16(pair.second).Float(value);
        // The align adds nothing here, since whatever comes before the scale already ends on a
        // multiple of 4. It mirrors the align mark the type tree gives this field.
        s.Float(pixelScale).Align();
        // The one block of raw bytes without a fixed length: 10 bytes of data are followed by 2
        // zeros, so that the font size starts on a multiple of 4.
        s.Int(int32_t(fontData.size())).Raw(fontData.data(), fontData.size()).Align();
        s.Float(fontSize).Float(ascent).UInt(defaultStyle);
        s.Int(int32_t(names.size()));
        for (const std::string& fontName : names)
            s.String(fontName);
        s.Int(int32_t(fallbacks.size()));
        for (int32_t fallback : fallbacks)
            s.Reference(fallback, 0);
        // Also adds nothing, as each reference takes 8 bytes. The type tree marks the fallback
        // list as aligned.
        s.Align().Int(renderingMode);
        return s.bytes;
    }
};

// Each field is given a value other than its default, so one that is skipped on reading or writing
// shows up as a difference. ConvertCase is 1 and not the dynamic value, because a dynamic font
// would drop the records.
StoredFont FullStaticFont()
{
    StoredFont stored;
    stored.name = "Sans";
    stored.asciiStartOffset = 32;
    stored.kerning = 1.5f;
    stored.lineSpacing = 18.0f;
    stored.characterSpacing = 2;
    stored.characterPadding = 1;
    stored.convertCase = 1;
    stored.material = 5;
    stored.records = {Record(33, 1), Record(34, 2, true), Record(400, 3)};
    stored.texture = 6;
    stored.kerningValues = {{{65, 86}, -1.5f}, {{65, 87}, -1.0f}, {{70, 65}, -0.5f}, {{84, 111}, -2.0f}, {{86, 65}, -1.5f}};
    stored.pixelScale = 0.25f;
    // Ten bytes, not a multiple of 4, so that the padding after the data is exercised.
    stored.fontData = std::string("0123456789");
    stored.fontSize = 16.0f;
    stored.ascent = 12.5f;
    stored.defaultStyle = 2;
    // Lengths of 5, 4 and 0 cover a padded name, one that needs no padding and an empty one.
    stored.names = {"Arial", "Abcd", ""};
    stored.fallbacks = {42, 7};
    stored.renderingMode = 3;
    return stored;
}

class FontSerialize : public FontTest
{
protected:
    // With a font passed in, the stream is read over what that font already holds, which shows
    // what a read keeps and what it replaces. Without one, a new font is read into.
    Font* Read(const std::vector<uint8_t>& bytes, Font* into = nullptr)
    {
        Font* font = into != nullptr ? into : New();
        ReadObjectFromBuffer(*font, bytes, 0);
        return font;
    }
};

TEST_F(FontSerialize, AnEmptyFontTakes80BytesAfterItsName)
{
    Font* font = New();
    const std::vector<uint8_t> bytes = Write(*font);
    // The 80 bytes are 24 for six scalars, 8 for the material, 4 for the record count, 8 for the
    // texture, 4 for the kerning count, 4 for the pixel scale, 4 for the data length, 12 for size,
    // ascent and style, 4 each for the name and fallback counts and 4 for the rendering mode. The
    // other 4 are the length of the empty name.
    EXPECT_EQ(bytes.size(), 4u + 80u);
    EXPECT_EQ(bytes, StoredFont().Bytes());
}

TEST_F(FontSerialize, EveryFieldIsWrittenInItsPlaceAndReadBackTheSame)
{
    const StoredFont stored = FullStaticFont();
    // The parts added up below come to 312 bytes. Checking the size first tells a mistake in the
    // builder from one in the font.
    const std::vector<uint8_t> golden = stored.Bytes();
    // 80 + 44 R + 8 K + D + pad(D) + names (4 + L + pad(L)) + 8 F, after the 8-byte name.
    EXPECT_EQ(golden.size(), 8u + 80u + 44 * 3 + 8 * 5 + 10 + 2 + (4 + 5 + 3) + (4 + 4) + 4 + 8 * 2);

    Font* font = Read(golden);
    // A well-formed stream must be read without any message, so whatever was logged is reported as
    // a failure.
    for (const auto& entry : log.Entries())
        ADD_FAILURE() << entry.message;
    EXPECT_STREQ(font->GetName(), "Sans");
    EXPECT_EQ(font->GetAsciiStartOffset(), 32);
    EXPECT_EQ(font->GetKerning(), 1.5f);
    EXPECT_EQ(font->GetCharacterPadding(), 1);
    EXPECT_EQ(font->GetConvertCase(), 1);
    EXPECT_EQ(font->GetMaterial().GetInstanceID(), 5);
    EXPECT_EQ(font->GetTexture().GetInstanceID(), 6);
    ASSERT_EQ(font->GetCharacterRects().Size(), 3u);
    EXPECT_TRUE(font->GetCharacterRects()[1].flipped);
    EXPECT_EQ(font->GetCharacterRects()[2].vert, stored.records[2].vert);
    ASSERT_EQ(font->GetKerningValues().size(), 5u);
    EXPECT_EQ(font->GetKerningValues().Find(84, 111), -2.0f);
    // A pair that is not in the map gives a kerning of 0.
    EXPECT_EQ(font->GetKerningValues().Find(84, 112), 0.0f);
    EXPECT_EQ(std::string(font->GetFontData().begin(), font->GetFontData().end()), "0123456789");
    EXPECT_EQ(font->GetFontSize(), 16);
    EXPECT_EQ(font->GetAscent(), 12.5f);
    EXPECT_EQ(font->GetDefaultStyle(), 2u);
    EXPECT_EQ(font->GetFontNames(), stored.names);
    ASSERT_EQ(font->GetFallbackFonts().Size(), 2u);
    EXPECT_EQ(font->GetFallbackFonts()[0].GetInstanceID(), 42);
    EXPECT_EQ(font->GetFontRenderingMode(), 3);

    // Comparing the whole stream also covers the fields that have no check of their own above,
    // such as the line spacing and the pixel scale.
    EXPECT_EQ(Write(*font), golden);
}

TEST_F(FontSerialize, PaddingFollowsNamesFontDataAndRecordsOnly)
{
    // A 5-byte name takes 3 zero bytes, a 4-byte name none, an empty one 4 bytes in all; 10 bytes
    // of data 2; a flipped record ends with 1 and three zeros; kerning entries take 8 bytes.
    const StoredFont stored = FullStaticFont();
    const std::vector<uint8_t> bytes = stored.Bytes();
    // The first record starts at 44: 8 for the name "Sans", 24 for the scalars, 8 for the material
    // and 4 for the count.
    const size_t records = 8 + 24 + 8 + 4;
    // The second record starts 44 bytes further on. Its flag is at offset 40, after the index (4),
    // the rectangles (32) and the width (4).
    EXPECT_EQ(bytes[records + 44 + 40], 1);
    EXPECT_EQ(bytes[records + 44 + 41], 0);
    EXPECT_EQ(bytes[records + 44 + 43], 0);
    EXPECT_EQ(bytes[records + 40], 0);
    Font* font = Read(bytes);
    EXPECT_EQ(Write(*font), bytes);

    StoredFont oneName;
    oneName.names = {"Hello"};
    const std::vector<uint8_t> helloBytes = oneName.Bytes();
    // The empty font's 84 bytes plus 12 for "Hello" make 96. The count of the names is already
    // among the 80.
    EXPECT_EQ(helloBytes.size(), 4u + 80u + 12u);
    EXPECT_EQ(Write(*Read(helloBytes)), helloBytes);
}

TEST_F(FontSerialize, ADynamicFontNeverStoresItsRecords)
{
    Font* font = New();
    font->SetConvertCase(Font::kDynamicConvertCase);
    // At 44 bytes each these would add 13,200 bytes to the stream, while the expected one has a
    // record count of 0.
    for (uint32_t i = 0; i < 300; ++i)
        font->GetCharacterRects().PushBack(Record(i, float(i)));
    StoredFont expected;
    expected.convertCase = Font::kDynamicConvertCase;
    EXPECT_EQ(Write(*font), expected.Bytes());

    // Stored records of a dynamic font are read past and dropped; the font's own stay.
    StoredFont stored;
    // ConvertCase comes before the records in the stream, so the reader knows that the font is
    // dynamic when it reaches them.
    stored.convertCase = Font::kDynamicConvertCase;
    stored.records = {Record(1, 1), Record(2, 2)};
    // The last field of the stream. It comes out as 77 only if everything before it was consumed
    // to the byte.
    stored.renderingMode = 77;
    Font* reader = New();
    reader->SetConvertCase(Font::kDynamicConvertCase);
    reader->GetCharacterRects().PushBack(Record(9, 9));
    Read(stored.Bytes(), reader);
    ASSERT_EQ(reader->GetCharacterRects().Size(), 1u);
    EXPECT_EQ(reader->GetCharacterRects()[0].index, 9u);
    EXPECT_EQ(reader->GetFontRenderingMode(), 77); // the 4 + 88 bytes were consumed
}

TEST_F(FontSerialize, TheStoredSizeIsAFloatTruncatedAndSaturated)
{
    struct Case
    {
        float stored;
        int32_t size;
    };
    // Fractions are cut towards zero, so -3.5 gives -3. NaN gives 0, and values outside the int32
    // range stop at its nearer end, where a plain cast would be undefined.
    const Case cases[] = {
        {12.9f, 12},   {-3.5f, -3}, {16.0f, 16}, {std::nanf(""), 0},
        {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN},
        {2147483520.0f, 2147483520}, // the largest float below 2^31
    };
    for (const Case& c : cases)
    {
        StoredFont stored;
        stored.fontSize = c.stored;
        EXPECT_EQ(Read(stored.Bytes())->GetFontSize(), c.size) << c.stored;
    }
    // The other direction: the whole number 16 is written as the float 16.0.
    Font* font = New();
    font->SetFontSize(16);
    StoredFont expected;
    expected.fontSize = 16.0f;
    EXPECT_EQ(Write(*font), expected.Bytes());
}

TEST_F(FontSerialize, ReadArraysHoldNoSpareRoomAndKeepWhatIsNotStored)
{
    Font* font = New();
    for (uint32_t i = 0; i < 5; ++i)
    {
        CharacterInfo record = Record(i, float(i));
        // Gives each record its own size, so record 2 holds 22 and can be recognised after the
        // read.
        record.size = 20 + int32_t(i);
        record.lastUsedFrame = 7;
        font->GetCharacterRects().PushBack(record);
    }
    StoredFont stored;
    stored.records = {Record(100, 1), Record(101, 2), Record(102, 3)};
    // Three records are read over five. The array has to shrink in capacity as well, while records
    // 0 to 2 are overwritten in place.
    Read(stored.Bytes(), font);
    ASSERT_EQ(font->GetCharacterRects().Size(), 3u);
    EXPECT_EQ(font->GetCharacterRects().Capacity(), 3u);
    EXPECT_EQ(font->GetCharacterRects()[2].index, 102u);
    // Records that existed keep their memory-only members.
    EXPECT_EQ(font->GetCharacterRects()[2].size, 22);
    EXPECT_EQ(font->GetCharacterRects()[2].lastUsedFrame, 7);

    // The same font is read into again, now with data and a fallback, whose arrays must also be
    // allocated to the exact count.
    stored.fontData = "abcdefg";
    stored.fallbacks = {3};
    Read(stored.Bytes(), font);
    EXPECT_EQ(font->GetFontData().Capacity(), 7u);
    EXPECT_EQ(font->GetFallbackFonts().Capacity(), 1u);
}

TEST_F(FontSerialize, ReferencesTravelAsInstanceIDsWithoutFileReferences)
{
    Font* font = New();
    font->SetMaterial(PPtr<Material>(42));
    StoredFont expected;
    expected.material = 42;
    // The material's instance ID goes into the file ID field, with a path ID of 0.
    EXPECT_EQ(Write(*font), expected.Bytes());
    EXPECT_EQ(Read(expected.Bytes())->GetMaterial().GetInstanceID(), 42);
    // (0, 0) is the null reference; a path ID is ignored.
    StoredFont nullReference;
    std::vector<uint8_t> bytes = nullReference.Bytes();
    // This is 44: the texture's reference starts at 40, after the empty name, the scalars, the
    // material and the record count, and its path ID is 4 bytes further on.
    const size_t texturePathID = 4 + 24 + 8 + 4 + 4;
    // The file ID stays 0, so the reference has to read as null in spite of the path ID of 9.
    bytes[texturePathID] = 9;
    EXPECT_TRUE(Read(bytes)->GetTexture().IsNull());
}

TEST_F(FontSerialize, CountsTheDataCannotHoldAreRefusedBeforeAnythingIsMade)
{
    // Each count claims far more than the bytes after it; the read refuses it, makes nothing of
    // that size and reads the rest as zeros.
    // Offsets in a font with an empty name: 4 for the name, 24 for six scalars, 8 for the material.
    const size_t recordCount = 4 + 24 + 8;
    // The kerning count follows the record count (4) and the texture (8), which puts it at 36 + 4
    // + 8 = 48.
    const size_t kerningCount = recordCount + 4 + 8;
    for (size_t at : {recordCount, kerningCount})
        for (int32_t count : {1000, 0x7FFFFFFF, -1})
        {
            // A fresh stream for each count, so that only one of the two is damaged at a time.
            std::vector<uint8_t> bytes = StoredFont().Bytes();
            std::memcpy(&bytes[at], &count, 4);
            Font* font = Read(bytes);
            EXPECT_TRUE(font->GetCharacterRects().Empty());
            EXPECT_EQ(font->GetKerningValues().size(), 0u);
            // The claimed count must not have been reserved: 1000 records would show as a capacity
            // of 1000.
            EXPECT_LE(font->GetCharacterRects().Capacity(), 1u);
            EXPECT_TRUE(font->GetTexture().IsNull());
        }
    // A record count that would fit at one byte per record, but not at 44.
    StoredFont stored;
    // The 200 bytes make the stream 284 long, which leaves 244 after the record count at 36. Ten
    // records would pass a check of one byte each but need 440, so the check has to use the stored
    // size of a record.
    stored.fontData = std::string(200, 'x');
    std::vector<uint8_t> bytes = stored.Bytes();
    const int32_t count = 10;
    std::memcpy(&bytes[recordCount], &count, 4);
    Font* font = Read(bytes);
    EXPECT_TRUE(font->GetCharacterRects().Empty());
    // The reader stops there: what follows reads as zeros.
    EXPECT_TRUE(font->GetFontData().Empty());
    EXPECT_EQ(font->GetPixelScale(), 0.0f);
}

TEST_F(FontSerialize, RemappingVisitsTheMaterialTheTextureAndEachFallbackInOrder)
{
    // Notes each ID with its flags in the order of the calls and answers with the ID plus 100, so
    // a reference that was replaced can be told from one that was not.
    struct Recorder : GenerateIDFunctor
    {
        int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            calls.emplace_back(instanceID, metaFlags);
            return instanceID + 100;
        }
        std::vector<std::pair<int32_t, uint32_t>> calls;
    };
    Font* font = Read(FullStaticFont().Bytes());
    const std::vector<uint8_t> before = Write(*font);

    Recorder recorder;
    // With false the functor sees the references but its answers are not stored, as the unchanged
    // stream below confirms. The second pass, with true, stores them.
    PPtrRemapTransfer visit(0, false);
    visit.SetFunctor(&recorder);
    font->VirtualTransfer(visit);
    // The material comes with flags 0 and the texture and fallbacks with 1, the same flags the
    // type tree lists for them.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{5, 0}, {6, 1}, {42, 1}, {7, 1}};
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(Write(*font), before);

    Recorder writer;
    PPtrRemapTransfer remap(0, true);
    remap.SetFunctor(&writer);
    font->VirtualTransfer(remap);
    EXPECT_EQ(font->GetMaterial().GetInstanceID(), 105);
    EXPECT_EQ(font->GetTexture().GetInstanceID(), 106);
    EXPECT_EQ(font->GetFallbackFonts()[1].GetInstanceID(), 107);
    // The kerning map holds no references and has to come through the remap whole.
    EXPECT_EQ(font->GetKerningValues().size(), 5u);
}

// Level, name, type, byte size, meta flags without the align marks, aligned, version.
void DescribeNodes(const TypeTreeNode& node, int level, std::vector<std::string>& lines)
{
    // A byte size of -1 means that the size varies with the content. Of the two bits masked out of
    // the flags, 0x4000 is printed as "aligned" and 0x8000 is not printed. Version 1 is left out
    // of the line.
    lines.push_back(std::to_string(level) + " " + node.m_Name + " " + node.m_Type + " " +
                    std::to_string(node.m_ByteSize) + " " + std::to_string(node.m_MetaFlags & ~0xC000u) +
                    ((node.m_MetaFlags & 0x4000u) != 0 ? " aligned" : "") +
                    (node.m_Version != 1 ? " v" + std::to_string(node.m_Version) : ""));
    // Children follow their parent directly and in order, so the list of lines reads like the
    // stored layout from top to bottom.
    for (const TypeTreeNode& child : node.m_Children)
        DescribeNodes(child, level + 1, lines);
}

TEST_F(FontSerialize, TheTypeTreeDescribesEveryFieldWithItsFlags)
{
    // Sizes leave out the padding: CharacterInfo is 41 although a record takes 44 bytes, and the
    // aligned mark on flipped accounts for the other 3. A string carries its mark on the inner
    // Array, while m_FontData carries it on the vector itself.
    const std::vector<std::string> expected = {
        "0 Base Font -1 0 v4",
        "1 m_Name string -1 1",
        "2 Array Array -1 1 aligned",
        "3 size int 4 1",
        "3 data char 1 1",
        "1 m_AsciiStartOffset int 4 0",
        "1 m_Kerning float 4 0",
        "1 m_LineSpacing float 4 0",
        "1 m_CharacterSpacing int 4 0",
        "1 m_CharacterPadding int 4 0",
        "1 m_ConvertCase int 4 0",
        "1 m_DefaultMaterial PPtr<Material> 8 0",
        "2 m_FileID int 4 1",
        "2 m_PathID int 4 1",
        "1 m_CharacterRects vector -1 0",
        "2 Array Array -1 0",
        "3 size int 4 0",
        "3 data CharacterInfo 41 0 v2",
        "4 index unsigned int 4 0",
        "4 uv Rectf 16 0 v2",
        "5 x float 4 0",
        "5 y float 4 0",
        "5 width float 4 0",
        "5 height float 4 0",
        "4 vert Rectf 16 0 v2",
        "5 x float 4 0",
        "5 y float 4 0",
        "5 width float 4 0",
        "5 height float 4 0",
        "4 width float 4 0",
        "4 flipped bool 1 0 aligned",
        "1 m_Texture PPtr<Texture> 8 1",
        "2 m_FileID int 4 1",
        "2 m_PathID int 4 1",
        "1 m_KerningValues map -1 1",
        "2 Array Array -1 1",
        "3 size int 4 1",
        "3 data pair 8 1",
        "4 first pair 4 1",
        "5 first UInt16 2 1",
        "5 second UInt16 2 1",
        "4 second float 4 1",
        "1 m_PixelScale float 4 1 aligned",
        "1 m_FontData vector -1 1 aligned",
        "2 Array Array -1 1",
        "3 size int 4 1",
        "3 data char 1 1",
        "1 m_FontSize float 4 1",
        "1 m_Ascent float 4 1",
        "1 m_DefaultStyle unsigned int 4 1",
        "1 m_FontNames vector -1 1",
        "2 Array Array -1 1",
        "3 size int 4 1",
        "3 data string -1 1",
        "4 Array Array -1 1 aligned",
        "5 size int 4 1",
        "5 data char 1 1",
        "1 m_FallbackFonts vector -1 1 aligned",
        "2 Array Array -1 1",
        "3 size int 4 1",
        "3 data PPtr<Font> 8 1",
        "4 m_FileID int 4 1",
        "4 m_PathID int 4 1",
        "1 m_FontRenderingMode int 4 0",
    };
    // A dynamic font writes no records but must still describe them, so both kinds share one tree.
    for (int32_t convertCase : {0, Font::kDynamicConvertCase})
    {
        Font* font = Read(FullStaticFont().Bytes());
        font->SetConvertCase(convertCase);
        TypeTreeNode tree;
        GenerateObjectTypeTree(*font, tree, 0);
        std::vector<std::string> lines;
        DescribeNodes(tree, 0, lines);
        ASSERT_EQ(lines.size(), expected.size()) << tree.Dump();
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], expected[i]) << i;
        // Describing the font must not change it, although it goes through the same fields as a
        // read.
        EXPECT_EQ(font->GetFontSize(), 16);
    }
}

// Every damaged form of a stored static font and of a dynamic one reads, wakes, answers queries
// and writes again without a crash, a leak or an allocation beyond its size.
class FontStoredFormSweep : public FontSerialize
{
};

TEST_F(FontStoredFormSweep, EveryDamagedFormReadsWakesAndWritesCleanly)
{
    StoredFont dynamicFont = FullStaticFont();
    dynamicFont.convertCase = Font::kDynamicConvertCase;
    // One stored record is enough to take the reader through the path that reads past the records
    // of a dynamic font.
    dynamicFont.records.resize(1);
    for (const StoredFont& stored : {FullStaticFont(), dynamicFont})
    {
        ovrintest::ForEachDamagedForm(stored.Bytes(), [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
            // Made here and deleted at the end of the call, so the fonts of the many forms do not
            // pile up during the sweep.
            Font* font = CreateObjectFromCode<Font>();
            ReadObjectFromBuffer(*font, bytes, 0);
            // Waking comes after the read and before the queries, so whatever it sets up is built
            // from the damaged values.
            font->AfterLoad(1);
            const uint16_t text[] = {'A', 0x4E2D, 0x20};
            // The size is the one that was read, which damage can turn into zero, a negative or a
            // huge number.
            font->RequestCharactersInTexture(text, font->GetFontSize(), 0);
            // 400 is the index of a record in the undamaged static font, 0x4E2D is a Chinese
            // character and -1 is no character at all.
            for (int32_t c : {int32_t('A'), int32_t('b'), 0x4E2D, 400, -1})
            {
                font->HasCharacterInTexture(c, 0, 0);
                font->GetCharacterAdvance(c, 12, 1);
                font->GetLineSpacing(c);
            }
            std::vector<uint8_t> rewritten;
            WriteObjectToBuffer(*font, rewritten, 0);
            // The records may take no more room than the form had bytes, plus 44 for one more
            // record, however large the damaged count is.
            ASSERT_LE(font->GetCharacterRects().Capacity() * kStoredCharacterInfoSize, bytes.size() + 44) << what;
            // Each byte of font data takes one byte of the stream, so the capacity can never
            // exceed the length of the form.
            ASSERT_LE(font->GetFontData().Capacity(), bytes.size()) << what;
            Object::DeleteObject(font);
        });
    }
}
}
