#include "Runtime/Image/ImageDecompression.h"

#include "Runtime/GfxDevice/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr int kFormatDXT3 = 11;

// One decoded 4 x 4 block, row by row.
using Tile = uint8_t[16][4];

// Writes the tile's pixels that fall inside the destination.
void WriteTile(const Tile& tile, int blockX, int blockY, int destinationWidth, int destinationHeight, uint8_t* out)
{
    const int columns = std::min(4, destinationWidth - blockX * 4);
    for (int row = 0; row < 4 && blockY * 4 + row < destinationHeight; ++row)
        if (columns > 0)
            std::memcpy(out + (static_cast<size_t>(blockY * 4 + row) * static_cast<size_t>(destinationWidth) +
                               static_cast<size_t>(blockX * 4)) * 4,
                        tile[row * 4], static_cast<size_t>(columns) * 4);
}

// Walks the blocks of a 4 x 4 block format in storage order.
template <class DecodeBlock>
void DecodeBlocks(int width, int height, const uint8_t* source, int blockBytes, int destinationWidth,
                  int destinationHeight, uint8_t* out, DecodeBlock decode)
{
    const int blocksAcross = (width + 3) / 4, blocksDown = (height + 3) / 4;
    for (int by = 0; by < blocksDown && by * 4 < destinationHeight; ++by)
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            if (bx * 4 >= destinationWidth)
                break;
            Tile tile;
            decode(source + (static_cast<size_t>(by) * static_cast<size_t>(blocksAcross) + static_cast<size_t>(bx)) *
                                static_cast<size_t>(blockBytes),
                   tile);
            WriteTile(tile, bx, by, destinationWidth, destinationHeight, out);
        }
}

// ---- DXT ----

void Expand565(uint16_t color, int out[3])
{
    out[0] = ((color >> 11) & 31) * 255 / 31;
    out[1] = ((color >> 5) & 63) * 255 / 63;
    out[2] = (color & 31) * 255 / 31;
}

// The colour part of a DXT block; fourColors forces the four-colour mode (DXT3 and DXT5).
void DecodeDXTColorBlock(const uint8_t* block, bool fourColors, Tile& tile)
{
    const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
    const uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
    int palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    const bool four = fourColors || c0 > c1;
    for (int c = 0; c < 3; ++c)
    {
        palette[2][c] = four ? (2 * palette[0][c] + palette[1][c]) / 3 : (palette[0][c] + palette[1][c]) / 2;
        palette[3][c] = four ? (palette[0][c] + 2 * palette[1][c]) / 3 : 0;
    }
    palette[2][3] = 255;
    palette[3][3] = four ? 255 : 0;
    const uint32_t indices = static_cast<uint32_t>(block[4] | block[5] << 8 | block[6] << 16) |
                             static_cast<uint32_t>(block[7]) << 24;
    for (int texel = 0; texel < 16; ++texel)
        for (int c = 0; c < 4; ++c)
            tile[texel][c] = static_cast<uint8_t>(palette[(indices >> (2 * texel)) & 3][c]);
}

void DecodeDXT5Alpha(const uint8_t* block, Tile& tile)
{
    int alpha[8] = {block[0], block[1]};
    for (int i = 2; i < 8; ++i)
        alpha[i] = block[0] > block[1] ? ((8 - i) * block[0] + (i - 1) * block[1]) / 7
                   : i < 6             ? ((6 - i) * block[0] + (i - 1) * block[1]) / 5
                   : i == 6            ? 0
                                       : 255;
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int texel = 0; texel < 16; ++texel)
        tile[texel][3] = static_cast<uint8_t>(alpha[(bits >> (3 * texel)) & 7]);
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
        DecodeDXT5Alpha(block, tile);
    else
        for (int texel = 0; texel < 16; ++texel)
            tile[texel][3] = static_cast<uint8_t>(((block[texel / 2] >> (4 * (texel % 2))) & 15) * 17);
}

// ---- ETC2 and EAC ----

uint64_t ReadBigEndian64(const uint8_t* block)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | block[i];
    return value;
}

