#pragma once
// The kit's text markup and line breaking, on UTF-16 text and free of managed objects, so the
// labels, the fuzz target and the benchmarks share one implementation.
//
// Markup: "[rrggbb]" (six hex digits, either case) opens a coloured run over the colour in force,
// "[-]" returns to the colour before it, and the style codes ("[b]", "[/b]", "[i]", "[/i]", "[u]",
// "[/u]", "[s]", "[/s]", "[sub]", "[/sub]", "[sup]", "[/sup]") are symbols that print nothing.
// Anything else in brackets ("[zzzzzz]") prints as it stands.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace uikit
{
struct MarkupSymbol
{
    size_t length = 0;      // 0: no symbol begins there
    bool opensColour = false;
    bool closesColour = false;
    uint32_t rgb = 0;       // of an opening colour code, 0xRRGGBB
};

// The symbol that begins at offset (length 0 where none does, offset past the end included).
MarkupSymbol ParseSymbol(std::u16string_view text, size_t offset);

// A stretch of printed characters in one colour; coloured false takes the label's own colour.
struct ColouredRun
{
    size_t begin = 0;
    size_t end = 0;
    bool coloured = false;
    uint32_t rgb = 0;
};

// The printed characters of the text in runs of one colour, symbols left out. "[-]" with nothing
// open changes nothing; a code left open colours the text to its end.
std::vector<ColouredRun> ColourRuns(std::u16string_view text);
// The same into runs (emptied first), whose storage a caller laying out every frame keeps.
void ColourRuns(std::u16string_view text, std::vector<ColouredRun>& runs);

// The text without its symbols.
std::u16string StripSymbols(std::u16string_view text);

// A character's advance in the units of the wrap width.
using GlyphAdvance = float (*)(const void* context, char16_t character);

enum class WrapMode
{
    Words,      // breaks after spaces and around wide (CJK) characters; a word longer than a line is split
    Characters, // breaks before any character
};

// The text with "\n" inserted where a line would grow wider than width (symbols take no room,
// trailing spaces do not count, a "\n" of the text ends a line; a single character wider than the
// width stands on a line of its own; a surrogate pair is never split). At most maxLines lines
// (0: any number): the text that fits is wrapped and false is returned. The output without its
// inserted "\n" is always a prefix of the text.
bool WrapText(std::u16string_view text, float width, int maxLines, WrapMode mode, GlyphAdvance advance,
              const void* context, std::u16string& wrapped);

// What a layout reads of a character's glyph in one font, size and style.
struct GlyphMetrics
{
    float advance = 0.0f;
    // The quad from the pen on the baseline and the rectangle in the font's texture, as the font
    // gives them; drawn is false where the font had no glyph, and nothing is drawn then.
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float u = 0.0f, v = 0.0f, uWidth = 0.0f, vHeight = 0.0f;
    bool flipped = false;
    bool drawn = false;
};

// Glyphs looked up once per character, for the wrapping routines' GlyphAdvance and the labels'
// quads. ASCII, most of what labels hold, is indexed directly (a table costs no allocation then);
// the rest is sorted.
struct GlyphTable
{
    static constexpr char16_t kDirect = 128;
    std::array<GlyphMetrics, kDirect> direct{}; // empty until measured, as Find answers for any unmeasured character
    std::bitset<kDirect> directMeasured;
    std::vector<std::pair<char16_t, GlyphMetrics>> others; // the characters from kDirect on, sorted
    void Add(char16_t character, const GlyphMetrics& glyph);
    // Inline for ASCII: a layout asks for each character of its text several times.
    bool Has(char16_t character) const { return character < kDirect ? directMeasured.test(character) : HasOther(character); }
    // The character's glyph, an empty one (no advance, not drawn) when it was not measured.
    const GlyphMetrics& Find(char16_t character) const { return character < kDirect ? direct[character] : FindOther(character); }
    void Clear();
    static float Advance(const void* table, char16_t character);

private:
    bool HasOther(char16_t character) const;
    const GlyphMetrics& FindOther(char16_t character) const;
};

// Whether the character is one of the wide scripts that break between any two characters.
bool IsWideCharacter(char16_t character);
}
