/*
 * Works out how many bytes images take in each texture format, and moves pixels between views and
 * owned buffers. Sizes rest on two tables, bytes per pixel and block layout, where a layout of
 * zero bytes marks a format that is not stored in blocks. A view that cannot hold pixels has a
 * null pointer, which the operations test before they hand images to the bitmap blitter. A buffer
 * is a view whose pointer came from its own allocation, with a record of the storage size that
 * decides whether a new shape can reuse it.
 */
#include "Runtime/Image/ImageReference.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Width and height are in pixels, bytes is the size of one stored block. Callers test bytes
// against 0 before dividing by a side.
struct BlockLayout
{
    int width, height, bytes;
};

// Block size of a compressed format; {0, 0, 0} for the rest.
BlockLayout BlockOf(int format)
{
    static constexpr int kASTCBlocks[6] = {4, 5, 6, 8, 10, 12};
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1: return {4, 4, 8};
    case 11: // DXT3
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8: return {4, 4, 16};
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2: return {8, 4, 8};
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: return {4, 4, 8};
    default: break;
    }
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
    {
        // Two runs of six codes share the side table, hence the remainder: offset 7 gives index 1,
        // a side of 5, so 25 pixels in 16 bytes.
        const int side = kASTCBlocks[(format - kTexFormatASTC_RGB_4x4) % 6];
        return {side, side, 16};
    }
    return {0, 0, 0};
}

bool IsPVRTC(int format)
{
    // Relies on the four PVRTC codes being consecutive.
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

BitmapImage BitmapOf(const ImageReference& image)
{
    BitmapImage bitmap;
    bitmap.Init(image.GetWidth(), image.GetHeight(), image.GetRowBytes(), BuildPixelFormatDescriptor(image.GetFormat()),
                image.GetImageData());
    return bitmap;
}

// Blocks covering a positive size, counted without int overflow near INT_MAX.
size_t BlocksAcross(int size, int blockSize)
{
    // Rounds up: 5 pixels in blocks of 4 make 2. Size 0 gives 0, but a negative size would turn
    // into a huge count, so callers refuse or clamp it first.
    return (static_cast<size_t>(size) + static_cast<size_t>(blockSize) - 1) / static_cast<size_t>(blockSize);
}
}

int GetBytesFromTextureFormat(int format)
{
    // Block formats answer 0 like unknown codes, so a caller that may meet them has to ask BlockOf
    // first.
    switch (format)
    {
    case kTexFormatAlpha8: return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case 9: // Alpha16
    case kTexFormatRGBA4444: return 2;
    case kTexFormatRGB24:
    case 8: return 3; // BGR24
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case 37: return 4;
    case 6: return 16; // four floats
    case 17: return 8; // four halves
    default: return 0;
    }
}

bool IsImageReferenceFormat(int format)
{
    // Narrower than the size table: codes 9 and 37 have a pixel size, yet no view or buffer holds
    // them.
    return (format >= 1 && format <= 8) || format == 13 || format == 14 || format == 17;
}

size_t CalculateImageSize(int width, int height, int format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const BlockLayout block = BlockOf(format);
    if (block.bytes == 0)
        return static_cast<size_t>(width) * static_cast<size_t>(height) *
               static_cast<size_t>(GetBytesFromTextureFormat(format));
    // PVRTC levels never shrink below two blocks each way.
    const size_t minimum = IsPVRTC(format) ? 2 : 1;
    // Partial blocks count whole, so a 1 x 1 DXT1 image takes 8 bytes. With the PVRTC minimum, a 4
    // x 4 image of PVRTC_RGB4 takes 2 x 2 x 8 = 32 bytes, not 8.
    const size_t across = std::max(minimum, BlocksAcross(width, block.width));
    const size_t down = std::max(minimum, BlocksAcross(height, block.height));
    return across * down * static_cast<size_t>(block.bytes);
}

size_t GetRowBytesFromWidthAndFormat(int width, int format)
{
    const BlockLayout block = BlockOf(format);
    if (width <= 0)
        return 0;
    // For block formats the result spans one row of blocks, not of pixels: DXT1 of width 10 gives
    // 3 x 8 = 24.
    if (block.bytes == 0)
        return static_cast<size_t>(width) * static_cast<size_t>(GetBytesFromTextureFormat(format));
    return BlocksAcross(width, block.width) * static_cast<size_t>(block.bytes);
}

