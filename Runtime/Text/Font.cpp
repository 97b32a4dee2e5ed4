#include "Runtime/Text/Font.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Text/DynamicFontTexture.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
DynamicFontServices s_DynamicFontServices;

int32_t CurrentFrame()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

void LogFontError(const char* message)
{
    LogEngineMessage(message, 0, "", 0, 1);
}

// A stored float size as the int the font keeps: truncated toward zero, saturated to the int
// range, NaN as 0 (a plain conversion of those is undefined).
int32_t FontSizeFromStored(float stored)
{
    if (std::isnan(stored))
        return 0;
    if (stored >= 2147483648.0f)
        return INT32_MAX;
    if (stored <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(stored);
}

// Read arrays hold no spare room: one whose size changed is rebuilt at exactly its count.
template <class T>
void KeepExactCapacity(DynamicArray<T>& array, size_t sizeBefore)
{
    if (array.Size() == sizeBefore || array.Capacity() == array.Size())
        return;
    DynamicArray<T> exact(array.GetLabel());
    exact.Assign(array.begin(), array.end());
    array = std::move(exact);
}

// A Rectf node of type-tree version 2; the binary forms are its four floats.
template <class TransferFunction>
void TransferRectVersion2(TransferFunction& transfer, Rectf& rect, const char* name)
{
    if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        transfer.BeginField(name, Rectf::GetTypeString(), &rect, kMetaNone);
        transfer.SetVersion(2);
        rect.Transfer(transfer);
        transfer.EndField();
    }
    else
        transfer.Transfer(rect, name);
}
}

void SetDynamicFontServices(const DynamicFontServices& services)
{
    s_DynamicFontServices = services;
}

const DynamicFontServices& GetDynamicFontServices()
{
    return s_DynamicFontServices;
}

void KerningTable::PrepareLookup()
{
    if (m_InPairOrder || !m_ByPair.empty())
        return;
    m_ByPair = m_Entries;
    std::stable_sort(m_ByPair.begin(), m_ByPair.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
}

float KerningTable::Find(uint16_t first, uint16_t second) const
{
    const key_type pair{first, second};
    if (!m_InPairOrder && m_ByPair.empty())
    {
        const auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                        [&](const Entry& entry) { return entry.first == pair; });
        return found != m_Entries.end() ? found->second : 0.0f;
    }
    const std::vector<Entry>& sorted = m_InPairOrder ? m_Entries : m_ByPair;
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), pair,
                                        [](const Entry& entry, const key_type& key) { return entry.first < key; });
    return found != sorted.end() && found->first == pair ? found->second : 0.0f;
}

template <class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    TransferRectVersion2(transfer, uv, "uv");
    TransferRectVersion2(transfer, vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
}

OVRIN_IMPLEMENT_OBJECT_CLASS(Font)

Font::Font(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_CharacterTable.resize(kDirectTableSize);
    std::fill(m_CharacterTable.begin(), m_CharacterTable.end(), kNoRecord);
}

Font::~Font()
{
    // Text measured with it falls back to other fonts from now on.
    ++s_LayoutChangeCount;
    // Also for a font without faces: the texture's upload state of the font goes with it.
    if (s_DynamicFontServices.destroyFontFaceMap != nullptr)
        s_DynamicFontServices.destroyFontFaceMap(*this);
}

