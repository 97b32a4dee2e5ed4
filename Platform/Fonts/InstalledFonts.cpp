#include "Platform/Fonts/InstalledFonts.h"

#include "Platform/System/SanitizerBuild.h"

#include <fontconfig/fontconfig.h>

#if OVRIN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <set>

namespace
{
// What fontconfig reports about the installed fonts, read once: fonts installed later stay unseen,
// as on the device, whose font lookup indexes its folders once per start.
struct InstalledFontCatalog
{
    std::vector<std::string> directories;
    std::vector<const char*> directoryList; // directories' C strings, null-terminated
    std::set<std::string> families;
};

// Loaded once and kept for the process. Parsing its configuration files loses a few blocks inside
// fontconfig that no call of ours can free: not ours to report.
FcConfig* FontconfigConfig()
{
    static FcConfig* const config = [] {
#if OVRIN_ADDRESS_SANITIZER
        __lsan::ScopedDisabler configurationLoad;
#endif
        return FcInitLoadConfigAndFonts();
    }();
    return config;
}

const InstalledFontCatalog& Catalog()
{
    static const InstalledFontCatalog catalog = [] {
        InstalledFontCatalog result;
        std::set<std::string> directories;
        FcConfig* config = FontconfigConfig();
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
        FcFontSet* fonts = config != nullptr && all != nullptr && objects != nullptr
                               ? FcFontList(config, all, objects)
                               : nullptr;
        for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
        {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            {
                const std::string path = reinterpret_cast<const char*>(file);
                const size_t slash = path.find_last_of('/');
                if (slash != std::string::npos && slash > 0)
                    directories.insert(path.substr(0, slash));
            }
            FcChar8* family = nullptr;
            for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
                result.families.insert(reinterpret_cast<const char*>(family));
        }
        if (fonts != nullptr)
            FcFontSetDestroy(fonts);
        if (objects != nullptr)
            FcObjectSetDestroy(objects);
        if (all != nullptr)
            FcPatternDestroy(all);
        result.directories.assign(directories.begin(), directories.end());
        for (const std::string& directory : result.directories)
            result.directoryList.push_back(directory.c_str());
        result.directoryList.push_back(nullptr);
        return result;
    }();
    return catalog;
}

// The family of the first font fontconfig sorts for the pattern, after its configured substitutions
// (the aliases that turn "Arial" into a metric-compatible family).
// Takes the pattern.
std::string FirstSortedFamily(FcPattern* pattern)
{
    FcConfig* config = FontconfigConfig();
    if (pattern == nullptr)
        return {};
    if (config == nullptr)
    {
        FcPatternDestroy(pattern);
        return {};
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    std::string family;
    FcChar8* name = nullptr;
    if (sorted != nullptr && sorted->nfont > 0 &&
        FcPatternGetString(sorted->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    if (sorted != nullptr)
        FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return family;
}

void AppendUnique(std::vector<std::string>& list, const std::string& name)
{
    if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end())
        list.push_back(name);
}
} // namespace

const std::vector<std::string>& InstalledFontDirectories()
{
    return Catalog().directories;
}

const char* const* InstalledFontDirectoryList()
{
    return Catalog().directoryList.data();
}

bool IsInstalledFontFamily(const std::string& family)
{
    return Catalog().families.count(family) != 0;
}

std::string MatchFontFamily(const std::string& family)
{
    // Built field by field: a family name may hold characters the pattern syntax reads ('-', ':').
    FcPattern* pattern = FcPatternCreate();
    if (pattern != nullptr)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    return FirstSortedFamily(pattern);
}

std::string FirstSansSerifFamilyForLanguage(const char* language)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern != nullptr)
    {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcLangSet* languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
        FcPatternAddLangSet(pattern, FC_LANG, languages);
        FcLangSetDestroy(languages);
    }
    return FirstSortedFamily(pattern);
}

std::vector<std::string> ResolveFallbackFontFamilies(const std::vector<std::string>& names)
{
    std::vector<std::string> resolved;
    for (const std::string& name : names)
        AppendUnique(resolved, IsInstalledFontFamily(name) ? name : MatchFontFamily(name));
    AppendUnique(resolved, FirstSansSerifFamilyForLanguage("zh-cn"));
    AppendUnique(resolved, FirstSansSerifFamilyForLanguage("en"));
    return resolved;
}
