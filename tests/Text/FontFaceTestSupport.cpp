#include "tests/Text/FontFaceTestSupport.h"

#include <fstream>
#include <iterator>

namespace facetest
{
const char* const kLiberationSansPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* const kLiberationSansBoldPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
const char* const kWenQuanYiPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace
{
const char* const* s_TestFontFolders = nullptr;
const char* const* TestFontFolders()
{
    return s_TestFontFolders;
}
} // namespace

// An engine the test start-up began is stopped for the scope and started again after it, so each
// scope scans its own folders.
ScopedFontEngine::ScopedFontEngine(const char* const* fontFolders)
    : m_PreviousHooks(GetOSFontShellHooks()), m_WasStarted(GetFontEngineState().freeTypeStarted)
{
    if (m_WasStarted)
        CleanupFontEngine();
    OSFontShellHooks hooks = m_PreviousHooks;
    s_TestFontFolders = fontFolders;
    hooks.fontSearchPaths = fontFolders != nullptr ? TestFontFolders : nullptr;
    SetOSFontShellHooks(hooks);
    InitializeFontEngine();
}

ScopedFontEngine::~ScopedFontEngine()
{
    CleanupFontEngine();
    SetOSFontShellHooks(m_PreviousHooks);
    if (m_WasStarted)
        InitializeFontEngine();
}

LoadedFontData::LoadedFontData(const std::string& path, std::vector<std::string> fontNames)
    : bytes(ReadFileBytes(path)), names(std::move(fontNames))
{
    LoadFontFacesFromMemory(bytes.data(), bytes.size(), names, faces);
}

GlyphFaceSource LoadedFontData::Source(int fontSize, int renderingMode)
{
    GlyphFaceSource source;
    source.faceMap = &faces;
    source.fontNames = &names;
    source.fontSize = fontSize;
    source.renderingMode = renderingMode;
    return source;
}
}
