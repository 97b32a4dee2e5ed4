/*
 * Turns PNG and JPEG bytes into pixels through libpng and libjpeg. Each public decoder checks the
 * signature, lets a row function fill a local image, and swaps that into the caller's image only
 * after the row function returned true, so a failure at any row leaves the old pixels. The row
 * functions set their jump target before parsing starts, check the size before the pixel memory is
 * taken, and must destroy the library's structures on every way out once these exist.
 */
#include "Runtime/MeshTexture/Image/ImageDecoding.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Image/JpegMemorySource.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

// Both libraries leave an error by a long jump: the functions that set the jump targets below
// hold no object with a destructor, so nothing is skipped; what they fill lives in their callers.
namespace
{
struct PNGMemoryReader
{
    const uint8_t* cursor;
    size_t remaining;
};

void PNGReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<PNGMemoryReader*>(png_get_io_ptr(png));
    // Data that ends early is an error: libpng would otherwise go on with bytes never written.
    if (count > reader->remaining)
        png_error(png, "the data ends early");
    std::memcpy(out, reader->cursor, count);
    reader->cursor += count;
    reader->remaining -= count;
}

void PNGWarningIgnore(png_structp, png_const_charp)
{
}

// libpng requires an error handler that never returns: this one logs, then jumps to the setjmp in
// DecodePNGRows.
void PNGErrorLongJump(png_structp png, png_const_charp message)
{
    ErrorStringFormat("PNG image cannot be decoded: %s", message);
    png_longjmp(png, 1);
}

bool DecodePNGRows(const uint8_t* bytes, size_t length, ImageBuffer& decoded, std::vector<png_bytep>& rows)
{
    PNGMemoryReader reader{bytes, length};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGErrorLongJump, PNGWarningIgnore);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Errors raised from here on come back to this branch. png and info got their values before
    // setjmp and are not changed until the cleanup, so they are still defined after the jump and
    // can be destroyed.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // libpng checks these limits as it reads the header, so an oversized image takes the error
    // path before Init asks for memory.
    png_set_user_limits(png, kMaxDecodedImageSide, kMaxDecodedImageSide);
    // Compressed text and profiles expand: no more than a megabyte, or the data's size, each.
    png_set_chunk_malloc_max(png, std::max<size_t>(length, size_t(1) << 20));
    png_set_read_fn(png, &reader, PNGReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    // The transformations bring every PNG layout to four 8-bit channels, alpha first: 16-bit
    // samples lose their low byte, packed 1, 2 and 4-bit pixels get a byte each, and palettes and
    // grey become RGB.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // ARGB32 keeps alpha in the first byte, so RGBA is turned round; files with neither an alpha
    // channel nor a tRNS chunk get an opaque 0xFF there instead.
    png_set_swap_alpha(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    // File and screen gamma are multiplied: 0.5 * 2.0 = 1 leaves the samples as they are. Files
    // without the chunk are not corrected.
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // libpng writes a full row through each pointer, so a longer row than expected would run past
    // the image: 100 pixels must come to exactly 400 bytes.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "the rows are not of four bytes a pixel");
    decoded.Init(static_cast<int>(width), static_cast<int>(height), kTexFormatARGB32);
    if (decoded.IsEmpty())
        png_error(png, "no memory for the image");
    // The file's rows run top first, the image's bottom first.
    rows.resize(height);
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = decoded.GetImageData() + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(decoded.GetRowBytes());
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so an error after the last row still fails the decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// manager has to stay first: libjpeg hands back only a pointer to it, which JPEGErrorExitLongJump
// casts to the whole record to find jump.
struct JpegErrorManager
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// Replaces libjpeg's standard handler, which ends the process.
void JPEGErrorExitLongJump(j_common_ptr decoder)
{
    char message[JMSG_LENGTH_MAX];
    (*decoder->err->format_message)(decoder, message);
    ErrorStringFormat("JPEG image cannot be decoded: %s", message);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(decoder->err)->jump, 1);
}

void JPEGOutputWarning(j_common_ptr decoder)
{
    char message[JMSG_LENGTH_MAX];
    (*decoder->err->format_message)(decoder, message);
    WarningStringFormat("JPEG image: %s", message);
}

bool DecodeJPEGRows(const uint8_t* bytes, size_t length, ImageBuffer& decoded)
{
    jpeg_decompress_struct decompressor;
    // Zeroed so that jpeg_destroy_decompress finds no memory manager to free if
    // jpeg_create_decompress itself fails; that call can fail, so the jump target is set before
    // it.
    std::memset(&decompressor, 0, sizeof decompressor);
    JpegErrorManager errors;
    decompressor.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JPEGErrorExitLongJump;
    errors.manager.output_message = JPEGOutputWarning;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&decompressor);
        return false;
    }
    jpeg_create_decompress(&decompressor);
    SetJpegMemorySource(&decompressor, bytes, length);
    jpeg_read_header(&decompressor, TRUE);
    if (decompressor.image_width > static_cast<JDIMENSION>(kMaxDecodedImageSide) ||
        decompressor.image_height > static_cast<JDIMENSION>(kMaxDecodedImageSide))
    {
        ErrorStringFormat("JPEG image cannot be decoded: %u x %u is larger than %d pixels a side",
                          decompressor.image_width, decompressor.image_height, kMaxDecodedImageSide);
        jpeg_destroy_decompress(&decompressor);
        return false;
    }
    jpeg_start_decompress(&decompressor);
    // By default grey comes out as one component and YCbCr as three of RGB; CMYK and YCCK give
    // four and stop here.
    const int components = decompressor.output_components;
    if (components != 1 && components != 3)
    {
        ErrorStringFormat("JPEG image cannot be decoded: images of %d components are not supported", components);
        jpeg_destroy_decompress(&decompressor);
        return false;
    }
    const int width = static_cast<int>(decompressor.output_width), height = static_cast<int>(decompressor.output_height);
    decoded.Init(width, height, kTexFormatRGB24);
    if (decoded.IsEmpty())
    {
        ErrorString("JPEG image cannot be decoded: no memory for the image");
        jpeg_destroy_decompress(&decompressor);
        return false;
    }
    // Colour scanlines go straight into their rows; grey ones through a line that spreads them.
    JSAMPARRAY line = components == 1 ? (*decompressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompressor),
                                                                          JPOOL_IMAGE, decompressor.output_width, 1)
                                      : nullptr;
    // The first scanline is the top row, the image's last.
    while (decompressor.output_scanline < decompressor.output_height)
    {
        uint8_t* row = decoded.GetImageData() +
                       static_cast<size_t>(height - 1 - static_cast<int>(decompressor.output_scanline)) *
                           static_cast<size_t>(decoded.GetRowBytes());
        if (components == 3)
        {
            JSAMPROW rows[1] = {row};
            jpeg_read_scanlines(&decompressor, rows, 1);
            continue;
        }
        // The line comes from the decompressor's image pool, so destroying the decompressor frees
        // it after a jump too.
        jpeg_read_scanlines(&decompressor, line, 1);
        for (int x = 0; x < width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = line[0][x];
    }
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    return true;
}
}