void Font::Reset()
{
    Super::Reset();
    MarkLayoutChanged();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
        MarkLayoutChanged();
    transfer.SetVersion(4);
    TRANSFER(m_AsciiStartOffset);
    TRANSFER(m_Kerning);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_CharacterSpacing);
    TRANSFER(m_CharacterPadding);
    TRANSFER(m_ConvertCase);
    TRANSFER(m_DefaultMaterial);

    // A dynamic font's records are made at run time: written as none, read and discarded, and
    // described over an empty array (the same nodes).
    if constexpr (!TransferFunction::IsRemapping())
    {
        if (IsDynamic())
        {
            DynamicArray<CharacterInfo> none(kMemTempAlloc);
            transfer.Transfer(none, "m_CharacterRects");
        }
        else
        {
            const size_t sizeBefore = m_CharacterRects.Size();
            TRANSFER(m_CharacterRects);
            if constexpr (TransferFunction::IsReading())
                KeepExactCapacity(m_CharacterRects, sizeBefore);
        }
    }

    transfer.Transfer(m_Texture, "m_Texture", kMetaHidden);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kMetaHidden);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaHidden);
    transfer.Align();

    const size_t fontDataBefore = m_FontData.Size();
    transfer.Transfer(m_FontData, "m_FontData", kMetaHidden);
    transfer.Align();

    // An int in memory, a float in the stream.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kMetaHidden);
    if constexpr (TransferFunction::IsReading())
        m_FontSize = FontSizeFromStored(fontSize);

    transfer.Transfer(m_Ascent, "m_Ascent", kMetaHidden);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaHidden);
    const size_t namesBefore = m_FontNames.size();
    if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        // Each name's character array is aligned, the name itself is not marked so.
        transfer.BeginField("m_FontNames", "vector", &m_FontNames, kMetaHidden);
        transfer.BeginArray("Array", "Array", nullptr, kMetaNone);
        std::string name;
        transfer.Transfer(name, "data");
        transfer.EndArray();
        transfer.EndField();
    }
    else
        transfer.Transfer(m_FontNames, "m_FontNames", kMetaHidden);
    const size_t fallbacksBefore = m_FallbackFonts.Size();
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaHidden);
    transfer.Align();
    TRANSFER(m_FontRenderingMode);

    if constexpr (TransferFunction::IsReading())
    {
        KeepExactCapacity(m_FontData, fontDataBefore);
        KeepExactCapacity(m_FallbackFonts, fallbacksBefore);
        if (m_FontNames.size() != namesBefore)
            m_FontNames.shrink_to_fit();
    }
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Font)

void Font::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    MarkLayoutChanged();
    if (m_PixelScale < 0.0f)
    {
        // Old assets store the pixel scale negated, relative to the texture's width.
        float scale = 1.0f;
        const Texture2D* texture = ResolveInstanceIDAs<Texture2D>(m_Texture.GetInstanceID());
        if (texture != nullptr && texture->GetDataWidth() > 0)
            scale = -m_PixelScale / float(texture->GetDataWidth());
        m_PixelScale = scale;
        for (CharacterInfo& record : m_CharacterRects)
        {
            record.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            record.width /= scale;
        }
        m_LineSpacing /= scale;
    }
    RebuildCharacterTables();
    m_KerningValues.PrepareLookup();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            LogFontError("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        if (s_DynamicFontServices.loadFontFromMemory != nullptr)
            s_DynamicFontServices.loadFontFromMemory(*this);
        if (s_DynamicFontServices.resizeDynamicTexture != nullptr)
            s_DynamicFontServices.resizeDynamicTexture(*this);
    }
    // Text meshes laid out with what the font held before are redone (the last step: it may run
    // code that destroys this font).
    const auto rebuildTextMeshes = GetDynamicFontTextureHooks().rebuildTextMeshes;
    if ((mode & 1) == 0 && rebuildTextMeshes != nullptr)
        rebuildTextMeshes();
}

int32_t Font::ConvertCharacterIndex(int32_t character) const
{
    return ConvertIndex(character, m_ConvertCase, m_AsciiStartOffset);
}

int32_t Font::ConvertIndex(int32_t character, int32_t convertCase, int32_t asciiStartOffset)
{
    // Folding looks at the low byte only and leaves the signed low byte as the code.
    if (convertCase == 2)
    {
        if (uint8_t(uint8_t(character) - 'A') <= 25)
            character |= 0x20;
        character = int8_t(uint8_t(character));
    }
    else if (convertCase == 1)
    {
        if (uint8_t(uint8_t(character) - 'a') < 26)
            character &= ~0x20;
        character = int8_t(uint8_t(character));
    }
    return int32_t(uint32_t(character) - uint32_t(asciiStartOffset));
}

