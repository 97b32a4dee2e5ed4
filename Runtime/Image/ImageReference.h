#pragma once
// Views of pixels in caller memory (ImageReference) and images that own their pixels
// (ImageBuffer), with the byte sizes of images of every texture format. Rows run bottom to top.

#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/ObjectModel/Math/Color.h"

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
// Bytes of levels 0 to count - 1 of a w x h image (each level halves, at least 1); also the
// offset of level `count` in a chain. 0 for a side below 1 or a count below 1.
size_t CalculateMipChainSize(int width, int height, int format, int levelCount);
// Levels of a full chain down to 1 x 1 x 1: 1 + floor(log2(largest side)); 1 below size 1.
int CalculateMipMapCount3D(int width, int height, int depth);
// The smallest power of two at or above the value (1 below 1), at most 2^30: device sizes.
int NextPowerOfTwoSide(int64_t value);
// Bytes of the full chain of a w x h image.
size_t CalculateImageSizeWithMips(int width, int height, int format);
// The image size with RGB24 and BGR24 counted as four bytes a pixel (devices without 24-bit
// layouts upload them widened).
size_t CalculateImageSizeRGB24As32(int width, int height, int format);
// Whether the format is stored in blocks (DXT, PVRTC, ETC, EAC, ATC, ASTC).
bool IsBlockCompressedFormat(int format);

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
    // The unscaled conversion of a GL upload done on the CPU: wider channels repeat their bits, as GL
    // samples the narrower native layout (BlitBitmapImageAsGLSamples).
    void BlitImageAsGLSamples(const ImageReference& source);
    // Reverses the order of the rows in place.
    void FlipImageY();
    // Sets the channels clearMode names (kClearColor, kClearAlpha) to the colour; float images
    // are refused with an error.
    void ClearImage(ColorRGBA32 colour, int clearMode = kClearColor | kClearAlpha);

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
    // Takes the new size and format; the storage stays when it is large enough (force 0) or of
    // exactly the new size (force 1), otherwise it is allocated anew. Pixels are not kept.
    void Reformat(int width, int height, int format, int force = 0);
    // Scales and converts source (which may be this buffer) into new storage of the size and format.
    void ReformatWithBlit(const ImageReference& source, int width, int height, int format, int mode);
    // ReformatWithBlit of the buffer itself, only when the size or the format differs.
    void ReformatIfChanged(int width, int height, int format, int mode);
    // Exchanges pixels, size and format with the other buffer.
    void Swap(ImageBuffer& other);

private:
    void Free();
    size_t m_StorageBytes = 0;
};

// Copies source into destination at (x, y), converting the format, the part outside left out.
void ConvertImageDataToFormat(const ImageReference& destination, int x, int y, const ImageReference& source);

// Block rows of a width x height compressed image copied into rows of blocks of a larger
// destination size; with zeroFill the rest of the destination's blocks are zeroed.
void CopyCompressedBlocksPadded(int format, const uint8_t* source, int width, int height, uint8_t* destination,
                                int destinationWidth, int destinationHeight, bool zeroFill);
// Each 8-byte colour block written as a 16-byte block after eight bytes of 0xFF (opaque alpha).
void ExpandOpaqueColorBlocks(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);
// Repeats pixel width - 1 of each of the first height rows out to the image width, then row
// height - 1 up to the image height.
void PadImageByRepeatingEdges(const ImageReference& image, int width, int height);
// Fills levels 1 onwards of an uncompressed chain from level 0 by filtered half-size blits;
// slices of a volume pair up. The data holds the whole chain of every slice.
void DownsampleMipChainInPlace(uint8_t* data, int width, int height, int depth, int format);

// Padding ImageBuffer adds after the last row, so that vector loads may overrun it.
constexpr size_t GetImageAlignmentPadding()
{
    return 16;
}
