/*
 * Lays out UTF-16 text as textured quads, with one index list per material, plus cursor positions,
 * character widths and line data. Prepare comes first: it parses the tags, has the font make its
 * glyphs ready and sizes the buffers. Layout then walks the characters, and each handler writes a
 * quad at the shared cursor, whose y grows downward. Each character position owns four vertices,
 * even when it draws nothing, so the quad of character i starts at vertex 4 * i; wrapping and
 * alignment rely on this to move quads already written. GetBounds is meaningful once Layout has
 * run.
 */
#include "Runtime/Text/TextFormatter.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr uint16_t kTab = 9;
constexpr uint16_t kLineBreak = 10;
constexpr uint16_t kSpace = 32;

bool IsFinite(float value)
{
    return std::isfinite(value);
}
} // namespace

TextFormatter::TextFormatter(const UTF16String& text, Font& font, const TextLayoutSettings& settings,
                             DynamicArray<UIVertex>& output)
    : m_Text(text), m_HeldFont(&font), m_Font(&font), m_Settings(settings), m_Output(output),
      // Clamped: a size from outside (or a scale that is not a number) stays a drawable size.
      m_SizeInEffect(ClampTextPixelSize(
          double(float(settings.fontSize != 0 ? settings.fontSize : font.GetFontSize()) * settings.scale))),
      m_Stack(settings.color, m_SizeInEffect, settings.fontStyle)
{
}

float TextFormatter::Round(float value) const
{
    // Halves go up, also for negative values: 2.5 becomes 3 and -2.5 becomes -2.
    return m_Settings.pixelCorrect ? std::floor(value + 0.5f) : value;
}

float TextFormatter::LineHeightAtSize(int32_t size) const
{
    return Round(m_Font->GetLineSpacing(size) * m_Settings.lineSpacing);
}

// ApplyFormatChanges adds one height per character as the layout advances. An index not reached
// yet, or a negative one, gets the height of the current line.
float TextFormatter::LineHeightAt(int32_t index) const
{
    return index >= 0 && uint32_t(index) < m_CharacterLineHeights.Size() ? m_CharacterLineHeights[uint32_t(index)]
                                                                         : m_CurrentLineHeight;
}

// Both ends are included; when last is before first, the result is the height at first.
float TextFormatter::LargestLineHeight(int32_t first, int32_t last) const
{
    float largest = LineHeightAt(first);
    for (int32_t i = first + 1; i <= last; ++i)
        largest = std::max(largest, LineHeightAt(i));
    return largest;
}

