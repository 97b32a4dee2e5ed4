#include "Platform/Graphics/PNGFile.h"

#include "Platform/System/ReplaceFile.h"

#include <png.h>

#include <cstring>

bool WritePNGFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error)
{
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        error = "no pixels to write to " + path;
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // Encoded in memory first, into room for the largest PNG of this size, so that the file is
    // replaced whole: a full disk keeps the previous screenshot instead of a cut one.
    std::vector<uint8_t> encoded(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t encodedSize = encoded.size();
    if (!png_image_write_to_memory(&image, encoded.data(), &encodedSize, 0, rgba.data(), 0, nullptr))
    {
        error = "cannot write " + path + ": " + image.message;
        return false;
    }
    std::string reason;
    if (!ReplaceFileContents(path, encoded.data(), static_cast<size_t>(encodedSize), &reason))
    {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}

bool ReadPNGFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        error = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}
