/*
 * Checks what the shell hands to the font lookup: a system level, which selects a row set of the
 * system font table, and a list of folders to search. Both reach the lookup as function pointers
 * in a hook struct. The device model and the hooks are shared state, so the tests put them back
 * before they end.
 */
#include "Platform/Fonts/InstalledFonts.h"
#include "Runtime/IOSPlatform/DeviceModel.h"
#include "Runtime/IOSPlatform/ShellFonts.h"
#include "Runtime/Text/OSFontLookup.h"

#include <gtest/gtest.h>

// The shell's level picks the system font table's row set: 7.1 is 7.x, anything past 8.2 the last.
TEST(ShellFonts, SystemLevelChoosesTheFontTableRows)
{
    const struct
    {
        const char* level;
        SystemFontRowSet rowSet;
    } cases[] = {{"5.1.1", SystemFontRowSet::kBelow6_0}, {"6.0", SystemFontRowSet::k6_x},
                 {"7.1", SystemFontRowSet::k7_x},        {"8.0.2", SystemFontRowSet::k8_0},
                 {"8.1.3", SystemFontRowSet::k8_1},      {"8.2", SystemFontRowSet::k8_2AndLater},
                 {"9.3", SystemFontRowSet::k8_2AndLater}, {"10.0", SystemFontRowSet::k8_2AndLater}};
    for (const auto& c : cases)
    {
        SetDeviceModelForTests("", c.level);
        EXPECT_EQ(ChooseSystemFontRowSet(GetIOSReleaseFlags()), c.rowSet) << c.level;
    }
    SetDeviceModelForTests("");
}

TEST(ShellFonts, SearchPathsAreTheInstalledFontFolders)
{
    const char* const* paths = GetShellFontSearchPaths();
    const std::vector<std::string>& folders = InstalledFontDirectories();
    ASSERT_FALSE(folders.empty());
    for (const std::string& folder : folders)
        EXPECT_EQ(*paths++, folder);
    // The array carries no length, so a null pointer has to follow the last folder.
    EXPECT_EQ(*paths, nullptr);

    const OSFontShellHooks previous = GetOSFontShellHooks();
    InstallShellFontHooks();
    EXPECT_EQ(GetOSFontShellHooks().fontSearchPaths, &GetShellFontSearchPaths);
    EXPECT_EQ(GetOSFontShellHooks().releaseFlags, &GetIOSReleaseFlags);
    SetOSFontShellHooks(previous);
}
