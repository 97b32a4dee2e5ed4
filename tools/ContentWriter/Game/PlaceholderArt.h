#pragma once
// Placeholder pictures: a flat colour with a darker rim and its name printed across it in the
// system font (FreeType over the face the built-in font uses), so that a shot shows which sprite or
// picture a widget drew. Pixels are ARGB32, rows bottom up as textures hold them; the same name,
// size and colour give the same bytes.

#include <cstdint>
#include <string>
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

private:
    void* m_Library = nullptr;
    void* m_Face = nullptr;
};
}