// Returns false without a font, or when even the base line height exceeds maxHeight. Call it once
// per object: the line lists, the index lists and m_NextChange are not reset on the normal path.
bool TextFormatter::Prepare()
{
    if (m_Font == nullptr)
        return EndWithoutFont();
    const TextUnits text(m_Text.data, size_t(std::max(m_Text.length, 0)));
    m_Changes.clear();
    if (m_Settings.richText)
        RichText::ParseTags(text, m_Changes, m_Settings.scale);

    m_MaterialCount = 1;
    int32_t smallestSize = m_SizeInEffect;
    for (FormatChange& change : m_Changes)
    {
        // The smallest size in the text sets the base line height, so a line holding only small
        // text can be lower than the default one; larger glyphs raise their line later. A size of
        // 0 stands for the size in effect.
        if (change.flags & kFormatSize)
            smallestSize = std::min(smallestSize, change.format.size != 0 ? change.format.size : m_SizeInEffect);
        if (change.flags & (kFormatMaterial | kFormatQuad))
        {
            // The index later selects an entry of m_Indices, so an index out of range is replaced
            // in m_Changes itself, before the stack sees it.
            if (change.format.material >= kMaxMaterials || change.format.material < 0)
            {
                LogEngineMessageFormat(__FILE__, __LINE__, kLogModeWarning, 0,
                                       "Only %d materials are allowed per TextMesh.", kMaxMaterials);
                change.format.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.format.material + 1);
        }
    }

    // A request may rebuild the font texture, whose notice runs scripts that may destroy the font.
    const uint16_t space = kSpace;
    // The space is requested on its own because the tab width is measured from it, even in a text
    // without spaces. After each request the font is taken from m_HeldFont again, since the plain
    // pointer may no longer be valid.
    m_Font->RequestCharactersInTexture(std::span<const uint16_t>(&space, 1), m_SizeInEffect, m_Settings.fontStyle);
    m_Font = m_HeldFont.Get();
    if (m_Font != nullptr)
    {
        m_Font->RequestCharactersInTexture(text, m_SizeInEffect, m_Settings.fontStyle, m_Changes);
        m_Font = m_HeldFont.Get();
    }
    if (m_Font == nullptr)
        return EndWithoutFont();

    float spaceAdvance = m_Font->GetCharacterAdvance(kSpace, m_SizeInEffect, m_Settings.fontStyle);
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    const float tabWidth = spaceAdvance * float(m_Settings.tabSize);
    // Converting a float that is too large or not a number to an integer is undefined, so such
    // widths become 0, which makes Tab act like Space. The fraction is cut: 4.5 times 3 gives 13.
    m_TabWidth = IsFinite(tabWidth) && std::fabs(tabWidth) < 1e9f ? int32_t(tabWidth) : 0;

    m_BaseLineHeight = m_CurrentLineHeight = LineHeightAtSize(smallestSize);
    m_CharacterLineHeights.Resize(0);
    m_Cursor = Vector3f(0.0f, 0.0f, 0.0f);

    const int64_t length = std::max(m_Text.length, 0);
    // Indices have 16 bits, and a text needs four vertices per character plus four for the closing
    // line break. A length of 16382 needs 65532 and is kept; 16383 would need 65536 and gets the
    // limit instead. The sum is done in 64 bits so that it cannot overflow.
    m_MaxCharacters = 4 * length + 4 >= 65536 ? kMaxCharacters : int32_t(length);
    const uint32_t positions = uint32_t(m_MaxCharacters) + 1;
    m_CursorPositions.Resize(positions);
    m_CharacterWidths.Resize(positions);
    std::fill(m_CursorPositions.begin(), m_CursorPositions.end(), Vector2f(0.0f, 0.0f));
    std::fill(m_CharacterWidths.begin(), m_CharacterWidths.end(), 0.0f);
    m_Output.Resize(4 * positions);
    m_Write = 0;

    // The layout can only turn this from true to false.
    m_Fits = m_BaseLineHeight <= m_Settings.maxHeight;
    return m_Fits;
}

// Leaves the state of an empty text: no vertices, indices or lines, but still one cursor position
// and one width, so that reading entry 0 stays valid.
bool TextFormatter::EndWithoutFont()
{
    m_Changes.clear();
    for (DynamicArray<uint16_t>& indices : m_Indices)
        indices.Resize(0);
    m_MaterialCount = 1;
    m_MaxCharacters = 0;
    m_CursorPositions.Resize(1);
    m_CursorPositions[0] = Vector2f(0.0f, 0.0f);
    m_CharacterWidths.Resize(1);
    m_CharacterWidths[0] = 0.0f;
    m_CharacterLineHeights.Resize(0);
    m_LineStarts.Resize(0);
    m_LineHeights.Resize(0);
    m_Output.Resize(0);
    m_Write = 0;
    m_Cursor = Vector3f(0.0f, 0.0f, 0.0f);
    m_WidestLine = 0.0f;
    m_BaseLineHeight = m_CurrentLineHeight = 0.0f;
    m_Fits = false;
    return false;
}

bool TextFormatter::Layout()
{
    if (m_Font == nullptr)
        return false;
    const bool fits = RunLayout();
    // Characters past a stop were never reached: they sit at the stop and take no room.
    const int32_t stop = std::min(m_Index, m_MaxCharacters);
    for (int32_t i = stop + 1; i <= m_MaxCharacters; ++i)
    {
        m_CursorPositions[uint32_t(i)] = m_CursorPositions[uint32_t(stop)];
        m_CharacterWidths[uint32_t(i)] = 0.0f;
    }
    return fits;
}

