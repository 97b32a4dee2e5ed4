#pragma once
// Writes a small movie of solid-colour frames with FFmpeg's own encoder (lossless FFV1 in
// Matroska), for the video tests to decode.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ovrintest
{
using RGB = std::array<uint8_t, 3>;
// One frame per colour at the rate, width by height; false, with the reason, on failure.
bool WriteSolidColourClip(const std::string& path, int width, int height, int framesPerSecond, const std::vector<RGB>& colours,
                          std::string& error);
}