size_t CalculateMipChainSize(int width, int height, int format, int levelCount)
{
    // An empty image has no levels: its later levels would otherwise count as 1 x 1.
    if (width <= 0 || height <= 0)
        return 0;
    // Past the full chain every level is 1 x 1: counted at once, so a huge stored count neither
    // shifts a side by 32 or more (undefined) nor loops for each of its levels.
    const int chainLevels = std::min(levelCount, CalculateMipMapCount3D(width, height, 1));
    // A 4 x 2 RGBA32 image with 3 levels takes 32 + 8 + 4 = 44 bytes; a count of 5 adds two more 1
    // x 1 levels, giving 52. A negative count skips both the loop and the addition and gives 0.
    size_t total = 0;
    for (int level = 0; level < chainLevels; ++level)
        total += CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
    if (levelCount > chainLevels)
        total += static_cast<size_t>(levelCount - chainLevels) * CalculateImageSize(1, 1, format);
    return total;
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    const int largest = std::max({width, height, depth});
    // The highest set bit is floor(log2): 256 gives 1 + 8 = 9 levels and 5 gives 1 + 2 = 3. Sizes
    // below 1 are answered first because __builtin_clz(0) is undefined.
    return largest < 1 ? 1 : 1 + (31 - __builtin_clz(static_cast<unsigned>(largest)));
}

int NextPowerOfTwoSide(int64_t value)
{
    int64_t power = 1;
    // Stopping at 2^30 keeps the result within an int and ends the loop for huge values: 100 gives
    // 128, 2^40 gives 2^30.
    while (power < value && power < (int64_t(1) << 30))
        power <<= 1;
    return static_cast<int>(power);
}

size_t CalculateImageSizeWithMips(int width, int height, int format)
{
    return CalculateMipChainSize(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

size_t CalculateImageSizeRGB24As32(int width, int height, int format)
{
    // A 10 x 10 RGB24 image counts as 400 bytes instead of 300; ARGB32 merely stands for any
    // four-byte format.
    return CalculateImageSize(width, height, format == kTexFormatRGB24 || format == kTexFormatBGR24 ? kTexFormatARGB32 : format);
}

bool IsBlockCompressedFormat(int format)
{
    return BlockOf(format).bytes != 0;
}

ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* data)
{
    Init(width, height, rowBytes, format, data);
}

void ImageReference::Init(int width, int height, int rowBytes, int format, void* data)
{
    // Size, stride and format are recorded even when the data is refused, so an empty view still
    // reports them. Emptiness has to be tested with IsEmpty, not by the size.
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    const bool keep = data != nullptr && width > 0 && height > 0 && IsImageReferenceFormat(format);
    m_Image = keep ? static_cast<uint8_t*>(data) : nullptr;
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (IsEmpty())
        return ImageReference(0, 0, 0, m_Format, nullptr);
    x = std::clamp(x, 0, m_Width);
    y = std::clamp(y, 0, m_Height);
    // In 64 bits: x + width must not overflow for a huge width.
    width = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(int64_t(x) + width, m_Width) - x));
    height = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(int64_t(y) + height, m_Height) - y));
    // The clipped view keeps the parent's stride, so stepping a row skips the pixels outside the
    // rectangle. In a 10 pixel wide image, x = 8 with width 5 leaves width 2; when a side comes
    // out as 0, Init drops the pointer.
    uint8_t* data = m_Image + static_cast<size_t>(x) * static_cast<size_t>(GetBytesFromTextureFormat(m_Format)) +
                    static_cast<size_t>(y) * static_cast<size_t>(m_RowBytes);
    return ImageReference(width, height, m_RowBytes, m_Format, data);
}

void ImageReference::BlitImage(const ImageReference& source, int mode)
{
    if (IsEmpty() || source.IsEmpty())
        return;
    BlitBitmapImage(BitmapOf(*this), BitmapOf(source), mode);
}

void ImageReference::BlitImageAsGLSamples(const ImageReference& source)
{
    if (IsEmpty() || source.IsEmpty())
        return;
    BlitBitmapImageAsGLSamples(BitmapOf(*this), BitmapOf(source));
}

void ImageReference::FlipImageY()
{
    if (!IsEmpty())
        FlipBitmapImageY(BitmapOf(*this));
}

void ImageReference::ClearImage(ColorRGBA32 colour, int clearMode)
{
    if (IsEmpty())
        return;
    // The blitter's colour word holds blue in its low byte.
    const uint32_t word = uint32_t(colour.b) | uint32_t(colour.g) << 8 | uint32_t(colour.r) << 16 | uint32_t(colour.a) << 24;
    // Opaque red, for instance, becomes the word 0xFFFF0000.
    ClearBitmapImage(BitmapOf(*this), word, clearMode);
}

void ConvertImageDataToFormat(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    // The destination may be const because that covers the view's fields, not the pixels it points
    // to.
    if (!destination.IsEmpty() && !source.IsEmpty())
        BlitBitmapImageAt(BitmapOf(destination), x, y, BitmapOf(source));
}

