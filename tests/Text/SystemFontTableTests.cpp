/*
 * Checks the choice of a row set from the release flags, the table built from it, and the font
 * index and lookups that use the table. Flags made by FlagsFor reach the index build through a
 * shell hook that returns s_InjectedFlags, so both must be set before the table is first used. A
 * filled table keeps its rows, which is why the index test makes a new engine for each release it
 * tries.
 */
#include "tests/Support/TestSupport.h"
#include "tests/Text/FontFaceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace facetest;

namespace
{
// Sets the first setCount flags in ascending release order, since a device at one release is also
// at the earlier ones. FlagsFor(2) sets 6.0 and 7.0 and so stands for 7.x. setCount must lie from
// 0 to 5, the length of the array.
IOSReleaseFlags FlagsFor(int setCount)
{
    IOSReleaseFlags flags;
    bool* each[] = {&flags.systemAtLeast6_0, &flags.systemAtLeast7_0, &flags.systemAtLeast8_0,
                    &flags.systemAtLeast8_1, &flags.systemAtLeast8_2};
    for (int i = 0; i < setCount; ++i)
        *each[i] = true;
    return flags;
}

// The hook takes no arguments, so a test hands it the flags through this variable.
IOSReleaseFlags s_InjectedFlags;
IOSReleaseFlags InjectedFlags()
{
    return s_InjectedFlags;
}

// Counts faces, not files: a file listed with five faces adds 5.
size_t RowCount(const SystemFontTable& table)
{
    size_t rows = 0;
    for (const auto& [file, faces] : table)
        rows += faces.size();
    return rows;
}
} // namespace

TEST(SystemFontTable, ReleaseFlagsChooseTheRowSet)
{
    const SystemFontRowSet expected[] = {SystemFontRowSet::kBelow6_0, SystemFontRowSet::k6_x, SystemFontRowSet::k7_x,
                                         SystemFontRowSet::k8_0,      SystemFontRowSet::k8_1,
                                         SystemFontRowSet::k8_2AndLater};
    // The number of flags set is also the index of the expected row set: none gives kBelow6_0, all
    // five give k8_2AndLater.
    for (int set = 0; set <= 5; ++set)
        EXPECT_EQ(ChooseSystemFontRowSet(FlagsFor(set)), expected[set]) << set;
}

TEST(SystemFontTable, FaceCountsFollowTheRelease)
{
    const struct
    {
        SystemFontRowSet rowSet;
        int heitiFaces;
        bool helveticaNeue;
    } cases[] = {{SystemFontRowSet::kBelow6_0, 5, false}, {SystemFontRowSet::k7_x, 10, false},
                 {SystemFontRowSet::k8_1, 5, false},      {SystemFontRowSet::k8_2AndLater, 5, true}};
    for (const auto& c : cases)
    {
        SystemFontTable table;
        BuildSystemFontTable(table, c.rowSet);
        EXPECT_EQ(int(table.at("STHeiti-Light").size()), c.heitiFaces);
        EXPECT_EQ(table.at("Arial").size(), 1u);
        EXPECT_EQ(table.count("HelveticaNeue") == 1, c.helveticaNeue);
        const size_t rows = RowCount(table);
        // The second build asks for 7.x, whose ten Heiti faces would change the count of a table
        // filled with five.
        BuildSystemFontTable(table, SystemFontRowSet::k7_x);
        EXPECT_EQ(RowCount(table), rows) << "a filled table stays";
    }
    SystemFontTable table;
    BuildSystemFontTable(table, SystemFontRowSet::k7_x);
    EXPECT_STREQ(table.at("STHeiti-Light").at(0).familyName, ".HeitiUI TC");
    EXPECT_STREQ(table.at("STHeiti-Light").at(5).familyName, "Heiti TC");
    // Face 0 of Arial is already listed, so adding it again replaces the row: at(0) now answers
    // with the new family.
    AddSystemFontFace(table, "Arial", 0, "Other", "Regular", 0, 1);
    EXPECT_STREQ(table.at("Arial").at(0).familyName, "Other");
}

