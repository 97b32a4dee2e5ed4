/*
 * Gives font tests a font engine that scans chosen folders, faces loaded from a file, and
 * reference results to hold the engine's output against. The references come from outside it: line
 * metrics from a separate FreeType library, advances from hb-shape, and pictures from ImageMagick
 * and hb-view, run as shell commands. A glyph bitmap becomes a GreyImage, both pictures are
 * trimmed, padded to one size and blurred, and ImageMagick's compare scores them. Pictures travel
 * as PGM files with fixed names in the caller's temporary folder, so comparisons that share a
 * folder must run one after another.
 */
#include "tests/Text/FontFaceTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

namespace facetest
{
const char* const kLiberationSansPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* const kLiberationSansBoldPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
const char* const kWenQuanYiPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace
{
// TestFontFolders takes no argument, so the list reaches it through this variable. Only the
// pointer is kept: the caller's array must stay alive while the hook can be called.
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
    // Starting from a copy of the present hooks changes the search path hook alone. The folder
    // list is stored and the hooks are set before the engine starts, so the start already sees
    // them.
    OSFontShellHooks hooks = m_PreviousHooks;
    s_TestFontFolders = fontFolders;
    hooks.fontSearchPaths = fontFolders != nullptr ? TestFontFolders : nullptr;
    SetOSFontShellHooks(hooks);
    InitializeFontEngine();
}

ScopedFontEngine::~ScopedFontEngine()
{
    // The hooks go back between stop and start, so a restarted engine runs on the previous ones.
    // An engine that was not running before the scope stays stopped.
    CleanupFontEngine();
    SetOSFontShellHooks(m_PreviousHooks);
    if (m_WasStarted)
        InitializeFontEngine();
}

// Scales the face's own font units to the size. With 2048 units per em, a height of 2355 and an
// ascender of 1854, size 16 gives a line spacing of about 18.40 and an ascent of about 14.48. If
// the library or the face cannot be opened, the metrics come back as constructed.
FaceLineMetrics FaceMetrics(const std::string& path, int faceIndex, int size)
{
    FaceLineMetrics metrics;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return metrics;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), faceIndex, &face) == 0)
    {
        const float perUnit = float(size) / float(face->units_per_EM);
        metrics.lineSpacing = float(face->height) * perUnit;
        metrics.ascent = float(face->ascender) * perUnit;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return metrics;
}

LoadedFontData::LoadedFontData(const std::string& path, std::vector<std::string> fontNames)
    : bytes(ReadFileBytes(path)), names(std::move(fontNames))
{
    // The parameter has been moved from by now, so the member names is what gets passed.
    LoadFontFacesFromMemory(bytes.data(), bytes.size(), names, faces);
}

// The source points at this object's faces and names and copies neither, so the object must
// outlive it.
GlyphFaceSource LoadedFontData::Source(int fontSize, int renderingMode)
{
    GlyphFaceSource source;
    source.faceMap = &faces;
    source.fontNames = &names;
    source.fontSize = fontSize;
    source.renderingMode = renderingMode;
    return source;
}

