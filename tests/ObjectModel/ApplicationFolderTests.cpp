/*
 * Checks how the folder getters turn environment variables into paths. The bundle variable leads
 * to the data and streaming folders; the user data variable, then XDG_DATA_HOME, then HOME lead to
 * the root of the user folders. EnvironmentScope changes these variables, which the whole process
 * shares, and puts them back when it goes out of scope. The user folder getters also create what
 * they name, so their tests point them into a temporary folder.
 */
#include "Runtime/ObjectModel/Utilities/ApplicationFolders.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using ovrintest::TemporaryFolder;

namespace
{
// Sets or unsets an environment variable for one test and restores it.
class EnvironmentScope
{
public:
    EnvironmentScope(const char* name, const char* value) : m_Name(name)
    {
        // The old text is copied because the pointer from getenv may stop being valid once setenv
        // or unsetenv runs.
        if (const char* old = std::getenv(name))
            m_Previous = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentScope()
    {
        if (m_Previous)
            setenv(m_Name, m_Previous->c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Previous;
};

TEST(ApplicationFolders, BundleFolders)
{
    EnvironmentScope bundle("OVRIN_BUNDLE_PATH", "/opt/game");
    EXPECT_EQ(GetDataFolderPath(), "/opt/game/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), "/opt/game/Data/Raw");
}

TEST(ApplicationFolders, BundleDefaultsToTheExecutablesFolder)
{
    EnvironmentScope bundle("OVRIN_BUNDLE_PATH", nullptr);
    std::string data = GetDataFolderPath();
    // Dropping 5 characters removes "/Data" and leaves the bundle folder, which must hold the test
    // executable.
    EXPECT_TRUE(IsRegularFile(data.substr(0, data.size() - 5) + "/ObjectModelTests")) << data;
}

TEST(ApplicationFolders, UserFoldersAreCreatedUnderTheRoot)
{
    TemporaryFolder folder;
    std::string root = folder.File("user/root");
    EnvironmentScope user("OVRIN_USER_DATA_PATH", root.c_str());
    EXPECT_EQ(GetPersistentDataPath(), root + "/Documents");
    EXPECT_EQ(GetTemporaryCachePath(), root + "/Caches");
    EXPECT_TRUE(IsDirectory(root + "/Documents"));
    EXPECT_TRUE(IsDirectory(root + "/Caches"));
}

TEST(ApplicationFolders, UserRootDefaults)
{
    TemporaryFolder folder;
    EnvironmentScope user("OVRIN_USER_DATA_PATH", nullptr);
    {
        EnvironmentScope data("XDG_DATA_HOME", folder.Path().c_str());
        EXPECT_EQ(GetPersistentDataPath(), folder.Path() + "/ovrin/Documents");
    }
    EnvironmentScope data("XDG_DATA_HOME", nullptr);
    EnvironmentScope home("HOME", folder.Path().c_str());
    EXPECT_EQ(GetTemporaryCachePath(), folder.Path() + "/.local/share/ovrin/Caches");
    // Scopes end in reverse order, so HOME first returns to the temporary folder and then to its
    // value before the test.
    EnvironmentScope noHome("HOME", nullptr);
    EXPECT_EQ(GetPersistentDataPath(), "");
}

TEST(ApplicationFolders, AFolderThatCannotBeMadeGivesEmpty)
{
    TemporaryFolder folder;
    // With a regular file as the root, no folder can be made beneath it.
    ASSERT_TRUE(WriteStringToFile("", folder.File("blocker")));
    EnvironmentScope user("OVRIN_USER_DATA_PATH", folder.File("blocker").c_str());
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
}
}
