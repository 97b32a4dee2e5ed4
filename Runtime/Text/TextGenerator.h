#pragma once
// TextGenerator: the native record behind the managed TextGenerator of the UI toolkit. Populate lays
// a UTF-8 string out, optionally searching the largest size that fits (best fit), places it inside
// its extents by anchor and pivot, flips it to y-up and fills the vertex, character and line arrays.

#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/Text/UIVertex.h"

#include <cstdint>

class Font;

struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12);

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
};
static_assert(sizeof(UILineInfo) == 8);

// The byte the generator writes for a colour channel of the managed API: below 0 (and NaN) is 0,
// above 1 is 255, else v * 255 + 0.5 truncated.
inline uint8_t TextGeneratorColorChannel(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// The vertex a layout did not write.
UIVertex DefaultUIVertex();

struct TextGenerator
{
    DynamicArray<UIVertex> vertices;
    DynamicArray<UICharInfo> characters;
    DynamicArray<UILineInfo> lines;
    bool valid = false;
    Vector2f rectExtents{0.0f, 0.0f};
    int32_t vertexCount = 0;
    int32_t fontSizeUsedForBestFit = 0;

    // Without a font nothing changes but valid, which is false. A text that does not fit is still
    // laid out up to where it stops and is valid. Requesting the glyphs may rebuild the font
    // texture, whose notice may destroy the font: the record is then left empty and not valid.
    static void Populate(TextGenerator& record, const char* str, Font* font, ColorRGBA32 color, int32_t fontSize,
                         float lineSpacing, int32_t style, bool richText, bool resizeTextForBestFit,
                         int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                         int32_t horizontalOverflow, bool updateBounds, int32_t anchor, Vector2f extents,
                         Vector2f pivot, bool generateOutOfBounds);
};
