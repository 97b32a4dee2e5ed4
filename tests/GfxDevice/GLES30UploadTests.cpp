// Texture uploads of the OpenGL ES 3.0 device: each path of the format table reads back its texels
// with no GL error; block-compressed data from ImageMagick's DDS writer, etc1tool and astcenc reads
// back what those tools decode, natively and (DXT, ETC1) through the decompression path.

#include "Runtime/GfxDevice/OpenGLES30/GLES3TextureUpload.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/TextureDataChecks.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <random>
#include <vector>

namespace ovrintest
{
namespace
{
// Uploads small textures through m_Device and compares what GL then holds with known texels, with
// another tool's decoding or with the result of a second path. The path is chosen through the
// table behind GetGraphicsCaps(), which the upload consults: a test that switches a format's
// native support writes the entry before uploading and puts the old value back afterwards. Ids
// come from NewTexture, which records them so that TearDown can delete them, and
// TextureIdMap::Query turns an id into its GL name, or 0 when the upload was refused. SampleAtLod
// draws past the device with raw GL and therefore has to invalidate the device's state before
// returning.
class GLES30UploadTest : public GLES30SceneTest
{
protected:
    // A frame of kSceneSize pixels sampling the GL texture at one level of detail with its own
    // filters, drawn by raw GL.
    std::vector<uint8_t> SampleAtLod(unsigned name, float lod)
    {
        std::string error;
        // The level of detail is written into the shader source as a literal. std::to_string gives
        // 1.25f as "1.250000", and even a whole number keeps its decimal point, which GLSL ES
        // needs because it does not convert an int to a float by itself. The coordinate is the
        // pixel centre divided by 16, so pixel 8 samples at 8.5 / 16 = 0.53.
        const std::string fragment = "#version 300 es\nprecision mediump float;\nuniform sampler2D t;\nout vec4 o;\n"
                                     "void main() { o = textureLod(t, gl_FragCoord.xy / 16.0, " +
                                     std::to_string(lod) + "); }\n";
        // The corners come from gl_VertexID alone: vertices 0, 1 and 2 land at (-1, -1), (3, -1)
        // and (-1, 3). This one triangle covers the whole clip square, so no vertex buffer or
        // attribute is needed.
        GLuint program = LinkTestProgram(
            "#version 300 es\nvoid main() { vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);"
            " gl_Position = vec4(p, 0.0, 1.0); }\n",
            fragment.c_str(), error);
        EXPECT_NE(program, 0u) << error;
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        // Blending, depth test and scissor may be left on by earlier drawing; with them off the
        // frame holds the sampled colours unchanged.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, kSceneSize, kSceneSize);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, name);
        glUniform1i(glGetUniformLocation(program, "t"), 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // The program is still current here, so GL only marks it for deletion and frees it once
        // another program takes its place.
        glDeleteProgram(program);
        // The raw calls above changed the framebuffer, program, viewport and texture bindings
        // without the device knowing. Without this it could take its own record as true and leave
        // out a bind it needs.
        m_Device->InvalidateState();
        return ReadFrame();
    }
    void TearDown() override
    {
        // Runs before the base class's TearDown, while m_Device can still take the calls. Ids
        // whose upload was refused are in the list too.
        for (TextureID texture : m_Textures)
            m_Device->DeleteTexture(texture);
        GLES30SceneTest::TearDown();
    }
    TextureID NewTexture()
    {
        // The size is read before the element is added, so the ids run 8000, 8001 and so on. The
        // list never shrinks during a test, which keeps them distinct.
        m_Textures.push_back(8000 + static_cast<TextureID>(m_Textures.size()));
        return m_Textures.back();
    }

    std::vector<TextureID> m_Textures;
};

TEST_F(GLES30UploadTest, UncompressedFormatsReadBackTheirTexels)
{
    struct Row
    {
        const char* name;
        // A plain int, because the 24-bit BGR row passes the bare number 8.
        int format;
        std::vector<uint8_t> texels; // 2 x 1
        Pixel first, second;
        // Written into the BGRA32 capability before the row's upload; false forces the converting
        // path. Rows of other formats keep the default.
        bool bgraExtension = true;
    };
    // The texels are bytes in the order of the row's own format, while first and second are the
    // RGBA values read back. ARGB32 bytes 40, 10, 20, 30 are A, R, G, B and come back as {10, 20,
    // 30, 40}. A format without alpha reads back 255 there, and Alpha8 reads back zero colours.
    const Row rows[] = {
        {"RGBA32", kTexFormatRGBA32, {10, 20, 30, 40, 50, 60, 70, 80}, {10, 20, 30, 40}, {50, 60, 70, 80}},
        {"ARGB32 converted", kTexFormatARGB32, {40, 10, 20, 30, 80, 50, 60, 70}, {10, 20, 30, 40}, {50, 60, 70, 80}},
        {"RGB24", kTexFormatRGB24, {10, 20, 30, 50, 60, 70}, {10, 20, 30, 255}, {50, 60, 70, 255}},
        {"24-bit BGR converted", 8, {30, 20, 10, 70, 60, 50}, {10, 20, 30, 255}, {50, 60, 70, 255}},
        {"Alpha8", kTexFormatAlpha8, {99, 200}, {0, 0, 0, 99}, {0, 0, 0, 200}},
        // Words 0xF18C (A F, R 1, G 8, B C) and 0x8F03; GL widens a nibble n to n * 17.
        {"ARGB4444 converted", kTexFormatARGB4444, {0x8C, 0xF1, 0x03, 0x8F}, {17, 136, 204, 255}, {255, 0, 51, 136}},
        {"RGBA4444", kTexFormatRGBA4444, {0xCF, 0x18, 0x38, 0xF0}, {17, 136, 204, 255}, {255, 0, 51, 136}},
        {"BGRA32 through the extension", kTexFormatBGRA32, {30, 20, 10, 40, 70, 60, 50, 80}, {10, 20, 30, 40},
         {50, 60, 70, 80}},
        {"BGRA32 converted", kTexFormatBGRA32, {30, 20, 10, 40, 70, 60, 50, 80}, {10, 20, 30, 40}, {50, 60, 70, 80},
         false},
    };
    // Kept so that the end of the test can restore it, since the loop overwrites the entry for
    // each row.
    const bool bgra = GetGraphicsCaps().supportsTextureFormat[kTexFormatBGRA32];
    EXPECT_TRUE(bgra) << "Mesa has the BGRA8888 extension";
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GetGraphicsCaps().supportsTextureFormat[kTexFormatBGRA32] = row.bgraExtension;
        LogCapture log;
        const TextureID texture = NewTexture();
        m_Device->UploadTexture2D(texture, 2, row.texels.data(), static_cast<int>(row.texels.size()), 2, 1,
                                  row.format, 1, 0, 0, 0, 0);
        const std::vector<uint8_t> pixels = ReadTexture(texture, 2, 1);
        EXPECT_EQ(At(pixels, 0, 0), row.first);
        EXPECT_EQ(At(pixels, 1, 0), row.second);
        // Checked in both directions: the formats that GL cannot take as they are must log a
        // conversion, and a row that goes up directly must not. BGRA32 appears on both sides,
        // depending on the row's flag.
        const bool converted = row.format == kTexFormatARGB32 || row.format == kTexFormatARGB4444 || row.format == 8 ||
                               !row.bgraExtension;
        EXPECT_EQ(log.ConsoleText().find("converting to") != std::string::npos, converted);
    }
    GetGraphicsCaps().supportsTextureFormat[kTexFormatBGRA32] = bgra;
}

TEST_F(GLES30UploadTest, SkippedLevelsAndTheLevelCountSetTheMaximumLevel)
{
    // Nine levels lead from 256 x 128 down to 1 x 1. The data holds the whole chain, including the
    // levels the upload is told to skip.
    const size_t bytes = CalculateMipChainSize(256, 128, kTexFormatRGBA32, 9);
    std::vector<uint8_t> data(bytes, 0x7F);
    const TextureID texture = NewTexture();
    m_Device->UploadTexture2D(texture, 2, data.data(), static_cast<int>(bytes), 256, 128, kTexFormatRGBA32, 9, 0, 2, 0, 1);
    GLint maxLevel = -1, width = 0, height = 0, internal = 0;
    // These queries ask about the texture bound to GL_TEXTURE_2D, so they rely on the upload
    // leaving its texture bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    // Two of the nine levels are skipped, which makes 64 x 32 the new level 0. Seven levels
    // remain, numbered 0 to 6.
    EXPECT_EQ(maxLevel, 6);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(internal, GL_SRGB8_ALPHA8) << "colour space 1 asks for sRGB";
}

TEST_F(GLES30UploadTest, DataThatDoesNotHoldTheLevelsIsRefused)
{
    struct Case
    {
        const char* name;
        int width, height, format, mips, bytes;
    };
    // Each row breaks one condition. The first states 64 bytes, which is level 0 alone (4 x 4 x
    // 4), while two levels need 64 + 16 = 80. The last has plenty of bytes, so its format is what
    // gets it refused.
    const Case cases[] = {
        {"a level short", 4, 4, kTexFormatRGBA32, 2, 64},
        {"no size", 0, 4, kTexFormatRGBA32, 1, 64},
        {"negative size", -4, 4, kTexFormatRGBA32, 1, 64},
        {"a format without a row", 4, 4, 20, 1, 1024},
    };
    std::vector<uint8_t> data(1024, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // A new id for each case, so that the query below can speak for this upload alone.
        const TextureID texture = NewTexture();
        m_Device->UploadTexture2D(texture, 2, data.data(), c.bytes, c.width, c.height, c.format, c.mips, 0, 0, 0, 0);
        EXPECT_GT(log.EntryCount(), 0u);
        EXPECT_EQ(TextureIdMap::Query(texture), 0) << "no texture was made";
    }
}

TEST_F(GLES30UploadTest, CubesVolumesAndSubRectanglesWhoseDataDoesNotHoldThemAreRefused)
{
    // A valid 4 x 4 texture, the target for the updates that must be refused. Comparing it with
    // base at the end shows that no refused update wrote part of its data.
    const TextureID flat = NewTexture();
    const std::vector<uint8_t> base(kShortFaceBytes, 0x20);
    m_Device->UploadTexture2D(flat, 2, base.data(), kShortFaceBytes, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    ExpectShortTextureDataRefused(
        *m_Device, flat, [this] { return NewTexture(); },
        [](TextureID texture) { return TextureIdMap::Query(texture) != 0; });
    EXPECT_EQ(ReadTexture(flat, 4, 4), base) << "the texture keeps its texels";
}

TEST_F(GLES30UploadTest, TheSizeLimitIsTheDevicesCapability)
{
    // Lowering the limit makes an 8 x 8 texture too large, so the test needs no huge allocation.
    // The two levels take 256 + 64 = 320 bytes.
    GetGraphicsCaps().maxTextureSize = 4;
    const std::vector<uint8_t> data(CalculateMipChainSize(8, 8, kTexFormatRGBA32, 2), 0x40);
    LogCapture log;
    const TextureID refused = NewTexture();
    m_Device->UploadTexture2D(refused, 2, data.data(), static_cast<int>(data.size()), 8, 8, kTexFormatRGBA32, 2, 0, 0,
                              0, 0);
    EXPECT_EQ(log.CountMessagesContaining("Texture upload of 8 x 8 refused: larger than the device's limit of 4"), 1u);
    EXPECT_EQ(TextureIdMap::Query(refused), 0) << "no texture was made";
    // The id can be used again because the refused 2D upload made no texture for it. The call
    // states six faces while data holds one, so the size has to be refused before the faces are
    // read.
    m_Device->UploadTextureCube(refused, data.data(), static_cast<int>(data.size() * 6), static_cast<int>(data.size()),
                                8, kTexFormatRGBA32, 2, 0, 0);
    EXPECT_EQ(log.CountMessagesContaining("larger than the device's limit of 4"), 2u);
    EXPECT_EQ(TextureIdMap::Query(refused), 0);

    // Skipping the top level leaves a base level that fits.
    const TextureID texture = NewTexture();
    m_Device->UploadTexture2D(texture, 2, data.data(), static_cast<int>(data.size()), 8, 8, kTexFormatRGBA32, 2, 0, 1,
                              0, 0);
    // The capture has been counting since the start of the test, so a total still at 2 means that
    // this upload added no refusal.
    EXPECT_EQ(log.CountMessagesContaining("refused"), 2u);
    EXPECT_EQ(ReadTexture(texture, 4, 4), std::vector<uint8_t>(64, 0x40));
}

// A file written by the test's ImageMagick.
std::vector<uint8_t> RunAndRead(const std::string& command, const std::string& path)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. If the command fails and leaves no file, the result is empty and the
    // caller's size check stops the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(path, std::ios::binary);
    // The stream buffer iterators read raw bytes; ordinary stream iterators would skip those that
    // look like white space.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(GLES30UploadTest, DXTFromImageMagickReadsBackItsDecodingNativelyAndDecompressed)
{
    struct Row
    {
        const char* compression;
        int format;
    };
    for (const Row& row : {Row{"dxt1", kTexFormatDXT1}, Row{"dxt5", kTexFormatDXT5}})
    {
        SCOPED_TRACE(row.compression);
        const std::string dds = m_Home.Path() + "/image.dds", rgba = m_Home.Path() + "/image.rgba";
        const std::string make = "convert -size 8x8 gradient:'#ff2000'-'#0040ff' -alpha set -channel A -evaluate set 60% "
                                 "+channel -define dds:compression=" + std::string(row.compression) +
                                 " -define dds:mipmaps=0 " + dds + " 2>&1";
        const std::vector<uint8_t> file = RunAndRead(make, dds);
        // A DDS file starts with a 4-byte mark and a 124-byte header. An 8 x 8 image has four
        // blocks, so DXT1 gives 128 + 32 = 160 bytes and DXT5 128 + 64 = 192. Being an ASSERT, it
        // also guards the begin() + 128 below.
        ASSERT_EQ(file.size(), 128u + CalculateImageSize(8, 8, row.format)) << "one level after the header";
        // The reference is the tool's decoding of its own compressed file, not the gradient it
        // started from, so the loss from compressing does not count as an error.
        const std::vector<uint8_t> reference = RunAndRead("convert " + dds + " -depth 8 rgba:" + rgba, rgba);
        ASSERT_EQ(reference.size(), 8u * 8u * 4u);
        const std::vector<uint8_t> blocks(file.begin() + 128, file.end());

        for (bool native : {true, false})
        {
            SCOPED_TRACE(native ? "native" : "decompressed");
            const bool supported = GetGraphicsCaps().supportsTextureFormat[row.format];
            GetGraphicsCaps().supportsTextureFormat[row.format] = native;
            LogCapture log;
            const TextureID texture = NewTexture();
            m_Device->UploadTexture2D(texture, 2, blocks.data(), static_cast<int>(blocks.size()), 8, 8, row.format, 1,
                                      0, 0, 0, 0);
            // Restored straight after the upload, before the checks, so that the override covers
            // this one call.
            GetGraphicsCaps().supportsTextureFormat[row.format] = supported;
            EXPECT_EQ(log.ConsoleText().find("DXT compressed texture format not supported") != std::string::npos,
                      !native);
            const std::vector<uint8_t> pixels = ReadTexture(texture, 8, 8);
            int worst = 0;
            for (size_t i = 0; i < pixels.size(); ++i)
            {
                // Texel row 0 is the file's first row in both.
                const size_t x = (i / 4) % 8, y = (i / 4) / 8, c = i % 4;
                worst = std::max(worst, std::abs(pixels[i] - reference[(y * 8 + x) * 4 + c]));
            }
            EXPECT_LE(worst, 8) << "decoders round the interpolated colours differently";
        }
    }
}

TEST_F(GLES30UploadTest, DXT1ThreeColourBlocksReadBackTheSameNativelyAndDecompressed)
{
    // c0 blue below c1 red: three colours; block rows take indices 0 to 3, index 3 being black,
    // opaque in the RGB format the GPU is given.
    const std::vector<uint8_t> block = {0x1F, 0x00, 0x00, 0xF8, 0x00, 0x55, 0xAA, 0xFF};
    // Indexed by the bool: read[0] holds the decompressed result and read[1] the native one.
    std::vector<uint8_t> read[2];
    for (bool native : {true, false})
    {
        const bool supported = GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1];
        GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1] = native;
        const TextureID texture = NewTexture();
        m_Device->UploadTexture2D(texture, 2, block.data(), 8, 4, 4, kTexFormatDXT1, 1, 0, 0, 0, 0);
        GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1] = supported;
        read[native] = ReadTexture(texture, 4, 4);
    }
    ASSERT_EQ(read[0].size(), read[1].size());
    // Index 2 is the average of the two end colours, 127.5 in red and blue, which one decoder may
    // round down and the other up.
    for (size_t i = 0; i < read[0].size(); ++i)
        EXPECT_LE(std::abs(read[0][i] - read[1][i]), 1) << "byte " << i;
    const std::vector<uint8_t> opaqueBlack = {0, 0, 0, 255};
    // Row 3 starts at texel 12. The loop above has already tied the decompressed bytes to the
    // native ones, so checking the native read is enough.
    EXPECT_EQ(std::vector<uint8_t>(read[1].begin() + 12 * 4, read[1].begin() + 13 * 4), opaqueBlack) << "row 3";
}

