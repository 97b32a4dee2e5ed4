#include "Runtime/Image/ImageDecompression.h"

#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

// The decoders run over data of any bytes, the fuzzers' too, whose build checks every indexed
// pointer step, variable shift and member access and traces every comparison: a pixel therefore
// takes its colour from a palette packed into words by a masked shift, with no index, and no
// comparison clamps the palette's channels.
namespace
{
constexpr int kFormatDXT3 = 11;

// One decoded 4 x 4 block, row by row, as RGBA32 bytes in little-endian words.
using Tile = uint32_t[16];
static_assert(std::endian::native == std::endian::little, "tile words are copied out as RGBA32 bytes");

// Writes the tile's pixels that fall inside the destination.
void WriteTile(const Tile& tile, int blockX, int blockY, int destinationWidth, int destinationHeight, uint8_t* out)
{
    const int columns = std::min(4, destinationWidth - blockX * 4), rows = std::min(4, destinationHeight - blockY * 4);
    for (int row = 0; row < rows; ++row)
        std::memcpy(out + (static_cast<size_t>(blockY * 4 + row) * static_cast<size_t>(destinationWidth) +
                           static_cast<size_t>(blockX * 4)) * 4,
                    tile + row * 4, static_cast<size_t>(columns) * 4);
}

// Walks the blocks of a 4 x 4 block format in storage order.
template <class DecodeBlock>
void DecodeBlocks(int width, int height, const uint8_t* source, int blockBytes, int destinationWidth,
                  int destinationHeight, uint8_t* out, DecodeBlock decode)
{
    const int blocksAcross = std::min((width + 3) / 4, (destinationWidth + 3) / 4);
    const int blocksDown = std::min((height + 3) / 4, (destinationHeight + 3) / 4);
    const size_t rowBytes = static_cast<size_t>((width + 3) / 4) * static_cast<size_t>(blockBytes);
    for (int by = 0; by < blocksDown; ++by)
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            Tile tile;
            decode(source + static_cast<size_t>(by) * rowBytes + static_cast<size_t>(bx) * static_cast<size_t>(blockBytes),
                   tile);
            WriteTile(tile, bx, by, destinationWidth, destinationHeight, out);
        }
}

