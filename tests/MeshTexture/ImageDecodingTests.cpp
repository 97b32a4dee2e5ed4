// PNG and JPEG bytes decoded into images and images written as PNG, against what ImageMagick's convert and libjpeg-turbo's
// djpeg make of the same files: fixtures written here (by zlib, convert and cjpeg), rows compared
// bottom first; cut, damaged and unsupported data fails and keeps the image it was given.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Image/ImageDecoding.h"
#include "Runtime/MeshTexture/Image/ImageEncoding.h"
#include "Runtime/MeshTexture/Image/JpegMemorySource.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace ovrintest
{
namespace
{
using Bytes = std::vector<uint8_t>;

// Each test gets a temporary folder for its fixtures. A test writes or generates a file, decodes
// its bytes with the engine, gives the same file to an external tool, and compares both as rows
// stored bottom first. The Reference helpers turn the tool's output into the engine's channel and
// row order. The external programs must be installed: a command that fails is reported by Run.
class ImageDecodingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/ovrin-image-decoding-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    // Also runs when SetUp failed; m_Folder is then still empty and rm gets no path.
    void TearDown() override { std::system(("rm -rf " + m_Folder).c_str()); }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

    // djpeg exits with 2 after a warning: cut files still give their image.
    static Bytes Run(const std::string& command, bool warningsAllowed = false)
    {
        Bytes out;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return out;
        uint8_t buffer[65536];
        size_t n;
        // Reads blocks until the pipe ends, since the output is binary and may be larger than one
        // buffer. Only then does pclose wait for the command and give its exit status.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        const int status = pclose(pipe);
        EXPECT_TRUE(status == 0 || (warningsAllowed && WIFEXITED(status) && WEXITSTATUS(status) == 2)) << command;
        return out;
    }
    static Bytes Read(const std::string& path)
    {
        // A file that cannot be opened gives an empty result, which the decoders and comparisons
        // then fail on.
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const Bytes& bytes)
    {
        // The stream is closed at the end of this statement, so a command started next sees the
        // whole file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // convert's RGBA of a PNG as ARGB32 rows bottom first.
    Bytes ReferenceARGB(const std::string& png, int width, int height)
    {
        // Raw rgba output has no header, so the sizes must come from the caller; the length check
        // below catches a wrong one.
        const Bytes rgba = Run("convert " + png + " -depth 8 rgba:-");
        Bytes argb(rgba.size());
        EXPECT_EQ(rgba.size(), static_cast<size_t>(width * height * 4));
        for (int y = 0; y < height && rgba.size() == argb.size(); ++y)
            for (int x = 0; x < width; ++x)
            {
                // Flips the rows and moves alpha to the front. In a 5x3 image the top row (y = 0)
                // goes to row 2, so its first pixel lands at index 10, as alpha, red, green, blue.
                const uint8_t* in = &rgba[static_cast<size_t>((y * width + x) * 4)];
                uint8_t* out = &argb[static_cast<size_t>(((height - 1 - y) * width + x) * 4)];
                out[0] = in[3], out[1] = in[0], out[2] = in[1], out[3] = in[2];
            }
        return argb;
    }

    // djpeg's PPM or PGM of a JPEG as RGB24 rows bottom first.
    Bytes ReferenceRGB(const std::string& jpeg, int& width, int& height)
    {
        // The exit status for warnings is accepted because cut files are decoded here as well; the
        // warning text itself is dropped.
        const Bytes pnm = Run("djpeg -ppm " + jpeg + " 2>/dev/null", true);
        int maxValue = 0, consumed = 0;
        char kind[3] = {};
        // %n stores the length of the header read so far and does not count towards the result,
        // hence 4 for the four values before it.
        if (std::sscanf(reinterpret_cast<const char*>(pnm.data()), "%2s %d %d %d%n", kind, &width, &height, &maxValue, &consumed) != 4)
            return {};
        const bool grey = std::string(kind) == "P5";
        // One whitespace byte separates the header from the pixels. For "P6\n37 21\n255\n"
        // consumed is 12, and the pixels start at byte 13.
        const uint8_t* pixels = pnm.data() + consumed + 1;
        // A P5 file has one byte per pixel, which is repeated into all three channels to match the
        // engine's RGB24 output for grey files.
        Bytes rgb(static_cast<size_t>(width * height * 3));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[static_cast<size_t>(((height - 1 - y) * width + x) * 3 + c)] =
                        grey ? pixels[y * width + x] : pixels[(y * width + x) * 3 + c];
        return rgb;
    }

    // Takes whole rows by their stride. The comparisons with the tools' output therefore also
    // require rows without padding.
    static Bytes Pixels(const ImageBuffer& image)
    {
        return Bytes(image.GetImageData(), image.GetImageData() + static_cast<size_t>(image.GetRowBytes()) * image.GetHeight());
    }

    std::string m_Folder;
};

// A PNG written chunk by chunk: its rows filtered with filter 0.
void AppendChunk(Bytes& png, const char* type, const Bytes& data)
{
    // The length counts the data alone, while the checksum covers the type and the data. That is
    // why both are gathered in body first. For the empty end chunk the length is 0 and the
    // checksum runs over the four type letters.
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(length >> shift));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<uint8_t>(crc >> shift));
}