bool TextFormatter::RunLayout()
{
    // The extra pass at m_MaxCharacters acts as a line break that closes the last line, so "ab"
    // yields three quads. A text ending in a line break gets an empty last line in the same way.
    for (m_Index = 0; m_Index <= m_MaxCharacters; ++m_Index)
    {
        // Has to run before the character is read, because it moves m_Index past any tags that
        // start here.
        ApplyFormatChanges();
        const uint16_t character = m_Index == m_MaxCharacters ? kLineBreak : m_Text.data[m_Index];
        m_CursorPositions[uint32_t(m_Index)] = Vector2f(m_Cursor.x, m_Cursor.y);
        switch (character)
        {
        case kTab:
            if (!Tab())
                return false;
            break;
        case kSpace:
            Space();
            break;
        case kLineBreak:
            if (!NewLine())
            {
                // NewLine reports whether one more line would fit, which does not matter at the
                // end of the text. With line height 12 and maxHeight 20, a single line ends at 12
                // and 12 + 12 exceeds 20, yet the text fits; the same result at an earlier line
                // break means it does not.
                m_Fits = m_Fits && m_Index == m_MaxCharacters;
                if (!m_Settings.generateOutOfBounds)
                    return m_Fits;
            }
            break;
        default:
            if (!PlaceGlyph(character))
                return false;
            break;
        }
    }
    return m_Fits;
}

// All four corners share the cursor point, so nothing shows and no indices are added; the quad
// only keeps the vertices in step with the characters.
void TextFormatter::WriteDegenerateQuad()
{
    const ColorRGBA32 color = m_Stack.Top().color;
    for (int32_t v = 0; v < 4; ++v)
    {
        UIVertex& vertex = m_Output[uint32_t(m_Write + v)];
        vertex.position = m_Cursor;
        vertex.color = color;
        vertex.uv0 = Vector2f(0.0f, 0.0f);
    }
    m_Write += 4;
}

// Two triangles that share the edge between corners 0 and 2: first vertex 8 gives 9, 10, 8 and 10,
// 11, 8. The list is that of the material on top of the stack, so a tag must be applied before its
// quad is indexed.
void TextFormatter::AddQuadIndices(int32_t firstVertex)
{
    DynamicArray<uint16_t>& indices = m_Indices[m_Stack.Top().material];
    const uint16_t base = uint16_t(firstVertex);
    for (uint16_t offset : {1, 2, 0, 2, 3, 0})
        indices.PushBack(uint16_t(base + offset));
}

