#pragma once
// TextMeshGenerator: the finished mesh of one text for one set of layout settings, kept so that a
// label drawn every frame is laid out once. Get answers the cached generator of an identical
// request; generators neither asked for nor drawn for more than 5 frames are deleted once a frame,
// and all of them when a dynamic font rebuilds its texture. Main thread only.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/Text/UTF16String.h"

#include <cstdint>
#include <vector>

class Font;
class Mesh;
class TextFormatter;
struct VertexChannelAssigns;

// The vertex of a text mesh: position, colour and uv0, interleaved (24 bytes).
constexpr uint32_t kTextMeshChannelMask = 13;
constexpr uint32_t kTextMeshVertexStride = 24;

class TextMeshGenerator
{
public:
    static constexpr int32_t kAnyAnchor = 9;
    static constexpr int32_t kAlignmentFromAnchor = 3;
    // A generator unused for this many frames is deleted.
    static constexpr int32_t kFramesKept = 6;

    // The cached generator of the request, made and laid out when there is none. A null font is the
    // default font (the player's built-in one, through the dynamic font texture's hook); null when
    // there is no font at all, or when the font was destroyed while laying out (a font texture
    // rebuild's notice runs scripts).
    static TextMeshGenerator* Get(const UTF16String& text, Font* font, int32_t anchor, int32_t alignment,
                                  float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                  bool pixelCorrect, ColorRGBA32 color, int32_t fontSize = 0, int32_t fontStyle = 0);
    // Draws the mesh with the pass the caller has set and stamps the frame.
    static void Render(TextMeshGenerator& generator, const VertexChannelAssigns& channels);
    static Vector2f GetTextOffset(const TextMeshGenerator& generator, const Rectf& rect);
    static Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index);
    // Once a frame: deletes the generators unused for kFramesKept frames or more.
    static void GarbageCollect();
    // Deletes every generator; callers must ask Get again.
    static void Flush();
    // How many times Flush ran: what was measured with earlier generators may have changed.
    static uint64_t GetFlushCount();
    static size_t GetGeneratorCount();

    // Null when there is none yet, or when something else destroyed it.
    Mesh* GetMesh() const;
    const Rectf& GetBounds() const { return m_Bounds; }
    Font* GetFont() const;
    int32_t GetLastUsedFrame() const { return m_LastUsedFrame; }
    const DynamicArray<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }

    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;
    ~TextMeshGenerator();

private:
    TextMeshGenerator() = default;
    bool Matches(const UTF16String& text, int32_t fontID, int32_t anchor, int32_t alignment, float wrapWidth,
                 float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                 int32_t fontSize, int32_t fontStyle) const;
    // False when the font is gone, before or during the layout.
    bool Generate();
    void FillMesh(TextFormatter& formatter, const DynamicArray<struct UIVertex>& vertices);

    float m_WrapWidth = 0.0f;
    int32_t m_Anchor = 0;
    int32_t m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = false;
    PPtr<Font> m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = false;
    Rectf m_Bounds{0, 0, 0, 0};
    UTF16String m_Text;
    // A destroy of every object (or a script's) may take the mesh while the generator lives.
    OwnedObject<Mesh> m_Mesh;
    DynamicArray<Vector2f> m_CursorPositions;
    int32_t m_LastUsedFrame = 0;
    uint64_t m_Key = 0; // the hash of the cache's index
    uint64_t m_FontLayoutVersion = 0; // the font's version it was laid out with: an older one is stale
};
