#pragma once
// A dynamic font's glyph texture: the characters a text asks for are rendered with FreeType, packed,
// uploaded rectangle by rectangle into the font's Alpha8 texture and recorded. A full texture is
// rebuilt with the glyphs the current frame used, then doubled up to the limit; after a rebuild the
// text meshes are redone and scripts are told once per outermost request.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/RichText.h"

#include <cstdint>
#include <span>

class Font;

// What the texture asks of the areas above Text. A null entry does nothing (no built-in font).
struct DynamicFontTextureHooks
{
    // The scripting bridge: the font's managed textureRebuilt notice (InvokeTextureRebuilt_Internal
    // on its wrapper, when it has one).
    void (*textureRebuilt)(Font& font) = nullptr;
    // Text layout's cache and the text meshes: drop every cached generator and rebuild every text
    // mesh, which may request glyphs again.
    void (*rebuildTextMeshes)() = nullptr;
    // The player: the built-in "Arial.ttf" font, the last resort for a character no face of the
    // asking font has.
    Font* (*builtinFont)() = nullptr;
    // The player: a count its built-in resources bump whenever they load or unload. While it stays
    // the same a font found missing stays missing; without it every lookup asks again.
    uint32_t (*builtinResourcesGeneration)() = nullptr;
};
void SetDynamicFontTextureHooks(const DynamicFontTextureHooks& hooks);
const DynamicFontTextureHooks& GetDynamicFontTextureHooks();
// The built-in font through the hook, or null. A miss is remembered until the built-in resources
// (or the hooks) change: text is measured and drawn many times a frame, and a player without the
// font would otherwise search its resources on every measure.
Font* LookUpBuiltinFont();

// Installs the FreeType faces and this texture as the font record's dynamic services. The area's
// registration calls it before the Font class is initialised.
void InstallDynamicFontServices();

// The smaller of the device's maximum texture size and 4096.
int32_t DynamicFontTextureLimit();

// Opens the faces of a dynamic font's data into its face map (made here when it has none).
void LoadFontFromMemory(Font& font);
// Closes the font's faces and frees its face map and texture upload state.
void DestroyFontFaces(Font& font);

// The character at size (0: the font's own) and style from the font's faces, fallbacks, the OS fonts
// and last the built-in font. Null when none has it, out untouched.
const uint8_t* GetCharacterBitmap(Font& font, uint32_t c, int32_t size, int32_t style, CharacterBitmap& out);

// True when the pass over the text completed: every character above 31 then has a record. Sizes
// are clamped to 0 .. the texture limit.
bool RequestCharactersInTexture(Font& font, std::span<const uint16_t> characters, int32_t size, int32_t style,
                                std::span<const FormatChange> changes);
// Renders, places, uploads and records one character; false when the texture has no room.
bool RasterizeCharacters(Font& font, uint32_t c, int32_t size, int32_t style);
// Clears every record and makes the texture empty at the font's texture size; false (with the
// limit message) when that size is above the limit, and false when there is no Texture2D.
bool ResizeDynamicTexture(Font& font);
// Doubles the smaller side (height on a tie) and widens the cells for the largest requested size.
void GrowTexture(Font& font, int32_t largestSize);

// The device texture a dynamic font uploads into; 0 before its first resize.
TextureID GetDynamicFontTextureID(const Font& font);
