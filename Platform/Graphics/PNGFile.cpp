/*
 * Turns pixel rows into PNG bytes or files and reads PNG files back as RGBA. Encoding runs through
 * libpng's low-level writer, whose callbacks append to a vector and keep the error text in one
 * shared target. Writing a file encodes into memory, then hands the finished bytes to
 * ReplaceFileContents. Reading uses libpng's simplified png_image calls, which report failure by
 * return value and need no jump.
 */
#include "Platform/Graphics/PNGFile.h"

#include "Platform/System/ReplaceFile.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Reached from both callbacks: libpng hands it back as the io pointer and as the error pointer.
struct PNGWriteTarget
{
    std::vector<uint8_t>* bytes;
    const char* error;
};

void PNGWriteToBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* target = static_cast<PNGWriteTarget*>(png_get_io_ptr(png));
    // No exception may leave through libpng's frames.
    try
    {
        target->bytes->insert(target->bytes->end(), data, data + length);
    }
    catch (...)
    {
        png_error(png, "no memory for the encoded bytes");
    }
}

void PNGFlushNothing(png_structp)
{
}

void PNGKeepError(png_structp png, png_const_charp message)
{
    static_cast<PNGWriteTarget*>(png_get_error_ptr(png))->error = message;
    // libpng requires that an error handler never returns; this jump lands at the setjmp in
    // EncodeRows.
    png_longjmp(png, 1);
}

void PNGIgnoreWarning(png_structp, png_const_charp)
{
}

// Holds no object with a destructor: libpng leaves an error by a long jump out of here.
bool EncodeRows(int width, int height, int channels, const uint8_t* pixels, int rowStride, PNGWriteTarget& target)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, PNGKeepError, PNGIgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &target, PNGWriteToBytes, PNGFlushNothing);
    // Set once both structs exist, so any later libpng error comes back here and frees the two.
    // Neither pointer changes after this point, so both still hold their values after the jump.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A negative stride starts at the last row in memory and walks back: with height 3 and stride
    // -8 the rows are read at offsets 16, 8 and 0.
    const uint8_t* row = rowStride < 0 ? pixels + static_cast<ptrdiff_t>(height - 1) * -rowStride : pixels;
    for (int y = 0; y < height; ++y, row += rowStride)
        png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}

bool EncodePNG(int width, int height, int channels, const uint8_t* pixels, int rowStride, std::vector<uint8_t>& png,
               std::string& error)
{
    png.clear();
    // A stride may be longer than a row but not shorter: width 10 with 3 channels needs 30 bytes,
    // so 32 or -32 passes and 28 fails. The 64-bit casts keep the product and the absolute value
    // from overflowing.
    if (width <= 0 || height <= 0 || pixels == nullptr || (channels != 3 && channels != 4) ||
        std::abs(static_cast<int64_t>(rowStride)) < static_cast<int64_t>(width) * channels)
    {
        error = "no pixels to encode";
        return false;
    }
    // The initial text is the reason reported when a struct cannot be created and libpng gave no
    // message.
    PNGWriteTarget target{&png, "libpng cannot start"};
    png.reserve(4096);
    if (!EncodeRows(width, height, channels, pixels, rowStride, target))
    {
        error = target.error;
        // Drops the part already encoded, so a failure leaves no bytes.
        png.clear();
        return false;
    }
    return true;
}

bool WritePNGFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error)
{
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        error = "no pixels to write to " + path;
        return false;
    }
    // Encoded in memory first so that the file is replaced whole: a full disk keeps the previous
    // screenshot instead of a cut one.
    std::vector<uint8_t> encoded;
    if (!EncodePNG(width, height, 4, rgba.data(), width * 4, encoded, error))
    {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    std::string reason;
    if (!ReplaceFileContents(path, encoded.data(), encoded.size(), &reason))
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
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: 2 x 3 pixels take 24 bytes.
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
