#include "Runtime/Text/OSFontLookup.h"

#include "Platform/Fonts/InstalledFonts.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/Text/FontEngine.h"

#include <memory>
#include <set>

namespace
{
OSFontShellHooks s_OSFontShellHooks;
std::unique_ptr<OSFontIndex> s_OSFontIndex;
std::unique_ptr<std::vector<std::string>> s_FontDirectories;
std::unique_ptr<std::vector<std::string>> s_FallbackFontNames;
bool s_FallbackFontNamesFilled = false;
size_t s_OSFontFileOpenCount = 0;

const char* const kCanonicalStyleNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};

// Key style from FreeType's style flags (italic 1, bold 2): bold 1, italic 2.
int KeyStyleFromStyleFlags(int styleFlags)
{
    return ((styleFlags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0) + ((styleFlags & FT_STYLE_FLAG_ITALIC) != 0 ? 2 : 0);
}

bool HasCharacter(FT_Face face, uint32_t c)
{
    return face != nullptr && FT_Get_Char_Index(face, c) != 0;
}

// Cuts the first occurrence of part out of name; true when there was one.
bool CutOut(std::string& name, const char* part, size_t length)
{
    const size_t at = name.find(part, 0, length);
    if (at == std::string::npos)
        return false;
    name.erase(at, length);
    return true;
}

const char* const* ShellFontSearchPaths()
{
    return s_OSFontShellHooks.fontSearchPaths != nullptr ? s_OSFontShellHooks.fontSearchPaths()
                                                          : InstalledFontDirectoryList();
}

FT_Error OpenOSFontFace(const std::string& path, int faceIndex, FT_Face& face)
{
    ++s_OSFontFileOpenCount;
    face = nullptr;
    const FT_Error error = FT_New_Face(GetFontEngineState().library, path.c_str(), faceIndex, &face);
    if (error != 0)
        face = nullptr;
    return error;
}

bool IsOSFontFileExtension(const std::string& path)
{
    std::string extension = PathExtension(path);
    ToLowerAsciiInPlace(extension);
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}
} // namespace

void SetOSFontShellHooks(const OSFontShellHooks& hooks)
{
    s_OSFontShellHooks = hooks;
}

const OSFontShellHooks& GetOSFontShellHooks()
{
    return s_OSFontShellHooks;
}

IOSReleaseFlags GetShellIOSReleaseFlags()
{
    return s_OSFontShellHooks.releaseFlags != nullptr ? s_OSFontShellHooks.releaseFlags() : IOSReleaseFlags{};
}

FT_Face FindFontFaceForNames(FontFaceMap& faceMap, const std::vector<std::string>& names,
                             std::span<const FontFaceMap* const> fallbackFaceMaps, int style, uint32_t c)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = FindFontFaceWithCharacter(faceMap, FontFaceKey{name, style}, fallbackFaceMaps, c))
            return face;
        // "Arial Bold Italic" names the styled face of "Arial". The bits are or-ed in: a bold request
        // of "Arial Bold" stays bold.
        FontFaceKey variant{name, style};
        if (CutOut(variant.name, " Bold", 5))
            variant.style |= 1;
        if (CutOut(variant.name, " Italic", 7))
            variant.style |= 2;
        if (variant.name != name)
        {
            if (FT_Face face = FindFontFaceWithCharacter(faceMap, variant, fallbackFaceMaps, c))
                return face;
        }
    }
    for (const std::string& name : GetFallbackFontNames())
    {
        if (FT_Face face = FindFontFaceWithCharacter(faceMap, FontFaceKey{name, style}, fallbackFaceMaps, c))
            return face;
    }
    return nullptr;
}

FT_Face FindFontFaceWithCharacter(FontFaceMap& faceMap, const FontFaceKey& key,
                                  std::span<const FontFaceMap* const> fallbackFaceMaps, uint32_t c)
{
    FT_Face face = FindFontFace(faceMap, key, fallbackFaceMaps);
    if (HasCharacter(face, c))
        return face;
    if (key.style == 0)
        return nullptr;
    face = FindFontFace(faceMap, FontFaceKey{key.name, 0}, fallbackFaceMaps);
    return HasCharacter(face, c) ? face : nullptr;
}

FT_Face FindFontFace(FontFaceMap& faceMap, const FontFaceKey& key,
                     std::span<const FontFaceMap* const> fallbackFaceMaps)
{
    auto own = faceMap.find(key);
    if (own != faceMap.end())
        return own->second;
    for (const FontFaceMap* fallback : fallbackFaceMaps)
    {
        if (fallback == nullptr)
            continue;
        auto entry = fallback->find(key);
        if (entry != fallback->end())
            return entry->second;
    }
    if (s_OSFontIndex == nullptr)
        BuildOSFontIndex();
    auto location = s_OSFontIndex->find(key);
    if (location == s_OSFontIndex->end())
        return nullptr;
    FT_Face face = nullptr;
    OpenOSFontFace(location->second.path, location->second.faceIndex, face);
    TrackOpenFontFace(face);
    faceMap[key] = face;
    return face;
}

