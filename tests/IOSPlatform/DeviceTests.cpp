/*
 * Checks the iOS platform layer: the tables and parsers behind device model, resolution and
 * version queries, screen requests, the identifier kept on disk, string conversion and the
 * graphics device's hooks. Much of this rests on state shared by the process, namely the device
 * model set for tests, the screen state, the cached identifier and the environment variable that
 * names the user data folder. The tests set that state themselves and reset it around their
 * checks, so a new test should do the same and not count on what an earlier one left.
 */
#include "Runtime/IOSPlatform/DeviceIdentifier.h"
#include "Runtime/IOSPlatform/DeviceModel.h"
#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/IOSPlatform/GfxDevicePlatformHooks.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/SystemInfo.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ovrintest
{
namespace
{
TEST(DeviceModel, MachineIdentifiersGiveGenerationsAndDensities)
{
    const struct
    {
        const char* machine;
        int generation;
        int dpi;
    } cases[] = {
        {"iPhone2,1", 3, 163}, {"iPhone3,1", 8, 326},  {"iPhone5,2", 13, 326}, {"iPhone5,3", 17, 326},
        {"iPhone7,1", 22, 401}, {"iPhone7,2", 21, 326}, {"iPad4,4", 20, 326},  {"iPad4,7", 23, 326},
        {"iPad4,1", 19, 264},  {"iPad2,5", 15, 163},   {"iPad5,1", 10002, 264}, {"iPad5,3", 24, 264},
        {"iPod5,1", 14, 326},  {"iPhone9,1", 10001, 326}, {"x86_64", 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.machine);
        SetDeviceModelForTests(c.machine);
        EXPECT_EQ(OvrinDeviceGeneration(), c.generation);
        EXPECT_EQ(OvrinScreenDPI(), static_cast<float>(c.dpi));
        EXPECT_STREQ(OvrinDeviceModel(), c.machine);
    }
    SetDeviceModelForTests("");
}

TEST(DeviceModel, TargetResolutionPresets)
{
    const struct
    {
        // The native size is 640 x 960 in every row. Preset 3 scales it by generation: 0.6 gives
        // 384 x 576 on 8, 0.5 gives 320 x 480 on 7 and 0.75 gives 480 x 720 on 11. Preset 7 gives
        // 768 x 1024 whatever the native aspect, and the presets 0 and 99 leave the native size as
        // it is.
        int preset;
        int generation;
        int width;
        int height;
    } cases[] = {
        {3, 8, 384, 576}, {3, 7, 320, 480}, {3, 11, 480, 720}, {4, 8, 512, 768},
        {4, 11, 640, 960}, {5, 8, 320, 480}, {6, 1, 640, 960}, {7, 1, 768, 1024}, {0, 8, 640, 960}, {99, 8, 640, 960},
    };
    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        ResolutionForPreset(c.preset, c.generation, 640, 960, width, height);
        EXPECT_EQ(width, c.width) << c.preset << " on " << c.generation;
        EXPECT_EQ(height, c.height) << c.preset << " on " << c.generation;
    }
}

TEST(DeviceModel, SystemVersionsCompareNumerically)
{
    // The first differing part decides, so 8.1 is above 8.0.2 although it has fewer parts.
    // Compared as text, 10.0 would come before 9.3.
    EXPECT_GT(CompareSystemVersions("8.1", "8.0.2"), 0);
    EXPECT_GT(CompareSystemVersions("10.0", "9.3"), 0);
    EXPECT_EQ(CompareSystemVersions("8.0", "8.0"), 0);
    EXPECT_LT(CompareSystemVersions("7.1.2", "8.0"), 0);
    EXPECT_GE(CompareSystemVersions("7.1.2", "7.0"), 0);
}

TEST(SystemInfo, VersionRangesArchitectureAndMemory)
{
    // The lower bound belongs to the range and the upper one does not: 8.0 is outside 7.0 to 8.0,
    // so adjoining ranges never both match.
    EXPECT_TRUE(IsSystemVersionInRange("7.1.2", "7.0", "8.0"));
    EXPECT_FALSE(IsSystemVersionInRange("8.0", "7.0", "8.0"));
    EXPECT_FALSE(IsSystemVersionInRange("6.1", "7.0", "8.0"));
    // Memory and architecture depend on the machine running the tests, so they are only checked
    // for being present.
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_STRNE(GetProcessorArchitectureName(), "");
    EXPECT_EQ(GetOperatingSystemString(), std::string(GetOperatingSystemName()) + " " + GetOperatingSystemVersion());
}

TEST(ScreenManagerIPhone, RequestsKeepTheAspectOfTheirOrientation)
{
    ResetScreenState();
    ScreenManagerIPhone screen;
    // The orientation has to be requested first, as it decides how the next size is turned: under
    // 1 the wide 1024 x 768 becomes 768 x 1024, and under 5 further down the tall 640 x 960
    // becomes 960 x 640.
    screen.RequestOrientation(1);
    screen.RequestResolution(1024, 768, 1, -1);
    EXPECT_EQ(GetScreenState().requestedWidth, 768);
    EXPECT_EQ(GetScreenState().requestedHeight, 1024);

    ResetScreenState();
    SetSystemScreenSize(1136, 640, 1);
    EXPECT_EQ(screen.GetScreenOrientation(), 3);
    EXPECT_EQ(screen.GetWidth(), 1136);
    EXPECT_EQ(screen.GetHeight(), 640);
    screen.RequestOrientation(5);
    screen.RequestResolution(640, 960, 1, -1);
    EXPECT_EQ(GetScreenState().requestedWidth, 960);
    EXPECT_EQ(GetScreenState().requestedHeight, 640);

    ResetScreenState();
    // A zero side means the system's own size for that side. It is not known yet at this point,
    // and still the width reads 800 once the system reports it, while the requested height of 500
    // stays.
    screen.RequestResolution(0, 500, 1, -1);
    SetSystemScreenSize(800, 600, 3);
    EXPECT_EQ(screen.GetWidth(), 800);
    EXPECT_EQ(screen.GetHeight(), 500);

    screen.SetSleepTimeout(-1);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    // The getter does not hand back the number set: 30 reads as 15, while -1 above is kept.
    screen.SetSleepTimeout(30);
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    ResetScreenState();
}

struct DeviceIdentifierTest : ::testing::Test
{
    TemporaryFolder folder;
    void SetUp() override
    {
        // The folder is redirected before the cache is dropped, so the next request for the
        // identifier has to go to this test's own empty folder.
        setenv("OVRIN_USER_DATA_PATH", folder.Path().c_str(), 1);
        ResetDeviceIdentifierCacheForTests();
    }
    void TearDown() override
    {
        unsetenv("OVRIN_USER_DATA_PATH");
        ResetDeviceIdentifierCacheForTests();
    }
};

// Exactly 32 digits; capital letters do not pass.
bool IsLowerHex32(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(DeviceIdentifierTest, IsRandomMadeOncePerInstallationAndKeptInTheUserDataFolder)
{
    // Copied into a string, so the later comparisons do not depend on a pointer whose text may
    // change when the cache is reset.
    const std::string first = OvrinDeviceUniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(first)) << first;
    EXPECT_EQ(std::string(OvrinDeviceUniqueIdentifier()), first);
    EXPECT_EQ(DeviceIdentifierPath(), folder.File("Library/DeviceIdentifier"));
    // The next run reads the same identifier back.
    ResetDeviceIdentifierCacheForTests();
    EXPECT_EQ(std::string(OvrinDeviceUniqueIdentifier()), first);
    // Another installation gets another one.
    TemporaryFolder other;
    setenv("OVRIN_USER_DATA_PATH", other.Path().c_str(), 1);
    ResetDeviceIdentifierCacheForTests();
    const std::string second = OvrinDeviceUniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(second));
    EXPECT_NE(second, first);
}