uint32_t Bits(uint64_t value, int high, int low)
{
    return static_cast<uint32_t>((value >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

int Clamp255(int value)
{
    return std::clamp(value, 0, 255);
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

// Pixel indices are stored column by column: bit x * 4 + y (low bit) and 16 above it (high bit).
int PixelIndex(uint64_t block, int x, int y)
{
    const int bit = x * 4 + y;
    return static_cast<int>(((block >> (16 + bit)) & 1) << 1 | ((block >> bit) & 1));
}

void SetPixel(Tile& tile, int x, int y, int r, int g, int b, int a)
{
    uint8_t* pixel = tile[y * 4 + x];
    pixel[0] = static_cast<uint8_t>(Clamp255(r));
    pixel[1] = static_cast<uint8_t>(Clamp255(g));
    pixel[2] = static_cast<uint8_t>(Clamp255(b));
    pixel[3] = static_cast<uint8_t>(a);
}

// Four paint colours picked directly by the pixel index (T and H modes).
void DecodePaints(uint64_t block, const int paints[4][3], bool punchThrough, Tile& tile)
{
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int index = PixelIndex(block, x, y);
            if (punchThrough && index == 2)
                SetPixel(tile, x, y, 0, 0, 0, 0);
            else
                SetPixel(tile, x, y, paints[index][0], paints[index][1], paints[index][2], 255);
        }
}

void DecodeTMode(uint64_t block, bool punchThrough, Tile& tile)
{
    const int c1[3] = {Extend4(Bits(block, 60, 59) << 2 | Bits(block, 57, 56)), Extend4(Bits(block, 55, 52)),
                       Extend4(Bits(block, 51, 48))};
    const int c2[3] = {Extend4(Bits(block, 47, 44)), Extend4(Bits(block, 43, 40)), Extend4(Bits(block, 39, 36))};
    const int d = kETCDistances[Bits(block, 35, 34) << 1 | Bits(block, 32, 32)];
    int paints[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paints[0][c] = c1[c];
        paints[1][c] = Clamp255(c2[c] + d);
        paints[2][c] = c2[c];
        paints[3][c] = Clamp255(c2[c] - d);
    }
    DecodePaints(block, paints, punchThrough, tile);
}

void DecodeHMode(uint64_t block, bool punchThrough, Tile& tile)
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
        paints[0][c] = Clamp255(c1[c] + d);
        paints[1][c] = Clamp255(c1[c] - d);
        paints[2][c] = Clamp255(c2[c] + d);
        paints[3][c] = Clamp255(c2[c] - d);
    }
    DecodePaints(block, paints, punchThrough, tile);
}

void DecodePlanarMode(uint64_t block, Tile& tile)
{
    const int o[3] = {Extend6(Bits(block, 62, 57)), Extend7(Bits(block, 56, 56) << 6 | Bits(block, 54, 49)),
                      Extend6(Bits(block, 48, 48) << 5 | Bits(block, 44, 43) << 3 | Bits(block, 41, 39))};
    const int h[3] = {Extend6(Bits(block, 38, 34) << 1 | Bits(block, 32, 32)), Extend7(Bits(block, 31, 25)),
                      Extend6(Bits(block, 24, 19))};
    const int v[3] = {Extend6(Bits(block, 18, 13)), Extend7(Bits(block, 12, 6)), Extend6(Bits(block, 5, 0))};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            int c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = (x * (h[i] - o[i]) + y * (v[i] - o[i]) + 4 * o[i] + 2) >> 2;
            SetPixel(tile, x, y, c[0], c[1], c[2], 255);
        }
}

// Individual and differential modes: two half-blocks, each a base colour and a modifier row.
void DecodeHalfBlocks(uint64_t block, const int base[2][3], bool punchThrough, Tile& tile)
{
    const uint32_t codewords[2] = {Bits(block, 39, 37), Bits(block, 36, 34)};
    const bool flip = Bits(block, 32, 32) != 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int half = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int index = PixelIndex(block, x, y);
            const int* modifiers = kETCModifiers[codewords[half]];
            // Index: 0 small +, 1 large +, 2 small -, 3 large -. Without the opaque bit the
            // small ones are 0 and index 2 is transparent.
            if (punchThrough && index == 2)
            {
                SetPixel(tile, x, y, 0, 0, 0, 0);
                continue;
            }
            int modifier = modifiers[index & 1];
            if (punchThrough && (index & 1) == 0)
                modifier = 0;
            if (index >= 2)
                modifier = -modifier;
            SetPixel(tile, x, y, base[half][0] + modifier, base[half][1] + modifier, base[half][2] + modifier, 255);
        }
}