void Font::ApplyOverrideCheck(int32_t& size, int32_t& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        LogFontError("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

size_t Font::CacheSlotOf(uint32_t index, int32_t size, uint32_t style) const
{
    return SlotOf(m_CharacterCache.data(), m_CharacterCache.size() - 1, index, size, style);
}

size_t Font::SlotOf(const CacheSlot* slots, size_t mask, uint32_t index, int32_t size, uint32_t style)
{
    // Fibonacci hashing, the slot from the top bits of the key times 2^64 over the golden ratio:
    // code points of one script lie close, and the product spreads them. The table has 16 slots
    // or more, a power of two, so mask + 1 gives its bit count.
    const uint64_t key = (uint64_t(index) << 32) ^ (uint64_t(uint32_t(size)) << 8) ^ style;
    const int bits = std::countr_zero(uint64_t(mask) + 1);
    for (size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));; slot = (slot + 1) & mask)
    {
        const CacheSlot& entry = slots[slot];
        if (entry.position == kNoRecord || (entry.index == index && entry.size == size && entry.style == style))
            return slot;
    }
}

const CharacterInfo* Font::FindInCache(uint32_t index, int32_t size, int32_t style) const
{
    if (m_CacheCount == 0)
        return nullptr;
    const CacheSlot& entry = m_CharacterCache[CacheSlotOf(index, size, uint32_t(style))];
    return entry.position != kNoRecord ? &m_CharacterRects[uint32_t(entry.position)] : nullptr;
}

void Font::AddToCache(uint32_t index, int32_t size, uint32_t style, uint32_t position)
{
    if (2 * (size_t(m_CacheCount) + 1) > m_CharacterCache.size())
    {
        std::vector<CacheSlot> previous(std::max<size_t>(16, 2 * m_CharacterCache.size()),
                                        CacheSlot{0, 0, 0, kNoRecord});
        previous.swap(m_CharacterCache);
        for (const CacheSlot& entry : previous)
            if (entry.position != kNoRecord)
                m_CharacterCache[CacheSlotOf(entry.index, entry.size, entry.style)] = entry;
    }
    CacheSlot& slot = m_CharacterCache[CacheSlotOf(index, size, style)];
    if (slot.position != kNoRecord)
        return;
    slot = CacheSlot{index, size, style, int32_t(position)};
    ++m_CacheCount;
}

const CharacterInfo* Font::Find(uint32_t index, int32_t size, int32_t style) const
{
    if (IsDirectKey(index, size, style))
    {
        const int32_t position = m_CharacterTable[index];
        return position != kNoRecord ? &m_CharacterRects[uint32_t(position)] : nullptr;
    }
    return FindInCache(index, size, style);
}

CharacterInfo* Font::Find(uint32_t index, int32_t size, int32_t style)
{
    return const_cast<CharacterInfo*>(std::as_const(*this).Find(index, size, style));
}

void Font::GetCharacterRenderInfo(int32_t character, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                  bool& flipped) const
{
    const uint32_t index = uint32_t(ConvertCharacterIndex(character));
    ApplyOverrideCheck(size, style);
    const CharacterInfo* record = Find(index, size, style);
    vert = record != nullptr ? record->vert : Rectf(0, 0, 0, 0);
    uv = record != nullptr ? record->uv : Rectf(0, 0, 0, 0);
    flipped = record != nullptr && record->flipped;
}

Font::TextureLookup Font::GetTextureLookup()
{
    return TextureLookup{m_CharacterTable.data(), m_CharacterRects.data(), m_CharacterCache.data(),
                         m_CharacterCache.size() - 1, m_CacheCount, IsDynamic()};
}

CharacterInfo* Font::TextureLookup::Find(uint32_t index, int32_t size, int32_t style) const
{
    if (IsDirectKey(index, size, style))
    {
        // A static font's table entry with no advance counts as missing. A dynamic font's entry is
        // kept even then: it is the empty record of a character no face has, which would otherwise
        // be rendered again, with a new box and record, on every request.
        const int32_t position = table[index];
        if (position != kNoRecord && (dynamic || rects[uint32_t(position)].width != 0.0f))
            return &rects[uint32_t(position)];
    }
    if (cacheCount == 0)
        return nullptr;
    const CacheSlot& entry = cache[SlotOf(cache, cacheMask, index, size, uint32_t(style))];
    return entry.position != kNoRecord ? &rects[uint32_t(entry.position)] : nullptr;
}

