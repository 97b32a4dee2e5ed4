#pragma once
// Views of pixels in caller memory (ImageReference) and images that own their pixels
// (ImageBuffer), with the byte sizes of images of every texture format. Rows run bottom to top.

#include "Runtime/Image/BitmapBlitter.h"

#include <cstddef>
#include <cstdint>

// Bytes per pixel of an uncompressed format; 0 for block formats and unknown codes.
int GetBytesFromTextureFormat(int format);
// Whether image references keep pixels of the format: the uncompressed formats 1-8, 13, 14, 17.
bool IsImageReferenceFormat(int format);
// Bytes of one w x h image of the format: whole blocks for the block formats (PVRTC at least two
// blocks each way); 0 for a size below 1 or a code with no size.
size_t CalculateImageSize(int width, int height, int format);
// Bytes of one row of pixels, or of one row of blocks for the block formats.
size_t GetRowBytesFromWidthAndFormat(int width, int format);
// Bytes of levels 0 to count - 1 of a w x h image (each level halves, at least 1).
size_t CalculateMipChainSize(int width, int height, int format, int levelCount);

class ImageReference
{
public:
    ImageReference() = default;
    // Keeps data only when it is non-null, the size is above 0 and the format is listed above;
    // otherwise the reference is empty and every operation on it does nothing.
    ImageReference(int width, int height, int rowBytes, int format, void* data);
    void Init(int width, int height, int rowBytes, int format, void* data);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    bool IsEmpty() const { return m_Image == nullptr; }

    // The rectangle's part inside this image, over the same pixels; empty when nothing is left.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    // Copies the source into this image, converting the pixel format. Mode 0 fills the
    // overlapping bottom-left corner; modes 1 and 2 scale a source of another size (BlitBitmapImage).
    void BlitImage(const ImageReference& source, int mode = kImageBlitModeNone);
    // Reverses the order of the rows in place.
    void FlipImageY();

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// An image that owns 16-byte aligned pixels: rowBytes x height plus 16 bytes of padding, tight
// rows. Formats image references do not keep get no storage.
class ImageBuffer : public ImageReference
{
public:
    ImageBuffer() = default;
    ImageBuffer(int width, int height, int format);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    void Init(int width, int height, int format);

private:
    void Free();
};

// Padding ImageBuffer adds after the last row, so that vector loads may overrun it.
constexpr size_t GetImageAlignmentPadding()
{
    return 16;
}
