#include "Runtime/Text/DynamicFontTexture.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace
{
DynamicFontTextureHooks s_DynamicFontTextureHooks;
// The built-in resources' generation at which the built-in font was last found missing.
bool s_BuiltinFontMissing = false;
uint32_t s_BuiltinFontMissingGeneration = 0;

// The device side of a font's texture, until textures keep it themselves: its ID, the size it was
// last initialised at and the texture object it belongs to. Keyed by the font itself: a destroyed
// object's instance ID is cleared before its destructor frees this state.
struct FontTextureUpload
{
    TextureID textureID = 0;
    // False when textureID is the texture object's own, which materials bind and the texture frees.
    bool ownsTextureID = false;
    int32_t textureInstanceID = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool uploaded = false;
};
std::map<const Font*, FontTextureUpload> s_FontTextureUploads;

// Fonts whose texture went over the limit since their last resize: the packing no longer describes
// the texture.
std::set<const Font*> s_FontsNeedingResize;

const int kGammaColorSpace = 0;

uint32_t NextPow2(uint32_t n)
{
    if (n == 0)
        return 0;
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

int32_t CurrentGlyphFrame()
{
    const TimeManager* time = PeekTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

FontFaceMap& FaceMapOf(Font& font)
{
    FontFaceMap*& faces = font.GetFaceMap();
    if (faces == nullptr)
        faces = OVRIN_NEW(FontFaceMap, kMemFont)();
    return *faces;
}

// A font's glyph sources: its own faces and names, and the faces of its fallback fonts that resolve.
struct ResolvedFaceSource
{
    std::vector<const FontFaceMap*> fallbackMaps;
    GlyphFaceSource source;

    ResolvedFaceSource(Font& font, const std::vector<std::string>& names, const Font& sizing)
    {
        for (const PPtr<Font>& reference : std::as_const(font).GetFallbackFonts())
        {
            Font* fallback = reference.Resolve();
            fallbackMaps.push_back(fallback != nullptr ? fallback->GetFaceMap() : nullptr);
        }
        source.faceMap = &FaceMapOf(font);
        source.fontNames = &names;
        source.fallbackFaceMaps = fallbackMaps;
        // Ascent and rendering mode are always the asking font's.
        source.fontSize = sizing.GetFontSize();
        source.ascent = sizing.GetAscent();
        source.renderingMode = sizing.GetFontRenderingMode();
    }
};

// A gathered text: the request's characters (size and style -1: from the format stack) followed by
// every glyph the current frame used.
struct GatheredCharacters
{
    std::vector<uint16_t> characters;
    std::vector<int32_t> sizes;
    std::vector<int32_t> styles;
};

GatheredCharacters GatherCharactersInUse(Font& font, std::span<const uint16_t> characters)
{
    const int32_t frame = CurrentGlyphFrame();
    GatheredCharacters gathered;
    gathered.characters.assign(characters.begin(), characters.end());
    gathered.sizes.assign(characters.size(), -1);
    gathered.styles.assign(characters.size(), -1);
    for (const CharacterInfo& record : font.GetCharacterRects())
    {
        if (record.lastUsedFrame != frame)
            continue;
        gathered.characters.push_back(uint16_t(record.index + uint32_t(font.GetAsciiStartOffset())));
        gathered.sizes.push_back(record.size == 0 ? font.GetFontSize() : record.size);
        gathered.styles.push_back(record.style);
    }
    return gathered;
}

void UploadRectangle(TextureID texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->UploadTextureSubData2D(texture, pixels, width * height, 0, x, y, width, height, kTexFormatAlpha8,
                                       kGammaColorSpace);
}

// Tells scripts once per outermost rebuilding request, after the text meshes were redone (which may
// rebuild again and must not notify).
void AnnounceRebuild(Font& font)
{
    FontEngineState& engine = GetFontEngineState();
    ++engine.rebuildNesting;
    const int32_t fontID = font.GetInstanceID();
    if (s_DynamicFontTextureHooks.rebuildTextMeshes != nullptr)
        s_DynamicFontTextureHooks.rebuildTextMeshes();
    --engine.rebuildNesting;
    // A text mesh rebuild may have destroyed the font.
    Font* still = ResolveInstanceIDAs<Font>(fontID);
    if (engine.rebuildNesting == 0 && still != nullptr && s_DynamicFontTextureHooks.textureRebuilt != nullptr)
        s_DynamicFontTextureHooks.textureRebuilt(*still);
}
} // namespace

void SetDynamicFontTextureHooks(const DynamicFontTextureHooks& hooks)
{
    s_DynamicFontTextureHooks = hooks;
    s_BuiltinFontMissing = false;
}

Font* LookUpBuiltinFont()
{
    const DynamicFontTextureHooks& hooks = s_DynamicFontTextureHooks;
    if (hooks.builtinFont == nullptr)
        return nullptr;
    const bool tracked = hooks.builtinResourcesGeneration != nullptr;
    const uint32_t generation = tracked ? hooks.builtinResourcesGeneration() : 0;
    if (s_BuiltinFontMissing && generation == s_BuiltinFontMissingGeneration)
        return nullptr;
    Font* font = hooks.builtinFont();
    s_BuiltinFontMissing = tracked && font == nullptr;
    s_BuiltinFontMissingGeneration = generation;
    return font;
}

const DynamicFontTextureHooks& GetDynamicFontTextureHooks()
{
    return s_DynamicFontTextureHooks;
}

void InstallDynamicFontServices()
{
    DynamicFontServices services;
    services.initializeFontEngine = InitializeFontEngine;
    services.cleanupFontEngine = CleanupFontEngine;
    services.loadFontFromMemory = LoadFontFromMemory;
    services.destroyFontFaceMap = DestroyFontFaces;
    services.resizeDynamicTexture = ResizeDynamicTexture;
    services.requestCharactersInTexture = RequestCharactersInTexture;
    SetDynamicFontServices(services);
}

int32_t DynamicFontTextureLimit()
{
    return std::min(GetGraphicsCaps().maxTextureSize, 4096);
}

void LoadFontFromMemory(Font& font)
{
    FontFaceMap& faces = FaceMapOf(font);
    const DynamicArray<char>& data = font.GetFontData();
    LoadFontFacesFromMemory(reinterpret_cast<const uint8_t*>(data.begin()), data.Size(), font.GetFontNames(), faces);
}

void DestroyFontFaces(Font& font)
{
    FontFaceMap*& faces = font.GetFaceMap();
    if (faces != nullptr)
    {
        DestroyFontFaceMap(*faces);
        OVRIN_DELETE(faces, kMemFont);
        faces = nullptr;
    }
    auto upload = s_FontTextureUploads.find(&font);
    if (upload != s_FontTextureUploads.end())
    {
        if (GfxDevice* device = CurrentGfxDevice();
            device != nullptr && upload->second.textureID != 0 && upload->second.ownsTextureID)
            device->DeleteTexture(upload->second.textureID);
        s_FontTextureUploads.erase(upload);
    }
    s_FontsNeedingResize.erase(&font);
}

const uint8_t* GetCharacterBitmap(Font& font, uint32_t c, int32_t size, int32_t style, CharacterBitmap& out)
{
    ResolvedFaceSource own(font, font.GetFontNames(), font);
    Font* builtin = LookUpBuiltinFont();
    if (builtin == nullptr || builtin == &font)
        return RenderCharacterBitmap(own.source, nullptr, c, size, style, out);
    // The built-in font's faces and fallbacks, searched with the asking font's names.
    ResolvedFaceSource last(*builtin, font.GetFontNames(), font);
    return RenderCharacterBitmap(own.source, &last.source, c, size, style, out);
}

bool RasterizeCharacters(Font& font, uint32_t c, int32_t size, int32_t style)
{
    CharacterBitmap bitmap;
    const uint8_t* pixels = GetCharacterBitmap(font, c, size, style | int32_t(font.GetDefaultStyle()), bitmap);
    if (pixels == nullptr && bitmap.width * bitmap.rows != 0)
        bitmap.width = bitmap.rows = 0, bitmap.advance = 0.0f;
    const StoredGlyphImage image(pixels, int32_t(bitmap.width), int32_t(bitmap.rows), int32_t(bitmap.pitch));

    const int32_t padding = font.GetCharacterPadding();
    const Rectf vert(bitmap.quad.x - float(padding), bitmap.quad.y + float(padding), bitmap.quad.width + float(2 * padding),
                     bitmap.quad.height - float(2 * padding));
    GlyphPacking& packing = font.GetPacking();
    const int32_t spacing = font.GetCharacterSpacing();
    const std::optional<GlyphPosition> position =
        packing.PlaceGlyphBox(image.width + spacing + 2 * padding, image.height + spacing + 2 * padding);
    if (!position)
        return false;
    if (image.pixels != nullptr)
        UploadRectangle(GetDynamicFontTextureID(font), image.pixels, position->x + padding, position->y + padding,
                        image.width, image.height);
    const Rectf uv = GlyphTextureRectangle(*position, image.width, image.height, padding, packing.m_TextureWidth,
                                           packing.m_TextureHeight);
    font.AddCharacterInfo(uv, vert, bitmap.advance, int32_t(c), image.flipped, size, style);
    return true;
}

bool ResizeDynamicTexture(Font& font)
{
    if (!font.IsDynamic())
        return true;
    font.GetCharacterRects().Clear();
    font.RebuildCharacterTables();

    GlyphPacking& packing = font.GetPacking();
    const uint32_t limit = uint32_t(DynamicFontTextureLimit());
    if (packing.m_TextureWidth > limit || packing.m_TextureHeight > limit)
    {
        LogEngineMessage("Failed to generate dynamic font texture, because all the needed characters do not fit onto "
                         "a single texture. Try using less text or a smaller font size.",
                         0, "", 0, kLogModeError);
        packing.m_TextureWidth = packing.m_TextureHeight = limit;
        // The packing still describes the old texture: no glyph is placed before a resize succeeds.
        s_FontsNeedingResize.insert(&font);
        return false;
    }

    Texture2D* texture = dynamic_cast<Texture2D*>(font.GetTexture().Resolve());
    if (texture == nullptr)
        return false;
    FontTextureUpload& upload = s_FontTextureUploads[&font];
    const int32_t width = int32_t(packing.m_TextureWidth), height = int32_t(packing.m_TextureHeight);
    GfxDevice* device = CurrentGfxDevice();
    const size_t pixelCount = size_t(width) * size_t(height);
    auto* clear = static_cast<uint8_t*>(OVRIN_MALLOC(kMemTempAlloc, pixelCount));
    std::fill_n(clear, pixelCount, uint8_t(0));
    if (!upload.uploaded || upload.textureInstanceID != texture->GetInstanceID() ||
        texture->GetDataWidth() != width || texture->GetDataHeight() != height)
    {
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, 0))
        {
            OVRIN_FREE(kMemTempAlloc, clear);
            return false;
        }
        // The texture's own image is blank as the device's is: an upload of it (the texture's
        // settings applied again, a device reset) must not show the fill of new image memory
        // around the glyphs.
        if (uint8_t* image = texture->GetRawImageData())
            std::fill_n(image, pixelCount, uint8_t(0));
        if (device != nullptr)
        {
            // Glyphs go into the texture object's own device texture, the one its materials bind;
            // only a texture without one yet gets an ID of the font's.
            const TextureID own = texture->GetTextureID();
            if (upload.textureID == 0 || upload.textureInstanceID != texture->GetInstanceID() ||
                (own != 0 && upload.textureID != own))
            {
                // A font given another texture object frees the device texture it made itself.
                if (upload.textureID != 0 && upload.ownsTextureID)
                    device->DeleteTexture(upload.textureID);
                upload.ownsTextureID = own == 0;
                upload.textureID = own != 0 ? own : device->AllocateTextureID();
            }
            device->UploadTexture2D(upload.textureID, 2, clear, int(pixelCount), width, height,
                                    kTexFormatAlpha8, 1, 0, 0, 0, kGammaColorSpace);
            // The texture's sampler settings, for one level: left at the device's defaults the
            // texture asks for mip levels it lacks, which OpenGL ES 2.0 samples as incomplete.
            texture->GetSettings().Apply(upload.textureID, 2, false, kGammaColorSpace);
        }
        upload.textureInstanceID = texture->GetInstanceID();
        upload.width = width;
        upload.height = height;
        upload.uploaded = true;
    }
    UploadRectangle(upload.textureID, clear, 0, 0, width, height);
    OVRIN_FREE(kMemTempAlloc, clear);

    packing.ResetPacking();
    packing.m_CellIndex = 0;
    packing.m_CellSize = std::min(packing.m_TextureWidth,
                                  std::max(packing.m_CellSize, NextPow2(8u * uint32_t(std::max(font.GetFontSize(), 0)))));
    s_FontsNeedingResize.erase(&font);
    return true;
}

