#pragma once
// A static font whose layout numbers are worked by hand: size 10, line spacing 12, ascent 8.
//   'A' advance 7, quad (0, 8, 6, -8);  'B' advance 4, quad (0, 8, 4, -8);
//   'V' advance 6, quad (1, 8, 5, -8), stored flipped;  'W' advance 12, quad (0, 8, 12, -8);
//   ' ' advance 3.

#include "Runtime/Text/Font.h"
#include "Runtime/Text/UTF16String.h"

#include <vector>

namespace layouttest
{
inline void AddGlyph(Font& font, uint16_t c, float advance, Rectf vert, Rectf uv, bool flipped = false)
{
    CharacterInfo record;
    record.index = c;
    record.vert = vert;
    record.uv = uv;
    record.width = advance;
    record.flipped = flipped;
    font.GetCharacterRects().PushBack(record);
}

inline Font* NewHandWorkedFont()
{
    Font* font = CreateObjectFromCode<Font>();
    font->SetFontSize(10);
    font->SetLineSpacing(12.0f);
    font->SetAscent(8.0f);
    AddGlyph(*font, 'A', 7, Rectf(0, 8, 6, -8), Rectf(0.1f, 0.2f, 0.05f, 0.3f));
    AddGlyph(*font, 'B', 4, Rectf(0, 8, 4, -8), Rectf(0.2f, 0.2f, 0.05f, 0.3f));
    AddGlyph(*font, 'V', 6, Rectf(1, 8, 5, -8), Rectf(0.3f, 0.2f, 0.05f, 0.3f), true);
    AddGlyph(*font, 'W', 12, Rectf(0, 8, 12, -8), Rectf(0.4f, 0.2f, 0.1f, 0.3f));
    AddGlyph(*font, ' ', 3, Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0));
    font->RebuildCharacterTables();
    return font;
}

// A text buffer over the units that owns nothing (layout and the cache copy what they keep).
inline UTF16String Borrowed(std::vector<uint16_t>& units)
{
    UTF16String text;
    text.data = units.data();
    text.length = int32_t(units.size());
    return text;
}
}