// One ETC2 colour block; with punch-through alpha the differential bit is the opaque bit and
// individual mode does not exist.
void DecodeETC2ColorBlock(const uint8_t* bytes, bool punchThroughFormat, Tile& tile)
{
    const uint64_t block = ReadBigEndian64(bytes);
    const bool differentialBit = Bits(block, 33, 33) != 0;
    const bool differential = punchThroughFormat || differentialBit;
    const bool punchThrough = punchThroughFormat && !differentialBit;
    int base[2][3];
    if (!differential)
    {
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Extend4(Bits(block, 63 - 8 * c, 60 - 8 * c));
            base[1][c] = Extend4(Bits(block, 59 - 8 * c, 56 - 8 * c));
        }
        DecodeHalfBlocks(block, base, false, tile);
        return;
    }
    int second[3];
    for (int c = 0; c < 3; ++c)
    {
        const int first = static_cast<int>(Bits(block, 63 - 8 * c, 59 - 8 * c));
        second[c] = first + SignExtend3(Bits(block, 58 - 8 * c, 56 - 8 * c));
        base[0][c] = Extend5(static_cast<uint32_t>(first));
    }
    // An overflowing channel selects the ETC2 modes: red T, green H, blue planar.
    if (second[0] < 0 || second[0] > 31)
        DecodeTMode(block, punchThrough, tile);
    else if (second[1] < 0 || second[1] > 31)
        DecodeHMode(block, punchThrough, tile);
    else if (second[2] < 0 || second[2] > 31)
        DecodePlanarMode(block, tile);
    else
    {
        for (int c = 0; c < 3; ++c)
            base[1][c] = Extend5(static_cast<uint32_t>(second[c]));
        DecodeHalfBlocks(block, base, punchThrough, tile);
    }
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
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int shift = 45 - 3 * (x * 4 + y);
            tile[y * 4 + x][3] = static_cast<uint8_t>(Clamp255(base + modifiers[Bits(block, shift + 2, shift)] * multiplier));
        }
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

struct PVRTCDecoder
{
    const uint8_t* source;
    uint32_t blocksX, blocksY;
    int blockWidth; // 8 for 2 bits per pixel, 4 for 4
    bool twoBit;

    uint32_t Word(uint32_t x, uint32_t y, int part) const
    {
        const size_t offset = static_cast<size_t>(PVRTCTwiddle(blocksX, blocksY, x, y)) * 8 + static_cast<size_t>(part) * 4;
        return static_cast<uint32_t>(source[offset] | source[offset + 1] << 8 | source[offset + 2] << 16) |
               static_cast<uint32_t>(source[offset + 3]) << 24;
    }