void GrowTexture(Font& font, int32_t largestSize)
{
    GlyphPacking& packing = font.GetPacking();
    if (packing.m_TextureWidth < packing.m_TextureHeight)
        packing.m_TextureWidth *= 2;
    else
        packing.m_TextureHeight *= 2;
    packing.m_CellSize = std::min(packing.m_TextureWidth,
                                  std::max(packing.m_CellSize, NextPow2(4u * uint32_t(std::max(largestSize, 0)))));
}

bool RequestCharactersInTexture(Font& font, std::span<const uint16_t> characters, int32_t size, int32_t style,
                                std::span<const FormatChange> changes)
{
    if (!font.IsDynamic())
        return true;
    if ((font.GetTexture().Resolve() == nullptr || s_FontsNeedingResize.count(&font) != 0) &&
        !ResizeDynamicTexture(font))
        return false;

    const int32_t limit = DynamicFontTextureLimit();
    size = std::clamp(size, 0, limit);
    // The common request, a label of one format whose glyphs are all there, in one pass; anything
    // else takes the walk below from the start.
    if (changes.empty() &&
        font.CountCharactersInTexture(characters, std::clamp(size != 0 ? size : font.GetFontSize(), 0, limit),
                                      style) == characters.size())
        return true;
    int32_t largest = 0;
    std::optional<GatheredCharacters> gathered;
    std::span<const uint16_t> text = characters;
    for (bool complete = false; !complete;)
    {
        complete = true;
        FormatStack stack(ColorRGBA32{255, 255, 255, 255}, size, style);
        size_t k = 0;
        for (size_t p = 0;; ++p)
        {
            while (k < changes.size() && int64_t(p) >= int64_t(changes[k].start))
            {
                stack.Apply(changes[k]);
                p += size_t(std::max(changes[k].length, 0));
                ++k;
            }
            if (p >= text.size())
                break;
            int32_t s = stack.Top().size, t = stack.Top().style;
            if (gathered && gathered->sizes[p] != -1)
                s = gathered->sizes[p], t = gathered->styles[p];
            if (s == 0)
                s = font.GetFontSize();
            s = std::clamp(s, 0, limit);
            largest = std::max(largest, s);
            const uint16_t c = text[p];
            if (c <= 31 || font.HasCharacterInTexture(c, s, t) || RasterizeCharacters(font, c, s, t))
                continue;
            if (gathered)
                GrowTexture(font, largest);
            else
            {
                gathered = GatherCharactersInUse(font, text);
                text = gathered->characters;
            }
            if (!ResizeDynamicTexture(font))
                return false;
            complete = false;
            break;
        }
    }
    if (gathered)
    {
        gathered.reset();
        AnnounceRebuild(font);
    }
    return true;
}

TextureID GetDynamicFontTextureID(const Font& font)
{
    auto upload = s_FontTextureUploads.find(&font);
    return upload != s_FontTextureUploads.end() ? upload->second.textureID : 0;
}
