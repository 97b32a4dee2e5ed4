#include "Runtime/Image/ImageReference.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>

namespace
{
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
        const int side = kASTCBlocks[(format - kTexFormatASTC_RGB_4x4) % 6];
        return {side, side, 16};
    }
    return {0, 0, 0};
}

bool IsPVRTC(int format)
{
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
    return (static_cast<size_t>(size) + static_cast<size_t>(blockSize) - 1) / static_cast<size_t>(blockSize);
}
}

int GetBytesFromTextureFormat(int format)
{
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
    const size_t across = std::max(minimum, BlocksAcross(width, block.width));
    const size_t down = std::max(minimum, BlocksAcross(height, block.height));
    return across * down * static_cast<size_t>(block.bytes);
}

size_t GetRowBytesFromWidthAndFormat(int width, int format)
{
    const BlockLayout block = BlockOf(format);
    if (width <= 0)
        return 0;
    if (block.bytes == 0)
        return static_cast<size_t>(width) * static_cast<size_t>(GetBytesFromTextureFormat(format));
    return BlocksAcross(width, block.width) * static_cast<size_t>(block.bytes);
}

size_t CalculateMipChainSize(int width, int height, int format, int levelCount)
{
    size_t total = 0;
    for (int level = 0; level < levelCount; ++level)
        total += CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
    return total;
}

ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* data)
{
    Init(width, height, rowBytes, format, data);
}

void ImageReference::Init(int width, int height, int rowBytes, int format, void* data)
{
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

void ImageReference::FlipImageY()
{
    if (!IsEmpty())
        FlipBitmapImageY(BitmapOf(*this));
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
    Free();
    const int rowBytes = static_cast<int>(GetRowBytesFromWidthAndFormat(width, format));
    void* data = nullptr;
    if (width > 0 && height > 0 && IsImageReferenceFormat(format))
        data = OVRIN_MALLOC_ALIGNED(kMemTexture,
                                    static_cast<size_t>(rowBytes) * static_cast<size_t>(height) + GetImageAlignmentPadding(), 16);
    ImageReference::Init(width, height, rowBytes, format, data);
}

void ImageBuffer::Free()
{
    if (m_Image != nullptr)
        OVRIN_FREE(kMemTexture, m_Image);
    m_Image = nullptr;
}
