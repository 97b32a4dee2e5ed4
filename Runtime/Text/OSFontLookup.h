#pragma once
// Which open FreeType face renders a character for a font: its names and their style variants, the
// face maps of its fallback fonts, the fallback families, and the index of the faces installed in
// the shell's font folders, built once on first need.

#include "Runtime/Text/SystemFontTable.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// A family name as the font file reports it and style bits (1 bold, 2 italic); matched exactly.
struct FontFaceKey
{
    std::string name;
    int style = 0;

    bool operator<(const FontFaceKey& other) const
    {
        const int order = name.compare(other.name);
        if (order != 0)
            return order < 0;
        return static_cast<unsigned>(style) < static_cast<unsigned>(other.style);
    }
};

// A font's open faces; a null face records that opening it failed, which is not retried. The map
// owns its faces: DestroyFontFaceMap closes them.
struct FontFaceMap : std::map<FontFaceKey, FT_Face>
{
};

struct OSFontLocation
{
    std::string path;
    int faceIndex = 0;
};

using OSFontIndex = std::map<FontFaceKey, OSFontLocation>;

// What the lookup asks of the shell. Until installed the folders are the machine's installed font
// folders and the release flags are all clear.
struct OSFontShellHooks
{
    // The shell's font folders: a null-terminated array of C strings (GetShellFontSearchPaths).
    const char* const* (*fontSearchPaths)() = nullptr;
    // The running iOS release, as the shell's flags give it.
    IOSReleaseFlags (*releaseFlags)() = nullptr;
};

void SetOSFontShellHooks(const OSFontShellHooks& hooks);
const OSFontShellHooks& GetOSFontShellHooks();

// A face that has c: for each name the key (name, style) and then its variant with " Bold" and
// " Italic" cut out into the style, then each fallback family with style; null when none has it.
FT_Face FindFontFaceForNames(FontFaceMap& faceMap, const std::vector<std::string>& names,
                             std::span<const FontFaceMap* const> fallbackFaceMaps, int style, uint32_t c);
// The face of key when it has c, else the family's plain face when that has it; null otherwise.
FT_Face FindFontFaceWithCharacter(FontFaceMap& faceMap, const FontFaceKey& key,
                                  std::span<const FontFaceMap* const> fallbackFaceMaps, uint32_t c);
// The face of key from the font's map, a fallback font's map, or the OS index (opened into the
// font's map, null when the open fails); null when nobody knows the key.
FT_Face FindFontFace(FontFaceMap& faceMap, const FontFaceKey& key,
                     std::span<const FontFaceMap* const> fallbackFaceMaps);

void BuildOSFontIndex();
// The index, null until the first lookup that needs it.
const OSFontIndex* GetOSFontIndex();
void DestroyOSFontIndex();

// One face's names and flags, from the system font table when it lists the file, else from FreeType.
// faceCount becomes the file's face count when the table lists the file or FreeType opens it.
bool ReadOSFontFaceInfo(const std::string& path, std::string& familyName, std::string& styleName, int& styleFlags,
                        int& faceFlags, int faceIndex, int& faceCount);
// The font files of the shell's folders, one level deep: ttf, ttc, otf and dfont in any case.
void CollectOSFontFiles(std::vector<std::string>& files);
// The folders of the last scan.
const std::vector<std::string>& GetOSFontDirectories();
// The eleven fallback families, those the machine lacks replaced by its nearest installed ones, then
// its first sans-serif families for Chinese and English. Filled on first use.
const std::vector<std::string>& GetFallbackFontNames();

void InitializeOSFontLookup();
void CleanupOSFontLookup();
void DestroyFontFaceMap(FontFaceMap& faceMap);
// Installed font files opened so far (FT_New_Face), for the index's cost.
size_t OSFontFileOpenCount();

// A dynamic font has every character above 31.
inline bool IsNonControlCharacter(uint32_t c)
{
    return c > 31;
}
