#include "Platform/System/PlayerPrefs.h"
#include "Platform/System/UserDefaults.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/YesNoSetting.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

using ovrintest::TemporaryFolder;

namespace
{
TEST(PlayerPrefsUserDefaults, ValuesKeepTheirType)
{
    UserDefaults defaults("");
    defaults.SetInteger("OvrinGraphicsQuality", 3);
    defaults.SetFloat("Music", 0.5f);
    defaults.SetText("Account", "player@one");

    int32_t integer = 0;
    float number = 0;
    std::string text = "untouched";
    EXPECT_TRUE(defaults.GetInteger("OvrinGraphicsQuality", integer));
    EXPECT_EQ(integer, 3);
    EXPECT_FALSE(defaults.GetFloat("OvrinGraphicsQuality", number));
    EXPECT_FALSE(defaults.GetText("OvrinGraphicsQuality", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(defaults.GetFloat("Music", number));
    EXPECT_EQ(number, 0.5f);
    EXPECT_FALSE(defaults.GetInteger("Music", integer));
    EXPECT_TRUE(defaults.GetText("Account", text));
    EXPECT_EQ(text, "player@one");
    EXPECT_TRUE(defaults.HasKey("Music"));
    defaults.Remove("Music");
    EXPECT_FALSE(defaults.HasKey("Music"));
    EXPECT_FALSE(defaults.Synchronize()); // changed, but there is no file to keep them in
}

TEST(PlayerPrefsUserDefaults, SavedValuesSurviveAndDamagedFilesReadEmpty)
{
    TemporaryFolder folder;
    std::string path = folder.File("Library/Preferences/defaults");
    {
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.Synchronize()); // nothing changed: nothing to write
        EXPECT_FALSE(IsRegularFile(path));
        defaults.SetText("Server1", std::string("with\0nul", 8));
        defaults.SetInteger("AccType", -7);
        EXPECT_TRUE(defaults.Synchronize());
        EXPECT_FALSE(IsRegularFile(path + ".new"));
    }
    {
        UserDefaults defaults(path);
        std::string text;
        int32_t integer = 0;
        EXPECT_TRUE(defaults.GetText("Server1", text));
        EXPECT_EQ(text, std::string("with\0nul", 8));
        EXPECT_TRUE(defaults.GetInteger("AccType", integer));
        EXPECT_EQ(integer, -7);
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(&bytes, path));
    ASSERT_TRUE(WriteStringToFile(bytes.substr(0, bytes.size() - 1), path));
    {
        // No earlier copy: the defaults, and the damaged file is kept aside, not overwritten.
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.HasKey("Server1"));
        EXPECT_NE(defaults.TakeLoadProblem().find("damaged"), std::string::npos);
        EXPECT_EQ(defaults.TakeLoadProblem(), "") << "reported once";
        std::string kept;
        ASSERT_TRUE(ReadFileToString(&kept, path + ".damaged"));
        EXPECT_EQ(kept, bytes.substr(0, bytes.size() - 1));
        defaults.SetText("Sound", "on");
        EXPECT_TRUE(defaults.Synchronize());
    }
    UserDefaults replaced(path);
    EXPECT_TRUE(replaced.HasKey("Sound"));
    EXPECT_EQ(replaced.TakeLoadProblem(), "");
}

TEST(PlayerPrefsUserDefaults, ADamagedFileFallsBackToTheLastGoodCopy)
{
    TemporaryFolder folder;
    const std::string path = folder.File("defaults");
    {
        UserDefaults defaults(path);
        defaults.SetFloat("Music", 0.25f);
        ASSERT_TRUE(defaults.Synchronize());
        defaults.SetFloat("Music", 0.75f);
        ASSERT_TRUE(defaults.Synchronize()); // the first file is now the last good copy
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(&bytes, path));
    ASSERT_TRUE(WriteStringToFile(bytes.substr(0, 10), path)); // cut as by a crash outside our writes
    UserDefaults defaults(path);
    float music = 0;
    EXPECT_TRUE(defaults.GetFloat("Music", music));
    EXPECT_EQ(music, 0.25f);
    EXPECT_NE(defaults.TakeLoadProblem().find("last good copy"), std::string::npos);
    EXPECT_TRUE(defaults.Synchronize()) << "the recovered values are written back";
    UserDefaults again(path);
    EXPECT_TRUE(again.GetFloat("Music", music));
    EXPECT_EQ(music, 0.25f);
}

TEST(PlayerPrefsUserDefaults, AFailedSaveLeavesTheFileAsItWas)
{
    TemporaryFolder folder;
    const std::string path = folder.File("defaults");
    UserDefaults defaults(path);
    defaults.SetText("Account", "kept");
    ASSERT_TRUE(defaults.Synchronize());
    std::string before;
    ASSERT_TRUE(ReadFileToString(&before, path));
    defaults.SetText("Account", std::string(4096, 'x'));
    {
        ovrintest::FileSizeLimit limit(before.size() + 16); // the disk fills up during the save
        std::string reason;
        EXPECT_FALSE(defaults.Synchronize(&reason));
        EXPECT_NE(reason.find("write"), std::string::npos) << reason;
    }
    std::string after;
    ASSERT_TRUE(ReadFileToString(&after, path));
    EXPECT_EQ(after, before);
}

TEST(PlayerPrefsUserDefaults, ParserRefusesDamagedFiles)
{
    UserDefaultMap values{{"A", {kUserDefaultText, "x"}}, {"B", {kUserDefaultInteger, std::string(4, '\1')}}};
    const std::string good = SerializeUserDefaults(values);
    UserDefaultMap parsed;
    ASSERT_TRUE(ParseUserDefaults(good, parsed));
    EXPECT_EQ(parsed.size(), 2u);

    auto withCount = [&](uint32_t count)
    {
        std::string bytes = good;
        for (int b = 0; b < 4; ++b)
            bytes[8 + b] = static_cast<char>(count >> (8 * b));
        return bytes;
    };
    const std::string oneEntry = withCount(1).substr(0, 12); // the header of a one-entry file
    const std::pair<std::string, const char*> damaged[] = {
        {"", "empty"},
        {"XXUD" + good.substr(4), "magic"},
        {good.substr(0, good.size() - 1), "truncated"},
        {good + "x", "trailing bytes"},
        {withCount(0xFFFFFFFF), "count beyond the file"},
        {withCount(3), "count beyond the entries"},
        {oneEntry + std::string("\x01\x01\0\0\0A\x02\0\0\0xx", 12), "integer of two bytes"},
        {oneEntry + std::string("\x07\x01\0\0\0A\x00\0\0\0", 10), "unknown type"},
        {oneEntry + std::string("\x03\xFF\xFF\xFF\x7F"
                                "AAAAAAAA",
                                13),
         "key length beyond the file"},
    };
    for (const auto& [bytes, what] : damaged)
    {
        parsed = values;
        EXPECT_FALSE(ParseUserDefaults(bytes, parsed)) << what;
        EXPECT_TRUE(parsed.empty()) << what;
    }
}

TEST(PlayerPrefsUserDefaults, TheStandardStoreLivesUnderTheLibraryFolder)
{
    TemporaryFolder folder;
    setenv("OVRIN_USER_DATA_PATH", folder.Path().c_str(), 1);
    EXPECT_EQ(GetStandardUserDefaults().Path(), folder.File("Library/Preferences/defaults"));

    EXPECT_TRUE(PlayerPrefsSetString("a@b", "value"));
    EXPECT_EQ(PlayerPrefsGetString("a_b", "default"), "value"); // '@' and '_' name one key
    EXPECT_EQ(PlayerPrefsGetString("missing", "default"), "default");
    GetStandardUserDefaults().SetInteger("number", 1);
    EXPECT_EQ(PlayerPrefsGetString("number", "default"), "default");

    EXPECT_TRUE(ReadYesNoSetting("StatsDone", true));
    EXPECT_FALSE(ReadYesNoSetting("StatsDone", false));
    WriteYesNoSetting("StatsDone", true);
    EXPECT_EQ(PlayerPrefsGetString("StatsDone", ""), "yes");
    EXPECT_TRUE(ReadYesNoSetting("StatsDone", false));
    WriteYesNoSetting("StatsDone", false);
    EXPECT_FALSE(ReadYesNoSetting("StatsDone", true));
    PlayerPrefsSetString("StatsDone", "YES");
    EXPECT_FALSE(ReadYesNoSetting("StatsDone", false)); // only the exact texts count

    PlayerPrefsSave();
    UserDefaults reread(GetStandardUserDefaults().Path());
    EXPECT_TRUE(reread.HasKey("StatsDone"));
    unsetenv("OVRIN_USER_DATA_PATH");
}
}