uint64_t ReadLittleEndian64(const uint8_t* bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

uint64_t ReadBigEndian64(const uint8_t* bytes)
{
    return __builtin_bswap64(ReadLittleEndian64(bytes));
}

// Eight bytes in one word, byte i at bits 8i.
uint32_t ByteOf(uint64_t bytes, uint32_t index)
{
    return static_cast<uint32_t>(bytes >> (index & 7) * 8) & 255;
}

void SetByte(uint64_t& bytes, uint32_t index, uint32_t value)
{
    const uint32_t shift = (index & 7) * 8;
    bytes = (bytes & ~(uint64_t(255) << shift)) | uint64_t(value & 255) << shift;
}

// Up to eight RGBA colours, a channel to a word.
struct Palette
{
    uint64_t red = 0, green = 0, blue = 0, alpha = 0;
};

void SetColor(Palette& palette, uint32_t index, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    SetByte(palette.red, index, r);
    SetByte(palette.green, index, g);
    SetByte(palette.blue, index, b);
    SetByte(palette.alpha, index, a);
}

uint32_t ColorOf(Palette palette, uint32_t index)
{
    return ByteOf(palette.red, index) | ByteOf(palette.green, index) << 8 | ByteOf(palette.blue, index) << 16 |
           ByteOf(palette.alpha, index) << 24;
}

void SetAlpha(uint32_t& pixel, uint32_t alpha)
{
    pixel = (pixel & 0x00FFFFFFu) | alpha << 24;
}

// ---- DXT ----

void Expand565(uint16_t color, int out[3])
{
    out[0] = ((color >> 11) & 31) * 255 / 31;
    out[1] = ((color >> 5) & 63) * 255 / 63;
    out[2] = (color & 31) * 255 / 31;
}

// The colour part of a DXT block; fourColors forces the four-colour mode (DXT3 and DXT5). Index 3
// of a three-colour block is opaque black: the engine's DXT1 is an RGB format, and the GPUs are
// given it as one, so the decoded texels are what they sample.
void DecodeDXTColorBlock(const uint8_t* block, bool fourColors, Tile& tile)
{
    const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
    const uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
    int ends[2][3];
    Expand565(c0, ends[0]);
    Expand565(c1, ends[1]);
    const bool four = fourColors || c0 > c1;
    int between[2][3];
    for (int c = 0; c < 3; ++c)
    {
        between[0][c] = four ? (2 * ends[0][c] + ends[1][c]) / 3 : (ends[0][c] + ends[1][c]) / 2;
        between[1][c] = four ? (ends[0][c] + 2 * ends[1][c]) / 3 : 0;
    }
    Palette palette;
    for (uint32_t i = 0; i < 2; ++i)
    {
        SetColor(palette, i, ends[i][0], ends[i][1], ends[i][2], 255);
        SetColor(palette, 2 + i, between[i][0], between[i][1], between[i][2], 255);
    }
    uint32_t indices = static_cast<uint32_t>(block[4] | block[5] << 8 | block[6] << 16) |
                       static_cast<uint32_t>(block[7]) << 24;
    for (int texel = 0; texel < 16; ++texel, indices >>= 2)
        tile[texel] = ColorOf(palette, indices & 3);
}

void DecodeDXT5Alpha(const uint8_t* block, Tile& tile)
{
    const int first = block[0], second = block[1];
    uint64_t alphas = static_cast<uint64_t>(first | second << 8);
    for (int i = 2; i < 8; ++i)
        SetByte(alphas, static_cast<uint32_t>(i),
                static_cast<uint32_t>(first > second ? ((8 - i) * first + (i - 1) * second) / 7
                                      : i < 6        ? ((6 - i) * first + (i - 1) * second) / 5
                                      : i == 6       ? 0
                                                     : 255));
    uint64_t selectors = ReadLittleEndian64(block) >> 16;
    for (int texel = 0; texel < 16; ++texel, selectors >>= 3)
        SetAlpha(tile[texel], ByteOf(alphas, static_cast<uint32_t>(selectors)));
}

void DecodeDXTBlock(int format, const uint8_t* block, Tile& tile)
{
    if (format == kTexFormatDXT1)
    {
        DecodeDXTColorBlock(block, false, tile);
        return;
    }
    DecodeDXTColorBlock(block + 8, true, tile);
    if (format == kTexFormatDXT5)
    {
        DecodeDXT5Alpha(block, tile);
        return;
    }
    uint64_t alphas = ReadLittleEndian64(block);
    for (int texel = 0; texel < 16; ++texel, alphas >>= 4)
        SetAlpha(tile[texel], static_cast<uint32_t>(alphas & 15) * 17);
}

// ---- ETC2 and EAC ----

uint32_t Bits(uint64_t value, int high, int low)
{
    return static_cast<uint32_t>((value >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

// Clamps to 0..255 values from -512 to 511, which holds every sum the modes form, without a
// comparison: in value + 512, bit 9 says not negative and bit 8 (then) above 255.
uint32_t ClampByte(int value)
{
    const uint32_t biased = (static_cast<uint32_t>(value) + 512) & 1023;
    return ((biased & 255) | (biased >> 8 & 1) * 255) * (biased >> 9);
}

int Extend4(uint32_t value)
{
    return static_cast<int>(value << 4 | value);
}

int Extend5(uint32_t value)
{
    return static_cast<int>(value << 3 | value >> 2);
}

int Extend6(uint32_t value)
{
    return static_cast<int>(value << 2 | value >> 4);
}

int Extend7(uint32_t value)
{
    return static_cast<int>(value << 1 | value >> 6);
}

int SignExtend3(uint32_t value)
{
    return value >= 4 ? static_cast<int>(value) - 8 : static_cast<int>(value);
}

constexpr int kETCModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
constexpr int kETCDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

void SetOpaque(Palette& palette, uint32_t index, int r, int g, int b)
{
    SetColor(palette, index, ClampByte(r), ClampByte(g), ClampByte(b), 255);
}

// Pixels by their two-bit index (low bit x * 4 + y, high bit 16 above) from palette entries 0 to
// 3, or 4 to 7 for the pixels whose bit is set in halves.
void PaintTile(uint64_t block, Palette palette, uint32_t halves, Tile& tile)
{
    uint32_t low = static_cast<uint32_t>(block), high = low >> 16;
    for (uint32_t bit = 0; bit < 16; ++bit, low >>= 1, high >>= 1, halves >>= 1)
        tile[(bit & 3) << 2 | (bit >> 2 & 3)] = ColorOf(palette, (halves & 1) << 2 | (high & 1) << 1 | (low & 1));
}

// Four paint colours picked directly by the pixel index (T and H modes); with punch-through,
// index 2 is transparent.
void SetPaints(const int paints[4][3], bool punchThrough, Palette& palette)
{
    for (uint32_t i = 0; i < 4; ++i)
        SetOpaque(palette, i, paints[i][0], paints[i][1], paints[i][2]);
    if (punchThrough)
        SetColor(palette, 2, 0, 0, 0, 0);
}

void DecodeTMode(uint64_t block, bool punchThrough, Palette& palette)
{
    const int c1[3] = {Extend4(Bits(block, 60, 59) << 2 | Bits(block, 57, 56)), Extend4(Bits(block, 55, 52)),
                       Extend4(Bits(block, 51, 48))};
    const int c2[3] = {Extend4(Bits(block, 47, 44)), Extend4(Bits(block, 43, 40)), Extend4(Bits(block, 39, 36))};
    const int d = kETCDistances[Bits(block, 35, 34) << 1 | Bits(block, 32, 32)];
    int paints[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paints[0][c] = c1[c];
        paints[1][c] = c2[c] + d;
        paints[2][c] = c2[c];
        paints[3][c] = c2[c] - d;
    }
    SetPaints(paints, punchThrough, palette);
}

void DecodeHMode(uint64_t block, bool punchThrough, Palette& palette)
{
    const uint32_t r1 = Bits(block, 62, 59), g1 = Bits(block, 58, 56) << 1 | Bits(block, 52, 52);
    const uint32_t b1 = Bits(block, 51, 51) << 3 | Bits(block, 49, 47);
    const uint32_t r2 = Bits(block, 46, 43), g2 = Bits(block, 42, 39), b2 = Bits(block, 38, 35);
    const uint32_t first = r1 << 8 | g1 << 4 | b1, second = r2 << 8 | g2 << 4 | b2;
    const int d = kETCDistances[Bits(block, 34, 34) << 2 | Bits(block, 32, 32) << 1 | (first >= second ? 1 : 0)];
    const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)}, c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
    int paints[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paints[0][c] = c1[c] + d;
        paints[1][c] = c1[c] - d;
        paints[2][c] = c2[c] + d;
        paints[3][c] = c2[c] - d;
    }
    SetPaints(paints, punchThrough, palette);
}

void DecodePlanarMode(uint64_t block, Tile& tile)
{
    const int o[3] = {Extend6(Bits(block, 62, 57)), Extend7(Bits(block, 56, 56) << 6 | Bits(block, 54, 49)),
                      Extend6(Bits(block, 48, 48) << 5 | Bits(block, 44, 43) << 3 | Bits(block, 41, 39))};
    const int h[3] = {Extend6(Bits(block, 38, 34) << 1 | Bits(block, 32, 32)), Extend7(Bits(block, 31, 25)),
                      Extend6(Bits(block, 24, 19))};
    const int v[3] = {Extend6(Bits(block, 18, 13)), Extend7(Bits(block, 12, 6)), Extend6(Bits(block, 5, 0))};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint32_t c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = ClampByte((x * (h[i] - o[i]) + y * (v[i] - o[i]) + 4 * o[i] + 2) >> 2);
            tile[y * 4 + x] = c[0] | c[1] << 8 | c[2] << 16 | 0xFF000000u;
        }
}

// Individual and differential modes: a half-block's base colour moved by its modifier row, as
// palette entries first to first + 3 (index 0 small +, 1 large +, 2 small -, 3 large -). Without
// the opaque bit the small ones are 0 and index 2 is transparent.
void SetHalfBlockColors(Palette& palette, uint32_t first, int r, int g, int b, uint32_t codeword, bool punchThrough)
{
    const int small = punchThrough ? 0 : kETCModifiers[codeword & 7][0], large = kETCModifiers[codeword & 7][1];
    SetOpaque(palette, first, r + small, g + small, b + small);
    SetOpaque(palette, first + 1, r + large, g + large, b + large);
    SetOpaque(palette, first + 2, r - small, g - small, b - small);
    SetOpaque(palette, first + 3, r - large, g - large, b - large);
    if (punchThrough)
        SetColor(palette, first + 2, 0, 0, 0, 0);
}

// One ETC2 colour block; with punch-through alpha the differential bit is the opaque bit and
// individual mode does not exist.
void DecodeETC2ColorBlock(const uint8_t* bytes, bool punchThroughFormat, Tile& tile)
{
    const uint64_t block = ReadBigEndian64(bytes);
    const bool differentialBit = Bits(block, 33, 33) != 0;
    const bool differential = punchThroughFormat || differentialBit;
    const bool punchThrough = punchThroughFormat && !differentialBit;
    Palette palette;
    int base[2][3];
    if (differential)
    {
        int second[3];
        for (int c = 0; c < 3; ++c)
        {
            const int first = static_cast<int>(Bits(block, 63 - 8 * c, 59 - 8 * c));
            second[c] = first + SignExtend3(Bits(block, 58 - 8 * c, 56 - 8 * c));
            base[0][c] = Extend5(static_cast<uint32_t>(first));
            base[1][c] = Extend5(static_cast<uint32_t>(second[c]) & 31);
        }
        // An overflowing channel selects the ETC2 modes: red T, green H, blue planar.
        if (second[0] < 0 || second[0] > 31)
        {
            DecodeTMode(block, punchThrough, palette);
            PaintTile(block, palette, 0, tile);
            return;
        }
        if (second[1] < 0 || second[1] > 31)
        {
            DecodeHMode(block, punchThrough, palette);
            PaintTile(block, palette, 0, tile);
            return;
        }
        if (second[2] < 0 || second[2] > 31)
        {
            DecodePlanarMode(block, tile);
            return;
        }
    }
    else
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Extend4(Bits(block, 63 - 8 * c, 60 - 8 * c));
            base[1][c] = Extend4(Bits(block, 59 - 8 * c, 56 - 8 * c));
        }
    SetHalfBlockColors(palette, 0, base[0][0], base[0][1], base[0][2], Bits(block, 39, 37), punchThrough);
    SetHalfBlockColors(palette, 4, base[1][0], base[1][1], base[1][2], Bits(block, 36, 34), punchThrough);
    // The second half-block is the right two columns, or with the flip bit the lower two rows.
    PaintTile(block, palette, Bits(block, 32, 32) != 0 ? 0xCCCC : 0xFF00, tile);
}