TEST_F(GLES30UploadTest, ETC1FromEtc1toolAndASTCFromAstcencReadBackWhatTheToolsDecode)
{
    struct Row
    {
        const char* name;
        int format;
        // Bytes in front of the first block, dropped before the upload because the device takes
        // bare blocks.
        size_t header;
        const char* blocks; // the encoder's file
        const char* encode; // in.png to the blocks
        const char* decode; // the blocks to out.png
        bool decompressedToo; // the decoder has this format
        // The largest difference allowed in a single byte; 0 asks for an exact match.
        int tolerance;
    };
    const Row rows[] = {
        {"ETC1", kTexFormatETC_RGB4, 16, "out.pkm", "etc1tool in.png --encode -o out.pkm",
         "etc1tool out.pkm --decode -o out.png", true, 0},
        // ASTC decoders may round the last bit of the interpolated 16-bit values differently.
        {"ASTC 4x4", kTexFormatASTC_RGBA_4x4, 16, "out.astc", "astcenc -cl in.png out.astc 4x4 -fast -silent",
         "astcenc -dl out.astc out.png -silent", false, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string folder = m_Home.Path();
        // The && chain stops at the first tool that fails, and the cd lets the rows use bare file
        // names inside the test's folder. What the picture shows does not matter, since the
        // reference is decoded from the same blocks that are uploaded.
        const std::string script = "cd " + folder + " && convert -size 8x8 plasma:fractal -seed 5 -alpha set -channel A " +
                                   "-evaluate set 70% +channel in.png && " + row.encode + " && " + row.decode +
                                   " && convert out.png -depth 8 rgba:out.rgba";
        ASSERT_EQ(std::system((script + " >/dev/null 2>&1").c_str()), 0) << script;
        // The script has already written both files, so the command here is the shell's "true",
        // which does nothing and succeeds; RunAndRead then just reads.
        const std::vector<uint8_t> file = RunAndRead("true", folder + "/" + row.blocks);
        const std::vector<uint8_t> reference = RunAndRead("true", folder + "/out.rgba");
        // Four blocks follow the 16-byte header: 16 + 32 = 48 bytes for ETC1 and 16 + 64 = 80 for
        // ASTC 4x4.
        ASSERT_EQ(file.size(), row.header + CalculateImageSize(8, 8, row.format));
        ASSERT_EQ(reference.size(), 8u * 8u * 4u);
        const std::vector<uint8_t> blocks(file.begin() + static_cast<std::ptrdiff_t>(row.header), file.end());
        for (bool native : {true, false})
        {
            // Without a decoder for the format the upload would give transparent black, which
            // cannot match the reference.
            if (!native && !row.decompressedToo)
                continue;
            SCOPED_TRACE(native ? "native" : "decompressed");
            const bool supported = GetGraphicsCaps().supportsTextureFormat[row.format];
            GetGraphicsCaps().supportsTextureFormat[row.format] = native;
            const TextureID texture = NewTexture();
            m_Device->UploadTexture2D(texture, 2, blocks.data(), static_cast<int>(blocks.size()), 8, 8, row.format, 1,
                                      0, 0, 0, 0);
            GetGraphicsCaps().supportsTextureFormat[row.format] = supported;
            const std::vector<uint8_t> pixels = ReadTexture(texture, 8, 8);
            int worst = 0;
            for (size_t i = 0; i < pixels.size(); ++i)
                worst = std::max(worst, std::abs(pixels[i] - reference[i]));
            EXPECT_LE(worst, row.tolerance);
        }
    }
}

TEST_F(GLES30UploadTest, RandomETC2BlocksReadBackAsOurDecoderDecodesThem)
{
    // Random bits reach every block mode (individual, differential, T, H, planar; punch-through
    // and EAC alpha): Mesa's native decoding and ours agree byte for byte.
    std::mt19937 random(2718);
    for (int format : {int(kTexFormatETC2_RGB), int(kTexFormatETC2_RGBA1), int(kTexFormatETC2_RGBA8)})
        for (int round = 0; round < 4; ++round)
        {
            SCOPED_TRACE(::testing::Message() << "format " << format << ", round " << round);
            // 16 x 16 texels are 16 blocks, so four rounds try 64 random blocks in each format.
            std::vector<uint8_t> blocks(CalculateImageSize(16, 16, format));
            for (uint8_t& b : blocks)
                b = static_cast<uint8_t>(random());
            std::vector<uint8_t> read[2];
            for (bool native : {false, true})
            {
                const bool supported = GetGraphicsCaps().supportsTextureFormat[format];
                GetGraphicsCaps().supportsTextureFormat[format] = native;
                const TextureID texture = NewTexture();
                m_Device->UploadTexture2D(texture, 2, blocks.data(), static_cast<int>(blocks.size()), 16, 16, format, 1, 0, 0,
                                          0, 0);
                GetGraphicsCaps().supportsTextureFormat[format] = supported;
                read[native] = ReadTexture(texture, 16, 16);
            }
            ASSERT_EQ(read[0].size(), 16u * 16u * 4u);
            // No tolerance here: ETC2 decoding is defined in whole numbers, so two correct
            // decoders give identical bytes.
            EXPECT_EQ(read[0], read[1]);
        }
}

TEST_F(GLES30UploadTest, ALevelThatCannotBeDecodedUploadsTransparentBlack)
{
    const bool supported = GetGraphicsCaps().supportsTextureFormat[kTexFormatASTC_RGBA_8x8];
    // With native support off the upload has to decompress, and its decoder does not handle this
    // format, so the failure path runs.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatASTC_RGBA_8x8] = false;
    std::vector<uint8_t> block(CalculateImageSize(8, 8, kTexFormatASTC_RGBA_8x8), 0x5A);
    LogCapture log;
    const TextureID texture = NewTexture();
    m_Device->UploadTexture2D(texture, 2, block.data(), static_cast<int>(block.size()), 8, 8, kTexFormatASTC_RGBA_8x8,
                              1, 0, 0, 0, 0);
    GetGraphicsCaps().supportsTextureFormat[kTexFormatASTC_RGBA_8x8] = supported;
    EXPECT_NE(log.ConsoleText().find("WARNING: UNKNOWN compressed texture format not supported, decompressing!"),
              std::string::npos);
    // The failure is logged but does not end the upload: the level is still filled, with zeros,
    // and can be read back.
    EXPECT_NE(log.ConsoleText().find("Decompressing level 0 failed!"), std::string::npos);
    const std::vector<uint8_t> pixels = ReadTexture(texture, 8, 8);
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
}

TEST_F(GLES30UploadTest, FilteringWithMipMapsSamplesTheLevelsAsRawGLDoes)
{
    // Each level of an 8 x 8 texture in a colour of its own; sampled at level of detail 1.25,
    // point and bilinear filtering take level 1 alone, trilinear blends levels 1 and 2.
    const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // The levels hold 64, 16, 4 and 1 texels, 85 in all or 340 bytes, packed largest first as the
    // upload expects them.
    std::vector<uint8_t> levels;
    for (int level = 0; level < 4; ++level)
        for (int texel = 0; texel < (8 >> level) * (8 >> level); ++texel)
            levels.insert(levels.end(), colors[level], colors[level] + 4);
    ASSERT_EQ(levels.size(), CalculateMipChainSize(8, 8, kTexFormatRGBA32, 4));
    const struct
    {
        // 0 is point, 1 bilinear and 2 trilinear filtering. Without mip maps trilinear has no
        // levels to blend and is expected to act as GL_LINEAR.
        int filter;
        bool mips;
        GLint minification;
    } cases[] = {
        {0, true, GL_NEAREST_MIPMAP_NEAREST}, {1, true, GL_LINEAR_MIPMAP_NEAREST}, {2, true, GL_LINEAR_MIPMAP_LINEAR},
        {0, false, GL_NEAREST},              {1, false, GL_LINEAR},              {2, false, GL_LINEAR},
    };
    GLuint raw = 0;
    glGenTextures(1, &raw);
    glBindTexture(GL_TEXTURE_2D, raw);
    // The size of a chain of "level" levels is also the offset of the level after them: level 0
    // starts at 0, level 1 at 256 and level 2 at 256 + 64 = 320.
    for (int level = 0; level < 4; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, 8 >> level, 8 >> level, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     levels.data() + CalculateMipChainSize(8, 8, kTexFormatRGBA32, level));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const TextureID texture = NewTexture();
    m_Device->UploadTexture2D(texture, 2, levels.data(), static_cast<int>(levels.size()), 8, 8, kTexFormatRGBA32, 4, 0,
                              0, 0, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE("filter " + std::to_string(c.filter) + (c.mips ? " with mip maps" : " without"));
        m_Device->SetTextureParams(texture, 2, c.filter, 1, 1, c.mips, 0);
        const std::vector<uint8_t> frame = SampleAtLod(static_cast<GLuint>(TextureIdMap::Query(texture)), 1.25f);
        // SampleAtLod left the device's texture bound, and glTexParameteri acts on the bound
        // texture, so without this bind the filters below would be set on the wrong one.
        glBindTexture(GL_TEXTURE_2D, raw);
        // A level of detail of 1.25 counts as minification, so this filter decides the result.
        // Without mip maps it samples level 0, which is red.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.minification);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.filter == 0 ? GL_NEAREST : GL_LINEAR);
        const std::vector<uint8_t> expected = SampleAtLod(raw, 1.25f);
        // Bytes that are off by more than 1 are counted, so a bad frame gives one failure instead
        // of hundreds. The margin covers rounding in the trilinear blend, where green is 0.75 *
        // 255 = 191.25.
        int different = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            different += std::abs(frame[i] - expected[i]) > 1;
        EXPECT_EQ(different, 0);
        ExpectNear(At(frame, 8, 8), At(expected, 8, 8), "the middle");
    }
    // This name came from glGenTextures and is not in m_Textures, so TearDown would not delete it.
    glDeleteTextures(1, &raw);
}
}
}