void BuildOSFontIndex()
{
    s_OSFontIndex = std::make_unique<OSFontIndex>();
    std::vector<std::string> files;
    CollectOSFontFiles(files);
    for (const std::string& path : files)
    {
        int faceCount = 1;
        for (int faceIndex = 0; faceIndex < faceCount; ++faceIndex)
        {
            std::string family, styleName;
            int styleFlags = 0, faceFlags = 0;
            if (!ReadOSFontFaceInfo(path, family, styleName, styleFlags, faceFlags, faceIndex, faceCount) ||
                (faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            FontFaceKey key{family, KeyStyleFromStyleFlags(styleFlags)};
            OSFontLocation location{path, faceIndex};
            auto [entry, inserted] = s_OSFontIndex->emplace(key, location);
            if (inserted || (entry->second.faceIndex == faceIndex && entry->second.path == path))
                continue;
            // Of faces sharing family and style ("Light" and "Regular" both plain), the canonical one.
            if (styleName == kCanonicalStyleNames[key.style])
                entry->second = location;
        }
    }
}

const OSFontIndex* GetOSFontIndex()
{
    return s_OSFontIndex.get();
}

void DestroyOSFontIndex()
{
    s_OSFontIndex.reset();
}

bool ReadOSFontFaceInfo(const std::string& path, std::string& familyName, std::string& styleName, int& styleFlags,
                        int& faceFlags, int faceIndex, int& faceCount)
{
    const std::string fileName = PathWithoutExtension(PathLastComponent(path));
    bool faceFound = false;
    if (LookUpSystemFontTable(fileName, faceIndex, familyName, styleName, styleFlags, faceFlags, faceCount,
                              faceFound))
        return faceFound;
    FT_Face face = nullptr;
    if (OpenOSFontFace(path, faceIndex, face) != 0 || face == nullptr)
        return false;
    faceCount = static_cast<int>(face->num_faces);
    const bool named = face->family_name != nullptr;
    if (named)
    {
        familyName = face->family_name;
        // A face without a style name is indexed under an empty one.
        styleName = face->style_name != nullptr ? face->style_name : "";
        styleFlags = static_cast<int>(face->style_flags);
        faceFlags = static_cast<int>(face->face_flags);
    }
    FT_Done_Face(face);
    return named;
}

void CollectOSFontFiles(std::vector<std::string>& files)
{
    files.clear();
    if (s_FontDirectories == nullptr)
        s_FontDirectories = std::make_unique<std::vector<std::string>>();
    s_FontDirectories->clear();
    if (const char* const* paths = ShellFontSearchPaths())
    {
        for (; *paths != nullptr; ++paths)
            s_FontDirectories->push_back(*paths);
    }
    for (const std::string& directory : *s_FontDirectories)
    {
        std::set<std::string> entries;
        CollectDirectoryEntries(directory, entries);
        for (const std::string& entry : entries)
        {
            // A folder named like a font file is still a folder: the scan is one level deep.
            if (IsOSFontFileExtension(entry) && !IsDirectory(entry))
                files.push_back(entry);
        }
    }
}

const std::vector<std::string>& GetOSFontDirectories()
{
    if (s_FontDirectories == nullptr)
        s_FontDirectories = std::make_unique<std::vector<std::string>>();
    return *s_FontDirectories;
}

const std::vector<std::string>& GetFallbackFontNames()
{
    if (s_FallbackFontNames == nullptr)
        s_FallbackFontNames = std::make_unique<std::vector<std::string>>();
    // Filled once per start-up, also when the machine offers none of them (the list stays empty).
    if (!s_FallbackFontNamesFilled)
    {
        s_FallbackFontNamesFilled = true;
        static const char* const kDeviceFallbackFamilies[] = {
            "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
            "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort"};
        *s_FallbackFontNames = ResolveFallbackFontFamilies(
            std::vector<std::string>(std::begin(kDeviceFallbackFamilies), std::end(kDeviceFallbackFamilies)));
    }
    return *s_FallbackFontNames;
}

void InitializeOSFontLookup()
{
    s_FontDirectories = std::make_unique<std::vector<std::string>>();
    CreateSystemFontTable();
    s_FallbackFontNames = std::make_unique<std::vector<std::string>>();
    s_FallbackFontNamesFilled = false;
}

void CleanupOSFontLookup()
{
    s_FontDirectories.reset();
    DestroySystemFontTable();
    s_FallbackFontNames.reset();
    s_FallbackFontNamesFilled = false;
}

size_t OSFontFileOpenCount()
{
    return s_OSFontFileOpenCount;
}

void DestroyFontFaceMap(FontFaceMap& faceMap)
{
    for (auto& [key, face] : faceMap)
        CloseFontFace(face);
    faceMap.clear();
}