// Handles every tag that starts at or before m_Index, including tags back to back, and relies on
// m_Changes being sorted by start. On return m_CharacterLineHeights has one entry for each index
// from 0 to m_Index, which the wrapping code reads back.
void TextFormatter::ApplyFormatChanges()
{
    while (m_NextChange < m_Changes.size() && m_Changes[m_NextChange].start <= m_Index)
    {
        const FormatChange& change = m_Changes[m_NextChange];
        const int32_t first = m_Index;
        const int32_t length = std::max(change.length, 0);
        // With a limit of 100, a tag of length 5 at index 98 would end at 103, so m_Index stops at
        // 100. The sum is widened so that a huge length cannot overflow.
        const bool overruns = int64_t(m_Index) + length > m_MaxCharacters;
        m_Index = overruns ? m_MaxCharacters : m_Index + length;
        // The tag's characters keep their quads and a cursor position; they take no room.
        for (int32_t i = first; i < m_Index; ++i)
        {
            m_CursorPositions[uint32_t(i)] = Vector2f(m_Cursor.x, m_Cursor.y);
            WriteDegenerateQuad();
            m_CharacterLineHeights.PushBack(m_CurrentLineHeight);
        }
        if (overruns)
        {
            // A tag cut by the character limit is not applied.
            m_CharacterLineHeights.PushBack(m_CurrentLineHeight);
            m_NextChange = m_Changes.size();
            return;
        }
        m_Stack.Apply(change);

        // Only an opening tag with characters of its own draws an image, because the image takes
        // over the quad of the tag's last character.
        if ((change.flags & kFormatQuad) && !(change.flags & kFormatClosing) && length > 0)
        {
            const TextFormat& top = m_Stack.Top();
            const float ascent = m_Font->GetAscent();
            const int32_t fontSize = m_Font->GetFontSize();
            float h = ascent;
            if (fontSize != 0)
                h = ascent * (float(top.size != 0 ? top.size : fontSize) / float(fontSize));
            const TextFormat& rect = change.format;
            float w = h * (rect.width / rect.height);
            float u = rect.x, v = rect.y, uw = rect.width, uh = rect.height;
            // A quad of height 0 or with values that are not numbers is drawn empty, with width 0.
            if (!IsFinite(w) || !IsFinite(h) || !IsFinite(u) || !IsFinite(v) || !IsFinite(uw) || !IsFinite(uh))
            {
                w = 0.0f;
                u = v = uw = uh = 0.0f;
                if (!IsFinite(h))
                    h = 0.0f;
            }
            const int32_t quad = m_Write - 4;
            // The bottom edge sits one ascent below the cursor, so a taller image grows upward:
            // with ascent 15 and height 30 it reaches from 15 above the cursor to 15 below.
            const float x = m_Cursor.x, top_y = m_Cursor.y + ascent - h, bottom_y = m_Cursor.y + ascent;
            const Vector3f corners[4] = {{x, top_y, m_Cursor.z},
                                         {x + w, top_y, m_Cursor.z},
                                         {x + w, bottom_y, m_Cursor.z},
                                         {x, bottom_y, m_Cursor.z}};
            const Vector2f uvs[4] = {{u, v + uh}, {u + uw, v + uh}, {u + uw, v}, {u, v}};
            for (int32_t c = 0; c < 4; ++c)
            {
                UIVertex& vertex = m_Output[uint32_t(quad + c)];
                vertex.position = corners[c];
                vertex.uv0 = uvs[c];
                vertex.color = top.color;
            }
            AddQuadIndices(quad);
            m_Cursor.x += Round(w);
            m_LineWidth = m_Cursor.x;
            if (m_CurrentLineHeight < w)
                m_CurrentLineHeight = w;
        }
        ++m_NextChange;
    }
    m_CharacterLineHeights.PushBack(LineHeightAtSize(m_Stack.Top().size));
}

float TextFormatter::KerningBefore(uint16_t character) const
{
    const KerningTable& kerning = std::as_const(*m_Font).GetKerningValues();
    if (kerning.size() == 0 || m_PreviousGlyph == -1)
        return 0.0f;
    // Whole characters: matching their low bytes alone would kern CJK pairs that share them with Latin ones.
    float k = kerning.Find(uint16_t(m_PreviousGlyph), character);
    // Kerning values are taken as given at the font's own size: -2 at size 16 becomes -4 at size
    // 32.
    if (m_SizeInEffect != 0 && m_Font->GetFontSize() != 0)
        k = Round(k * float(m_SizeInEffect) / float(m_Font->GetFontSize()));
    return k;
}

// The end is exclusive, and the range is cut to the positions that exist. Cursor positions follow
// only on request, as NewLine shifts the glyphs without them.
void TextFormatter::MoveQuads(int32_t first, int32_t end, float dx, float dy, bool moveCursors)
{
    for (int32_t i = std::max(first, 0); i < end && i <= m_MaxCharacters; ++i)
    {
        for (int32_t v = 0; v < 4; ++v)
        {
            UIVertex& vertex = m_Output[uint32_t(4 * i + v)];
            vertex.position.x += dx;
            vertex.position.y += dy;
        }
        if (moveCursors)
            m_CursorPositions[uint32_t(i)] += Vector2f(dx, dy);
    }
}