namespace
{
// The smallest rectangle holding every non-zero pixel.
GreyImage Trimmed(const GreyImage& image)
{
    // The bounds start inside out, so the first non-zero pixel sets all four. If none is found,
    // right stays -1, which marks a wholly black image.
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[y * image.width + x] != 0)
            {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    GreyImage trimmed;
    if (right < 0)
        return trimmed;
    // Both bounds are inclusive, hence the 1: columns 2 to 4 make a width of 3.
    trimmed.width = right - left + 1;
    trimmed.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            trimmed.pixels.push_back(image.pixels[y * image.width + x]);
    return trimmed;
}

// The image on a black canvas of that size, offset by (dx, dy).
GreyImage PaddedTo(const GreyImage& image, int width, int height, int dx, int dy)
{
    // The offset image must fit the canvas, as the row copies below check no bounds.
    GreyImage padded{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[y * image.width], image.width, &padded.pixels[(y + dy) * width + dx]);
    return padded;
}

// A 3 x 3 box blur: two rasterisations of one outline differ mostly in where their edges fall within
// a pixel, which the blur spreads over neighbours instead of counting as whole-pixel errors.
GreyImage Blurred(const GreyImage& image)
{
    GreyImage blurred = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            // Sums are read from the untouched input, so pixels already blurred do not feed into
            // later ones.
            int sum = 0;
            for (int v = -1; v <= 1; ++v)
                for (int u = -1; u <= 1; ++u)
                {
                    const int sx = x + u, sy = y + v;
                    if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                        sum += image.pixels[sy * image.width + sx];
                }
            // The divisor stays 9 at the borders, so pixels outside the image count as black. A
            // lone pixel of 255 becomes 28 in each of the nine pixels around it, if the image has
            // a margin to hold them.
            blurred.pixels[y * image.width + x] = static_cast<uint8_t>(sum / 9);
        }
    return blurred;
}

void WritePgm(const std::string& path, const GreyImage& image)
{
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
}

GreyImage ReadPgm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    // Read only to get past it. One byte per pixel is assumed, which -depth 8 in the convert
    // commands provides.
    int maximum = 0;
    GreyImage image;
    in >> magic >> image.width >> image.height >> maximum;
    // Exactly one whitespace byte parts the header from the pixels, and the extraction above stops
    // before it. Left unread, it would shift every pixel by one.
    in.get();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    return image;
}

// ImageMagick's label: of the character, white on black, trimmed.
GreyImage ImageMagickLabel(const ovrintest::TemporaryFolder& folder, const std::string& fontPath, int size,
                           const std::string& text)
{
    const std::string path = folder.File("label.pgm");
    // At a density of 72 a point is one pixel, so the point size equals the pixel size. After the
    // trim, +repage drops the old canvas offset.
    ovrintest::RunCommandOutput("convert -background black -fill white -font '" + fontPath + "' -pointsize " +
                                std::to_string(size) + " -density 72 'label:" + text + "' -trim +repage -depth 8 '" +
                                path + "' 2>&1");
    return ReadPgm(path);
}

// compare -metric RMSE of two images of one size: the normalised value it prints.
double CompareRmse(const ovrintest::TemporaryFolder& folder, const GreyImage& a, const GreyImage& b)
{
    WritePgm(folder.File("a.pgm"), a);
    WritePgm(folder.File("b.pgm"), b);
    // The metric is printed on the error stream, hence 2>&1, in the form "1285 (0.0196)". The
    // value in parentheses is the normalised one, and null: discards the difference picture.
    const std::string output = ovrintest::RunCommandOutput("compare -metric RMSE '" + folder.File("a.pgm") + "' '" +
                                                           folder.File("b.pgm") + "' null: 2>&1");
    const size_t open = output.find('(');
    // Output without a parenthesis scores 1.0, the worst value, so a failed command does not pass
    // for a match.
    return open == std::string::npos ? 1.0 : std::stod(output.substr(open + 1));
}

} // namespace

// Code points of UTF-8 text.
std::vector<uint32_t> CodePoints(const std::string& text)
{
    std::vector<uint32_t> result;
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits, and each following byte adds six. For E4 B8
        // AD the length is 3 and the mask 0x0F, so c goes 0x4, 0x138, 0x4E2D. The text must be
        // well-formed UTF-8.
        uint32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        result.push_back(c);
        i += length;
    }
    return result;
}

