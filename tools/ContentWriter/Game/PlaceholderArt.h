#pragma once
// Placeholder pictures: a flat colour with a darker rim and its name printed across it in the
// system font (FreeType over the face the built-in font uses), so that a shot shows which sprite or
// picture a widget drew. Pixels are ARGB32, rows bottom up as textures hold them; the same name,
// size and colour give the same bytes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gamecontent
{
// The face every placeholder prints with (Debian fonts-liberation).
extern const char* const kPlaceholderFontFile;

class PlaceholderPainter
{
public:
    PlaceholderPainter();
    ~PlaceholderPainter();
    PlaceholderPainter(const PlaceholderPainter&) = delete;
    PlaceholderPainter& operator=(const PlaceholderPainter&) = delete;

    // False when the face could not be opened (the pictures are then drawn without their names).
    bool HasFace() const { return m_Face != nullptr; }
    std::vector<uint8_t> Paint(const std::string& name, int width, int height, const uint8_t (&rgb)[3]) const;
    // The same picture into width * height * 4 bytes the caller owns (a texture's own), every one
    // written; rows rowBytes apart when they lie inside a wider picture (0: width * 4).
    void PaintInto(uint8_t* argb, const std::string& name, int width, int height, const uint8_t (&rgb)[3],
                   size_t rowBytes = 0) const;

private:
    // A character's rendered glyph at a pixel size, as the face gives it.
    struct Glyph
    {
        int left = 0, top = 0, advance = 0;
        unsigned rows = 0, width = 0;
        std::vector<uint8_t> coverage; // rows of width bytes
        bool loaded = false;
    };
    using GlyphKey = std::pair<int, unsigned char>; // pixel size, character
    int TextWidth(int size, const std::string& text) const;
    const Glyph& Rendered(int size, unsigned char c) const;
    void UseSize(int size) const;

    void* m_Library = nullptr;
    void* m_Face = nullptr;
    mutable int m_FaceSize = 0; // the pixel size last set on the face
    // Loading a glyph runs the face's hinting program, most of a picture's cost; names share few
    // characters at few sizes, so each is loaded once. The same bytes as loading it each time.
    mutable std::map<GlyphKey, Glyph> m_Glyphs;
};
}