TEST_F(DeviceIdentifierTest, IsKeptOwnerOnlyInAFolderOfItsOwn)
{
    // With an empty mask the system removes no permission bits, so the 0600 and 0700 found below
    // must come from the modes the code asks for. The mask belongs to the whole process and is put
    // back before the first ASSERT, which could leave the test early.
    const mode_t oldMask = umask(0);
    EXPECT_TRUE(IsLowerHex32(OvrinDeviceUniqueIdentifier()));
    umask(oldMask);
    struct stat file, library;
    ASSERT_EQ(stat(DeviceIdentifierPath().c_str(), &file), 0);
    ASSERT_EQ(stat(folder.File("Library").c_str(), &library), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(library.st_mode & 0777, 0700u);
}

// A file that exists but holds no readable identifier may still be the device's identity (read
// by hand, or readable again later): it reads as empty and is never replaced. Tests run as root,
// so a folder in the file's place stands for a file that cannot be opened.
TEST_F(DeviceIdentifierTest, AFileThatCannotBeReadGivesAnEmptyIdentifierAndStays)
{
    std::filesystem::create_directories(folder.File("Library"));
    const std::string path = folder.File("Library/DeviceIdentifier");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // identifier is asked for.
    std::ofstream(path) << "not an identifier\n";
    EXPECT_STREQ(OvrinDeviceUniqueIdentifier(), "");
    std::ifstream kept(path);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "not an identifier");

    // A file past the identifier's bound is not read whole, even when it starts as one.
    for (const ovrintest::UnreadableFile kind : ovrintest::kUnreadableFiles)
    {
        SCOPED_TRACE(NameOf(kind));
        // remove_all, because the entry left by the case before may be a folder and not a plain
        // file.
        std::filesystem::remove_all(path);
        ASSERT_TRUE(PutUnreadableFile(kind, path, std::string(32, 'a') + "\n", 4097));
        // symlink_status does not follow a link, so a link replaced by a regular file would show
        // up as a changed type.
        const auto status = std::filesystem::symlink_status(path);
        ResetDeviceIdentifierCacheForTests();
        EXPECT_STREQ(OvrinDeviceUniqueIdentifier(), "");
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), status.type()) << "never replaced";
    }

    // A file where the folder should be: nothing can be kept.
    ResetDeviceIdentifierCacheForTests();
    TemporaryFolder blocked;
    // A plain file named Library keeps the folder of that name from being created.
    std::ofstream(blocked.File("Library")) << "x";
    setenv("OVRIN_USER_DATA_PATH", blocked.Path().c_str(), 1);
    EXPECT_STREQ(OvrinDeviceUniqueIdentifier(), "");
}