constexpr int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

void DecodeEACAlpha(const uint8_t* bytes, Tile& tile)
{
    const uint64_t block = ReadBigEndian64(bytes);
    const int base = static_cast<int>(Bits(block, 63, 56)), multiplier = static_cast<int>(Bits(block, 55, 52));
    const int* modifiers = kEACModifiers[Bits(block, 51, 48)];
    uint64_t alphas = 0;
    for (uint32_t i = 0; i < 8; ++i)
        SetByte(alphas, i, ClampByte(base + modifiers[i] * multiplier));
    // Three-bit selectors from bit 47 down, pixel by pixel column by column.
    uint64_t selectors = block << 16;
    for (uint32_t bit = 0; bit < 16; ++bit, selectors <<= 3)
        SetAlpha(tile[(bit & 3) << 2 | (bit >> 2 & 3)], ByteOf(alphas, static_cast<uint32_t>(selectors >> 61)));
}

void DecodeETC2Block(int format, const uint8_t* block, Tile& tile)
{
    if (format == kTexFormatETC2_RGBA8)
    {
        DecodeETC2ColorBlock(block + 8, false, tile);
        DecodeEACAlpha(block, tile);
        return;
    }
    DecodeETC2ColorBlock(block, format == kTexFormatETC2_RGBA1, tile);
}