bool Font::HasCharacterInTexture(int32_t character, int32_t size, int32_t style)
{
    ApplyOverrideCheck(size, style);
    CharacterInfo* record = GetTextureLookup().Find(uint32_t(ConvertCharacterIndex(character)), size, style);
    if (record == nullptr)
        return false;
    record->lastUsedFrame = CurrentFrame();
    return true;
}

size_t Font::CountCharactersInTexture(std::span<const uint16_t> characters, int32_t size, int32_t style)
{
    ApplyOverrideCheck(size, style);
    const int32_t frame = CurrentFrame();
    // Everything the finds read is in locals: the frame stored into each record could otherwise
    // alias a member, which would then be loaded again for every character.
    const TextureLookup lookup = GetTextureLookup();
    const int32_t convertCase = m_ConvertCase, asciiStartOffset = m_AsciiStartOffset;
    for (size_t count = 0; count < characters.size(); ++count)
    {
        const uint16_t character = characters[count];
        if (character <= 31)
            continue;
        CharacterInfo* record = lookup.Find(uint32_t(ConvertIndex(character, convertCase, asciiStartOffset)), size, style);
        if (record == nullptr)
            return count;
        record->lastUsedFrame = frame;
    }
    return characters.size();
}

bool Font::HasCharacter(int32_t character, int32_t size, int32_t style)
{
    if (IsDynamic())
        return character > 31;
    return HasCharacterInTexture(character, size, style);
}

float Font::GetCharacterAdvance(int32_t character, int32_t size, int32_t style) const
{
    ApplyOverrideCheck(size, style);
    const CharacterInfo* record = Find(uint32_t(ConvertCharacterIndex(character)), size, style);
    return record != nullptr ? record->width * m_Kerning : 0.0f;
}

float Font::GetLineSpacing(int32_t size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int32_t character, bool flipped,
                            int32_t size, int32_t style)
{
    CharacterInfo record;
    record.index = uint32_t(character) - uint32_t(m_AsciiStartOffset);
    record.uv = uv;
    record.vert = vert;
    record.width = advance;
    record.size = size == m_FontSize ? 0 : size;
    record.style = style;
    record.lastUsedFrame = CurrentFrame();
    record.flipped = flipped;
    // Not a layout change: every text laid out so far had its glyphs, and a dynamic texture adds a
    // record for each glyph a text asks for, so counting this would make every text stale.
    if (!m_CharacterRects.PushBack(record))
        return;
    AddCharacterToLookup(m_CharacterRects.Size() - 1);
}

void Font::AddCharacterToLookup(uint32_t position)
{
    const CharacterInfo& record = m_CharacterRects[position];
    if (IsDirectKey(record.index, record.size, record.style))
    {
        m_CharacterTable[record.index] = int32_t(position);
        return;
    }
    AddToCache(record.index, record.size, uint32_t(record.style), position);
}

void Font::RebuildCharacterTables()
{
    MarkLayoutChanged();
    std::fill(m_CharacterTable.begin(), m_CharacterTable.end(), kNoRecord);
    m_CharacterCache.clear();
    m_CacheCount = 0;
    for (uint32_t i = 0; i < m_CharacterRects.Size(); ++i)
    {
        if (m_CharacterRects[i].index == CharacterInfo::kEmptyIndex)
            m_CharacterRects[i].index = i;
        AddCharacterToLookup(i);
    }
}

bool Font::RequestCharactersInTexture(std::span<const uint16_t> characters, int32_t size, int32_t style,
                                      std::span<const FormatChange> changes)
{
    if (!IsDynamic())
        return true;
    if (s_DynamicFontServices.requestCharactersInTexture == nullptr)
        return false;
    return s_DynamicFontServices.requestCharactersInTexture(*this, characters, size, style, changes);
}

namespace
{
void InitializeFontClass()
{
    if (s_DynamicFontServices.initializeFontEngine != nullptr)
        s_DynamicFontServices.initializeFontEngine();
}

void CleanupFontClass()
{
    if (s_DynamicFontServices.cleanupFontEngine != nullptr)
        s_DynamicFontServices.cleanupFontEngine();
}
}

void AddClassCallbacks_Font()
{
    RegisterClassCallbacks(Font::kClassID, &Font::RegisterClass, &InitializeFontClass, nullptr, &CleanupFontClass);
}
