#pragma once
// Shared by the font tests: the installed fonts they render and a started font engine.

#include "Runtime/Text/FontEngine.h"
#include "tests/Support/TestSupport.h"

#include <string>
#include <vector>

namespace facetest
{
extern const char* const kLiberationSansPath;
extern const char* const kLiberationSansBoldPath;
extern const char* const kWenQuanYiPath;

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Code points of UTF-8 text.
std::vector<uint32_t> CodePoints(const std::string& text);
// The advances hb-shape gives the text on that file and face at a pixel size, kerning off.
std::vector<int> HarfBuzzAdvances(const std::string& path, int faceIndex, int size, const std::string& text);

// A face's line spacing (its height) and ascender in pixels at a pixel size, as an imported font
// stores them; zero when the face does not open.
struct FaceLineMetrics
{
    float lineSpacing = 0;
    float ascent = 0;
};
FaceLineMetrics FaceMetrics(const std::string& path, int faceIndex, int size);

struct GreyImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The rendered coverage as an image of its width (the row padding left out).
GreyImage BitmapImage(const uint8_t* bytes, const CharacterBitmap& bitmap);
// RMSE (normalised, as compare -metric RMSE prints it) of ours against ImageMagick's label: of the
// same face and pixel size, both trimmed and blurred, at the placement where they fit best.
double RmseAgainstImageMagickLabel(const ovrintest::TemporaryFolder& folder, const GreyImage& ours,
                                   const std::string& fontPath, int size, const std::string& text, int* widthDifference,
                                   int* heightDifference);

// The same against any reference image (trimmed here too).
double RmseAgainstReference(const ovrintest::TemporaryFolder& folder, const GreyImage& ours,
                            const GreyImage& reference, int* widthDifference, int* heightDifference);
// hb-view of the text on that face at a pixel size, kerning and ligatures off, white on black,
// trimmed.
GreyImage HarfBuzzView(const ovrintest::TemporaryFolder& folder, const std::string& fontPath, int faceIndex,
                       int size, const std::string& text);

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
