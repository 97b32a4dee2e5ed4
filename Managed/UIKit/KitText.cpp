#include "Managed/UIKit/KitText.h"

#include <algorithm>
#include <array>

namespace uikit
{
namespace
{
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

constexpr std::array<std::u16string_view, 12> kStyleCodes = {u"[b]", u"[/b]", u"[i]", u"[/i]", u"[u]", u"[/u]",
                                                             u"[s]", u"[/s]", u"[sub]", u"[/sub]", u"[sup]", u"[/sup]"};

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
}

MarkupSymbol ParseSymbol(std::u16string_view text, size_t offset)
{
    MarkupSymbol symbol;
    if (offset >= text.size() || text[offset] != u'[')
        return symbol;
    const std::u16string_view rest = text.substr(offset);
    if (rest.substr(0, 3) == u"[-]")
    {
        symbol.length = 3;
        symbol.closesColour = true;
        return symbol;
    }
    if (rest.size() >= 8 && rest[7] == u']')
    {
        uint32_t rgb = 0;
        bool hex = true;
        for (size_t i = 1; i < 7 && hex; ++i)
        {
            const int digit = HexValue(rest[i]);
            hex = digit >= 0;
            rgb = (rgb << 4) | uint32_t(digit < 0 ? 0 : digit);
        }
        if (hex)
        {
            symbol.length = 8;
            symbol.opensColour = true;
            symbol.rgb = rgb;
            return symbol;
        }
    }
    for (std::u16string_view code : kStyleCodes)
        if (rest.substr(0, code.size()) == code)
        {
            symbol.length = code.size();
            return symbol;
        }
    return symbol;
}

namespace
{
// The symbol at a character of the text: most characters open none, told apart without the call.
MarkupSymbol SymbolAt(std::u16string_view text, size_t offset)
{
    return text[offset] == u'[' ? ParseSymbol(text, offset) : MarkupSymbol{};
}
}

std::vector<ColouredRun> ColourRuns(std::u16string_view text)
{
    std::vector<ColouredRun> runs;
    ColourRuns(text, runs);
    return runs;
}

void ColourRuns(std::u16string_view text, std::vector<ColouredRun>& runs)
{
    runs.clear();
    // The open codes' storage is kept: labels are laid out every frame, and nothing here calls out.
    thread_local std::vector<uint32_t> open;
    open.clear();
    size_t i = 0;
    size_t runBegin = 0;
    auto closeRun = [&](size_t end) {
        if (end > runBegin)
            runs.push_back(ColouredRun{runBegin, end, !open.empty(), open.empty() ? 0u : open.back()});
    };
    while (i < text.size())
    {
        const MarkupSymbol symbol = SymbolAt(text, i);
        if (symbol.length == 0)
        {
            ++i;
            continue;
        }
        closeRun(i);
        if (symbol.opensColour)
            open.push_back(symbol.rgb);
        else if (symbol.closesColour && !open.empty())
            open.pop_back();
        i += symbol.length;
        runBegin = i;
    }
    closeRun(i);
}

std::u16string StripSymbols(std::u16string_view text)
{
    std::u16string stripped;
    stripped.reserve(text.size());
    for (const ColouredRun& run : ColourRuns(text))
        stripped.append(text.substr(run.begin, run.end - run.begin));
    return stripped;
}

bool IsWideCharacter(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

namespace
{
// How much of the text the wrap keeps as it is where no line of it needs a break: all of it, or
// what comes before the "\n" that would begin a line past maxLines; npos where a line needs one.
size_t UnbrokenLength(std::u16string_view text, float width, int maxLines, GlyphAdvance advance, const void* context)
{
    int lines = 1;
    float lineWidth = 0.0f;
    for (size_t i = 0; i < text.size();)
    {
        const char16_t c = text[i];
        if (c == u'\n')
        {
            if (maxLines > 0 && lines >= maxLines)
                return i;
            ++lines;
            lineWidth = 0.0f;
            ++i;
            continue;
        }
        if (const MarkupSymbol symbol = SymbolAt(text, i); symbol.length > 0)
        {
            i += symbol.length;
            continue;
        }
        // Summed in the wrap's own order, so a line that stays within the width here never
        // reaches the wrap's test for a break.
        lineWidth += advance(context, c);
        if (lineWidth > width)
            return std::u16string_view::npos;
        i += IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
    }
    return text.size();
}
}

bool WrapText(std::u16string_view text, float width, int maxLines, WrapMode mode, GlyphAdvance advance,
              const void* context, std::u16string& wrapped)
{
    // Most texts need no break: copied as they are, without the breaking pass's bookkeeping.
    if (const size_t kept = UnbrokenLength(text, width, maxLines, advance, context); kept != std::u16string_view::npos)
    {
        wrapped.assign(text.substr(0, kept));
        return kept == text.size();
    }
    wrapped.clear();
    wrapped.reserve(text.size() + text.size() / 8);
    int lines = 1;
    float lineWidth = 0.0f;       // of the line so far, its trailing spaces included
    bool lineHasGlyph = false;    // a printed character other than a space
    size_t breakAt = std::u16string::npos; // where in wrapped the line may break (Words)
    float widthAtBreak = 0.0f;
    // Starts a line at position in wrapped; false when that line is one too many.
    auto newLine = [&](size_t position) {
        if (maxLines > 0 && lines >= maxLines)
            return false;
        ++lines;
        wrapped.insert(wrapped.begin() + std::ptrdiff_t(position), u'\n');
        return true;
    };
    for (size_t i = 0; i < text.size();)
    {
        const char16_t c = text[i];
        if (c == u'\n')
        {
            if (maxLines > 0 && lines >= maxLines)
                return false;
            ++lines;
            wrapped.push_back(c);
            lineWidth = 0.0f;
            lineHasGlyph = false;
            breakAt = std::u16string::npos;
            ++i;
            continue;
        }
        if (const MarkupSymbol symbol = SymbolAt(text, i); symbol.length > 0)
        {
            wrapped.append(text.substr(i, symbol.length));
            i += symbol.length;
            continue;
        }
        // A surrogate pair is one unit: its advance is the high half's.
        const size_t unitLength = IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
        const float glyphWidth = advance(context, c);
        if (c == u' ')
        {
            wrapped.push_back(c);
            lineWidth += glyphWidth;
            if (mode == WrapMode::Words && lineHasGlyph)
            {
                breakAt = wrapped.size();
                widthAtBreak = lineWidth;
            }
            ++i;
            continue;
        }
        const bool wide = IsWideCharacter(c);
        if (mode == WrapMode::Words && wide && lineHasGlyph)
        {
            breakAt = wrapped.size();
            widthAtBreak = lineWidth;
        }
        while (lineHasGlyph && lineWidth + glyphWidth > width)
        {
            if (mode == WrapMode::Words && breakAt != std::u16string::npos)
            {
                if (!newLine(breakAt))
                {
                    wrapped.resize(breakAt);
                    return false;
                }
                lineWidth -= widthAtBreak;
                breakAt = std::u16string::npos;
                // What moved down holds a glyph unless it was only spaces.
                lineHasGlyph = false;
                for (size_t k = wrapped.size(); k > 0 && wrapped[k - 1] != u'\n'; --k)
                    if (wrapped[k - 1] != u' ')
                    {
                        lineHasGlyph = true;
                        break;
                    }
                continue;
            }
            if (!newLine(wrapped.size()))
                return false;
            lineWidth = 0.0f;
            lineHasGlyph = false;
            breakAt = std::u16string::npos;
        }
        if (unitLength == 1)
            wrapped.push_back(c);
        else
            wrapped.append(text.substr(i, unitLength));
        lineWidth += glyphWidth;
        lineHasGlyph = true;
        if (mode == WrapMode::Words && wide)
        {
            breakAt = wrapped.size();
            widthAtBreak = lineWidth;
        }
        i += unitLength;
    }
    return true;
}

namespace
{
// The entry of the character in the sorted table, or where it would go.
template <class Entries> auto EntryOf(Entries& others, char16_t character)
{
    return std::lower_bound(others.begin(), others.end(), character,
                            [](const std::pair<char16_t, GlyphMetrics>& entry, char16_t c) { return entry.first < c; });
}

const GlyphMetrics kUnmeasured{};
}

void GlyphTable::Add(char16_t character, const GlyphMetrics& glyph)
{
    if (character < kDirect)
    {
        direct[character] = glyph;
        directMeasured.set(character);
        return;
    }
    auto at = EntryOf(others, character);
    if (at != others.end() && at->first == character)
        at->second = glyph;
    else
        others.insert(at, {character, glyph});
}

bool GlyphTable::HasOther(char16_t character) const
{
    auto at = EntryOf(others, character);
    return at != others.end() && at->first == character;
}

const GlyphMetrics& GlyphTable::FindOther(char16_t character) const
{
    auto at = EntryOf(others, character);
    return at != others.end() && at->first == character ? at->second : kUnmeasured;
}

void GlyphTable::Clear()
{
    direct.fill(GlyphMetrics{});
    directMeasured.reset();
    others.clear();
}

float GlyphTable::Advance(const void* table, char16_t character)
{
    return static_cast<const GlyphTable*>(table)->Find(character).advance;
}
}
