#pragma once
// FreeType over the engine's memory manager, the faces of a font's own data, and the rendering of one
// character into an 8-bit coverage bitmap with its placement and advance.

#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/Text/OSFontLookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The process's FreeType state: from the Font class's initialise callback to its clean-up.
struct FontEngineState
{
    bool freeTypeStarted = false;
    bool conversionBitmapReady = false;
    FT_Library library = nullptr;
    // Shared target for glyph bitmaps that are not 8-bit grey; made at the first such glyph.
    FT_Bitmap conversionBitmap = {};
    // Rebuild notices in progress: only the outermost rebuilding request tells scripts.
    int rebuildNesting = 0;
};

FontEngineState& GetFontEngineState();

// The Font class's initialise and clean-up callbacks: the OS font lookup, then FreeType; FreeType
// stops before the lookup's objects go.
void InitializeFontEngine();
void CleanupFontEngine();

// FreeType's error code, 0 on success; library is null after an error.
FT_Error StartFreeType(FT_Library& library, const FT_MemoryRec_& memoryTemplate);
// Stops the library and frees its memory record; a null library does nothing.
void StopFreeType(FT_Library library);

// FreeType's memory callbacks: engine blocks under "Font", aligned to 16, never null.
void* FreeTypeAlloc(FT_Memory memory, long size);
void FreeTypeFree(FT_Memory memory, void* block);
void* FreeTypeRealloc(FT_Memory memory, long currentSize, long newSize, void* block);
// The memory record the engine starts FreeType with.
const FT_MemoryRec_& FreeTypeMemoryTemplate();
// Blocks FreeType holds now: none after clean-up.
size_t FreeTypeLiveBlockCount();

// Faces the font maps hold, opened by the running library. Stopping FreeType closes every face it
// opened, so a font that outlives the clean-up must not close its faces again: CloseFontFace closes
// only faces of the running library.
void TrackOpenFontFace(FT_Face face);
void CloseFontFace(FT_Face face);
size_t OpenFontFaceCount();

// Load flags of a font rendering mode (0 unhinted, 1 hinted, 2 mono, 3 as 0); any other mode logs
// "Unknown font rendering mode." and is mode 0. FT_Render_Glyph takes bits 16 to 19 of them.
FT_Int32 GetFontRenderModeFlags(int mode);

// A dynamic font's own data opened into its face map under the family FreeType reports; that family
// goes in front of names unless it is already the first. A bold or italic file answers plain
// requests too, from a second face over the same bytes, which must outlive the faces.
void LoadFontFacesFromMemory(const uint8_t* data, size_t size, std::vector<std::string>& names,
                             FontFaceMap& faceMap);

// Where a font's glyphs come from: its face map (lookups may add OS faces), its names, the face maps
// of its fallback fonts that resolve now, and the font's own size, ascent and rendering mode.
struct GlyphFaceSource
{
    FontFaceMap* faceMap = nullptr;
    const std::vector<std::string>* fontNames = nullptr;
    std::span<const FontFaceMap* const> fallbackFaceMaps;
    int fontSize = 0;
    float ascent = 0.0f;
    int renderingMode = 0;
};

// One rendered character: bitmap size, its quad relative to the pen (top measured upward from the
// line's top less the ascent, height negative) and the advance in whole pixels.
struct CharacterBitmap
{
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t pitch = 0;
    Rectf quad{0.0f, 0.0f, 0.0f, 0.0f};  // stays empty for a character no face has
    float advance = 0.0f;
};

// Renders c at size (0 = the font's own) and style bits 1 bold, 2 italic, synthesised by a stretch
// or shear when the face lacks them. The face is the first of font's names, fallbacks and the
// fallback families that has c, else the same search over builtin's face map and fallbacks (still
// with font's names), when given. Null when no face has c or FreeType fails: out is then untouched.
// Also null, with out filled, for an empty glyph such as the space. The bytes (rows x pitch) live
// until the next glyph is rendered.
const uint8_t* RenderCharacterBitmap(const GlyphFaceSource& font, const GlyphFaceSource* builtin, uint32_t c,
                                     int size, int style, CharacterBitmap& out);
