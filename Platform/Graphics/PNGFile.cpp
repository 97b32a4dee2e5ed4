#include "Platform/Graphics/PNGFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
struct File
{
    FILE* handle;
    ~File()
    {
        if (handle != nullptr)
            std::fclose(handle);
    }
};
}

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
    File file{std::fopen(path.c_str(), "wb")};
    if (file.handle == nullptr)
    {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!png_image_write_to_stdio(&image, file.handle, 0, rgba.data(), 0, nullptr))
    {
        error = "cannot write " + path + ": " + image.message;
        return false;
    }
    if (std::fclose(file.handle) != 0)
    {
        file.handle = nullptr;
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    file.handle = nullptr;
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
