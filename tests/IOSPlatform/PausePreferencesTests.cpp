// A pause writes the preferences out; a write that fails is said, naming the file, and the values
// stay set for the next pause to write.
#include "Platform/System/PlayerPrefs.h"
#include "Platform/System/UserDefaults.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
TEST(PausePlayer, APauseSavesThePreferencesAndSaysWhenTheSaveFailed)
{
    ovrintest::TemporaryFolder folder;
    ovrintest::EnvironmentVariableScope user("OVRIN_USER_DATA_PATH", folder.Path().c_str());
    const std::string path = GetStandardUserDefaults().Path();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(PlayerPrefsSetInt("Volume", 7));
    {
        ovrintest::LogCapture log;
        {
            ovrintest::FileSizeLimit full(0);
            PausePlayer(true);
        }
        EXPECT_EQ(log.CountMessagesContaining("Saving the player preferences failed: " + path), 1u);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    {
        ovrintest::LogCapture log;
        PausePlayer(false);
        EXPECT_EQ(log.CountMessagesContaining("Saving the player preferences failed"), 0u);
    }
    UserDefaults reread(path);
    int32_t volume = 0;
    EXPECT_TRUE(reread.GetInteger("Volume", volume));
    EXPECT_EQ(volume, 7);
}
}
