/*
 * Runs FreeType on the engine's memory manager and turns one character at a time into an 8-bit
 * bitmap. InitializeFontEngine must come first: it starts the library held in s_FontEngine, which
 * opening faces and converting bitmaps both use. Font data goes through LoadFontFacesFromMemory
 * into a face map, and RenderCharacterBitmap later searches such maps for a face that has the
 * character. Open faces are also kept in one shared set, so that CloseFontFace can tell live faces
 * from those the library has already closed.
 */
#include "Runtime/Text/FontEngine.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include FT_MODULE_H
#include FT_BITMAP_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_set>

namespace
{
FontEngineState s_FontEngine;
// FreeType runs on the main thread; the count is atomic only so a reader elsewhere sees it whole.
std::atomic<size_t> s_FreeTypeLiveBlocks{0};

const size_t kFreeTypeAlignment = 16;

// Faces the font maps hold, until they close or FreeType stops.
std::unordered_set<FT_Face> s_OpenFontFaces;

// The memory record of each running library: FreeType keeps it in a structure of its own insides.
std::vector<std::pair<FT_Library, FT_Memory>> s_LibraryMemory;

void LogFontEngineError(const char* message)
{
    LogEngineMessage(message, 0, "", 0, kLogModeError);
}

FT_Face FindFaceWithCharacterFor(const GlyphFaceSource& source, const std::vector<std::string>& names, int style,
                                 uint32_t c)
{
    if (source.faceMap == nullptr)
        return nullptr;
    return FindFontFaceForNames(*source.faceMap, names, source.fallbackFaceMaps, style, c);
}
} // namespace

FontEngineState& GetFontEngineState()
{
    return s_FontEngine;
}

void* FreeTypeAlloc(FT_Memory, long size)
{
    s_FreeTypeLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return AllocLabelled(static_cast<size_t>(size), kMemFont, kFreeTypeAlignment, __FILE__, __LINE__);
}

void FreeTypeFree(FT_Memory, void* block)
{
    if (block == nullptr)
        return;
    s_FreeTypeLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    FreeLabelled(block, kMemFont);
}

void* FreeTypeRealloc(FT_Memory, long, long newSize, void* block)
{
    // Growing from null makes a new block, so it counts; resizing or moving an old block leaves
    // the count as it was.
    if (block == nullptr)
        s_FreeTypeLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return ReallocLabelled(block, static_cast<size_t>(newSize), kFreeTypeAlignment, kMemFont, kAllocateOptionNone,
                           __FILE__, __LINE__);
}

const FT_MemoryRec_& FreeTypeMemoryTemplate()
{
    static const FT_MemoryRec_ memoryTemplate = {nullptr, FreeTypeAlloc, FreeTypeFree, FreeTypeRealloc};
    return memoryTemplate;
}

size_t FreeTypeLiveBlockCount()
{
    return s_FreeTypeLiveBlocks.load(std::memory_order_relaxed);
}

// The library keeps a pointer to its memory record for as long as it lives, so the template is
// copied to a block of its own. That block is freed at once if the start fails, and otherwise by
// StopFreeType.
FT_Error StartFreeType(FT_Library& library, const FT_MemoryRec_& memoryTemplate)
{
    library = nullptr;
    auto* memory = static_cast<FT_MemoryRec_*>(
        AllocLabelledWithOptions(sizeof(FT_MemoryRec_), kFreeTypeAlignment, kMemFont, kAllocateOptionMayFail,
                                 __FILE__, __LINE__));
    if (memory == nullptr)
    {
        LogFontEngineError("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Unimplemented_Feature;
    }
    *memory = memoryTemplate;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        FreeLabelled(memory, kMemFont);
        library = nullptr;
        return error;
    }
    // FT_New_Library, unlike FT_Init_FreeType, gives a library with no modules; without this step
    // it could open no font format and render no glyph.
    FT_Add_Default_Modules(library);
    s_LibraryMemory.emplace_back(library, memory);
    return 0;
}