// ---- PVRTC ----

struct PVRTCColor
{
    int channels[4]; // red, green and blue of 5 bits, alpha of 4
};

PVRTCColor PVRTCColorA(uint32_t data)
{
    if ((data & 0x8000) != 0)
        return {static_cast<int>((data >> 10) & 31), static_cast<int>((data >> 5) & 31),
                static_cast<int>((data & 0x1E) | ((data & 0x1E) >> 4)), 15};
    return {static_cast<int>(((data & 0xF00) >> 7) | ((data & 0xF00) >> 11)),
            static_cast<int>(((data & 0xF0) >> 3) | ((data & 0xF0) >> 7)),
            static_cast<int>(((data & 0xE) << 1) | ((data & 0xE) >> 2)), static_cast<int>((data & 0x7000) >> 11)};
}

PVRTCColor PVRTCColorB(uint32_t data)
{
    if ((data & 0x80000000u) != 0)
        return {static_cast<int>((data >> 26) & 31), static_cast<int>((data >> 21) & 31),
                static_cast<int>((data >> 16) & 31), 15};
    return {static_cast<int>(((data & 0xF000000) >> 23) | ((data & 0xF000000) >> 27)),
            static_cast<int>(((data & 0xF00000) >> 19) | ((data & 0xF00000) >> 23)),
            static_cast<int>(((data & 0xF0000) >> 15) | ((data & 0xF0000) >> 19)),
            static_cast<int>((data & 0x70000000) >> 27)};
}

