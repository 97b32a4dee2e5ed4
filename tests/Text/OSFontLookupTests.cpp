/*
 * Checks how installed font files become an index keyed by family and style, and how a lookup
 * walks from requested names to an opened FreeType face. Expected values come from outside tools,
 * from known font files in the system folders, or from temporary folders filled by the test.
 * Opened faces collect in a FontFaceMap that the caller owns, so tests that fill one also destroy
 * it while their engine is in scope. The style in a key is a bit set: 1 is bold, 2 is italic, 3 is
 * both and 0 is plain.
 */
#include "Platform/Fonts/InstalledFonts.h"
#include "tests/Support/TestSupport.h"
#include "tests/Text/FontFaceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

using namespace facetest;

namespace
{
// One face as ftdump prints it; style stays empty when no style line follows the family.
struct ToolFace
{
    std::string family;
    std::string style;
};

// ftdump's face count and its family and style per face.
std::vector<ToolFace> FtdumpFaces(const std::string& path, int& faceCount)
{
    const std::string output = ovrintest::RunCommandOutput("ftdump '" + path + "' 2>&1");
    std::smatch match;
    // A search rather than a full match, so both "There is 1 face" and "There are 2 faces" yield
    // their number. Output without such a line gives 0, which the caller's count comparison then
    // reports.
    faceCount = std::regex_search(output, match, std::regex("There (?:are|is) ([0-9]+) face")) ? std::stoi(match[1]) : 0;
    std::vector<ToolFace> faces;
    std::istringstream lines(output);
    std::string line;
    const std::regex entry("^\\s+(family|style):\\s+(.*)$");
    while (std::getline(lines, line))
    {
        if (!std::regex_match(line, match, entry))
            continue;
        // A family line opens a new face and a style line fills in the latest one, so the order of
        // the output decides the pairing. A style line before the first family is ignored.
        if (match[1] == "family")
            faces.push_back(ToolFace{match[2], ""});
        else if (!faces.empty())
            faces.back().style = match[2];
    }
    return faces;
}

// fc-scan's first family of each face, by face index.
std::vector<std::string> FcScanFamilies(const std::string& path)
{
    // Each line has the form index, bar, family, such as "1|WenQuanYi Micro Hei Mono". The doubled
    // backslash passes \n through for fc-scan to turn into the line end.
    std::istringstream lines(
        ovrintest::RunCommandOutput("fc-scan --format '%{index}|%{family[0]}\\n' '" + path + "' 2>/dev/null"));
    std::vector<std::string> families;
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t bar = line.find('|');
        const size_t index = std::stoul(line.substr(0, bar));
        // Lines may arrive in any index order: index 1 arriving first grows an empty list to two
        // entries and leaves entry 0 an empty string until its own line comes.
        if (index >= families.size())
            families.resize(index + 1);
        families[index] = line.substr(bar + 1);
    }
    return families;
}

// Folder names as the shell gives them: a null-terminated array over strings it keeps.
struct FolderList
{
    std::vector<std::string> folders;
    // Points into the strings of folders, so folders must stay unchanged once this is filled, and
    // the object must outlive every reader of the array.
    std::vector<const char*> list;

    explicit FolderList(std::vector<std::string> names) : folders(std::move(names))
    {
        for (const std::string& folder : folders)
            list.push_back(folder.c_str());
        list.push_back(nullptr);
    }
    const char* const* data() const { return list.data(); }
};

// Throws when the source or the target's parent folder is missing, so subfolders have to be
// created before files are copied into them.
void CopyFont(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// Four files of the family "DejaVu Sans": two fall on style 1 and two on style 0, which gives the
// tie-break test its rivals for one key.
const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kDejaVuSansCondensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
const char* const kDejaVuSansBook = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSansExtraLight = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
} // namespace

TEST(OSFontLookup, InstalledFoldersAreLeavesHoldingTheFonts)
{
    const std::vector<std::string>& folders = InstalledFontDirectories();
    ASSERT_FALSE(folders.empty());
    EXPECT_TRUE(std::is_sorted(folders.begin(), folders.end()));
    for (const char* file : {kLiberationSansPath, kWenQuanYiPath})
    {
        const std::string folder = std::filesystem::path(file).parent_path();
        EXPECT_NE(std::find(folders.begin(), folders.end(), folder), folders.end()) << folder;
    }
    // The C array must mirror the vector in content and order, with a null right after the last
    // folder.
    const char* const* list = InstalledFontDirectoryList();
    for (const std::string& folder : folders)
        EXPECT_EQ(*list++, folder);
    EXPECT_EQ(*list, nullptr);
}

