#pragma once
// The machine's installed fonts in the shape the device's font lookup expects. The device keeps its
// fonts in a few flat folders and names fallback families it ships; here fontconfig knows where the
// fonts are and which installed family best stands in for a family the machine lacks.

#include <string>
#include <vector>

// Every folder that directly holds an installed font file, in ascending byte order: each is a leaf,
// so listing it one level deep finds its fonts. Read from fontconfig once; empty when fontconfig
// cannot start.
const std::vector<std::string>& InstalledFontDirectories();

// The same folders as a null-terminated array of C strings that live as long as the process.
const char* const* InstalledFontDirectoryList();

// Whether some installed face carries the family name exactly.
bool IsInstalledFontFamily(const std::string& family);

// The family that fontconfig matches for a family name ("Arial" gives "Liberation Sans" where that is
// installed); empty when nothing matches.
std::string MatchFontFamily(const std::string& family);

// The family that fontconfig sorts first for sans-serif text in a language ("zh-cn", "en").
std::string FirstSansSerifFamilyForLanguage(const char* language);

// names with each family that no installed face carries replaced by fontconfig's match for it, then
// the families fontconfig sorts first for sans-serif in Chinese (zh-cn) and English; a name already
// in the list is not repeated.
std::vector<std::string> ResolveFallbackFontFamilies(const std::vector<std::string>& names);