// Morton order of the block grid: x in the even bits, y in the odd ones, the larger dimension's
// remaining bits on top.
uint32_t PVRTCTwiddle(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    const uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t twiddled = 0, bit = 1, destination = 1, shift = 0;
    while (bit < minimum)
    {
        if ((x & bit) != 0)
            twiddled |= destination;
        if ((y & bit) != 0)
            twiddled |= destination << 1;
        bit <<= 1;
        destination <<= 2;
        ++shift;
    }
    const uint32_t rest = (blocksX < blocksY ? y : x) >> shift;
    return twiddled | rest << (2 * shift);
}

// A colour as four 16-bit lanes of a word, red lowest: one multiply weighs all four channels, and
// no lane of a weighted sum or of a mix overflows.
uint64_t ToLanes(const PVRTCColor& color)
{
    return static_cast<uint64_t>(color.channels[0]) | static_cast<uint64_t>(color.channels[1]) << 16 |
           static_cast<uint64_t>(color.channels[2]) << 32 | static_cast<uint64_t>(color.channels[3]) << 48;
}

// Every lane shifted right by the same count.
template <uint32_t kShift> uint64_t ShiftLanes(uint64_t lanes)
{
    constexpr uint64_t kKept = 0x0001000100010001u * ((uint64_t(1) << (16 - kShift)) - 1);
    return lanes >> kShift & kKept;
}

// Lanes of 8-bit values as RGBA32 bytes in a little-endian word.
uint32_t LanesToRGBA32(uint64_t lanes)
{
    return static_cast<uint32_t>((lanes & 0xFF) | (lanes >> 8 & 0xFF00) | (lanes >> 16 & 0xFF0000) | (lanes >> 24 & 0xFF000000));
}

// Modulation is kept per pixel of the grid's image in eighths of colour B; punch-through's half
// way with alpha 0 also has this bit.
constexpr uint32_t kPVRTCTransparent = 16;