// Most significant byte first, as PNG stores its numbers: 45455 becomes 0, 0, 0xB1, 0x8F.
Bytes BigEndian(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

// The caller supplies rows that are already packed to the bit depth and start with their filter
// byte; nothing here checks them against the width and height.
Bytes MakePNG(int width, int height, int bitDepth, int colourType, const Bytes& rows,
              const std::vector<std::pair<const char*, Bytes>>& extra)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header = BigEndian(static_cast<uint32_t>(width));
    const Bytes h = BigEndian(static_cast<uint32_t>(height));
    header.insert(header.end(), h.begin(), h.end());
    // The three zeros are the compression method, the filter method and no interlacing.
    header.insert(header.end(), {static_cast<uint8_t>(bitDepth), static_cast<uint8_t>(colourType), 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    // The extra chunks go between the header and the pixel data, where a palette, its transparency
    // and the gamma have to be, in the order given: PLTE before tRNS.
    for (const auto& chunk : extra)
        AppendChunk(png, chunk.first, chunk.second);
    // compress needs room for the worst case and then sets packedSize to the length it used.
    // Without the resize the chunk would end in unused bytes.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

TEST_F(ImageDecodingTest, PNGFixturesDecodeAsConvertReadsThem)
{
    // Palette of four with a transparency chunk for the first three; 2-bit indices, 5x3.
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250};
    Bytes indexRows;
    for (int y = 0; y < 3; ++y)
    {
        indexRows.push_back(0);
        // Four 2-bit indices fill a byte from the top: y, 1, 2, 3. For y = 2 that is 0x9B. The
        // fifth pixel takes the two top bits of the next byte, and the other six are padding.
        indexRows.push_back(static_cast<uint8_t>((y << 6) | (1 << 4) | (2 << 2) | 3));
        indexRows.push_back(static_cast<uint8_t>(y << 6));
    }
    Write(Path("palette.png"), MakePNG(5, 3, 2, 3, indexRows, {{"PLTE", palette}, {"tRNS", {0, 128, 255}}}));

    // 16-bit grey of 3x2, values k x 257 so that every 8-bit reduction agrees.
    Bytes greyRows;
    for (int y = 0; y < 2; ++y)
    {
        // Each sample is one byte written twice: k = 45 is stored as 2D 2D, which is 11565 = 45 x
        // 257. The largest k is 205, so none overflows.
        greyRows.push_back(0);
        for (int x = 0; x < 3; ++x)
            greyRows.insert(greyRows.end(), 2, static_cast<uint8_t>(40 * (y * 3 + x) + 5));
    }
    Write(Path("grey16.png"), MakePNG(3, 2, 16, 0, greyRows, {}));

    // Interlaced and with alpha, from convert itself.
    Run("convert -size 13x9 gradient:red-blue -alpha set -channel A -evaluate set 60% +channel -depth 8 -interlace PNG -define png:exclude-chunks=gAMA,cHRM " +
        Path("interlaced.png"));

    struct Case
    {
        const char* name;
        int width, height;
    };
    for (const Case& c : {Case{"palette.png", 5, 3}, Case{"grey16.png", 3, 2}, Case{"interlaced.png", 13, 9}})
    {
        const Bytes file = Read(Path(c.name));
        ImageBuffer image;
        ASSERT_TRUE(DecodePNGImage(file.data(), file.size(), image)) << c.name;
        EXPECT_EQ(image.GetFormat(), kTexFormatARGB32);
        ASSERT_EQ(image.GetWidth(), c.width) << c.name;
        ASSERT_EQ(image.GetHeight(), c.height) << c.name;
        EXPECT_EQ(Pixels(image), ReferenceARGB(Path(c.name), c.width, c.height)) << c.name;
    }
    // The palette's alpha, and grey with equal colour bytes and opaque alpha, in place.
    const Bytes palettePng = Read(Path("palette.png"));
    ImageBuffer image;
    ASSERT_TRUE(DecodePNGImage(palettePng.data(), palettePng.size(), image));
    // Rows are stored bottom first, so the top row of three starts at pixel 2 x 5 = 10. Its index
    // 0 is fully transparent yet keeps its red. Pixel 13 has index 3, for which the transparency
    // chunk has no entry.
    EXPECT_EQ((Bytes(image.GetImageData() + 10 * 4, image.GetImageData() + 11 * 4)), (Bytes{0, 255, 0, 0}));   // top row, index 0
    EXPECT_EQ((Bytes(image.GetImageData() + 13 * 4, image.GetImageData() + 14 * 4)), (Bytes{255, 250, 250, 250})); // index 3: opaque
}

TEST_F(ImageDecodingTest, PNGGammaIsCorrectedForAScreenGammaOfTwo)
{
    // A gAMA of 1 / 2.2 shown at 2.0: v' = 255 (v / 255)^(1 / (0.45455 x 2.0)).
    Bytes rows = {0};
    for (int x = 0; x < 4; ++x)
        rows.insert(rows.end(), 3, static_cast<uint8_t>(x * 80));
    // The chunk holds the gamma times 100000, so 45455 stands for 0.45455.
    const Bytes png = MakePNG(4, 1, 8, 2, rows, {{"gAMA", BigEndian(45455)}});
    ImageBuffer image;
    ASSERT_TRUE(DecodePNGImage(png.data(), png.size(), image));
    for (int x = 0; x < 4; ++x)
    {
        // The exponent is about 1.1, which darkens the middle values: 80 becomes about 71, while 0
        // stays 0. Rounding is allowed for with a tolerance of one step.
        const double expected = 255.0 * std::pow(x * 80 / 255.0, 1.0 / (0.45455 * 2.0));
        EXPECT_NEAR(image.GetImageData()[x * 4 + 1], expected, 1.0) << x;
        EXPECT_EQ(image.GetImageData()[x * 4], 255);
    }
}

TEST_F(ImageDecodingTest, CutAndDamagedPNGFailAndKeepTheImage)
{
    Bytes rows;
    for (int y = 0; y < 16; ++y)
    {
        rows.push_back(0);
        for (int x = 0; x < 16 * 3; ++x)
            rows.push_back(static_cast<uint8_t>(x * 7 + y * 13));
    }
    const Bytes png = MakePNG(16, 16, 8, 2, rows, {});
    ImageBuffer image(2, 2, kTexFormatRGBA32);
    // A failed decode must leave the target alone. Comparing the pointer shows that the buffer was
    // not even replaced by an equal one.
    uint8_t* kept = image.GetImageData();
    // The cuts fall inside the 8-byte signature, right after it, inside the header chunk, and
    // halfway. The last three are counted from the end, where the end chunk takes 12 bytes: 13
    // also removes a byte of the checksum before it, 12 removes just the end chunk, and 1 breaks
    // its checksum.
    for (size_t cut : {size_t(7), size_t(8), size_t(30), png.size() / 2, png.size() - 13, png.size() - 12, png.size() - 1})
    {
        // Cut data sits in a buffer of exactly its size, so a read past it is caught.
        const Bytes part(png.begin(), png.begin() + static_cast<ptrdiff_t>(cut));
        LogCapture log;
        EXPECT_FALSE(DecodePNGImage(part.data(), part.size(), image)) << cut;
        EXPECT_EQ(image.GetImageData(), kept) << cut;
        EXPECT_EQ(image.GetWidth(), 2);
    }
    // Bytes after the end chunk are left alone, as libpng leaves them.
    Bytes trailing = png;
    trailing.insert(trailing.end(), {1, 2, 3});
    ImageBuffer withTrailing;
    EXPECT_TRUE(DecodePNGImage(trailing.data(), trailing.size(), withTrailing));
    EXPECT_EQ(withTrailing.GetWidth(), 16);

    Bytes damaged = png;
    damaged[40] ^= 0xFF; // inside the compressed rows: a CRC error
    LogCapture log;
    EXPECT_FALSE(DecodePNGImage(damaged.data(), damaged.size(), image));
    EXPECT_TRUE(log.HasMessageContaining("PNG image cannot be decoded"));
    EXPECT_EQ(image.GetImageData(), kept);

    // Sides above the limit are refused before any row is read.
    const Bytes wide = MakePNG(10001, 1, 1, 0, Bytes(1 + 1251, 0), {});
    EXPECT_FALSE(DecodePNGImage(wide.data(), wide.size(), image));
    EXPECT_EQ(image.GetImageData(), kept);
    const Bytes limit = MakePNG(10000, 1, 1, 0, Bytes(1 + 1250, 0), {});
    // This success replaces the image's pixels, so kept must not be compared after it.
    EXPECT_TRUE(DecodePNGImage(limit.data(), limit.size(), image));
}

TEST_F(ImageDecodingTest, JPEGFixturesDecodeAsDjpegDoes)
{
    // A smooth 37x21 image written as PPM.
    std::string ppm = "P6\n37 21\n255\n";
    // The largest values are 36 x 7 = 252, 20 x 12 = 240 and 56 x 4 = 224, so no channel wraps and
    // the gradients stay smooth. Neither side is a multiple of 8, so the blocks at the right and
    // top or bottom edges are only partly used.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ppm += {static_cast<char>(x * 7), static_cast<char>(y * 12), static_cast<char>((x + y) * 4)};
    Write(Path("source.ppm"), Bytes(ppm.begin(), ppm.end()));
    Run("cjpeg -quality 90 " + Path("source.ppm") + " > " + Path("baseline.jpg"));
    Run("cjpeg -progressive " + Path("source.ppm") + " > " + Path("progressive.jpg"));
    Run("cjpeg -grayscale " + Path("source.ppm") + " > " + Path("grey.jpg"));
    for (const char* name : {"baseline.jpg", "progressive.jpg", "grey.jpg"})
    {
        const Bytes file = Read(Path(name));
        ImageBuffer image;
        LogCapture log;
        ASSERT_TRUE(DecodeJPEGImage(file.data(), file.size(), image)) << name;
        // An intact file must decode without a single message; only the cut files below may warn.
        EXPECT_EQ(log.EntryCount(), 0u) << name;
        int width = 0, height = 0;
        const Bytes expected = ReferenceRGB(Path(name), width, height);
        EXPECT_EQ(image.GetFormat(), kTexFormatRGB24);
        ASSERT_EQ(image.GetWidth(), width);
        ASSERT_EQ(image.GetHeight(), height);
        // Compared byte for byte with no tolerance, so a different choice of transform or
        // upsampling in the decoder would show here.
        EXPECT_EQ(Pixels(image), expected) << name;
    }
    // Cut files end at an inserted marker with a warning, as djpeg's own reader does.
    for (const char* name : {"baseline.jpg", "progressive.jpg"})
    {
        const Bytes file = Read(Path(name));
        // Halfway through the last scan's data.
        size_t scan = file.size() - 2;
        while (scan > 0 && !(file[scan] == 0xFF && file[scan + 1] == 0xDA))
            --scan;
        ASSERT_GT(scan, 0u) << name;
        // Keeps everything up to the marker and half of what follows. The headers stay whole, so
        // the decoder knows the size and can still deliver a full image.
        const Bytes cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(scan + (file.size() - scan) / 2));
        Write(Path(std::string("cut-") + name), cut);
        ImageBuffer image;
        LogCapture log;
        ASSERT_TRUE(DecodeJPEGImage(cut.data(), cut.size(), image)) << name;
        EXPECT_TRUE(log.HasMessageContaining("Premature end of JPEG file")) << name;
        int width = 0, height = 0;
        EXPECT_EQ(Pixels(image), ReferenceRGB(Path(std::string("cut-") + name), width, height)) << name;
    }
}

TEST_F(ImageDecodingTest, CMYKAndDamagedJPEGFailAndKeepTheImage)
{
    Run("convert -size 8x8 xc:orange -colorspace CMYK " + Path("cmyk.jpg"));
    const Bytes cmyk = Read(Path("cmyk.jpg"));
    // A small image in another format than the decoder's output, so a change to the target would
    // be noticed.
    ImageBuffer image(1, 1, kTexFormatAlpha8);
    uint8_t* kept = image.GetImageData();
    LogCapture log;
    EXPECT_FALSE(DecodeJPEGImage(cmyk.data(), cmyk.size(), image));
    EXPECT_TRUE(log.HasMessageContaining("images of 4 components are not supported"));
    EXPECT_EQ(image.GetImageData(), kept);

    // A start marker and a segment that declares 16 bytes, of which only the first four are there.
    // The second call below passes just the start marker.
    const Bytes notJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'};
    EXPECT_FALSE(DecodeJPEGImage(notJpeg.data(), notJpeg.size(), image));
    EXPECT_FALSE(DecodeJPEGImage(notJpeg.data(), 2, image));
    EXPECT_EQ(image.GetImageData(), kept);
}

TEST_F(ImageDecodingTest, MemorySourceSkipsAcrossItsEndWithOneWarningPerRefill)
{
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    // The standard handler counts warnings in num_warnings without stopping, which is what the
    // checks below read. No decoding takes place; the source's functions are called directly.
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    const uint8_t data[3] = {1, 2, 3};
    SetJpegMemorySource(&decompressor, data, 3);
    jpeg_source_mgr* source = decompressor.src;
    (*source->skip_input_data)(&decompressor, 2);
    // Skipping inside the data only moves forward: 3 - 2 leaves one byte and needs no refill.
    EXPECT_EQ(source->bytes_in_buffer, 1u);
    EXPECT_EQ(errors.num_warnings, 0);
    SetJpegMemorySource(&decompressor, data, 3);
    EXPECT_EQ(decompressor.src, source) << "the record is reused";
    (*source->skip_input_data)(&decompressor, 5);
    // Skipping 5 of 3 bytes uses up the data, refills once with a two-byte marker and skips that
    // too: 3 + 2 = 5, so nothing remains and one warning is counted.
    EXPECT_EQ(errors.num_warnings, 1);
    EXPECT_EQ(source->bytes_in_buffer, 0u);
    (*source->fill_input_buffer)(&decompressor);
    EXPECT_EQ(errors.num_warnings, 2);
    // At the end of the data a refill supplies FF D9, the end-of-image marker, so a decoder can
    // finish a cut file instead of waiting for more.
    ASSERT_EQ(source->bytes_in_buffer, 2u);
    EXPECT_EQ(source->next_input_byte[0], 0xFF);
    EXPECT_EQ(source->next_input_byte[1], 0xD9);
    jpeg_destroy_decompress(&decompressor);
}
TEST_F(ImageDecodingTest, WrittenPNGsAreCleanAndReadBackEqual)
{
    struct Case
    {
        int format;
        uint8_t colourType; // of the written file
    };
    // Type 2 is RGB and type 6 is RGB with alpha. Formats without an alpha channel give 2; the
    // others give 6, Alpha8 among them, since the file then carries colour as well.
    const Case cases[] = {{kTexFormatRGB24, 2},  {kTexFormatBGR24, 2},   {kTexFormatRGB565, 2}, {kTexFormatARGB32, 6},
                          {kTexFormatRGBA32, 6}, {kTexFormatBGRA32, 6},  {kTexFormatAlpha8, 6}, {kTexFormatARGB4444, 6}};
    for (const Case& c : cases)
    {
        // 5x3 of varied pixels, and the same pixels as ARGB32 for the comparison.
        ImageBuffer image(5, 3, c.format), expected(5, 3, kTexFormatARGB32);
        for (int i = 0; i < image.GetRowBytes() * 3; ++i)
            image.GetImageData()[i] = static_cast<uint8_t>(i * 29 + 3);
        // Must follow the fill: the conversion copies the pixels as they are now, and the decoded
        // file is compared with this copy.
        expected.BlitImage(image);
        std::vector<uint8_t> png;
        ASSERT_TRUE(EncodeImageAsPNG(image, png)) << c.format;
        // The next checks read bytes 24 and 25. These follow the signature (8), the chunk length
        // and type (8) and the width and height (8), and hold the bit depth and the colour type.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[24], 8) << c.format;
        EXPECT_EQ(png[25], c.colourType) << c.format;
        const std::string path = Path("written-" + std::to_string(c.format) + ".png");
        ASSERT_TRUE(WriteImageToPNGFile(image, path));
        // The file writer and the in-memory encoder have to produce identical bytes.
        EXPECT_EQ(Read(path), png);
        // Both tools check the file independently; Run fails the test if either exits with an
        // error.
        Run("pngcheck -q " + path);
        Run("pngfix --quiet " + path);
        ImageBuffer back;
        ASSERT_TRUE(DecodePNGImage(png.data(), png.size(), back)) << c.format;
        EXPECT_EQ(Pixels(back), Pixels(expected)) << c.format;
    }
    // A BGR24 pixel keeps its red where red was: the first file byte of the top row is red.
    const uint8_t bgr[3] = {0x11, 0x22, 0x33};
    std::vector<uint8_t> png;
    // The reference wraps the three bytes in place with a row length of 3. It takes a non-const
    // pointer, hence the cast, although encoding only reads them.
    ASSERT_TRUE(EncodeImageAsPNG(ImageReference(1, 1, 3, kTexFormatBGR24, const_cast<uint8_t*>(bgr)), png));
    Write(Path("bgr.png"), png);
    EXPECT_EQ(Run("convert " + Path("bgr.png") + " rgb:-"), (Bytes{0x33, 0x22, 0x11}));
    // RGB565 widens with zero low bits: red and blue 29 and green 58 are written as 232 (29 << 3 and
    // 58 << 2), not with their bits repeated (239, 235).
    const uint8_t rgb565[2] = {0x5D, 0xEF};
    ASSERT_TRUE(EncodeImageAsPNG(ImageReference(1, 1, 2, kTexFormatRGB565, const_cast<uint8_t*>(rgb565)), png));
    Write(Path("rgb565.png"), png);
    EXPECT_EQ(Run("convert " + Path("rgb565.png") + " rgb:-"), (Bytes{232, 232, 232}));

    // A default reference has no pixels. The call must fail and also empty the output, which still
    // holds the previous PNG.
    EXPECT_FALSE(EncodeImageAsPNG(ImageReference(), png));
    EXPECT_TRUE(png.empty());
}
}
}