// The advances hb-shape gives the text on that file and face at a pixel size, kerning off.
std::vector<int> HarfBuzzAdvances(const std::string& path, int faceIndex, int size, const std::string& text)
{
    const std::string command = "hb-shape --face-index=" + std::to_string(faceIndex) +
                                " --font-size=" + std::to_string(size) +
                                " --features=-kern --no-glyph-names --no-clusters '" + path +
                                "' '" + text + "' 2>&1";
    const std::string output = ovrintest::RunCommandOutput(command);
    std::vector<int> advances;
    // Glyphs are printed like [36+11|37+11], with the advance after the plus sign, so this yields
    // 11 and 11.
    const std::regex advance("\\+(-?[0-9]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), advance); it != std::sregex_iterator(); ++it)
        advances.push_back(std::stoi((*it)[1]));
    return advances;
}

GreyImage BitmapImage(const uint8_t* bytes, const CharacterBitmap& bitmap)
{
    GreyImage image{static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), {}};
    // Rows start pitch bytes apart but only width bytes are kept. With a width of 5 and a pitch of
    // 8, row 2 is bytes 16 to 20.
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        image.pixels.insert(image.pixels.end(), bytes + y * bitmap.pitch, bytes + y * bitmap.pitch + bitmap.width);
    return image;
}

double RmseAgainstImageMagickLabel(const ovrintest::TemporaryFolder& folder, const GreyImage& image,
                                   const std::string& fontPath, int size, const std::string& text, int* widthDifference,
                                   int* heightDifference)
{
    return RmseAgainstReference(folder, image, ImageMagickLabel(folder, fontPath, size, text),
                                widthDifference, heightDifference);
}

double RmseAgainstReference(const ovrintest::TemporaryFolder& folder, const GreyImage& image,
                            const GreyImage& reference, int* widthDifference, int* heightDifference)
{
    // Trimming discards where the glyph sat in its image, so only shape and size are compared.
    const GreyImage ours = Trimmed(image);
    const GreyImage theirs = Trimmed(reference);
    *widthDifference = std::abs(ours.width - theirs.width);
    *heightDifference = std::abs(ours.height - theirs.height);
    // Two blank images also score 1.0, not a match. The size differences are already written by
    // then.
    if (theirs.width == 0 || ours.width == 0)
        return 1.0;
    // One pixel of margin for the blur; where the trimmed sizes differ, the placement that fits best.
    const int width = std::max(ours.width, theirs.width) + 2, height = std::max(ours.height, theirs.height) + 2;
    // If ours is 10 wide and theirs 12, the canvas is 14 wide and the first loops try ours at dx
    // 0, 1 and 2. Each placement runs compare once, so the cost grows with the size difference.
    double rmse = 1.0;
    for (int dx = 0; dx <= width - 2 - ours.width; ++dx)
        for (int dy = 0; dy <= height - 2 - ours.height; ++dy)
            rmse = std::min(rmse, CompareRmse(folder, Blurred(PaddedTo(ours, width, height, 1 + dx, 1 + dy)),
                                              Blurred(PaddedTo(theirs, width, height, 1, 1))));
    // The same search with the reference moving, for the axes on which it is the smaller one.
    for (int dx = 0; dx <= width - 2 - theirs.width; ++dx)
        for (int dy = 0; dy <= height - 2 - theirs.height; ++dy)
            rmse = std::min(rmse, CompareRmse(folder, Blurred(PaddedTo(ours, width, height, 1, 1)),
                                              Blurred(PaddedTo(theirs, width, height, 1 + dx, 1 + dy))));
    return rmse;
}

GreyImage HarfBuzzView(const ovrintest::TemporaryFolder& folder, const std::string& fontPath, int faceIndex,
                       int size, const std::string& text)
{
    const std::string png = folder.File("hb-view.png"), pgm = folder.File("hb-view.pgm");
    ovrintest::RunCommandOutput("hb-view --face-index=" + std::to_string(faceIndex) +
                                " --font-size=" + std::to_string(size) +
                                " --margin=0 --features='-kern,-liga' --background=000000 "
                                "--foreground=FFFFFF --output-format=png --output-file='" +
                                png + "' '" + fontPath + "' '" + text + "' 2>&1");
    // hb-view writes a PNG here, while ReadPgm needs 8-bit grey PGM.
    ovrintest::RunCommandOutput("convert '" + png + "' -colorspace Gray -depth 8 '" + pgm + "' 2>&1");
    return Trimmed(ReadPgm(pgm));
}
}
