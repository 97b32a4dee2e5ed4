// The preferences an earlier run left, as tests/Game/doubles/preferences.py writes them for an input
// script's "# prefs:": the player's own store reads each with its type under its escaped key, a
// file already there is left as that run changed it, and settings it cannot store write nothing.

#include "Platform/System/UserDefaults.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
int WritePreferences(const ovrintest::TemporaryFolder& folder, const std::string& settings)
{
    const std::string source = folder.File("settings.json");
    std::ofstream(source) << settings;
    int status = -1;
    ovrintest::RunCommandOutput("python3 '" + ovrintest::SourceDir() + "/tests/Game/doubles/preferences.py' '" +
                                    folder.File("user") + "' '" + source + "' 2>&1",
                                &status);
    return status;
}

TEST(PreferencesDouble, ThePlayersStoreReadsEachSettingAndAnEarlierFileStands)
{
    ovrintest::TemporaryFolder folder;
    ASSERT_EQ(WritePreferences(folder, R"({"Account": "rook@loopback", "Server1": 2, "Server2": -1, "Volume": 0.5,
                                          "100%@": "escaped"})"),
              0);
    const std::string file = folder.File("user") + "/Library/Preferences/defaults";
    {
        UserDefaults store(file);
        EXPECT_EQ(store.TakeLoadProblem(), "");
        std::string text;
        int32_t number = 0;
        float fraction = 0;
        EXPECT_TRUE(store.GetText("Account", text));
        EXPECT_EQ(text, "rook@loopback");
        EXPECT_TRUE(store.GetInteger("Server1", number));
        EXPECT_EQ(number, 2);
        EXPECT_TRUE(store.GetInteger("Server2", number));
        EXPECT_EQ(number, -1);
        EXPECT_FALSE(store.GetText("Server1", text)) << "a whole number is an integer, not text";
        EXPECT_TRUE(store.GetFloat("Volume", fraction));
        EXPECT_EQ(fraction, 0.5f);
        // The store holds a key with '%' and '@' escaped, as the player's preferences write it.
        EXPECT_TRUE(store.GetText("100%25%40", text));
        EXPECT_EQ(text, "escaped");
    }
    const auto written = std::filesystem::last_write_time(file);
    const auto size = std::filesystem::file_size(file);
    EXPECT_EQ(WritePreferences(folder, R"({"Account": "someone-else"})"), 0);
    EXPECT_EQ(std::filesystem::file_size(file), size);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST(PreferencesDouble, SettingsItCannotStoreWriteNothing)
{
    for (const char* settings : {R"({"Server1": [1, 2]})", R"({"Flag": true})", R"({"Big": 4294967296})", R"(["Account"])", "{"})
    {
        SCOPED_TRACE(settings);
        ovrintest::TemporaryFolder folder;
        EXPECT_NE(WritePreferences(folder, settings), 0);
        EXPECT_FALSE(std::filesystem::exists(folder.File("user") + "/Library/Preferences/defaults"));
    }
}
}