void CopyCompressedBlocksPadded(int format, const uint8_t* source, int width, int height, uint8_t* destination,
                                int destinationWidth, int destinationHeight, bool zeroFill)
{
    // Meant for formats with 4 x 4 blocks, as the counts below divide by 4 whatever the format; a
    // block size other than 8 is taken as 16.
    const size_t blockBytes = BlockOf(format).bytes == 8 ? 8 : 16;
    const size_t rowBytes = BlocksAcross(std::max(width, 0), 4) * blockBytes;
    const size_t destinationRowBytes = BlocksAcross(std::max(destinationWidth, 0), 4) * blockBytes;
    const size_t rows = BlocksAcross(std::max(height, 0), 4), destinationRows = BlocksAcross(std::max(destinationHeight, 0), 4);
    // The smaller row is copied, so a narrower destination crops the image. For 8-byte blocks, 5 x
    // 5 into 16 x 16 copies 16 of 32 bytes in each of 2 rows, and zeroFill clears the other 16 and
    // then the last 2 rows.
    const size_t copied = std::min(rowBytes, destinationRowBytes);
    for (size_t row = 0; row < std::min(rows, destinationRows); ++row)
    {
        std::memcpy(destination + row * destinationRowBytes, source + row * rowBytes, copied);
        if (zeroFill)
            std::memset(destination + row * destinationRowBytes + copied, 0, destinationRowBytes - copied);
    }
    if (zeroFill && destinationRows > rows)
        std::memset(destination + rows * destinationRowBytes, 0, (destinationRows - rows) * destinationRowBytes);
}

void ExpandOpaqueColorBlocks(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    // There is no destination height to check against: the destination must have room for every
    // block row of the source. Blocks beyond its width are dropped, while the source still
    // advances by its full row.
    const size_t across = BlocksAcross(std::max(width, 0), 4), down = BlocksAcross(std::max(height, 0), 4);
    const size_t destinationRowBytes = BlocksAcross(std::max(destinationWidth, 0), 4) * 16;
    for (size_t row = 0; row < down; ++row)
        for (size_t block = 0; block < std::min(across, destinationRowBytes / 16); ++block)
        {
            uint8_t* out = destination + row * destinationRowBytes + block * 16;
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source + (row * across + block) * 8, 8);
        }
}

void PadImageByRepeatingEdges(const ImageReference& image, int width, int height)
{
    if (image.IsEmpty() || width < 1 || height < 1)
        return;
    width = std::min(width, image.GetWidth());
    height = std::min(height, image.GetHeight());
    const size_t bytes = static_cast<size_t>(GetBytesFromTextureFormat(image.GetFormat()));
    // Goes by the view's stride, so this also works on a clipped view.
    auto row = [&](int y) { return image.GetImageData() + static_cast<ptrdiff_t>(y) * image.GetRowBytes(); };
    // Columns are padded before rows, so the row copied upwards below is already complete and the
    // corner gets pixel (width - 1, height - 1).
    for (int y = 0; y < height; ++y)
        for (int x = width; x < image.GetWidth(); ++x)
            std::memcpy(row(y) + x * bytes, row(y) + (width - 1) * bytes, bytes);
    // Copies the visible pixels, not the whole stride, leaving bytes between the rows of a clipped
    // view alone.
    for (int y = height; y < image.GetHeight(); ++y)
        std::memcpy(row(y), row(height - 1), bytes * static_cast<size_t>(image.GetWidth()));
}

void DownsampleMipChainInPlace(uint8_t* data, int width, int height, int depth, int format)
{
    if (data == nullptr || !IsImageReferenceFormat(format) || width < 1 || height < 1 || depth < 1)
        return;
    // Counted from the largest side; shorter sides stay at 1 while the others go on halving.
    const int levels = CalculateMipMapCount3D(width, height, depth);
    const int bytes = GetBytesFromTextureFormat(format);
    std::vector<uint8_t> scratch;
    uint8_t* level = data;
    for (int k = 1; k < levels; ++k)
    {
        const int w = std::max(1, width / 2), h = std::max(1, height / 2), d = std::max(1, depth / 2);
        const size_t slice = CalculateImageSize(width, height, format), nextSlice = CalculateImageSize(w, h, format);
        // All slices of a level precede the next level. For 8 x 8 x 4 RGBA32, level 0 takes 4 x
        // 256 bytes, so level 1 (4 x 4 x 2) starts at byte 1024. Each level is filtered from the
        // one before it, so they must be made in order.
        uint8_t* next = level + slice * static_cast<size_t>(depth);
        if (depth < 2)
            ImageReference(w, h, w * bytes, format, next).BlitImage(ImageReference(width, height, width * bytes, format, level),
                                                                    kImageBlitModeBilinear);
        else
        {
            // Holds the second slice of a pair, shrunk to the new size, until it is averaged into
            // the first.
            scratch.resize(nextSlice);
            for (int s = 0; s < d; ++s)
            {
                // Output slice s comes from slices 2s and 2s + 1. With an odd depth the last slice
                // is not used: depth 5 gives 2 slices, from 0 with 1 and 2 with 3.
                uint8_t* out = next + nextSlice * static_cast<size_t>(s);
                ImageReference(w, h, w * bytes, format, out)
                    .BlitImage(ImageReference(width, height, width * bytes, format, level + slice * (2 * s)), kImageBlitModeBilinear);
                const int second = std::min(2 * s + 1, depth - 1);
                ImageReference(w, h, w * bytes, format, scratch.data())
                    .BlitImage(ImageReference(width, height, width * bytes, format, level + slice * second), kImageBlitModeBilinear);
                // Averages byte by byte, rounding down: 200 and 101 give 150.
                for (size_t i = 0; i < nextSlice; ++i)
                    out[i] = static_cast<uint8_t>((out[i] + scratch[i]) >> 1);
            }
        }
        level = next;
        width = w;
        height = h;
        depth = d;
    }
}