bool IsPNGData(const uint8_t* bytes, size_t length)
{
    return bytes != nullptr && length > 7 && png_sig_cmp(bytes, 0, 8) == 0;
}

bool IsJPEGData(const uint8_t* bytes, size_t length)
{
    return bytes != nullptr && length > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool DecodePNGImage(const uint8_t* bytes, size_t length, ImageBuffer& image)
{
    if (!IsPNGData(bytes, length))
        return false;
    // libpng allocates a chunk at the length it claims before reading it: a claim past the end
    // of the data is refused here, before it costs that memory.
    for (size_t at = 8; at < length;)
    {
        // A chunk is a big-endian length, a 4-byte type, the data and a 4-byte checksum: 12 bytes
        // besides the data. When fewer than 4 bytes are left, UINT64_MAX + 12 wraps to 11, still
        // more than what is left, so the chunk is refused.
        const uint64_t chunkLength = length - at < 4 ? UINT64_MAX
                                                     : uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 |
                                                           uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (chunkLength + 12 > length - at)
        {
            ErrorString("PNG image cannot be decoded: the data ends early");
            return false;
        }
        // Bytes after the end chunk are no part of the image.
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0)
            break;
        // A 13-byte header chunk at 8 moves on to 8 + 13 + 12 = 33. Data that stops exactly there
        // ends the loop, and PNGReadFromMemory then reports the missing rest.
        at += static_cast<size_t>(chunkLength) + 12;
    }
    ImageBuffer decoded;
    std::vector<png_bytep> rows;
    if (!DecodePNGRows(bytes, length, decoded, rows))
        return false;
    image.Swap(decoded);
    return true;
}

bool DecodeJPEGImage(const uint8_t* bytes, size_t length, ImageBuffer& image)
{
    if (!IsJPEGData(bytes, length))
        return false;
    ImageBuffer decoded;
    if (!DecodeJPEGRows(bytes, length, decoded))
        return false;
    image.Swap(decoded);
    return true;
}
