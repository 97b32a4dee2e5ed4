#pragma once
// TextFormatter: lays a UTF-16 text out in one pass into quads (four vertices per character
// position, in character order), triangle indices per material, per-character cursor positions and
// advances, and per-line starts and heights. The plane's x grows along a line from its start and y
// from one line to the next; z stays 0. A formatter is built, prepared, run once and destroyed.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/UIVertex.h"
#include "Runtime/Text/UTF16String.h"

#include <cstdint>
#include <vector>

class Font;

// What a layout run is asked for, in the order the formatter takes it.
struct TextLayoutSettings
{
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t fontSize = 0;       // 0: the font's own
    float wrapWidth = 0.0f;     // 0 or less: no wrapping
    float maxHeight = 0.0f;
    bool richText = false;
    int32_t fontStyle = 0;      // bits: 1 bold, 2 italic
    float lineSpacing = 1.0f;   // multiplier of the font's line spacing
    int32_t alignment = 0;      // 0 left, 1 centre, 2 right; other values leave lines in place
    int32_t tabSize = 4;        // a tab stop every this many spaces; 0 or less: a tab is a space
    bool pixelCorrect = false;  // round positions and sizes to whole units
    float scale = 1.0f;         // applied to the font size and size tags
    bool generateOutOfBounds = false;
};

class TextFormatter
{
public:
    static constexpr int32_t kMaxMaterials = 8;
    // Every vertex index of a layout fits 16 bits.
    static constexpr int32_t kMaxCharacters = 16382;

    TextFormatter(const UTF16String& text, Font& font, const TextLayoutSettings& settings,
                  DynamicArray<UIVertex>& output);
    TextFormatter(const TextFormatter&) = delete;
    TextFormatter& operator=(const TextFormatter&) = delete;

    // Parses the markup, requests the glyphs and sizes every result; true when the first line fits.
    // Cursor positions start at the origin and widths at 0, so a layout that never runs still hands
    // out defined entries. A request may rebuild the font texture, whose notice may destroy the
    // font: the formatter then holds no text (see IsFontLost).
    bool Prepare();
    // Lays out every character (and a closing virtual line break); true when the text fits. A
    // layout that stops early leaves every later cursor position at the stop, with width 0.
    bool Layout();
    // Whether the font was destroyed while its glyphs were requested. The results are then those of
    // an empty text that does not fit: no vertices, no indices, no lines, one cursor at the origin.
    bool IsFontLost() const { return m_Font == nullptr; }
    Rectf GetBounds() const;

    int32_t GetVertexWritePosition() const { return m_Write; }
    const DynamicArray<uint16_t>& GetIndices(int32_t material) const { return m_Indices[material]; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    int32_t GetMaxCharacters() const { return m_MaxCharacters; }
    const DynamicArray<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const DynamicArray<float>& GetCharacterWidths() const { return m_CharacterWidths; }
    const DynamicArray<int32_t>& GetLineStarts() const { return m_LineStarts; }
    const DynamicArray<float>& GetLineHeights() const { return m_LineHeights; }
    float GetCurrentLineHeight() const { return m_CurrentLineHeight; }
    float GetBaseLineHeight() const { return m_BaseLineHeight; }

private:
    bool RunLayout();
    bool EndWithoutFont();
    void ApplyFormatChanges();
    bool PlaceGlyph(uint16_t character);
    void Space();
    bool Tab();
    bool NewLine();
    void Align(int32_t first, int32_t count, float width);
    float LineOffsetCorrection() const;
    float KerningBefore(uint16_t character) const;

    float Round(float value) const;
    float LineHeightAtSize(int32_t size) const;
    // The per-character line height at a position; the current one past the entries recorded.
    float LineHeightAt(int32_t index) const;
    float LargestLineHeight(int32_t first, int32_t last) const;
    void WriteDegenerateQuad();
    void AddQuadIndices(int32_t firstVertex);
    void MoveQuads(int32_t first, int32_t end, float dx, float dy, bool moveCursors);

    UTF16String m_Text;
    LiveObjectPointer<Font> m_HeldFont;
    Font* m_Font; // null once the font is lost
    TextLayoutSettings m_Settings;
    DynamicArray<UIVertex>& m_Output;
    int32_t m_SizeInEffect = 0;
    FormatStack m_Stack;

    std::vector<FormatChange> m_Changes;
    size_t m_NextChange = 0;
    DynamicArray<uint16_t> m_Indices[kMaxMaterials];
    int32_t m_MaterialCount = 1;
    int32_t m_TabWidth = 0;

    int32_t m_Index = 0;
    int32_t m_PreviousGlyph = -1;
    int32_t m_LineStart = 0;
    int32_t m_WordStart = 0;
    int32_t m_MaxCharacters = 0;
    float m_CurrentLineHeight = 0.0f;
    float m_BaseLineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_LastWordEndX = 0.0f;
    float m_WordStartX = 0.0f;
    float m_PendingSpaceWidth = 0.0f;
    int32_t m_PendingSpaces = 0;
    float m_WidestLine = 0.0f;
    Vector3f m_Cursor{0.0f, 0.0f, 0.0f};
    DynamicArray<float> m_CharacterLineHeights;
    bool m_Fits = true;
    DynamicArray<Vector2f> m_CursorPositions;
    DynamicArray<int32_t> m_LineStarts;
    DynamicArray<float> m_LineHeights;
    DynamicArray<float> m_CharacterWidths;
    int32_t m_Write = 0; // vertex index of the next quad
};
