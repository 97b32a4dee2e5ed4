#include "tools/ContentWriter/Game/PlaceholderArt.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace gamecontent
{
const char* const kPlaceholderFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

namespace
{
constexpr int kRim = 2;
constexpr int kLargestText = 24, kSmallestText = 6;

FT_Face FaceOf(void* face)
{
    return static_cast<FT_Face>(face);
}
}

// Setting a size makes the face run its size program again at the next load, whether or not the
// size changed: it is set only when it does.
void PlaceholderPainter::UseSize(int size) const
{
    if (size == m_FaceSize)
        return;
    FT_Set_Pixel_Sizes(FaceOf(m_Face), 0, FT_UInt(size));
    m_FaceSize = size;
}

// A character's advance is its rendered glyph's (0 when the face has no glyph for it): one load
// gives both, the hinting that is most of a load's cost run once.
int PlaceholderPainter::TextWidth(int size, const std::string& text) const
{
    int width = 0;
    for (unsigned char c : text)
        width += Rendered(size, c).advance;
    return width;
}

const PlaceholderPainter::Glyph& PlaceholderPainter::Rendered(int size, unsigned char c) const
{
    const auto [found, added] = m_Glyphs.try_emplace({size, c});
    Glyph& glyph = found->second;
    if (added)
    {
        FT_Face face = FaceOf(m_Face);
        UseSize(size);
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0)
        {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.loaded = true;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.advance = int(slot->advance.x >> 6);
            glyph.rows = bitmap.rows;
            glyph.width = bitmap.width;
            glyph.coverage.resize(size_t(bitmap.rows) * bitmap.width);
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column)
                    glyph.coverage[size_t(row) * bitmap.width + column] = bitmap.buffer[row * unsigned(bitmap.pitch) + column];
        }
    }
    return glyph;
}

PlaceholderPainter::PlaceholderPainter()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    m_Library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, kPlaceholderFontFile, 0, &face) == 0)
        m_Face = face;
}

PlaceholderPainter::~PlaceholderPainter()
{
    if (m_Face != nullptr)
        FT_Done_Face(FaceOf(m_Face));
    if (m_Library != nullptr)
        FT_Done_FreeType(static_cast<FT_Library>(m_Library));
}

std::vector<uint8_t> PlaceholderPainter::Paint(const std::string& name, int width, int height, const uint8_t (&rgb)[3]) const
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    PaintInto(pixels.data(), name, width, height, rgb);
    return pixels;
}

void PlaceholderPainter::PaintInto(uint8_t* pixels, const std::string& name, int width, int height, const uint8_t (&rgb)[3],
                                   size_t rowBytes) const
{
    // Two kinds of row, made once and copied: a rim row, and a row of the colour between two rims.
    const uint8_t body[4] = {255, rgb[0], rgb[1], rgb[2]};
    const uint8_t rim[4] = {255, uint8_t(rgb[0] / 2), uint8_t(rgb[1] / 2), uint8_t(rgb[2] / 2)};
    const size_t pictureRowBytes = size_t(width) * 4;
    if (rowBytes == 0)
        rowBytes = pictureRowBytes;
    std::vector<uint8_t> rimRow(pictureRowBytes), bodyRow(pictureRowBytes);
    for (int x = 0; x < width; ++x)
    {
        std::memcpy(&rimRow[size_t(x) * 4], rim, 4);
        std::memcpy(&bodyRow[size_t(x) * 4], x < kRim || x >= width - kRim ? rim : body, 4);
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * rowBytes], y < kRim || y >= height - kRim ? rimRow.data() : bodyRow.data(), pictureRowBytes);
    FT_Face face = FaceOf(m_Face);
    if (face == nullptr || name.empty())
        return;
    // The largest size up to kLargestText at which the name fits inside the rim; a name too long even
    // at the smallest is cut at the right edge.
    int size = std::min(kLargestText, std::max(kSmallestText, height - 2 * kRim - 2));
    for (; size > kSmallestText; --size)
        if (TextWidth(size, name) <= width - 2 * kRim - 2)
            break;
    UseSize(size);
    const int ascender = int(face->size->metrics.ascender >> 6), descender = int(face->size->metrics.descender >> 6);
    int penX = std::max(kRim + 1, (width - TextWidth(size, name)) / 2);
    // The baseline, counted from the top, centring the line's ascender and descender.
    const int baseline = (height + ascender + descender) / 2;
    // Light text on dark colours, dark text on light ones.
    const int luminance = (rgb[0] * 3 + rgb[1] * 6 + rgb[2]) / 10;
    const uint8_t ink = luminance < 128 ? 255 : 0;
    for (unsigned char c : name)
    {
        const Glyph& glyph = Rendered(size, c);
        if (!glyph.loaded)
            continue;
        for (unsigned row = 0; row < glyph.rows; ++row)
            for (unsigned column = 0; column < glyph.width; ++column)
            {
                const int x = penX + glyph.left + int(column);
                const int fromTop = baseline - glyph.top + int(row);
                if (x < kRim || x >= width - kRim || fromTop < kRim || fromTop >= height - kRim)
                    continue;
                const unsigned coverage = glyph.coverage[size_t(row) * glyph.width + column];
                uint8_t* argb = &pixels[size_t(height - 1 - fromTop) * rowBytes + size_t(x) * 4];
                for (int k = 1; k < 4; ++k)
                    argb[k] = uint8_t((argb[k] * (255 - coverage) + ink * coverage) / 255);
            }
        penX += glyph.advance;
    }
}
}