// Every block is unpacked once, then each pixel mixes the four blocks whose centres surround it
// (the grid wraps at its edges). Block sizes are powers of two, so wrapping is masking.
class PVRTCGrid
{
  public:
    PVRTCGrid(const uint8_t* source, uint32_t blocksX, uint32_t blocksY, bool twoBit)
        : m_BlocksX(blocksX), m_BlocksY(blocksY), m_BlockWidth(twoBit ? 8 : 4), m_ImageWidth(blocksX * m_BlockWidth),
          m_ImageHeight(blocksY * 4), m_Blocks(static_cast<size_t>(blocksX) * blocksY),
          m_Modulation(static_cast<size_t>(m_ImageWidth) * m_ImageHeight)
    {
        for (uint32_t y = 0; y < blocksY; ++y)
            for (uint32_t x = 0; x < blocksX; ++x)
                Unpack(source + static_cast<size_t>(PVRTCTwiddle(blocksX, blocksY, x, y)) * 8, x, y, twoBit);
        // Interpolated pixels read only stored ones, of their own block or a neighbour.
        for (uint32_t y = 0; y < blocksY; ++y)
            for (uint32_t x = 0; x < blocksX; ++x)
                if (const uint32_t mode = m_Blocks[y * blocksX + x].mode; mode != 0)
                    Interpolate(x, y, mode);
    }

    // The first rows x columns pixels of the image into RGBA32 rows of destinationWidth pixels.
    template <uint32_t kBlockWidth> void Decode(uint32_t columns, uint32_t rows, uint32_t destinationWidth, uint8_t* out) const
    {
        constexpr uint32_t kWeightBits = kBlockWidth == 8 ? 5 : 4; // log2 of kBlockWidth x 4
        constexpr uint64_t kAlphaLane = uint64_t(0xFFFF) << 48;
        const Block* blocks = m_Blocks.data();
        const uint8_t* modulation = m_Modulation.data();
        const uint32_t blocksX = m_BlocksX, blocksY = m_BlocksY, imageWidth = m_ImageWidth, imageHeight = m_ImageHeight;
        for (uint32_t y0 = 0; y0 < blocksY; ++y0)
            for (uint32_t x0 = 0; x0 < blocksX; ++x0)
            {
                // The window between the centres of blocks (x0, y0) and (x0 + 1, y0 + 1).
                const uint32_t x1 = (x0 + 1) & (blocksX - 1), y1 = (y0 + 1) & (blocksY - 1);
                const Block &b00 = blocks[y0 * blocksX + x0], &b10 = blocks[y0 * blocksX + x1];
                const Block &b01 = blocks[y1 * blocksX + x0], &b11 = blocks[y1 * blocksX + x1];
                const uint64_t a00 = b00.a, a10 = b10.a, a01 = b01.a, a11 = b11.a;
                const uint64_t c00 = b00.b, c10 = b10.b, c01 = b01.b, c11 = b11.b;
                for (uint32_t y = 0; y < 4; ++y)
                {
                    const uint32_t iy = (y0 * 4 + 2 + y) & (imageHeight - 1);
                    if (iy >= rows)
                        continue;
                    const uint8_t* levels = modulation + static_cast<size_t>(iy) * imageWidth;
                    uint8_t* line = out + static_cast<size_t>(iy) * destinationWidth * 4;
                    for (uint32_t x = 0; x < kBlockWidth; ++x)
                    {
                        const uint32_t ix = (x0 * kBlockWidth + kBlockWidth / 2 + x) & (imageWidth - 1);
                        if (ix >= columns)
                            continue;
                        // Window pixel (0, 0) is the centre of block (x0, y0); weights fall off bilinearly.
                        const uint32_t w00 = (kBlockWidth - x) * (4 - y), w10 = x * (4 - y), w01 = (kBlockWidth - x) * y,
                                       w11 = x * y;
                        const uint64_t a = a00 * w00 + a10 * w10 + a01 * w01 + a11 * w11;
                        const uint64_t b = c00 * w00 + c10 * w10 + c01 * w01 + c11 * w11;
                        // To 8 bits: 5-bit colour and 4-bit alpha scaled by the weight sum, bits replicated.
                        const uint64_t a8 = ((ShiftLanes<kWeightBits + 2>(a) + ShiftLanes<kWeightBits - 3>(a)) & ~kAlphaLane) |
                                            ((ShiftLanes<kWeightBits>(a) + ShiftLanes<kWeightBits - 4>(a)) & kAlphaLane);
                        const uint64_t b8 = ((ShiftLanes<kWeightBits + 2>(b) + ShiftLanes<kWeightBits - 3>(b)) & ~kAlphaLane) |
                                            ((ShiftLanes<kWeightBits>(b) + ShiftLanes<kWeightBits - 4>(b)) & kAlphaLane);
                        const uint32_t level = levels[ix], m = level & 15;
                        uint32_t pixel = LanesToRGBA32(ShiftLanes<3>(a8 * (8 - m) + b8 * m));
                        // Transparent pixels keep the mixed colour with alpha 0.
                        pixel &= 0xFFFFFFFFu >> ((level / kPVRTCTransparent & 1) * 8);
                        std::memcpy(line + static_cast<size_t>(ix) * 4, &pixel, sizeof(pixel));
                    }
                }
            }
    }

