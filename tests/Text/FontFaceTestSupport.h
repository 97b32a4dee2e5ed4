#pragma once
// Shared by the font tests: the installed fonts they render and a started font engine.

#include "Runtime/Text/FontEngine.h"

#include <string>
#include <vector>

namespace facetest
{
extern const char* const kLiberationSansPath;
extern const char* const kLiberationSansBoldPath;
extern const char* const kWenQuanYiPath;

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Starts the font engine over the given font folders (null: the machine's installed folders) and
// cleans it up again, with the shell hooks and a running engine put back.
class ScopedFontEngine
{
public:
    explicit ScopedFontEngine(const char* const* fontFolders = nullptr);
    ~ScopedFontEngine();
    ScopedFontEngine(const ScopedFontEngine&) = delete;
    ScopedFontEngine& operator=(const ScopedFontEngine&) = delete;

private:
    OSFontShellHooks m_PreviousHooks;
    bool m_WasStarted;
};

// A font's own data with its faces opened, as a dynamic font holds them.
struct LoadedFontData
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> names;
    FontFaceMap faces;

    explicit LoadedFontData(const std::string& path, std::vector<std::string> fontNames = {});
    ~LoadedFontData() { DestroyFontFaceMap(faces); }
    LoadedFontData(const LoadedFontData&) = delete;
    LoadedFontData& operator=(const LoadedFontData&) = delete;

    GlyphFaceSource Source(int fontSize, int renderingMode = 0);
};
}
