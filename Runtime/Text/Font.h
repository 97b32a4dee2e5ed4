#pragma once
// Font: the asset that supplies glyphs to text. A static font (m_ConvertCase not -2) carries glyph
// records and a texture made offline; a dynamic one (-2) carries the bytes of a font file and
// records the glyphs that texts ask for, rendered at run time into its own texture.
//
// Every glyph record lives in m_CharacterRects; two lookups point into it: a direct table for
// indexes 0-255 at the font's own size and plain style, and a hashed cache for every other key.
// Because both hold positions rather than copies, marking a record used marks the one in
// m_CharacterRects, where a texture rebuild reads which glyphs this frame used.

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/GlyphPacking.h"
#include "Runtime/Text/RichText.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// One glyph record. Only index, uv, vert, width and flipped are stored (as "CharacterInfo"
// version 2, 44 bytes).
struct CharacterInfo
{
    static constexpr uint32_t kEmptyIndex = 0xFFFFFFFFu;

    uint32_t index = kEmptyIndex; // character code minus m_AsciiStartOffset
    Rectf uv{0, 0, 0, 0};         // texture coordinates; width and height may be negative
    Rectf vert{0, 0, 0, 0};       // quad in pixels from the pen: y is the top edge, height negative
    float width = 0.0f;           // advance in pixels
    int32_t size = 0;             // 0: the font's own size
    int32_t style = 0;
    int32_t lastUsedFrame = 0;
    bool flipped = false;         // stored transposed in the texture

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static constexpr size_t kStoredCharacterInfoSize = 44;
// A count of stored glyph records is checked against 44 bytes per record before any is made.
template <>
constexpr size_t MinimumEncodedSize<CharacterInfo>()
{
    return kStoredCharacterInfoSize;
}

// Pair kerning, in stored order, matched by whole characters. Stored files order their entries by
// the characters' low bytes, which is not the order of the pairs: when the stored order is not pair
// order, lookups use a copy sorted by pair (made by PrepareLookup), or search every entry until it
// is made. Reading neither checks nor changes the stored order. Stored as a "map" of
// ((UInt16 first, UInt16 second), float).
class KerningTable
{
public:
    using key_type = std::pair<uint16_t, uint16_t>;
    using mapped_type = float;
    using Entry = std::pair<key_type, mapped_type>;

    void clear()
    {
        m_Entries.clear();
        m_ByPair.clear();
        m_InPairOrder = true;
    }
    // Appends: the stored order is kept.
    void emplace(key_type pair, float value)
    {
        m_InPairOrder = m_InPairOrder && (m_Entries.empty() || m_Entries.back().first < pair);
        m_Entries.emplace_back(pair, value);
        m_ByPair.clear();
    }
    size_t size() const { return m_Entries.size(); }
    std::vector<Entry>::const_iterator begin() const { return m_Entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_Entries.end(); }
    // Entries handed out for change are no longer taken to be in pair order.
    std::vector<Entry>::iterator begin()
    {
        Unsorted();
        return m_Entries.begin();
    }
    std::vector<Entry>::iterator end()
    {
        Unsorted();
        return m_Entries.end();
    }
    // Sorts the copy for lookups when the stored order is not pair order; after a load.
    void PrepareLookup();
    // The value of the pair of whole characters, 0 when absent; the first stored entry of a pair wins.
    float Find(uint16_t first, uint16_t second) const;

private:
    void Unsorted()
    {
        m_InPairOrder = false;
        m_ByPair.clear();
    }