TEST(PlatformStrings, RoundTripUTF8WithEmbeddedAndNonBMPCharacters)
{
    // The explicit length of 10 keeps the text after the embedded nul, where the constructor would
    // otherwise stop. The last entry is U+10FFFF, the highest code point.
    const std::string texts[] = {"", "plain", std::string("nul\0inside", 10), "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC",
                                 "\xF0\x9F\x98\x80 face", "\xF4\x8F\xBF\xBF"};
    for (const std::string& text : texts)
    {
        const PlatformString converted = NSStringFromStdString(text);
        EXPECT_EQ(StdStringFromNSString(&converted), text);
    }
    // A code point above U+FFFF takes a surrogate pair in UTF-16, so one character counts as two
    // units.
    EXPECT_EQ(NSStringFromStdString("\xF0\x9F\x98\x80").size(), 2u);
    // Malformed UTF-8: overlong, surrogate, beyond Unicode, cut short, stray continuation.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE2\x82", "\x80"})
        EXPECT_TRUE(NSStringFromCString(bad).empty()) << bad;
    EXPECT_TRUE(NSStringFromCString(nullptr).empty());
    EXPECT_EQ(StdStringFromNSString(nullptr), "");
    // A high surrogate with no partner has no UTF-8 form, and the whole string is given up for it,
    // including the valid letter before it.
    const PlatformString lone{u'a', static_cast<char16_t>(0xD800)};
    EXPECT_EQ(StdStringFromNSString(&lone), "");
}

TEST(GfxDevicePlatformHooks, DigestsHeadersAndTheDeviceHooks)
{
    const struct
    {
        std::string input;
        const char* digest;
    } vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    };
    for (const auto& v : vectors)
    {
        // One byte more than a digest needs: the 0xEE at the end must survive, which shows that no
        // more than 16 bytes are written.
        uint8_t digest[17];
        digest[16] = 0xEE;
        EXPECT_EQ(ComputeMD5(v.input.data(), v.input.size(), digest), 1);
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, v.digest);
        EXPECT_EQ(digest[16], 0xEE);
    }
    const PlatformDictionary headers = HeaderMapToDictionary({{"Content-Type", "text/plain"}, {"X-Ovrin-Version", "4.6.3p4"}});
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers.at(NSStringFromStdString("X-Ovrin-Version")), NSStringFromStdString("4.6.3p4"));
    EXPECT_TRUE(HeaderMapToDictionary({}).empty());
    // Starts as true so that the first call has to write false. The function's result is true each
    // time, and only the flag tells whether a context was lost.
    bool reset = true;
    EXPECT_TRUE(PlatformClearFlagReturnsTrue(&reset));
    EXPECT_FALSE(reset);
    MarkGLESContextLost();
    EXPECT_TRUE(PlatformClearFlagReturnsTrue(&reset));
    EXPECT_TRUE(reset) << "a lost context is reported once";
    EXPECT_TRUE(PlatformClearFlagReturnsTrue(&reset));
    EXPECT_FALSE(reset);
    EXPECT_EQ(PlatformPassThrough(8), 8);
}
}
}
