#pragma once
// PNG files of 8-bit RGBA pixels through libpng: screenshots and the player's last frame.

#include <cstdint>
#include <string>
#include <vector>

// Encodes 8-bit RGB (channels 3) or RGBA (channels 4) pixels as PNG bytes, zlib level 1, no
// colour-space chunks (the bytes are the pixels). Rows are rowStride bytes apart from `pixels`
// on, the first the top row; with a negative stride the first is the bottom row (images kept
// bottom first). False, with the reason, for a size without pixels.
bool EncodePNG(int width, int height, int channels, const uint8_t* pixels, int rowStride, std::vector<uint8_t>& png,
               std::string& error);
// Writes rows top first; false, with the reason, when the file cannot be written or the pixel
// count does not match the size.
bool WritePNGFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);
// Reads any PNG as 8-bit RGBA rows, top first; false, with the reason, when it is not one.
bool ReadPNGFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);