    // Modulation values and modes of one block placed at (offsetX, offsetY) of a 2 x 2 window.
    void UnpackModulation(uint32_t modulation, uint32_t color, int offsetX, int offsetY, int values[8][16],
                          int modes[8][16]) const
    {
        int mode = static_cast<int>(color & 1);
        if (!twoBit)
        {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x, modulation >>= 2)
                {
                    int value = static_cast<int>(modulation & 3);
                    // Punch-through mode: 2 means half way with alpha 0 (marked by + 10).
                    value = mode != 0 ? (value == 1 ? 4 : value == 2 ? 14 : value == 3 ? 8 : 0)
                                      : (value * 3 > 3 ? value * 3 - 1 : value * 3);
                    values[offsetY + y][offsetX + x] = value;
                    modes[offsetY + y][offsetX + x] = 0;
                }
            return;
        }
        if (mode == 0)
        {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x, modulation >>= 1)
                {
                    values[offsetY + y][offsetX + x] = (modulation & 1) != 0 ? 3 : 0;
                    modes[offsetY + y][offsetX + x] = 0;
                }
            return;
        }
        // Interpolated modulation: the centre texel's low bit tells horizontal or vertical only.
        if ((modulation & 1) != 0)
        {
            mode = (modulation & (1u << 20)) != 0 ? 3 : 2;
            if ((modulation & (1u << 21)) != 0)
                modulation |= 1u << 20;
            else
                modulation &= ~(1u << 20);
        }
        if ((modulation & 2) != 0)
            modulation |= 1;
        else
            modulation &= ~1u;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
            {
                modes[offsetY + y][offsetX + x] = mode;
                if (((x ^ y) & 1) == 0)
                {
                    values[offsetY + y][offsetX + x] = static_cast<int>(modulation & 3);
                    modulation >>= 2;
                }
            }
    }

    static int Modulation(const int values[8][16], const int modes[8][16], int x, int y, bool twoBit)
    {
        if (!twoBit)
            return values[y][x];
        static constexpr int kLevels[4] = {0, 3, 5, 8};
        const int mode = modes[y][x];
        if (mode == 0 || ((x ^ y) & 1) == 0)
            return kLevels[values[y][x]];
        const int up = kLevels[values[y - 1][x]], down = kLevels[values[y + 1][x]];
        const int left = kLevels[values[y][x - 1]], right = kLevels[values[y][x + 1]];
        if (mode == 1)
            return (up + down + left + right + 2) / 4;
        return mode == 2 ? (left + right + 1) / 2 : (up + down + 1) / 2;
    }

    // The pixels between the centres of blocks (x, y) and (x + 1, y + 1), wrapping at the grid's
    // edges, into an image of the grid's size.
    void DecodeWindow(uint32_t x0, uint32_t y0, uint8_t* image, int imageWidth) const
    {
        const uint32_t x1 = (x0 + 1) % blocksX, y1 = (y0 + 1) % blocksY;
        const uint32_t corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        int values[8][16] = {}, modes[8][16] = {};
        PVRTCColor a[4], b[4];
        for (int i = 0; i < 4; ++i)
        {
            const uint32_t modulation = Word(corners[i][0], corners[i][1], 0), color = Word(corners[i][0], corners[i][1], 1);
            UnpackModulation(modulation, color, (i & 1) * blockWidth, (i >> 1) * 4, values, modes);
            a[i] = PVRTCColorA(color);
            b[i] = PVRTCColorB(color);
        }
        const int weightBits = twoBit ? 5 : 4; // log2 of blockWidth x 4
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < blockWidth; ++x)
            {
                // Window pixel (0, 0) is the centre of block (x0, y0); weights fall off bilinearly.
                const int w00 = (blockWidth - x) * (4 - y), w10 = x * (4 - y), w01 = (blockWidth - x) * y, w11 = x * y;
                // Mixed in place from the window's own arrays: a helper reading the corners through
                // a pointer had each read checked, which took most of a fuzzed decode's time.
                int colorA[4], colorB[4];
                for (int c = 0; c < 4; ++c)
                {
                    colorA[c] = a[0].channels[c] * w00 + a[1].channels[c] * w10 + a[2].channels[c] * w01 +
                                a[3].channels[c] * w11;
                    colorB[c] = b[0].channels[c] * w00 + b[1].channels[c] * w10 + b[2].channels[c] * w01 +
                                b[3].channels[c] * w11;
                }
                // To 8 bits: 5-bit colour and 4-bit alpha scaled by the weight sum, bits replicated.
                for (int c = 0; c < 3; ++c)
                {
                    colorA[c] = (colorA[c] >> (weightBits + 2)) + (colorA[c] >> (weightBits - 3));
                    colorB[c] = (colorB[c] >> (weightBits + 2)) + (colorB[c] >> (weightBits - 3));
                }
                colorA[3] = (colorA[3] >> weightBits) + (colorA[3] >> (weightBits - 4));
                colorB[3] = (colorB[3] >> weightBits) + (colorB[3] >> (weightBits - 4));
                int modulation = Modulation(values, modes, x + blockWidth / 2, y + 2, twoBit);
                const bool transparent = modulation > 10;
                if (transparent)
                    modulation -= 10;
                const int ix = static_cast<int>(x0) * blockWidth + blockWidth / 2 + x;
                const int iy = static_cast<int>(y0) * 4 + 2 + y;
                uint8_t* out = image + (static_cast<size_t>(iy % (static_cast<int>(blocksY) * 4)) * static_cast<size_t>(imageWidth) +
                                        static_cast<size_t>(ix % imageWidth)) * 4;
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<uint8_t>((colorA[c] * (8 - modulation) + colorB[c] * modulation) / 8);
                out[3] = transparent ? 0 : static_cast<uint8_t>((colorA[3] * (8 - modulation) + colorB[3] * modulation) / 8);
            }
    }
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
    const PVRTCDecoder decoder{source, blocksX, blocksY, blockWidth, twoBit};
    const int imageWidth = static_cast<int>(blocksX) * blockWidth, imageHeight = static_cast<int>(blocksY) * 4;
    std::vector<uint8_t> image(static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight) * 4);
    for (uint32_t y = 0; y < blocksY; ++y)
        for (uint32_t x = 0; x < blocksX; ++x)
            decoder.DecodeWindow(x, y, image.data(), imageWidth);
    // A size that is not a whole number of blocks leaves its last partial blocks undecoded.
    const int columns = std::min({width, destinationWidth, imageWidth});
    const int rows = std::min({height, destinationHeight, imageHeight});
    for (int y = 0; y < rows; ++y)
        std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(destinationWidth) * 4,
                    image.data() + static_cast<size_t>(y) * static_cast<size_t>(imageWidth) * 4,
                    static_cast<size_t>(columns) * 4);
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
