#pragma once
// Rich-text markup: tags b, i, color, size, material and quad inside a UTF-16 text. ParseTags turns
// every tag occurrence into a FormatChange and drops them all when the tags do not nest, so the
// text then shows its tags as written. The tags stay in the text: layout walks the changes in step
// with the characters (each tag character takes a position and draws nothing), applying them to a
// FormatStack. Tag names and attribute names compare the low 8 bits of each code unit, A-Z folded.

#include "Runtime/ObjectModel/Math/Color.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using TextUnits = std::span<const uint16_t>;

// The largest pixel size a text may ask for: the largest dynamic font texture. Sizes from size tags
// and script requests are clamped to 0 .. this, so none overflows or makes FreeType render a
// glyph larger than any texture.
constexpr int32_t kLargestTextPixelSize = 4096;
// size rounded to pixels and clamped as above; NaN gives 0.
int32_t ClampTextPixelSize(double size);

// One entry of the format stack, and what a change brings.
struct TextFormat
{
    int32_t style = 0; // bits: 1 bold, 2 italic
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0; // 0: the font's own size
    int32_t material = 0;
    // A quad's rectangle in texture coordinates.
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

enum FormatChangeFlags : int32_t
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatTextColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatQuad = 0x20,
    kFormatClosing = 0x8000,
};

// One tag occurrence.
struct FormatChange
{
    int32_t start = 0;  // index of the tag's "<"
    int32_t length = 0; // "<" to ">" inclusive; 0 for a quad's closing record
    TextFormat format;
    int32_t flags = 0;  // FormatChangeFlags
};

enum RichTextTag : int32_t
{
    kTagNone = -1,
    kTagBold = 0,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
};

namespace RichText
{
// Fills changes (emptied first) with one change per tag, two for a quad (its opening or closing
// record and a closing record of length 0); size tags are scaled by scale. Empty when the markup
// does not nest.
void ParseTags(TextUnits text, std::vector<FormatChange>& changes, float scale);
// The tag whose name starts at position + 1 (+ 2 after "/") of a "<" there, followed by ">", by "="
// (opening tags only) or, after quad, by a blank; position then stands after the name. kTagNone
// otherwise. closing tells whether a "/" followed the "<".
int32_t MatchTag(TextUnits text, int32_t& position, bool& closing);
// At an "=": the low bytes up to ">" (or a blank when blankEndsValue), position left on that
// terminator or at the end; quotes around a value of 3 or more characters are dropped. Anything
// else: empty, position unchanged.
std::string ReadValue(TextUnits text, int32_t& position, bool blankEndsValue);
// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of the 22 colour names (any case); white for
// anything else, a hex colour with a non-hex character included.
ColorRGBA32 ParseColor(const std::string& value);
// The attributes of a quad tag from position (after "quad") to its ">", into change.
void ParseTag(TextUnits text, int32_t& position, FormatChange& change);
// The first tag name at position directly followed by "=" (position moves onto the "="), or kTagNone.
int32_t MatchAttribute(TextUnits text, int32_t& position);
// Every closing change closes the innermost open one of the same flags, and none stays open.
bool ValidateNesting(const std::vector<FormatChange>& changes);
}

// The formats in effect while a text is walked: openings push a copy of the top with the change's
// values, closings pop. The first entry never pops, so a list of changes that does not nest (one
// that did not come from ParseTags) cannot empty it. The first few entries live in the stack itself:
// every glyph request makes one.
class FormatStack
{
public:
    FormatStack(ColorRGBA32 color, int32_t size, int32_t style);
    void Apply(const FormatChange& change);
    const TextFormat& Top() const { return m_Depth <= kInlineDepth ? m_Inline[m_Depth - 1] : m_Deeper.back(); }
    size_t Depth() const { return m_Depth; }

private:
    static constexpr size_t kInlineDepth = 8;

    TextFormat m_Inline[kInlineDepth];
    std::vector<TextFormat> m_Deeper; // entries beyond the inline ones
    size_t m_Depth = 1;
};