// Lines are laid out from x = 0 and then shifted so that 0 is their left edge, centre or right
// edge. A width of 100 moves by -50 for alignment 1 and by -100 for alignment 2; other values
// leave the line in place.
void TextFormatter::Align(int32_t first, int32_t count, float width)
{
    float shift = 0.0f;
    if (m_Settings.alignment == 1)
        shift = Round(-width * 0.5f);
    else if (m_Settings.alignment == 2)
        shift = -width;
    if (shift != 0.0f)
        MoveQuads(first, first + count, shift, 0.0f, true);
}

// Tells how far a line's quads move down when its height differs from the usual one. For a dynamic
// font it works the height back to a size and takes the change in ascent: with font size 16,
// ascent 15, line spacing 20 and a multiplier of 1, a height of 40 means size 32 and a shift of
// 15.
float TextFormatter::LineOffsetCorrection() const
{
    float v;
    if (m_Font->IsDynamic())
    {
        const float fontSize = float(m_Font->GetFontSize());
        const float size = (m_CurrentLineHeight / m_Settings.lineSpacing) * fontSize / m_Font->GetLineSpacingField();
        v = Round(m_Font->GetAscent() * (size / fontSize - 1.0f));
    }
    else
        v = m_CurrentLineHeight - m_BaseLineHeight;
    // A font or setting without line spacing gives no correction.
    return IsFinite(v) ? v : 0.0f;
}

// Writes the glyph at the cursor first and checks the wrap width afterwards, so a wrap moves a
// finished quad together with the rest of its word. False means that the layout has to stop here.
bool TextFormatter::PlaceGlyph(uint16_t character)
{
    const TextFormat& top = m_Stack.Top();
    Rectf vert, uv;
    bool flipped = false;
    m_Font->GetCharacterRenderInfo(character, top.size, top.style, vert, uv, flipped);
    const float advance = Round(m_Font->GetCharacterAdvance(character, top.size, top.style));
    vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
    m_CharacterWidths[uint32_t(m_Index)] = advance;

    m_Cursor.x += KerningBefore(character);

    const float x0 = m_Cursor.x + vert.x, y0 = m_Cursor.y - vert.y;
    const Vector3f corners[4] = {{x0, y0, m_Cursor.z},
                                 {x0 + vert.width, y0, m_Cursor.z},
                                 {x0 + vert.width, y0 - vert.height, m_Cursor.z},
                                 {x0, y0 - vert.height, m_Cursor.z}};
    Vector2f uvs[4] = {{uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}, {uv.x, uv.y}};
    // Swapping two opposite corners mirrors the image across its diagonal.
    if (flipped)
        std::swap(uvs[0], uvs[2]);
    for (int32_t c = 0; c < 4; ++c)
    {
        UIVertex& vertex = m_Output[uint32_t(m_Write + c)];
        vertex.position = corners[c];
        vertex.uv0 = uvs[c];
        vertex.color = top.color;
    }
    AddQuadIndices(m_Write);
    m_Write += 4;

    m_CurrentLineHeight = std::max(m_CurrentLineHeight, LineHeightAt(m_Index));

    // A glyph ending exactly at the wrap width still fits, and a wrap width of 0 or less turns
    // wrapping off.
    if (m_Settings.wrapWidth > 0.0f && m_Cursor.x + advance > m_Settings.wrapWidth)
    {
        if (m_WordStart == m_LineStart)
        {
            // No break point on this line: it breaks before this character.
            m_WordStart = m_Index;
            m_WordWidth = 0.0f;
            m_LastWordEndX = m_WordStartX = m_Cursor.x;
        }
        // Counts only the characters that stay, so a tall word moving down does not raise the line
        // it leaves.
        float finished = m_WordStart <= m_LineStart ? LineHeightAt(m_LineStart)
                                                    : LargestLineHeight(m_LineStart, m_WordStart - 1);
        m_CurrentLineHeight = m_BaseLineHeight;
        if (m_WordStart <= m_Index)
            m_CurrentLineHeight = std::max(m_CurrentLineHeight, LargestLineHeight(m_WordStart, m_Index));
        bool stop = false;
        // Both the finished line and the one that receives the word have to fit. With the cursor
        // at 24 and two heights of 12, the sum of 48 is too much for a maxHeight of 40.
        if (m_Cursor.y + finished + m_CurrentLineHeight > m_Settings.maxHeight)
        {
            m_Fits = false;
            if (!m_Settings.generateOutOfBounds)
            {
                stop = true;
                // On a stop the word stays on this line, so its characters count towards the
                // height after all.
                if (m_WordStart <= m_Index - 1)
                    finished = std::max(finished, LargestLineHeight(m_WordStart, m_Index - 1));
            }
        }
        const float offset = LineOffsetCorrection();
        if (offset != 0.0f)
            MoveQuads(m_LineStart, stop ? m_Index : m_WordStart, 0.0f, offset, true);
        m_LineStarts.PushBack(m_LineStart);
        m_LineHeights.PushBack(finished);
        if (stop)
        {
            // This glyph no longer counts, though its indices stay in the list.
            m_Write -= 4;
            Align(m_LineStart, m_Index - m_LineStart - m_PendingSpaces, m_Cursor.x - m_PendingSpaceWidth);
            m_WidestLine = std::max(m_WidestLine, m_Cursor.x);
            m_Cursor.y += finished;
            return false;
        }
        Align(m_LineStart, m_WordStart - m_LineStart, m_LastWordEndX);
        m_WidestLine = std::max(m_WidestLine, m_WordStartX);
        m_Cursor.y += finished;
        // Runs after Align, which covered only the characters before the word. A word that began
        // at x = 80 moves left by 80 and down by the finished line's height, and the cursor then
        // follows it.
        MoveQuads(m_WordStart, m_Index + 1, -m_WordStartX, finished, true);
        m_Cursor.x -= m_WordStartX;
        // The spaces before the word end the finished line and do not widen the new one.
        m_PendingSpaceWidth = 0.0f;
        m_PendingSpaces = 0;
        // The advance of the current glyph is not in m_WordWidth yet; it is added below for
        // wrapped and unwrapped glyphs alike.
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        m_WordStartX = 0.0f;
    }

    m_WordWidth += advance;
    m_Cursor.x += advance;
    // Spaces count towards the line width only once a glyph follows them, so trailing spaces do
    // not shift an aligned line. With glyphs 10 wide and a space of 4, "a b" measures 24 but "a "
    // only 10.
    m_LineWidth += advance + m_PendingSpaceWidth;
    m_PendingSpaceWidth = 0.0f;
    m_PendingSpaces = 0;
    m_PreviousGlyph = character;
    return true;
}

