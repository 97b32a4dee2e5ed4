#include "Runtime/IOSPlatform/ShellFonts.h"

#include "Platform/Fonts/InstalledFonts.h"
#include "Runtime/IOSPlatform/DeviceModel.h"
#include "Runtime/Text/OSFontLookup.h"

const char* const* GetShellFontSearchPaths()
{
    return InstalledFontDirectoryList();
}

IOSReleaseFlags IOSReleaseFlagsForLevel(const char* systemLevel)
{
    const std::string level = systemLevel != nullptr ? systemLevel : "";
    IOSReleaseFlags flags;
    flags.systemAtLeast6_0 = CompareSystemVersions(level, "6.0") >= 0;
    flags.systemAtLeast7_0 = CompareSystemVersions(level, "7.0") >= 0;
    flags.systemAtLeast8_0 = CompareSystemVersions(level, "8.0") >= 0;
    flags.systemAtLeast8_1 = CompareSystemVersions(level, "8.1") >= 0;
    flags.systemAtLeast8_2 = CompareSystemVersions(level, "8.2") >= 0;
    return flags;
}

IOSReleaseFlags GetIOSReleaseFlags()
{
    return IOSReleaseFlagsForLevel(OvrinShellSystemLevel());
}

void InstallShellFontHooks()
{
    OSFontShellHooks hooks;
    hooks.fontSearchPaths = GetShellFontSearchPaths;
    hooks.releaseFlags = GetIOSReleaseFlags;
    SetOSFontShellHooks(hooks);
}
