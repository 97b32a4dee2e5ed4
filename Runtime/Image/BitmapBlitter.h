#pragma once
// The blitter under image references: pixel memory described by a format descriptor (bits per
// pixel, channel masks), converted channel by channel, each channel's top bit onto the destination
// channel's: a narrower channel keeps its top bits, a wider one leaves its extra low bits 0 (RGB565
// white is 0xf8, 0xfc, 0xf8). Integer layouts convert here; float and half channels through bytes.

#include <cstdint>

enum PixelFormatFlags : uint32_t
{
    kFormatGrey = 1u << 27,
    kFormatColor = 1u << 28,
    kFormatFloat = 1u << 29,
    kFormatHalf = 1u << 30,
    kFormatInteger = 1u << 31,
    kFormatBitsMask = 0xFFFFu,
};

// Integer formats: masks over the pixel read as a little-endian word. Float and half formats: one
// bit per channel whose index is the channel's position in the pixel. A grey format keeps its
// mask in blueMask.
struct PixelFormatDescriptor
{
    uint32_t bitsPerPixelAndFlags = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint8_t channelBits[4] = {};   // blue (grey), green, red, alpha
    uint8_t channelTopBit[4] = {}; // the same order; 255 for an empty mask

    int BytesPerPixel() const { return static_cast<int>((bitsPerPixelAndFlags & kFormatBitsMask) >> 3); }
    bool Has(uint32_t flag) const { return (bitsPerPixelAndFlags & flag) != 0; }
};

// The descriptor of an uncompressed texture format; all zero for any other code.
PixelFormatDescriptor BuildPixelFormatDescriptor(int textureFormat);
// A colour descriptor from its masks; kind is kFormatInteger, kFormatFloat or kFormatHalf.
PixelFormatDescriptor BuildColorPixelFormat(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                            uint32_t alpha, uint32_t kind);
// Equal first words and masks; the derived bit counts are not compared.
bool PixelFormatsEqual(const PixelFormatDescriptor& a, const PixelFormatDescriptor& b);

// Blit modes: 0 copies or converts the overlapping corner; 1 and 2 scale a source of another
// size by point or bilinear sampling.
enum ImageBlitMode : int
{
    kImageBlitModeNone = 0,
    kImageBlitModePoint = 1,
    kImageBlitModeBilinear = 2,
};

struct BitmapImage
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    PixelFormatDescriptor format;
    uint8_t* data = nullptr;

    void Init(int w, int h, int pitch, const PixelFormatDescriptor& descriptor, uint8_t* pixels);
};

// A bitmap that owns tight rows of pixels and one pixel more, for temporaries of the converters.
// A size below 1, or one whose bytes do not fit in memory, gives an image without data.
class OwnedBitmapImage : public BitmapImage
{
public:
    OwnedBitmapImage(int w, int h, const PixelFormatDescriptor& descriptor);
    ~OwnedBitmapImage();
    OwnedBitmapImage(const OwnedBitmapImage&) = delete;
    OwnedBitmapImage& operator=(const OwnedBitmapImage&) = delete;
};

struct IntRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The overlap of two rectangles in out; false, out unspecified, when they do not overlap (a
// rectangle of zero or negative size overlaps nothing).
bool IntersectRects(IntRect& out, const IntRect& a, const IntRect& b);

// Copies min(widths) x min(heights) pixels from the start of each image, converting when the
// formats differ. With kImageBlitModePoint or kImageBlitModeBilinear and differing sizes the
// source is scaled onto the whole destination; bilinear between two different integer formats
// samples points. Sizes from 32768 up are refused with an error when scaling.
void BlitBitmapImage(const BitmapImage& destination, const BitmapImage& source, int mode);
// The unscaled conversion of an upload that gives GL, converted on the CPU, what GL samples from the
// narrower native layout: a wider channel repeats its source bits (5-bit 31 gives 255, 13 gives 107).
// Equal formats copy, and non-integer ones convert, as BlitBitmapImage does.
void BlitBitmapImageAsGLSamples(const BitmapImage& destination, const BitmapImage& source);
// Copies or converts the source into the destination with its first pixel at (x, y); the part
// outside the destination is left out.
void BlitBitmapImageAt(const BitmapImage& destination, int x, int y, const BitmapImage& source);
// Reverses the rows in place; formats without a row unit are left alone.
void FlipBitmapImageY(const BitmapImage& image);

enum BitmapClearMode : int
{
    kClearColor = 1,
    kClearAlpha = 2,
};
// Sets the channels clearMode names to colour, a word with blue in bits 0-7, green 8-15, red 16-23
// and alpha 24-31, aligned on each channel's top bit; the other bits are kept. Grey images take
// the colour's luminance. Float and half images are refused with an error.
void ClearBitmapImage(const BitmapImage& image, uint32_t colour, int clearMode);

// The grey of an 8-bit colour from the blitter's truncated weights: white gives 254.
int BitmapLuminance(int red, int green, int blue);

// A channel value written as a byte: 0 below 0 (and for NaN), 255 above 1, else v x 255 rounded.
uint8_t ClampedFloatToByte(float value);

// The half-float conversions of the blitter: rounding half up in magnitude; a float too small for
// a half denormal gives +0.
uint16_t BlitterFloatToHalf(float value);
float BlitterHalfToFloat(uint16_t half);
