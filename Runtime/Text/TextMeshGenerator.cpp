#include "Runtime/Text/TextMeshGenerator.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sparsehash/dense_hash_map>

namespace
{
std::vector<TextMeshGenerator*> s_Generators;
// The same generators by a hash of every key field but anchor and alignment, each bucket in creation
// order: a request scans only its bucket and still meets the first matching generator of the list.
// Every GUI control is measured and drawn through this index, so it is an open-addressed table over
// a power-of-two bucket count: the keys are already well mixed and need no further hashing.
struct IdentityHash
{
    size_t operator()(uint64_t key) const { return size_t(key); }
};
using GeneratorIndex = google::dense_hash_map<uint64_t, std::vector<TextMeshGenerator*>, IdentityHash>;
// The table's two marker keys; KeyHash never answers them.
constexpr uint64_t kEmptyKey = ~0ull;
constexpr uint64_t kDeletedKey = ~0ull - 1;
GeneratorIndex MakeGeneratorIndex()
{
    GeneratorIndex index;
    index.set_empty_key(kEmptyKey);
    index.set_deleted_key(kDeletedKey);
    return index;
}
GeneratorIndex s_GeneratorsByKey = MakeGeneratorIndex();
PPtr<Font> s_DefaultFont;
uint64_t s_FlushCount = 0;

int32_t CurrentFrame()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The default font, looked up from the player once it has one and kept.
Font* DefaultFont()
{
    if (Font* font = s_DefaultFont.Resolve())
        return font;
    Font* font = LookUpBuiltinFont();
    s_DefaultFont = font;
    return font;
}

// Alignment 3 follows the anchor's column.
int32_t AlignmentOf(int32_t alignment, int32_t anchor)
{
    if (alignment != TextMeshGenerator::kAlignmentFromAnchor)
        return alignment;
    return anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
}

// Equal floats hash equally (0 and -0 included).
uint64_t FloatBits(float value)
{
    uint32_t bits = 0;
    if (value != 0.0f)
        std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// One pass over the text's units, seeded with the other key fields packed into words.
uint64_t KeyHash(const UTF16String& text, int32_t fontID, float wrapWidth, float tabSize, float lineSpacing,
                 bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize, int32_t fontStyle)
{
    const uint64_t fields[3] = {
        uint64_t(uint32_t(fontID)) << 32 | uint32_t(fontSize),
        uint64_t(uint32_t(fontStyle)) << 32 | FloatBits(wrapWidth),
        FloatBits(tabSize) << 32 | FloatBits(lineSpacing),
    };
    const uint64_t flags = uint64_t(color.r) | uint64_t(color.g) << 8 | uint64_t(color.b) << 16 |
                           uint64_t(color.a) << 24 | uint64_t(richText) << 32 | uint64_t(pixelCorrect) << 33;
    const uint64_t seed = MurmurHash64A(fields, sizeof(fields), flags);
    const size_t length = text.data != nullptr ? size_t(std::max(text.length, 0)) : 0;
    const uint64_t h = MurmurHash64A(text.data, length * sizeof(uint16_t), seed);
    return h >= kDeletedKey ? h - 2 : h;
}

void Unindex(TextMeshGenerator* generator, uint64_t key)
{
    auto bucket = s_GeneratorsByKey.find(key);
    if (bucket == s_GeneratorsByKey.end())
        return;
    std::vector<TextMeshGenerator*>& list = bucket->second;
    list.erase(std::find(list.begin(), list.end(), generator));
    if (list.empty())
        s_GeneratorsByKey.erase(bucket);
}

bool SameColor(ColorRGBA32 a, ColorRGBA32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

TextMeshGenerator::~TextMeshGenerator() = default;

Mesh* TextMeshGenerator::GetMesh() const
{
    return m_Mesh.Get();
}

Font* TextMeshGenerator::GetFont() const
{
    return m_Font.Resolve();
}

bool TextMeshGenerator::Matches(const UTF16String& text, int32_t fontID, int32_t anchor, int32_t alignment,
                                float wrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                ColorRGBA32 color, int32_t fontSize, int32_t fontStyle) const
{
    // Cheap fields before the text.
    return m_Font.GetInstanceID() == fontID &&
           (anchor == kAnyAnchor || (m_Anchor == anchor && m_Alignment == alignment)) && m_WrapWidth == wrapWidth &&
           m_TabSize == tabSize && m_LineSpacing == lineSpacing && m_FontSize == fontSize &&
           m_FontStyle == fontStyle && m_RichText == richText && m_PixelCorrect == pixelCorrect &&
           SameColor(m_Color, color) && m_Text == text;
}

TextMeshGenerator* TextMeshGenerator::Get(const UTF16String& text, Font* font, int32_t anchor, int32_t alignment,
                                          float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                          bool pixelCorrect, ColorRGBA32 color, int32_t fontSize, int32_t fontStyle)
{
    if (font == nullptr)
        font = DefaultFont();
    if (font == nullptr)
        return nullptr;
    bool override = false;
    if (!font->IsDynamic())
    {
        override = fontSize != 0 || fontStyle != 0;
        fontSize = fontStyle = 0;
    }
    alignment = AlignmentOf(alignment, anchor);
    const int32_t fontID = font->GetInstanceID();
    const uint64_t key =
        KeyHash(text, fontID, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color, fontSize, fontStyle);
    // A text without units matches any of its length: only the whole list can answer it.
    const bool byLengthOnly = text.data == nullptr && text.length > 0;
    const std::vector<TextMeshGenerator*>* candidates = &s_Generators;
    if (!byLengthOnly)
    {
        const auto bucket = s_GeneratorsByKey.find(key);
        candidates = bucket != s_GeneratorsByKey.end() ? &bucket->second : nullptr;
    }
    if (candidates != nullptr)
    {
        for (TextMeshGenerator* generator : *candidates)
        {
            // One laid out before the font last changed is left to age out.
            if (generator->Matches(text, fontID, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                                   pixelCorrect, color, fontSize, fontStyle) &&
                generator->m_FontLayoutVersion == font->GetLayoutVersion())
            {
                generator->m_LastUsedFrame = CurrentFrame();
                return generator;
            }
        }
    }
    if (override)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");

    auto* generator = new TextMeshGenerator();
    generator->m_WrapWidth = wrapWidth;
    generator->m_Anchor = anchor == kAnyAnchor ? 0 : anchor;
    generator->m_Alignment = alignment;
    generator->m_LineSpacing = lineSpacing;
    generator->m_TabSize = tabSize;
    generator->m_RichText = richText;
    generator->m_Font = font;
    generator->m_FontSize = fontSize;
    generator->m_FontStyle = fontStyle;
    generator->m_Color = color;
    generator->m_PixelCorrect = pixelCorrect;
    generator->m_Text = text;
    generator->m_Key = byLengthOnly ? KeyHash(generator->m_Text, fontID, wrapWidth, tabSize, lineSpacing, richText,
                                              pixelCorrect, color, fontSize, fontStyle)
                                    : key;
    // Laying out may rebuild the font texture, whose notice may destroy the font: then there is no
    // layout to hand out or keep.
    if (!generator->Generate())
    {
        delete generator;
        return nullptr;
    }
    // After laying out, which may have added the font's glyphs.
    generator->m_FontLayoutVersion = generator->GetFont()->GetLayoutVersion();
    s_Generators.push_back(generator);
    s_GeneratorsByKey[generator->m_Key].push_back(generator);
    return generator;
}

bool TextMeshGenerator::Generate()
{
    Font* font = m_Font.Resolve();
    if (font == nullptr)
        return false;
    TextLayoutSettings settings;
    settings.color = m_Color;
    settings.fontSize = m_FontSize;
    settings.wrapWidth = m_WrapWidth;
    settings.maxHeight = std::numeric_limits<float>::max();
    settings.richText = m_RichText;
    settings.fontStyle = m_FontStyle;
    settings.lineSpacing = m_LineSpacing;
    settings.alignment = m_Alignment;
    settings.tabSize = std::isfinite(m_TabSize) && std::fabs(m_TabSize) < 2e9f ? int32_t(m_TabSize) : 0;
    settings.pixelCorrect = m_PixelCorrect;
    DynamicArray<UIVertex> vertices;
    TextFormatter formatter(m_Text, *font, settings, vertices);
    formatter.Prepare();
    formatter.Layout();
    if (formatter.IsFontLost())
        return false;
    m_Bounds = formatter.GetBounds();
    FillMesh(formatter, vertices);
    return true;
}

void TextMeshGenerator::FillMesh(TextFormatter& formatter, const DynamicArray<UIVertex>& vertices)
{
    Mesh* mesh = GetMesh();
    if (mesh != nullptr)
        mesh->Clear(true);
    else
    {
        mesh = CreateObjectFromCode<Mesh>(kMemGeometry, 4);
        mesh->SetHideFlags(kHideAndDontSave);
        mesh->MarkDynamic();
        m_Mesh.Reset(mesh);
    }
    const uint32_t count = vertices.Size();
    mesh->ResizeVertices(count, kTextMeshChannelMask, mesh->GetStreamsLayout(), mesh->GetChannelFormats());
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uvs(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = vertices[i].uv0;
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUV(0, uvs.data(), count);

    mesh->SetSubMeshCount(uint32_t(formatter.GetMaterialCount()), false);
    for (int32_t material = 0; material < formatter.GetMaterialCount(); ++material)
    {
        const DynamicArray<uint16_t>& indices = formatter.GetIndices(material);
        if (!indices.Empty())
            mesh->SetIndicesWithFlags(indices.Data(), indices.Size(), uint32_t(material), kPrimitiveTriangles,
                                        kIndices16Bit);
    }
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    bounds.Encapsulate(Vector3f(m_Bounds.x, m_Bounds.y, 0));
    bounds.Encapsulate(Vector3f(m_Bounds.x + m_Bounds.width, m_Bounds.y + m_Bounds.height, 0));
    mesh->SetBounds(bounds);
    mesh->SetChannelsDirty(mesh->GetAvailableChannels(), true);
    m_CursorPositions = formatter.GetCursorPositions();
}

void TextMeshGenerator::Render(TextMeshGenerator& generator, const VertexChannelAssigns& channels)
{
    Mesh* mesh = generator.GetMesh();
    GfxDevice* device = CurrentGfxDevice();
    if (mesh != nullptr && device != nullptr && mesh->GetVertexData().GetVertexSize() == kTextMeshVertexStride)
    {
        DynamicVBO& buffer = device->GetDynamicVBO();
        const uint32_t vertexCount = mesh->GetVertexCount(), indexCount = mesh->GetIndexCount();
        void* vertexChunk = nullptr;
        void* indexChunk = nullptr;
        if (buffer.GetChunk(kTextMeshChannelMask, vertexCount, indexCount, kPrimitiveTriangles, &vertexChunk,
                            &indexChunk))
        {
            std::memcpy(vertexChunk, mesh->GetVertexData().GetDataPointer(), size_t(vertexCount) * kTextMeshVertexStride);
            std::memcpy(indexChunk, mesh->GetIndexBuffer().data(), size_t(indexCount) * 2);
            buffer.ReleaseChunk(vertexCount, indexCount);
            buffer.DrawChunk(channels);
        }
    }
    generator.m_LastUsedFrame = CurrentFrame();
}

Vector2f TextMeshGenerator::GetTextOffset(const TextMeshGenerator& generator, const Rectf& rect)
{
    const int32_t anchor = generator.m_Anchor;
    if (anchor < 0 || anchor > 8)
        return Vector2f(0, 0);
    const float textHeight = generator.m_Bounds.height;
    float x = rect.x;
    if (anchor % 3 == 1)
        x = anchor < 6 ? rect.x + rect.width * 0.5f : (rect.x + (rect.x + rect.width)) * 0.5f;
    else if (anchor % 3 == 2)
        x = rect.x + rect.width;
    float y = rect.y;
    if (anchor >= 3 && anchor <= 5)
        y = (rect.y + (rect.y + rect.height) - textHeight) * 0.5f;
    else if (anchor >= 6)
        y = rect.y + rect.height - textHeight;
    if (generator.m_PixelCorrect)
        return Vector2f(std::floor(x + 0.5f), std::floor(y + 0.5f));
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator::GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index)
{
    index = std::clamp(index, 0, std::max(generator.m_Text.length, 0));
    if (4 * int64_t(index) + 4 >= 65536)
        index = TextFormatter::kMaxCharacters;
    const Vector2f offset = GetTextOffset(generator, rect);
    if (uint32_t(index) >= generator.m_CursorPositions.Size())
        return offset;
    return offset + generator.m_CursorPositions[uint32_t(index)];
}

void TextMeshGenerator::GarbageCollect()
{
    const int32_t frame = CurrentFrame();
    for (size_t i = s_Generators.size(); i-- > 0;)
    {
        if (frame - s_Generators[i]->m_LastUsedFrame >= kFramesKept)
        {
            Unindex(s_Generators[i], s_Generators[i]->m_Key);
            delete s_Generators[i];
            s_Generators.erase(s_Generators.begin() + std::ptrdiff_t(i));
        }
    }
}

void TextMeshGenerator::Flush()
{
    ++s_FlushCount;
    // Deleting a mesh may run callbacks that ask for generators: empty the list first.
    std::vector<TextMeshGenerator*> generators;
    generators.swap(s_Generators);
    s_GeneratorsByKey.clear();
    for (TextMeshGenerator* generator : generators)
        delete generator;
}

uint64_t TextMeshGenerator::GetFlushCount()
{
    return s_FlushCount;
}

size_t TextMeshGenerator::GetGeneratorCount()
{
    return s_Generators.size();
}
