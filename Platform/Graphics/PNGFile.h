#pragma once
// PNG files of 8-bit RGBA pixels through libpng: screenshots and the player's last frame.

#include <cstdint>
#include <string>
#include <vector>

// Writes rows top first; false, with the reason, when the file cannot be written or the pixel
// count does not match the size.
bool WritePNGFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);
// Reads any PNG as 8-bit RGBA rows, top first; false, with the reason, when it is not one.
bool ReadPNGFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);