TEST(OSFontLookup, FallbackFamiliesAreReplacedByInstalledOnesThenTheSansSerifFirsts)
{
    ScopedFontEngine engine;
    const std::vector<std::string>& names = GetFallbackFontNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Liberation Sans") << "Arial";
    EXPECT_EQ(MatchFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(FirstSansSerifFamilyForLanguage("zh-cn"), "WenQuanYi Micro Hei");
    EXPECT_NE(std::find(names.begin(), names.end(), "WenQuanYi Micro Hei"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), FirstSansSerifFamilyForLanguage("en")), names.end());
    // Several wanted families can be replaced by the same installed one, so each name must also
    // occur just once.
    for (const std::string& name : names)
    {
        EXPECT_TRUE(IsInstalledFontFamily(name)) << name;
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
}

// Every face of every installed file as the index reads it, against ftdump and fc-scan.
TEST(OSFontLookup, InstalledFaceNamesAndCountsAgreeWithFtdumpAndFcScan)
{
    ScopedFontEngine engine;
    std::vector<std::string> files;
    CollectOSFontFiles(files);
    ASSERT_FALSE(files.empty());
    EXPECT_NE(std::find(files.begin(), files.end(), kWenQuanYiPath), files.end());
    for (const std::string& file : files)
    {
        int toolCount = 0;
        const std::vector<ToolFace> toolFaces = FtdumpFaces(file, toolCount);
        const std::vector<std::string> fcFamilies = FcScanFamilies(file);
        // Starts at 1 so that face 0 is read at all; the call then sets the real count. For a
        // two-face collection the first pass raises it to 2 and the loop goes on to face 1.
        int faceCount = 1;
        for (int face = 0; face < faceCount; ++face)
        {
            std::string family, style;
            int styleFlags = 0, faceFlags = 0;
            ASSERT_TRUE(ReadOSFontFaceInfo(file, family, style, styleFlags, faceFlags, face, faceCount)) << file;
            // Stops the test before the indexing below can run past a tool's shorter list.
            ASSERT_LT(size_t(face), toolFaces.size()) << file;
            EXPECT_EQ(family, toolFaces[face].family) << file << " #" << face;
            EXPECT_EQ(style, toolFaces[face].style) << file << " #" << face;
            ASSERT_LT(size_t(face), fcFamilies.size()) << file;
            EXPECT_EQ(family, fcFamilies[face]) << file << " #" << face;
        }
        EXPECT_EQ(faceCount, toolCount) << file;
    }
    // The two-face collection is indexed face by face.
    BuildOSFontIndex();
    const OSFontIndex& index = *GetOSFontIndex();
    ASSERT_EQ(index.count(FontFaceKey{"WenQuanYi Micro Hei Mono", 0}), 1u);
    EXPECT_EQ(index.at(FontFaceKey{"WenQuanYi Micro Hei Mono", 0}).faceIndex, 1);
    EXPECT_EQ(index.at(FontFaceKey{"WenQuanYi Micro Hei", 0}).faceIndex, 0);
    EXPECT_EQ(index.at(FontFaceKey{"Liberation Sans", 3}).path,
              "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf");
}

// Which of several faces with one family and style the index keeps, and which entries it skips.
TEST(OSFontLookup, FixtureFolderShowsTheCanonicalStyleTieBreakAndTheSkippedEntries)
{
    ovrintest::TemporaryFolder first, second;
    // "Condensed Bold" visited first, "Bold" later: the canonical one replaces it.
    CopyFont(kDejaVuSansCondensedBold, first.File("a-condensed-bold.ttf"));
    // The upper-case extension shows that extensions match without regard to case.
    CopyFont(kDejaVuSansBold, first.File("b-bold.TTF"));
    // "Book" and "ExtraLight", both plain and neither "Regular": the first visited stays.
    CopyFont(kDejaVuSansExtraLight, first.File("c-extralight.ttf"));
    CopyFont(kDejaVuSansBook, first.File("d-book.ttf"));
    // Two canonical "Regular" faces: the later folder's wins.
    CopyFont(kLiberationSansPath, first.File("e-regular.otf"));
    CopyFont(kLiberationSansPath, second.File("regular.ttc"));
    // Never indexed: a dot file, a backup, a subfolder's file, a name without a font extension.
    CopyFont(kLiberationSansBoldPath, first.File(".hidden.ttf"));
    CopyFont(kLiberationSansBoldPath, first.File("backup.ttf~"));
    CopyFont(kLiberationSansBoldPath, first.File("bold.ttf.txt"));
    std::filesystem::create_directory(first.File("sub"));
    CopyFont(kLiberationSansBoldPath, first.File("sub/bold.ttf"));
    CopyFont(kLiberationSansBoldPath, first.File("sub.ttf~"));
    // A folder whose own name ends in a font extension must be neither taken for a font nor
    // entered.
    std::filesystem::create_directory(first.File("folder.ttf"));
    CopyFont(kLiberationSansBoldPath, first.File("folder.ttf/bold.ttf"));

    // The third folder does not exist: it adds no files, yet the directory list checked at the end
    // still names it.
    const FolderList folders({first.Path(), second.Path(), first.File("missing")});
    ScopedFontEngine engine(folders.data());
    BuildOSFontIndex();
    const OSFontIndex& index = *GetOSFontIndex();
    EXPECT_EQ(index.at(FontFaceKey{"DejaVu Sans", 1}).path, first.File("b-bold.TTF"));
    EXPECT_EQ(index.at(FontFaceKey{"DejaVu Sans", 0}).path, first.File("c-extralight.ttf"));
    EXPECT_EQ(index.at(FontFaceKey{"Liberation Sans", 0}).path, second.File("regular.ttc"));
    // Only the skipped entries hold the bold Liberation Sans, so a count of zero proves that none
    // of them was indexed.
    EXPECT_EQ(index.count(FontFaceKey{"Liberation Sans", 1}), 0u);
    // Six files share three keys: DejaVu Sans bold, DejaVu Sans plain and Liberation Sans plain.
    EXPECT_EQ(index.size(), 3u);
    std::vector<std::string> files;
    CollectOSFontFiles(files);
    // The file list keeps the files that lost their key to another, in folder order and by name
    // within a folder.
    EXPECT_EQ(files, (std::vector<std::string>{first.File("a-condensed-bold.ttf"), first.File("b-bold.TTF"),
                                               first.File("c-extralight.ttf"), first.File("d-book.ttf"),
                                               first.File("e-regular.otf"), second.File("regular.ttc")}));
    EXPECT_EQ(GetOSFontDirectories(), (std::vector<std::string>{first.Path(), second.Path(), first.File("missing")}));
}

TEST(OSFontLookup, SearchOrderGoesThroughNamesVariantsStylesAndFallbacks)
{
    ScopedFontEngine engine;
    FontFaceMap faces;
    const std::vector<std::string> styledName{"Liberation Sans Bold Italic"};
    FT_Face face = FindFontFaceForNames(faces, styledName, {}, 0, 'A');
    ASSERT_NE(face, nullptr);
    // The request had style 0; the words "Bold Italic" were split off the name and became 1 + 2 =
    // 3, and the face is stored under that split key.
    EXPECT_EQ(faces.count(FontFaceKey{"Liberation Sans", 3}), 1u);
    EXPECT_EQ(face, faces.at(FontFaceKey{"Liberation Sans", 3}));
    // A bold request of a name that says Bold stays bold.
    EXPECT_EQ(FindFontFaceForNames(faces, {"Liberation Sans Bold"}, {}, 1, 'A'),
              FindFontFaceForNames(faces, {"Liberation Sans"}, {}, 1, 'A'));
    // Italic of a family with only a plain face: the plain face.
    FT_Face wqy = FindFontFaceForNames(faces, {"WenQuanYi Micro Hei"}, {}, 2, 0x4E2D);
    EXPECT_EQ(wqy, faces.at(FontFaceKey{"WenQuanYi Micro Hei", 0}));
    // Chinese for a font whose names have no Chinese face comes from the fallback families.
    FT_Face chinese = FindFontFaceForNames(faces, {"Liberation Sans"}, {}, 0, 0x4E2D);
    // The same FT_Face pointer, so the face already in the map was reused, not opened a second
    // time.
    EXPECT_EQ(chinese, wqy);
    // Nobody has it.
    EXPECT_EQ(FindFontFaceForNames(faces, {"Liberation Sans"}, {}, 0, 0x10FFFD), nullptr);
    // The map goes before the engine leaves scope, since a FreeType face must not be used once its
    // library is gone.
    DestroyFontFaceMap(faces);
}

TEST(OSFontLookup, FallbackFontMapsAnswerBeforeTheIndexAndAFailedOpenIsNotRetried)
{
    ScopedFontEngine engine;
    LoadedFontData fallback(kLiberationSansBoldPath, {"Own Family"});
    // The null entry checks that a fallback without a map is passed over and the next one still
    // searched.
    const FontFaceMap* fallbackMaps[] = {nullptr, &fallback.faces};
    FontFaceMap faces;
    EXPECT_EQ(FindFontFace(faces, FontFaceKey{"Liberation Sans", 1}, fallbackMaps),
              fallback.faces.at(FontFaceKey{"Liberation Sans", 1}));
    EXPECT_TRUE(faces.empty()) << "a fallback font's face is not copied";
    EXPECT_EQ(FindFontFace(faces, FontFaceKey{"No Such Family", 0}, fallbackMaps), nullptr);
    EXPECT_TRUE(faces.empty()) << "a key the index lacks leaves the map";
    // A null under a key records an open that failed. This family is installed, so a retry would
    // return a face; the null answer below shows that the record is respected.
    faces[FontFaceKey{"Liberation Sans", 0}] = nullptr;
    EXPECT_EQ(FindFontFace(faces, FontFaceKey{"Liberation Sans", 0}, {}), nullptr);
    DestroyFontFaceMap(faces);
}

TEST(OSFontLookup, FontNamedMicrosoftYaHeiRendersChineseFromWenQuanYiAndLatinFromItsOwnData)
{
    ScopedFontEngine engine;
    LoadedFontData font(kLiberationSansPath, {"Microsoft YaHei"});
    // The family read from the file comes first, followed by the names given to the font.
    EXPECT_EQ(font.names, (std::vector<std::string>{"Liberation Sans", "Microsoft YaHei"}));
    const FT_Face own = font.faces.at(FontFaceKey{"Liberation Sans", 0});
    CharacterBitmap latin;
    ASSERT_NE(RenderCharacterBitmap(font.Source(16), nullptr, 'W', 0, 0, latin), nullptr);
    // Rendering leaves its glyph in the face's slot, so a matching index shows that 'W' was drawn
    // from the font's own face.
    EXPECT_EQ(own->glyph->glyph_index, FT_Get_Char_Index(own, 'W'));
    for (uint32_t c : {0x4E2Du, 0x6587u})
    {
        CharacterBitmap chinese;
        ASSERT_NE(RenderCharacterBitmap(font.Source(16), nullptr, c, 0, 0, chinese), nullptr);
        EXPECT_EQ(chinese.advance, 16.0f);
        // The font's own file has no such family: the search added the face to the font's map
        // under its real family, not under "Microsoft YaHei".
        ASSERT_EQ(font.faces.count(FontFaceKey{"WenQuanYi Micro Hei", 0}), 1u);
        EXPECT_STREQ(font.faces.at(FontFaceKey{"WenQuanYi Micro Hei", 0})->family_name, "WenQuanYi Micro Hei");
    }
}

// Purely a range check with its border between 31 and 32, so even 0xFFFF, a Unicode noncharacter,
// passes.
TEST(OSFontLookup, ControlCharactersAreNeverPresent)
{
    EXPECT_FALSE(IsNonControlCharacter(0));
    EXPECT_FALSE(IsNonControlCharacter(31));
    EXPECT_TRUE(IsNonControlCharacter(32));
    EXPECT_TRUE(IsNonControlCharacter(0xFFFF));
}

TEST(OSFontLookup, SecondStartUpScansAgain)
{
    ovrintest::TemporaryFolder folder;
    const FolderList folders({folder.Path()});
    {
        // The inner block ends the first engine, which must drop the index; its pointer is null
        // afterwards.
        ScopedFontEngine engine(folders.data());
        BuildOSFontIndex();
        EXPECT_TRUE(GetOSFontIndex()->empty());
    }
    EXPECT_EQ(GetOSFontIndex(), nullptr);
    // Added between the two engines: the first scan found the folder empty, so only a new scan can
    // supply this face.
    CopyFont(kLiberationSansPath, folder.File("a.ttf"));
    ScopedFontEngine engine(folders.data());
    FontFaceMap faces;
    EXPECT_NE(FindFontFace(faces, FontFaceKey{"Liberation Sans", 0}, {}), nullptr);
    DestroyFontFaceMap(faces);
}