    std::vector<Entry> m_Entries;
    std::vector<Entry> m_ByPair; // the entries in pair order, when the stored order is not
    bool m_InPairOrder = true;
};

// The FreeType faces a dynamic font opened, keyed by family and style. The face lookup defines it
// (a struct over its ordered map of face keys to faces), creates it and destroys it; the font only
// holds it.
struct FontFaceMap;

class Font;

// What the Text area's FreeType part supplies to fonts: opening the faces of a dynamic font's data,
// closing them, and preparing or rebuilding its glyph texture. Each entry does nothing until the
// dynamic texture installs it (a font then stays without faces and without a texture).
struct DynamicFontServices
{
    // The Font class's initialise and clean-up callbacks at start-up and shut-down: FreeType and the
    // system font lookup.
    void (*initializeFontEngine)() = nullptr;
    void (*cleanupFontEngine)() = nullptr;
    void (*loadFontFromMemory)(Font& font) = nullptr;
    // Closes the faces of the font's face map and frees it (the font's destructor calls it, also
    // for a font without faces).
    void (*destroyFontFaceMap)(Font& font) = nullptr;
    // Clears every record and makes the texture empty at the font's texture size; false when it
    // cannot.
    bool (*resizeDynamicTexture)(Font& font) = nullptr;
    // Renders what the characters need that has no record yet (size 0: the font's own size).
    bool (*requestCharactersInTexture)(Font& font, std::span<const uint16_t> characters, int32_t size, int32_t style,
                                       std::span<const FormatChange> changes) = nullptr;
};
void SetDynamicFontServices(const DynamicFontServices& services);
const DynamicFontServices& GetDynamicFontServices();

class Font : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Font, NamedObject, 128)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr int32_t kDynamicConvertCase = -2;

    Font(MemoryLabel label, ObjectCreationMode mode);
    ~Font() override;

    // Kerning 1, line spacing 0.1, ASCII start offset 0, no case conversion.
    void Reset() override;
    // After reading or making: converts a legacy (negative) pixel scale, rebuilds the lookups
    // and, for a dynamic font, makes sure it has a family name, opens its faces and prepares its
    // texture.
    void AfterLoad(int mode) override;

    bool IsDynamic() const { return m_ConvertCase == kDynamicConvertCase; }

    // Glyph queries. A size equal to m_FontSize stands for 0. A static font knows only its own size
    // and the plain style: other sizes and styles are logged and answered from those.
    int32_t ConvertCharacterIndex(int32_t character) const;
    void GetCharacterRenderInfo(int32_t character, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                bool& flipped) const;
    // Marks the record used in the current frame.
    bool HasCharacterInTexture(int32_t character, int32_t size, int32_t style);
    // How many characters from the first on are in the texture at one size and style (characters
    // up to 31 count as there), each marked used in the current frame: a label asked for every
    // frame is answered in one pass.
    size_t CountCharactersInTexture(std::span<const uint16_t> characters, int32_t size, int32_t style);
    // A dynamic font has every character above 31 (without rendering it); a static one those with
    // a record.
    bool HasCharacter(int32_t character, int32_t size, int32_t style);
    float GetCharacterAdvance(int32_t character, int32_t size, int32_t style) const;
    float GetLineSpacing(int32_t size) const;

    // Records a glyph the dynamic texture rendered (size and style as requested).
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int32_t character, bool flipped,
                          int32_t size, int32_t style);
    // Rebuilds both lookups from m_CharacterRects; records with an empty index get their position.
    void RebuildCharacterTables();

    // The dynamic texture's entry for a text's glyphs: a static font answers true at once; a
    // dynamic one without an installed texture false.
    bool RequestCharactersInTexture(std::span<const uint16_t> characters, int32_t size, int32_t style,
                                    std::span<const FormatChange> changes = {});

    // A count that every change text layout could see in any font bumps (a setter, a mutable look at
    // the glyph records, kerning or fallbacks, a read, a destroyed font): what was measured while it
    // stayed the same is still right. A font's own version is the count at its last change.
    static uint64_t GetLayoutChangeCount() { return s_LayoutChangeCount.load(std::memory_order_relaxed); }
    uint64_t GetLayoutVersion() const { return m_LayoutVersion; }
    void MarkLayoutChanged() { m_LayoutVersion = ++s_LayoutChangeCount; }

    // Fields, read and written by the dynamic texture, the face lookup, the bindings and tests.
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; MarkLayoutChanged(); }
    float GetLineSpacingField() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; MarkLayoutChanged(); }
    int32_t GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int32_t spacing) { m_CharacterSpacing = spacing; MarkLayoutChanged(); }
    int32_t GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int32_t padding) { m_CharacterPadding = padding; MarkLayoutChanged(); }
    int32_t GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int32_t offset) { m_AsciiStartOffset = offset; MarkLayoutChanged(); }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; MarkLayoutChanged(); }
    int32_t GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int32_t convertCase) { m_ConvertCase = convertCase; MarkLayoutChanged(); }
    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Material> material) { m_DefaultMaterial = material; MarkLayoutChanged(); }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; MarkLayoutChanged(); }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; MarkLayoutChanged(); }
    uint32_t GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(uint32_t style) { m_DefaultStyle = style; MarkLayoutChanged(); }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; MarkLayoutChanged(); }
    int32_t GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int32_t mode) { m_FontRenderingMode = mode; MarkLayoutChanged(); }

    DynamicArray<CharacterInfo>& GetCharacterRects()
    {
        MarkLayoutChanged();
        return m_CharacterRects;
    }
    const DynamicArray<CharacterInfo>& GetCharacterRects() const { return m_CharacterRects; }
    KerningTable& GetKerningValues()
    {
        MarkLayoutChanged();
        return m_KerningValues;
    }
    const KerningTable& GetKerningValues() const { return m_KerningValues; }
    DynamicArray<char>& GetFontData() { return m_FontData; }
    const DynamicArray<char>& GetFontData() const { return m_FontData; }
    std::vector<std::string>& GetFontNames() { return m_FontNames; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    DynamicArray<PPtr<Font>>& GetFallbackFonts()
    {
        MarkLayoutChanged();
        return m_FallbackFonts;
    }
    const DynamicArray<PPtr<Font>>& GetFallbackFonts() const { return m_FallbackFonts; }
    GlyphPacking& GetPacking() { return m_Packing; }
    // The face lookup's slot: null until faces were opened.
    FontFaceMap*& GetFaceMap() { return m_FaceMap; }

private:
    // A slot of the cache: a record's key and its position in m_CharacterRects (kNoRecord: free).
    struct CacheSlot
    {
        uint32_t index;
        int32_t size;
        uint32_t style;
        int32_t position;
    };
    static constexpr int32_t kNoRecord = -1;
    static constexpr uint32_t kDirectTableSize = 256;

    // The size rule, then the static font's override message.
    void ApplyOverrideCheck(int32_t& size, int32_t& style) const;
    // The record of the key, or null.
    const CharacterInfo* Find(uint32_t index, int32_t size, int32_t style) const;
    CharacterInfo* Find(uint32_t index, int32_t size, int32_t style);
    const CharacterInfo* FindInCache(uint32_t index, int32_t size, int32_t style) const;
    // The lookups read as one value, so that a pass over many characters keeps them in registers.
    struct TextureLookup
    {
        const int32_t* table;
        CharacterInfo* rects;
        const CacheSlot* cache;
        size_t cacheMask;
        uint32_t cacheCount;
        bool dynamic;
        // The record the texture holds for a converted index, size and style after the override check.
        CharacterInfo* Find(uint32_t index, int32_t size, int32_t style) const;
    };
    TextureLookup GetTextureLookup();
    static int32_t ConvertIndex(int32_t character, int32_t convertCase, int32_t asciiStartOffset);
    static size_t SlotOf(const CacheSlot* slots, size_t mask, uint32_t index, int32_t size, uint32_t style);
    // The slot holding the key, or the free slot where it would go; the cache must have slots.
    size_t CacheSlotOf(uint32_t index, int32_t size, uint32_t style) const;
    // Adds the key unless it is there (the first record of a key stays).
    void AddToCache(uint32_t index, int32_t size, uint32_t style, uint32_t position);
    void AddCharacterToLookup(uint32_t position);
    static bool IsDirectKey(uint32_t index, int32_t size, int32_t style) { return index < kDirectTableSize && size == 0 && style == 0; }

    static inline std::atomic<uint64_t> s_LayoutChangeCount{0};
    uint64_t m_LayoutVersion = ++s_LayoutChangeCount;
    KerningTable m_KerningValues;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_AsciiStartOffset = 0;
    int32_t m_FontSize = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale = 0.1f;
    DynamicArray<CharacterInfo> m_CharacterRects{kMemFont};
    // The records the direct table cannot hold, one per key: open addressing over a power-of-two
    // table at most half full, so a label's glyphs are found in a probe or two.
    std::vector<CacheSlot> m_CharacterCache;
    uint32_t m_CacheCount = 0;
    DynamicArray<int32_t> m_CharacterTable{kMemFont}; // 256 positions in m_CharacterRects, kNoRecord when empty
    DynamicArray<char> m_FontData{kMemFont};
    std::vector<std::string> m_FontNames;
    DynamicArray<PPtr<Font>> m_FallbackFonts{kMemFont};
    GlyphPacking m_Packing;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int32_t m_FontRenderingMode = 0;
    FontFaceMap* m_FaceMap = nullptr;
};

void AddClassCallbacks_Font();