void StopFreeType(FT_Library library)
{
    if (library == nullptr)
        return;
    // The library frees its own blocks through the record, so the record must be freed after it.
    FT_Done_Library(library);
    for (auto entry = s_LibraryMemory.begin(); entry != s_LibraryMemory.end(); ++entry)
    {
        if (entry->first == library)
        {
            FreeLabelled(entry->second, kMemFont);
            s_LibraryMemory.erase(entry);
            return;
        }
    }
}

void TrackOpenFontFace(FT_Face face)
{
    if (face != nullptr)
        s_OpenFontFaces.insert(face);
}

void CloseFontFace(FT_Face face)
{
    // The erase is test and removal in one: the first call for a face closes it, a second finds
    // nothing and leaves the freed pointer alone.
    if (face != nullptr && s_OpenFontFaces.erase(face) != 0)
        FT_Done_Face(face);
}

size_t OpenFontFaceCount()
{
    return s_OpenFontFaces.size();
}

void InitializeFontEngine()
{
    InitializeOSFontLookup();
    if (StartFreeType(s_FontEngine.library, FreeTypeMemoryTemplate()) != 0)
        LogFontEngineError("Could not initialize FreeType");
    s_FontEngine.freeTypeStarted = true;
}

void CleanupFontEngine()
{
    if (s_FontEngine.conversionBitmapReady)
    {
        // The bitmap's pixels came from the library's memory, so they are released while the
        // library still runs.
        FT_Bitmap_Done(s_FontEngine.library, &s_FontEngine.conversionBitmap);
        s_FontEngine.conversionBitmapReady = false;
    }
    if (s_FontEngine.freeTypeStarted)
    {
        StopFreeType(s_FontEngine.library);
        // Cleared without closing: stopping the library has already closed these faces, and
        // FT_Done_Face on them would touch freed memory.
        s_OpenFontFaces.clear();
        s_FontEngine.library = nullptr;
        s_FontEngine.freeTypeStarted = false;
    }
    DestroyOSFontIndex();
    CleanupOSFontLookup();
}

FT_Int32 GetFontRenderModeFlags(int mode)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        // Puts the mono render mode in bits 16 to 19, so RenderCharacterBitmap renders one bit per
        // pixel and then widens the result to grey.
        return FT_LOAD_TARGET_MONO;
    default:
        LogFontEngineError("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

namespace
{
// Style bits of a face from FreeType's flags: bold 1, italic 2.
int FaceStyleBits(FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2 : 0) +
           ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0);
}

FT_Face OpenMemoryFace(const uint8_t* data, size_t size)
{
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(s_FontEngine.library, data, static_cast<FT_Long>(size), 0, &face) != 0)
        return nullptr;
    TrackOpenFontFace(face);
    return face;
}

// Puts face under key, closing a face the map held there.
void StoreFace(FontFaceMap& faceMap, const FontFaceKey& key, FT_Face face)
{
    // An existing entry is left alone by emplace, so its old face can be closed before the pointer
    // is overwritten. The same face stored again must stay open.
    auto [entry, inserted] = faceMap.emplace(key, face);
    if (!inserted)
    {
        if (entry->second != face)
            CloseFontFace(entry->second);
        entry->second = face;
    }
}
} // namespace

void LoadFontFacesFromMemory(const uint8_t* data, size_t size, std::vector<std::string>& names,
                             FontFaceMap& faceMap)
{
    if (size == 0)
        return;
    FT_Face face = OpenMemoryFace(data, size);
    if (face == nullptr)
    {
        LogFontEngineError("Failed to load font from memory");
        return;
    }
    // FreeType frees a family name it made; ours is a constant it never frees, so keep it apart.
    const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    if (names.empty() || names.front() != family)
        names.insert(names.begin(), family);
    const int style = FaceStyleBits(face);
    StoreFace(faceMap, FontFaceKey{family, style}, face);
    // A bold file (style 1) ends up under {family, 1} and, as a second FT_Face, under {family, 0}.
    // With one face under both keys, StoreFace could close it for one key while the other still
    // held it. If the second open fails, the first entry stays.
    if (style != 0)
    {
        if (FT_Face plain = OpenMemoryFace(data, size))
            StoreFace(faceMap, FontFaceKey{family, 0}, plain);
    }
}