ImageBuffer::ImageBuffer(int width, int height, int format)
{
    Init(width, height, format);
}

ImageBuffer::~ImageBuffer()
{
    Free();
}

void ImageBuffer::Init(int width, int height, int format)
{
    // Frees the old pixels before anything else, so they are lost even when the new size or format
    // gets no storage.
    Free();
    const int rowBytes = static_cast<int>(GetRowBytesFromWidthAndFormat(width, format));
    void* data = nullptr;
    if (width > 0 && height > 0 && IsImageReferenceFormat(format))
        data = OVRIN_MALLOC_ALIGNED(kMemTexture,
                                    static_cast<size_t>(rowBytes) * static_cast<size_t>(height) + GetImageAlignmentPadding(), 16);
    ImageReference::Init(width, height, rowBytes, format, data);
    // Counts one pixel more than the rows need, and Reformat must use the same sum for its
    // comparison to hold. A pixel is at most 16 bytes, so the count stays within the padded
    // allocation.
    m_StorageBytes = data == nullptr ? 0 : static_cast<size_t>(GetBytesFromTextureFormat(format)) + static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
}

void ImageBuffer::Reformat(int width, int height, int format, int force)
{
    const size_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const size_t needed = static_cast<size_t>(GetBytesFromTextureFormat(format)) + rowBytes * static_cast<size_t>(std::max(height, 0));
    // A 4 x 4 RGBA32 buffer records 4 + 64 = 68 bytes. Changing to 4 x 4 RGB24 needs 3 + 48 = 51,
    // which fits with force 0 but allocates anew otherwise, while 8 x 2 RGBA32 needs 68 and reuses
    // the storage either way.
    const bool keep = m_Image != nullptr && width > 0 && height > 0 && IsImageReferenceFormat(format) &&
                      (force == 0 ? needed <= m_StorageBytes : needed == m_StorageBytes);
    if (!keep)
    {
        Init(width, height, format);
        return;
    }
    // m_StorageBytes is left as it was: it describes the allocation, not the current image, so a
    // later larger shape can still fit.
    ImageReference::Init(width, height, static_cast<int>(rowBytes), format, m_Image);
}

void ImageBuffer::ReformatWithBlit(const ImageReference& source, int width, int height, int format, int mode)
{
    // The source may be this buffer, so its pixels have to live until the blit is done. After the
    // swap the old storage belongs to the local object, whose destructor frees it.
    ImageBuffer replacement(width, height, format);
    replacement.BlitImage(source, mode);
    Swap(replacement);
}

void ImageBuffer::ReformatIfChanged(int width, int height, int format, int mode)
{
    if (width != m_Width || height != m_Height || format != m_Format)
        ReformatWithBlit(*this, width, height, format, mode);
}

void ImageBuffer::Swap(ImageBuffer& other)
{
    // The storage size must travel with the pointer, or Reformat would judge one buffer by the
    // capacity of the other.
    std::swap(m_Format, other.m_Format);
    std::swap(m_Width, other.m_Width);
    std::swap(m_Height, other.m_Height);
    std::swap(m_RowBytes, other.m_RowBytes);
    std::swap(m_Image, other.m_Image);
    std::swap(m_StorageBytes, other.m_StorageBytes);
}

void ImageBuffer::Free()
{
    // The pointer must come from this class's own allocation, so pixels of a caller must not be
    // put in through the base Init. Clearing it afterwards makes a second call harmless; size and
    // format stay as they were.
    if (m_Image != nullptr)
        OVRIN_FREE(kMemTexture, m_Image);
    m_Image = nullptr;
    m_StorageBytes = 0;
}
