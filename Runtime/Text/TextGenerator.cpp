#include "Runtime/Text/TextGenerator.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"
#include "Runtime/Text/UTF16String.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kUnbounded = std::numeric_limits<float>::max();

void ResetVertices(DynamicArray<UIVertex>& vertices, size_t byteCount)
{
    // The UTF-8 length bounds the UTF-16 one; the layout keeps at most its character limit.
    const size_t positions = std::min(byteCount, size_t(TextFormatter::kMaxCharacters)) + 1;
    vertices.Resize(uint32_t(4 * positions));
    std::fill(vertices.begin(), vertices.end(), DefaultUIVertex());
}

float RoundHalfUp(float value)
{
    return std::floor(value + 0.5f);
}
} // namespace

UIVertex DefaultUIVertex()
{
    UIVertex vertex;
    vertex.position = Vector3f(0, 0, 0);
    vertex.normal = Vector3f(0, 0, -1);
    vertex.color = ColorRGBA32(255, 255, 255, 255);
    vertex.uv0 = Vector2f(0, 0);
    vertex.uv1 = Vector2f(0, 0);
    vertex.tangent = Vector4f(1, 0, 0, -1);
    return vertex;
}

void TextGenerator::Populate(TextGenerator& record, const char* str, Font* font, ColorRGBA32 color, int32_t fontSize,
                             float lineSpacing, int32_t style, bool richText, bool resizeTextForBestFit,
                             int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                             int32_t horizontalOverflow, bool updateBounds, int32_t anchor, Vector2f extents,
                             Vector2f pivot, bool generateOutOfBounds)
{
    record.valid = false;
    if (font == nullptr)
        return;
    resizeTextMaxSize = std::max(resizeTextMinSize, resizeTextMaxSize);
    const int32_t alignment = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    TextLayoutSettings settings;
    settings.color = color;
    settings.wrapWidth = horizontalOverflow == 1 ? kUnbounded : extents.x;
    settings.maxHeight = verticalOverFlow == 1 ? kUnbounded : extents.y;
    settings.richText = richText;
    settings.fontStyle = style;
    settings.lineSpacing = lineSpacing;
    settings.alignment = alignment;
    settings.tabSize = 4;
    settings.pixelCorrect = true;
    settings.generateOutOfBounds = generateOutOfBounds;
    if (fontSize == 0)
        fontSize = font->GetFontSize();

    const size_t byteCount = str != nullptr ? std::strlen(str) : 0;
    ResetVertices(record.vertices, byteCount);
    UTF16String text;
    text.FromUTF8(str);

    int32_t start = fontSize;
    if (resizeTextForBestFit)
        start = std::max(std::min(start, resizeTextMaxSize), resizeTextMinSize);
    int32_t lo = resizeTextMinSize, hi = resizeTextMaxSize, best = start, size = start;
    float scale = 1.0f;
    bool done = false;
    settings.fontSize = start;
    for (;;)
    {
        settings.scale = scale;
        TextFormatter formatter(text, *font, settings, record.vertices);
        bool fits = formatter.Prepare();
        if (formatter.IsFontLost())
        {
            record.vertices.Resize(0);
            record.characters.Resize(0);
            record.lines.Resize(0);
            record.vertexCount = 0;
            return;
        }
        if (fits)
            fits = formatter.Layout();
        if (resizeTextForBestFit && !done)
        {
            if (fits)
                lo = best = size;
            else
                hi = size - 1;
            if (hi < lo)
                hi = lo = resizeTextMinSize;
            ResetVertices(record.vertices, byteCount);
            size = hi != lo ? lo + int32_t(float(hi - lo) * 0.5f + 0.99999994f) : best;
            done = hi == lo;
            // A start size of 0 cannot be scaled: the round's size is then given as it is.
            if (start != 0)
                scale = float(size) / float(start);
            else
                settings.fontSize = size;
            continue;
        }

        record.fontSizeUsedForBestFit = size;
        int32_t placed = anchor;
        if (formatter.GetCurrentLineHeight() > settings.maxHeight && anchor >= 3 && anchor <= 8)
            placed = anchor % 3;
        const Rectf bounds = formatter.GetBounds();
        record.rectExtents.x = horizontalOverflow == 1 && updateBounds ? bounds.width : extents.x;
        record.rectExtents.y = verticalOverFlow == 1 && updateBounds ? bounds.height : extents.y;
        const float width = record.rectExtents.x, height = record.rectExtents.y;
        Vector2f offset(-width * pivot.x, -height * (1.0f - pivot.y));
        if (placed >= 0 && placed <= 8)
        {
            const int32_t column = placed % 3, row = placed / 3;
            const float d = height - bounds.height;
            offset.x += RoundHalfUp(column == 0 ? 0.0f : column == 1 ? width * 0.5f : width);
            offset.y += RoundHalfUp(row == 0 ? 0.0f : row == 1 ? d * 0.5f : d);
        }
        for (UIVertex& vertex : record.vertices)
        {
            vertex.position.x += offset.x;
            vertex.position.y = -(vertex.position.y + offset.y);
        }
        const DynamicArray<Vector2f>& cursors = formatter.GetCursorPositions();
        const DynamicArray<float>& widths = formatter.GetCharacterWidths();
        record.characters.Resize(cursors.Size());
        for (uint32_t i = 0; i < cursors.Size(); ++i)
            record.characters[i] = UICharInfo{Vector2f(cursors[i].x + offset.x, -(cursors[i].y + offset.y)), widths[i]};
        const DynamicArray<int32_t>& starts = formatter.GetLineStarts();
        const DynamicArray<float>& heights = formatter.GetLineHeights();
        record.lines.Resize(starts.Size());
        for (uint32_t i = 0; i < starts.Size(); ++i)
        {
            const float lineHeight = heights[i];
            record.lines[i] = UILineInfo{starts[i], std::isfinite(lineHeight) && std::fabs(lineHeight) < 2e9f
                                                        ? int32_t(lineHeight)
                                                        : 0};
        }
        record.vertexCount = formatter.GetVertexWritePosition();
        record.vertices.Resize(uint32_t(record.vertexCount));
        record.valid = true;
        return;
    }
}