// The flags come from the shell when the table is first used, and a listed file is never opened.
TEST(SystemFontTable, ListedFilesAreIndexedWithoutBeingOpened)
{
    ovrintest::TemporaryFolder folder;
    // Not fonts at all: only the table can name their faces.
    for (const char* name : {"Arial.ttf", "ArialBold.ttf", "AvenirNext.ttc", "_H_AvenirNext.ttc", "arial.ttf"})
        ASSERT_TRUE(ovrintest::OverwriteFile(folder.File(name), std::string("not a font")));
    std::filesystem::create_directory(folder.File("Cache"));
    // A real font under a listed name. If the build opened it, the index would hold its own
    // family, Liberation Sans, instead of Heiti TC.
    std::filesystem::copy_file(kLiberationSansPath, folder.File("Cache/STHeiti-Light.otf"));
    const std::string cache = folder.File("Cache");
    // The list ends with a null pointer, and cache is a named string so that its characters
    // outlive the array's use.
    const char* const folders[] = {folder.Path().c_str(), cache.c_str(), nullptr};

    const struct
    {
        int flagsSet;
        const char* avenirFile;
    } cases[] = {{2, "_H_AvenirNext.ttc"}, {5, "AvenirNext.ttc"}};
    for (const auto& c : cases)
    {
        s_InjectedFlags = FlagsFor(c.flagsSet);
        OSFontShellHooks hooks = GetOSFontShellHooks();
        hooks.releaseFlags = InjectedFlags;
        SetOSFontShellHooks(hooks);
        ScopedFontEngine engine(folders);
        // The open count runs on from earlier work, so the test compares the difference.
        const size_t opensBefore = OSFontFileOpenCount();
        BuildOSFontIndex();
        // Four of the six files are answered from the table. Its names are case-sensitive, so
        // arial.ttf is not taken for Arial and has to be opened.
        EXPECT_EQ(OSFontFileOpenCount() - opensBefore, 2u) << "only arial.ttf and the other range's Avenir file";
        const OSFontIndex& index = *GetOSFontIndex();
        EXPECT_EQ(index.at(FontFaceKey{"Arial", 0}).path, folder.File("Arial.ttf"));
        EXPECT_EQ(index.at(FontFaceKey{"Arial", 1}).path, folder.File("ArialBold.ttf"));
        // Avenir Next by the tie-break: plain face 7, bold 0, italic 4, bold italic 3.
        const int expectedFaces[4] = {7, 0, 4, 3};
        for (int style = 0; style < 4; ++style)
        {
            const OSFontLocation& location = index.at(FontFaceKey{"Avenir Next", style});
            EXPECT_EQ(location.path, folder.File(c.avenirFile));
            EXPECT_EQ(location.faceIndex, expectedFaces[style]) << style;
        }
        EXPECT_EQ(index.count(FontFaceKey{"Heiti TC", 0}), 1u) << "listed whatever its folder and extension";
        EXPECT_EQ(index.count(FontFaceKey{"Liberation Sans", 0}), 0u);
        // Taken out at the end of each turn, so that later tests do not read the injected flags.
        hooks.releaseFlags = nullptr;
        SetOSFontShellHooks(hooks);
    }
}

// The return value tells whether the file is listed, and found whether that face of it is. The
// outputs start with values no row would give, so an untouched one shows: face 7 of a listed file
// sets faceCount to 5 but leaves the family at "keep".
TEST(SystemFontTable, LookUpAnswersFaceCountAndLeavesOutputsForUnlistedFaces)
{
    ScopedFontEngine engine;
    std::string family = "keep", style = "keep";
    int styleFlags = -1, faceFlags = -1, faceCount = -1;
    bool found = true;
    EXPECT_FALSE(LookUpSystemFontTable("arial", 0, family, style, styleFlags, faceFlags, faceCount, found));
    EXPECT_EQ(faceCount, -1);
    EXPECT_TRUE(LookUpSystemFontTable("STHeiti-Medium", 7, family, style, styleFlags, faceFlags, faceCount, found));
    EXPECT_FALSE(found);
    EXPECT_EQ(faceCount, 5);
    EXPECT_EQ(family, "keep");
    EXPECT_TRUE(LookUpSystemFontTable("STHeiti-Medium", 1, family, style, styleFlags, faceFlags, faceCount, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(family, "Heiti SC");
    EXPECT_EQ(style, "Medium");
    EXPECT_EQ(styleFlags, 2);
    EXPECT_EQ(faceFlags, 2105);
}