  private:
    struct Block
    {
        uint64_t a, b;  // colours A and B as lanes
        uint32_t mode;  // 2 bits per pixel: 0 all stored, 1 the rest the mean of four neighbours, 2 of left and right, 3 of up and down
    };

    // Modulation levels of a row of the block, byte by byte, into the image.
    void StoreRow(uint32_t x0, uint32_t y, uint64_t levels)
    {
        std::memcpy(&m_Modulation[static_cast<size_t>(y) * m_ImageWidth + x0 * m_BlockWidth], &levels, m_BlockWidth);
    }

    void Unpack(const uint8_t* words, uint32_t x0, uint32_t y0, bool twoBit)
    {
        uint32_t bits = static_cast<uint32_t>(ReadLittleEndian64(words));
        const uint32_t color = static_cast<uint32_t>(ReadLittleEndian64(words) >> 32);
        Block& block = m_Blocks[y0 * m_BlocksX + x0];
        block = {ToLanes(PVRTCColorA(color)), ToLanes(PVRTCColorB(color)), 0};
        const bool flagged = (color & 1) != 0;
        if (!twoBit)
        {
            // Levels by value, as bytes; flagged blocks are in punch-through mode: 2 is half way with alpha 0.
            const uint64_t kLevels = flagged ? 0x08000000u | (4 | kPVRTCTransparent) << 16 | 0x0400 : 0x08050300u;
            for (uint32_t y = 0; y < 4; ++y)
            {
                uint64_t row = 0;
                for (uint32_t x = 0; x < 4; ++x, bits >>= 2)
                    SetByte(row, x, ByteOf(kLevels, bits & 3));
                StoreRow(x0, y0 * 4 + y, row);
            }
            return;
        }
        if (!flagged)
        {
            for (uint32_t y = 0; y < 4; ++y)
            {
                uint64_t row = 0;
                for (uint32_t x = 0; x < 8; ++x, bits >>= 1)
                    SetByte(row, x, (bits & 1) * 8);
                StoreRow(x0, y0 * 4 + y, row);
            }
            return;
        }
        // Interpolated modulation, two bits for every other pixel: the centre texel's low bit tells
        // horizontal or vertical only.
        block.mode = 1;
        if ((bits & 1) != 0)
        {
            block.mode = (bits & (1u << 20)) != 0 ? 3 : 2;
            if ((bits & (1u << 21)) != 0)
                bits |= 1u << 20;
            else
                bits &= ~(1u << 20);
        }
        if ((bits & 2) != 0)
            bits |= 1;
        else
            bits &= ~1u;
        constexpr uint64_t kLevels = 0x08050300u;
        for (uint32_t y = 0; y < 4; ++y)
        {
            uint64_t row = 0;
            for (uint32_t x = y & 1; x < 8; x += 2, bits >>= 2)
                SetByte(row, x, ByteOf(kLevels, bits & 3));
            StoreRow(x0, y0 * 4 + y, row);
        }
    }