// Never wraps, so spaces may run past the wrap width; the next glyph decides. Each space moves the
// break point to the character after it.
void TextFormatter::Space()
{
    WriteDegenerateQuad();
    const TextFormat& top = m_Stack.Top();
    const float advance = m_Font->GetCharacterAdvance(kSpace, top.size, top.style);
    m_CharacterWidths[uint32_t(m_Index)] = advance;
    // Only the first space of a run records where the last word ended; the following ones must not
    // move that mark.
    if (m_PendingSpaceWidth == 0.0f)
        m_LastWordEndX = m_Cursor.x;
    m_PendingSpaceWidth += advance;
    ++m_PendingSpaces;
    m_WordStart = m_Index + 1;
    m_WordWidth = 0.0f;
    m_Cursor.x += advance;
    m_WordStartX = m_Cursor.x;
}

bool TextFormatter::Tab()
{
    // Without tab stops (a tab size of 0 or less) a tab advances as a space.
    if (m_TabWidth <= 0)
    {
        Space();
        return true;
    }
    if (m_PendingSpaceWidth == 0.0f)
        m_LastWordEndX = m_Cursor.x;
    m_PendingSpaceWidth = 0.0f;
    m_PendingSpaces = 0;
    const float tabWidth = float(m_TabWidth);
    // The next stop is strictly to the right: with a tab width of 16, both x = 16 and x = 20 lead
    // to 32.
    const float nextStop = tabWidth * (std::floor(m_Cursor.x / tabWidth) + 1.0f);
    if (m_Settings.wrapWidth > 0.0f && nextStop > m_Settings.wrapWidth)
    {
        // The tab ends the line; its advance is lost.
        WriteDegenerateQuad();
        m_CharacterWidths[uint32_t(m_Index)] = 0.0f;
        Align(m_LineStart, m_Index - m_LineStart + 1, m_LineWidth);
        // Has to be read before m_CurrentLineHeight is reset for the next line, since the shift
        // depends on the finished line's height.
        const float offset = LineOffsetCorrection();
        if (offset != 0.0f)
            MoveQuads(m_LineStart, m_Index + 1, 0.0f, offset, true);
        m_LineStarts.PushBack(m_LineStart);
        m_LineHeights.PushBack(m_CurrentLineHeight);
        m_WidestLine = std::max(m_WidestLine, m_LineWidth);
        m_Cursor.y += m_CurrentLineHeight;
        if (m_Cursor.y + LineHeightAt(m_Index) > m_Settings.maxHeight)
        {
            m_Fits = false;
            if (!m_Settings.generateOutOfBounds)
                return false;
        }
    }
    else
    {
        // The line width becomes the stop itself, which already covers any spaces before the tab;
        // that is why the pending ones were cleared above.
        m_Cursor.x = m_LineWidth = nextStop;
        WriteDegenerateQuad();
        m_WordStart = m_Index + 1;
        m_WordWidth = 0.0f;
        m_WordStartX = m_Cursor.x;
        return true;
    }
    m_CurrentLineHeight = m_BaseLineHeight;
    m_Cursor.x = 0.0f;
    m_LineWidth = 0.0f;
    m_PendingSpaceWidth = 0.0f;
    m_PendingSpaces = 0;
    m_LineStart = m_WordStart = m_Index + 1;
    return true;
}

