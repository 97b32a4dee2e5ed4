#pragma once
// Images written as PNG: RGB24, BGR24 and RGB565 as 8-bit RGB, every other format as RGBA, rows
// top first, through the platform's one PNG writer.

#include "Runtime/Image/ImageReference.h"

#include <cstdint>
#include <string>
#include <vector>

// Replaces png with the encoded bytes; false, with png empty, for an empty image.
bool EncodeImageAsPNG(const ImageReference& image, std::vector<uint8_t>& png);
// Encodes and replaces the file whole; false when the encoding or the write fails.
bool WriteImageToPNGFile(const ImageReference& image, const std::string& path);