    void Interpolate(uint32_t x0, uint32_t y0, uint32_t mode)
    {
        // Weights of left plus right and of up plus down, in quarters.
        const uint32_t across = mode == 3 ? 0 : mode == 2 ? 2 : 1, down = 2 - across;
        const uint32_t widthMask = m_ImageWidth - 1, heightMask = m_ImageHeight - 1, width = m_ImageWidth;
        uint8_t* modulation = m_Modulation.data();
        for (uint32_t y = y0 * 4; y < y0 * 4 + 4; ++y)
        {
            uint8_t* row = modulation + static_cast<size_t>(y) * width;
            const uint8_t* above = modulation + static_cast<size_t>((y - 1) & heightMask) * width;
            const uint8_t* below = modulation + static_cast<size_t>((y + 1) & heightMask) * width;
            for (uint32_t x = x0 * 8 + (~y & 1); x < x0 * 8 + 8; x += 2)
                row[x] = static_cast<uint8_t>(
                    (across * (row[(x - 1) & widthMask] + row[(x + 1) & widthMask]) + down * (above[x] + below[x]) + 2) / 4);
        }
    }

    uint32_t m_BlocksX, m_BlocksY, m_BlockWidth, m_ImageWidth, m_ImageHeight;
    std::vector<Block> m_Blocks;        // row by row
    std::vector<uint8_t> m_Modulation;  // row by row
};

bool IsPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

bool DecodePVRTC(int format, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                 uint8_t* out)
{
    const bool twoBit = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
    const int blockWidth = twoBit ? 8 : 4;
    const uint32_t blocksX = static_cast<uint32_t>(std::max(width / blockWidth, 2));
    const uint32_t blocksY = static_cast<uint32_t>(std::max(height / 4, 2));
    // The block order is defined for power-of-two grids only; others would index past the data.
    if (!IsPowerOfTwo(blocksX) || !IsPowerOfTwo(blocksY))
        return false;
    const PVRTCGrid grid(source, blocksX, blocksY, twoBit);
    const int imageWidth = static_cast<int>(blocksX) * blockWidth, imageHeight = static_cast<int>(blocksY) * 4;
    // A size that is not a whole number of blocks leaves its last partial blocks undecoded.
    const auto columns = static_cast<uint32_t>(std::min({width, destinationWidth, imageWidth}));
    const auto rows = static_cast<uint32_t>(std::min({height, destinationHeight, imageHeight}));
    if (twoBit)
        grid.Decode<8>(columns, rows, static_cast<uint32_t>(destinationWidth), out);
    else
        grid.Decode<4>(columns, rows, static_cast<uint32_t>(destinationWidth), out);
    return true;
}
}

bool CanDecodeCompressedTexture(int format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
    case kTexFormatETC_RGB4:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8: return true;
    default: return false;
    }
}

bool DecodeCompressedTextureToRGBA32(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                     int destinationHeight, uint8_t* destination)
{
    if (!CanDecodeCompressedTexture(format) || width <= 0 || height <= 0 || source == nullptr ||
        destination == nullptr || destinationWidth <= 0 || destinationHeight <= 0)
        return false;
    switch (format)
    {
    case kTexFormatDXT1:
    case kFormatDXT3:
    case kTexFormatDXT5:
        DecodeBlocks(width, height, source, format == kTexFormatDXT1 ? 8 : 16, destinationWidth, destinationHeight,
                     destination, [format](const uint8_t* block, Tile& tile) { DecodeDXTBlock(format, block, tile); });
        return true;
    case kTexFormatETC_RGB4: // ETC1 blocks are ETC2 RGB blocks that never select the new modes
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        DecodeBlocks(width, height, source, format == kTexFormatETC2_RGBA8 ? 16 : 8, destinationWidth,
                     destinationHeight, destination,
                     [format](const uint8_t* block, Tile& tile) { DecodeETC2Block(format, block, tile); });
        return true;
    default: return DecodePVRTC(format, width, height, source, destinationWidth, destinationHeight, destination);
    }
}