// Closes the current line, both at a line break and at the end of the text. The result tells
// whether a further line of this character's height would fit; when it would not and output beyond
// the bounds is off, the state for a new line is not set up.
bool TextFormatter::NewLine()
{
    WriteDegenerateQuad();
    m_CharacterWidths[uint32_t(m_Index)] = 0.0f;
    Align(m_LineStart, m_Index - m_LineStart + 1, m_LineWidth);
    // The line's glyphs move down; its cursor positions stay.
    const float offset = LineOffsetCorrection();
    if (offset != 0.0f)
        MoveQuads(m_LineStart, m_Index + 1, 0.0f, offset, false);
    m_LineStarts.PushBack(m_LineStart);
    m_LineHeights.PushBack(m_CurrentLineHeight);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    m_Cursor.y += m_CurrentLineHeight;
    const bool fits = !(m_Cursor.y + LineHeightAt(m_Index) > m_Settings.maxHeight);
    if (!fits && !m_Settings.generateOutOfBounds)
        return false;
    m_CurrentLineHeight = m_BaseLineHeight;
    m_Cursor.x = 0.0f;
    m_LineWidth = 0.0f;
    m_PendingSpaceWidth = 0.0f;
    m_PendingSpaces = 0;
    m_LineStart = m_WordStart = m_Index + 1;
    return fits;
}

// The left edge follows the shifts made by Align: a widest line of 100 spans 0 to 100, -50 to 50
// or -100 to 0. The height is the cursor's y, the sum of the finished lines' heights.
Rectf TextFormatter::GetBounds() const
{
    const float width = Round(m_WidestLine);
    switch (m_Settings.alignment)
    {
    case 0:
        return Rectf(0.0f, 0.0f, width, m_Cursor.y);
    case 1:
        return Rectf(-Round(m_WidestLine * 0.5f), 0.0f, width, m_Cursor.y);
    case 2:
        return Rectf(-width, 0.0f, std::fabs(width), m_Cursor.y);
    default:
        return Rectf(0.0f, 0.0f, 0.0f, m_Cursor.y);
    }
}
