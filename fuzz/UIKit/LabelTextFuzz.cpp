// The kit's label text over arbitrary UTF-16 (the input's byte pairs; the first byte picks the
// width, line limit and routine): the colour runs lie inside the text in order and cover exactly
// what is not a symbol, and each wrap is the text with line breaks put in (a prefix of it when
// the lines ran out), every line no wider than the width unless it holds a single glyph.

#include "Managed/UIKit/KitText.h"

#include <cstdlib>
#include <string>

namespace
{
float Advance(const void*, char16_t c)
{
    // Spaces, narrow, wide and over-wide glyphs, so every branch of the breaking is reached.
    return c == u' ' ? 4.0f : c % 7 == 0 ? 40.0f : uikit::IsWideCharacter(c) ? 16.0f : float(4 + c % 5);
}

void CheckRuns(std::u16string_view text)
{
    size_t printed = 0, previousEnd = 0;
    for (const uikit::ColouredRun& run : uikit::ColourRuns(text))
    {
        if (run.begin < previousEnd || run.end <= run.begin || run.end > text.size())
            std::abort();
        printed += run.end - run.begin;
        previousEnd = run.end;
    }
    if (uikit::StripSymbols(text).size() != printed)
        std::abort();
}

// The wrap less its inserted breaks is a prefix of the text; each line fits unless one glyph wide.
void CheckWrap(std::u16string_view text, const std::u16string& wrapped, float width, bool fits)
{
    size_t at = 0;
    float line = 0.0f, lineToGlyph = 0.0f;
    int glyphs = 0;
    auto endLine = [&] {
        if (lineToGlyph > width && glyphs > 1)
            std::abort();
        line = lineToGlyph = 0.0f;
        glyphs = 0;
    };
    for (size_t i = 0; i < wrapped.size();)
    {
        if (at < text.size() && wrapped[i] == text[at])
        {
            const uikit::MarkupSymbol symbol = uikit::ParseSymbol(text, at);
            if (symbol.length > 0)
            {
                if (wrapped.compare(i, symbol.length, text.substr(at, symbol.length)) != 0)
                    std::abort();
                i += symbol.length;
                at += symbol.length;
                continue;
            }
            const char16_t c = text[at];
            // A surrogate pair is one glyph of its high half's advance, never split.
            const bool pair = c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
                              text[at + 1] <= 0xDFFF;
            if (pair && (i + 1 >= wrapped.size() || wrapped[i + 1] != text[at + 1]))
                std::abort();
            if (c == u'\n')
                endLine();
            else
            {
                line += Advance(nullptr, c);
                if (c != u' ')
                {
                    lineToGlyph = line;
                    ++glyphs;
                }
            }
            i += pair ? 2 : 1;
            at += pair ? 2 : 1;
            continue;
        }
        if (wrapped[i] != u'\n')
            std::abort();
        endLine();
        ++i;
    }
    endLine();
    if (fits && at != text.size())
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const float width = float(data[0] % 64) * 4.0f;
    const int maxLines = (data[0] >> 6) * 2;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    CheckRuns(text);
    for (uikit::WrapMode mode : {uikit::WrapMode::Words, uikit::WrapMode::Characters})
    {
        std::u16string wrapped;
        const bool fits = uikit::WrapText(text, width, maxLines, mode, &Advance, nullptr, wrapped);
        CheckWrap(text, wrapped, width, fits);
    }
    return 0;
}