const uint8_t* RenderCharacterBitmap(const GlyphFaceSource& font, const GlyphFaceSource* builtin, uint32_t c,
                                     int size, int style, CharacterBitmap& out)
{
    if (size == 0)
        size = font.fontSize;
    if (size <= 0 || font.fontNames == nullptr)
        return nullptr;
    FT_Face face = FindFaceWithCharacterFor(font, *font.fontNames, style, c);
    if (face == nullptr && builtin != nullptr)
        face = FindFaceWithCharacterFor(*builtin, *font.fontNames, style, c);
    if (face == nullptr)
        return nullptr;

    // Set on every call, so no request inherits an earlier one's stretch or shear.
    FT_Matrix matrix;
    // These are 16.16 fixed point: 0x14000 is 1.25, so a shape 8 wide becomes 10, and 0x4000 is
    // 0.25, so a point 12 above the baseline moves 3 to the right. A face that is already bold or
    // italic skips that effect, or it would be applied twice.
    matrix.xx = (style & 1) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    matrix.xy = (style & 2) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
    // Sizes are in 64ths of a point, and at 72 dpi a point is one pixel, so size 16 passes 1024
    // and gives 16 pixels per em.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 72, 72) != 0)
        return nullptr;

    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (glyph == 0)
        return nullptr;
    const FT_Int32 flags = GetFontRenderModeFlags(font.renderingMode);
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>((flags >> 16) & 15)) != 0)
        return nullptr;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_FontEngine.conversionBitmapReady)
        {
            FT_Bitmap_Init(&s_FontEngine.conversionBitmap);
            s_FontEngine.conversionBitmapReady = true;
        }
        FT_Bitmap& converted = s_FontEngine.conversionBitmap;
        if (FT_Bitmap_Convert(s_FontEngine.library, bitmap, &converted, 4) != 0)
            return nullptr;
        // Conversion leaves grey levels from 0 to num_grays - 1. A mono glyph has 2 levels, so the
        // scale is 255 and 1 becomes 255; with 4 levels the scale is 85 and 2 becomes 170.
        if (converted.num_grays != 256 && converted.num_grays > 1)
        {
            const float scale = 255.0f / static_cast<float>(converted.num_grays - 1);
            const size_t count = static_cast<size_t>(converted.rows) * static_cast<size_t>(std::abs(converted.pitch));
            // The row padding is not written by the conversion; saturating keeps its bytes in range.
            for (size_t i = 0; i < count; ++i)
                converted.buffer[i] =
                    static_cast<uint8_t>(std::min(static_cast<float>(converted.buffer[i]) * scale, 255.0f));
        }
        bitmap = &converted;
    }

    out.width = bitmap->width;
    out.rows = bitmap->rows;
    out.pitch = static_cast<uint32_t>(std::abs(bitmap->pitch));
    // With bitmap_top 10, ascent 12 and 9 rows, the quad starts at y -2 with height -9, so it
    // reaches down to -11.
    out.quad = Rectf(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top) - font.ascent,
                     static_cast<float>(bitmap->width), -static_cast<float>(bitmap->rows));
    // The advance is in 64ths of a pixel: 600 is 9.375 and gives 9, while 608 is 9.5 and gives 10.
    // The transform does not change this metric.
    out.advance = static_cast<float>(std::floor(static_cast<double>(slot->metrics.horiAdvance) / 64.0 + 0.5));
    return bitmap->rows * bitmap->width != 0 ? bitmap->buffer : nullptr;
}
