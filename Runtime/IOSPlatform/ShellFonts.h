#pragma once
// The shell's font services for the system font lookup: the font folders and the iOS release flags.

#include "Runtime/Text/SystemFontTable.h"

// The font folders, a null-terminated array that lives as long as the process: on this machine the
// folders that hold the installed fonts.
const char* const* GetShellFontSearchPaths();

// The release flags of a system level: each set when the level is not below its release.
IOSReleaseFlags IOSReleaseFlagsForLevel(const char* systemLevel);
// The flags of the shell's level (OvrinShellSystemLevel).
IOSReleaseFlags GetIOSReleaseFlags();

// Hands both to the system font lookup.
void InstallShellFontHooks();
