#pragma once
// Build target platform codes as the graphics layer knows them. -2 names the running platform.

#include <cstdint>

inline constexpr int kTargetPlatformRunning = -2;

// Targets whose constant blobs store offset pointers as 64-bit values.
inline constexpr bool TargetUsesWideOffsetPointers(uint32_t targetPlatform)
{
    return targetPlatform == 19 || targetPlatform == 22 || targetPlatform == 24 || targetPlatform == 25;
}