namespace
{
TEST(PlayerPrefsConcurrency, ThreadsSetAndReadTheirOwnKeys)
{
    TemporaryFolder folder;
    UserDefaults defaults(folder.File("defaults"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&defaults, t]
            {
                for (int i = 0; i < 200; ++i)
                {
                    std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                    defaults.SetInteger(key, i);
                    int32_t value = -1;
                    EXPECT_TRUE(defaults.GetInteger(key, value));
                    EXPECT_EQ(value, i);
                    if (i % 50 == 0)
                    {
                        EXPECT_TRUE(defaults.Synchronize());
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(defaults.Synchronize());
    UserDefaults reread(folder.File("defaults"));
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(reread.HasKey("k" + std::to_string(t) + "_199"));
}
}

namespace
{
TEST(PlayerPrefsStore, EachValueReadsOnlyAsItsOwnTypeAndAtSignsReadAsUnderscores)
{
    PlayerPrefsSetInt("Prefs@Int", 5);
    PlayerPrefsSetFloat("Prefs@Float", 1.5f);
    PlayerPrefsSetString("Prefs@Text", "words");
    EXPECT_EQ(PlayerPrefsGetInt("Prefs_Int", 0), 5);
    EXPECT_EQ(PlayerPrefsGetFloat("Prefs@Int", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefsGetFloat("Prefs_Float", 0), 1.5f);
    EXPECT_EQ(PlayerPrefsGetInt("Prefs@Float", -1), -1);
    EXPECT_EQ(PlayerPrefsGetString("Prefs@Int", "default"), "default");
    EXPECT_TRUE(PlayerPrefsHasKey("Prefs@Int"));
    EXPECT_EQ(PlayerPrefsGetString("Prefs_Text", ""), "words");
    for (const char* key : {"Prefs@Int", "Prefs_Float", "Prefs@Text"})
    {
        PlayerPrefsDeleteKey(key);
        EXPECT_FALSE(PlayerPrefsHasKey(key)) << key;
    }
}
}
