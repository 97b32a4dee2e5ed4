/*
 * Exercises the GLES device layer: version and renderer strings are parsed without a context, and
 * the GLESLayerTest cases run against a live Mesa driver. Those cases mostly judge the code by
 * what GL itself reports, reading back buffer contents, binding points, uniforms and pixels, so a
 * cached belief that differs from GL's state shows up. The fixture makes a context current before
 * a test body runs and clears the hidden-extension list afterwards. Several tests end with a
 * glGetError check, which also catches an error raised earlier in the body.
 */
#include "Runtime/GfxDevice/GLES/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/GLSLFogPatch.h"
#include "Runtime/GfxDevice/GLES/ProgramBinaryCache.h"
#include "Runtime/GfxDevice/GLES/UniformCacheGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "tests/Support/TestPropertySheet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ovrintest
{
namespace
{
TEST(GLESCapsTest, DriverVersionIsWhatFollowsTheVersionNumber)
{
    // The text must start with "OpenGL ES", then hold a number, then the driver part. "ES-CM" is
    // accepted, while "V3.0" and the joined "OpenGLES" are not. Double spaces inside the driver
    // part survive, and a string with nothing after the number gives "n/a".
    const struct
    {
        const char* version;
        const char* driver;
    } cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES 3.0 Some  Driver  1.2", "Some  Driver  1.2"},
        {"OpenGL ES 3.0", "n/a"},
        {"OpenGL ES V3.0 driver", "n/a"},
        {"OpenGLES 3.0 driver", "n/a"},
        {"OpenGL ES-CM 1.1 x", "x"},
        {"", "n/a"},
        {"<unknown>", "n/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseGLESDriverVersion(c.version), c.driver) << c.version;
}

TEST(GLESCapsTest, VideoMemoryIsAQuarterOfThePhysicalRoundedUp)
{
    // The results match rounding the physical size up to a power of two and then taking a whole
    // quarter. 1025 becomes 2048 and gives 512, 1000 becomes 1024 and gives 256, and 1 stays 1,
    // whose quarter drops to 0.
    const struct
    {
        int physical;
        float video;
    } cases[] = {{1024, 256.0f}, {1000, 256.0f}, {1025, 512.0f}, {1, 0.0f}, {3, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(VideoMemoryMBFromPhysical(c.physical), c.video) << c.physical;
}

// Each GPU family's workarounds apply to that family only.
TEST(GLESCapsTest, TheFamilyIsTheOneTheRendererNames)
{
    // All five flags are compared for each renderer, so a string that sets a second family fails
    // as well. The software renderer must set none.
    const struct
    {
        const char* renderer;
        bool powerVR, mali, adreno, tegra, intel;
    } cases[] = {
        {"Adreno (TM) 530", false, false, true, false, false},
        {"PowerVR SGX 543", true, false, false, false, false},
        {"Mali-T760", false, true, false, false, false},
        {"NVIDIA Tegra 3", false, false, false, true, false},
        {"Mesa Intel(R) UHD", false, false, false, false, true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        // A new caps object per renderer keeps a flag set by an earlier string from carrying over.
        GraphicsCaps caps;
        DetectGLESFamily(c.renderer, caps);
        EXPECT_EQ(caps.glesIsPowerVR, c.powerVR) << c.renderer;
        EXPECT_EQ(caps.glesIsMali, c.mali) << c.renderer;
        EXPECT_EQ(caps.glesIsAdreno, c.adreno) << c.renderer;
        EXPECT_EQ(caps.glesIsTegra, c.tegra) << c.renderer;
        EXPECT_EQ(caps.glesIsIntel, c.intel) << c.renderer;
    }
}

// Gives each test its own GL context, since GoogleTest builds a new fixture object for every test.
class GLESLayerTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no GL call in a body runs
    // without a current context.
    void SetUp() override { ASSERT_TRUE(m_Context.IsCurrent()) << m_Context.Error(); }
    // The hidden list is not part of the fixture object, so names hidden by one test would still
    // be hidden in the next without this reset.
    void TearDown() override { SetHiddenGLESExtensions({}); }

    GLESTestContext m_Context;
};

TEST_F(GLESLayerTest, CapabilitiesOfMesa)
{
    GraphicsCaps caps;
    GLESExtensionFunctions functions;
    // The entry points are loaded first because InitGLESCapsCommon takes them as input.
    LoadGLESCommonExtensionFunctions(functions);
    // The capture has to be open before the init call, which prints the renderer, vendor and
    // version lines checked at the end.
    LogCapture capture;
    InitGLESCapsCommon(caps, functions);
    // rfind with position 0 can match only at the start, so a result of 0 means the string has
    // this prefix.
    EXPECT_EQ(caps.versionString.rfind("OpenGL ES 3.", 0), 0u) << caps.versionString;
    EXPECT_EQ(caps.driverVersionString.rfind("Mesa ", 0), 0u) << caps.driverVersionString;
    EXPECT_EQ(caps.fixedVersionString, caps.versionString);
    EXPECT_NE(caps.rendererString.find("llvmpipe"), std::string::npos);
    EXPECT_FALSE(caps.glesIsPowerVR) << "llvmpipe is no PowerVR GPU";
    EXPECT_GE(caps.glesMaxVertexAttribs, 16);
    EXPECT_GT(caps.glesMaxVaryingVectors, 8);
    // This field holds the enum to query the sample limit with, not the limit itself.
    EXPECT_EQ(caps.glesMaxSamplesQuery, static_cast<uint32_t>(GL_MAX_SAMPLES));
    EXPECT_TRUE(caps.clearSurfacesOnActivate);
    EXPECT_TRUE(caps.glesHasDebugOutput);
    EXPECT_FALSE(caps.glesHasAlphaTestQCOM);
    std::string console = capture.ConsoleText();
    EXPECT_NE(console.find("Renderer: " + caps.rendererString + "\n"), std::string::npos);
    EXPECT_NE(console.find("Vendor:   " + caps.vendorString + "\n"), std::string::npos);
    EXPECT_NE(console.find("Version:  " + caps.versionString + "\n"), std::string::npos);
}

TEST_F(GLESLayerTest, MesaAnswersMadeUpNamesSoOnlyListedExtensionsCount)
{
    EXPECT_NE(eglGetProcAddress("glMadeUpEntryPointOVRIN"), nullptr) << "the driver's own answer";
    // A non-null pointer from EGL proves nothing here, so the lookup also takes the extension's
    // name and returns null when the driver does not list it.
    EXPECT_EQ(GetGLESProcAddress("GL_OVRIN_made_up", "glMadeUpEntryPointOVRIN"), nullptr);
    // The extension must be present before it is hidden, or the false result afterwards would
    // prove nothing.
    ASSERT_TRUE(QueryGLExtension("GL_KHR_debug"));
    SetHiddenGLESExtensions({"GL_KHR_debug", "GL_EXT_debug_marker"});
    EXPECT_FALSE(QueryGLExtension("GL_KHR_debug"));
    GLESExtensionFunctions functions;
    // Hiding has to come before loading, because the pointers are resolved here. A hidden
    // extension then leaves its pointers null, and the capability flags below follow.
    LoadGLESCommonExtensionFunctions(functions);
    EXPECT_EQ(functions.debugMessageControl, nullptr);
    EXPECT_EQ(functions.debugMessageCallback, nullptr);
    EXPECT_EQ(functions.pushGroupMarker, nullptr);
    GraphicsCaps caps;
    LogCapture capture;
    InitGLESCapsCommon(caps, functions);
    EXPECT_FALSE(caps.glesHasDebugOutput);
    EXPECT_FALSE(caps.glesHasDebugMarkers);
}

// The #version directive has to be the first thing in an ES 3.00 shader, so the string starts with
// it and has no leading newline.
const char* const kVertex300 = "#version 300 es\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n";
const char* const kFragment300 =
    "#version 300 es\nprecision mediump float;\nout lowp vec4 _glesFragData0;\nvoid main() { _glesFragData0 = vec4(1.0); }\n";

TEST_F(GLESLayerTest, ProgramBinariesLoadFromTheCacheWithoutCompiling)
{
    TemporaryFolder home;
    // The variable is set before the cache is initialised so that the cache folder lies inside the
    // temporary one.
    setenv("OVRIN_USER_DATA_PATH", home.Path().c_str(), 1);
    // Both calls run in the same context, so the refusal depends on the renderer name passed in
    // and not on what the driver offers.
    EXPECT_FALSE(InitGLESProgramBinaryCache("Vivante GC1000"));
    ASSERT_TRUE(InitGLESProgramBinaryCache("llvmpipe")) << "Mesa offers one binary format here";
    EXPECT_NE(GetProgramBinaryCacheFolder().find("/OvrinShaderCache/"), std::string::npos);
    std::string error;
    GLuint compiled = LinkTestProgram(kVertex300, kFragment300, error);
    ASSERT_NE(compiled, 0u) << error;
    std::string path = ProgramBinaryCacheFilePath(kVertex300, kFragment300);
    // The path depends on which source is the vertex shader and which the fragment shader, so
    // swapping the same two texts gives another file.
    EXPECT_NE(path, ProgramBinaryCacheFilePath(kFragment300, kVertex300));
    StoreProgramBinaryInCache(compiled, path);

    // The binary goes into a new program object with no shaders attached, so a link status left
    // over from compiling cannot pass for a cache hit.
    GLuint loaded = glCreateProgram();
    ASSERT_TRUE(LoadProgramBinaryFromCache(loaded, path));
    // Starting at -1 keeps a failed query from looking like the expected zero.
    GLint shaders = -1;
    glGetProgramiv(loaded, GL_ATTACHED_SHADERS, &shaders);
    EXPECT_EQ(shaders, 0) << "a cache hit compiles nothing";

    // Truncated, empty and stale files fall back to compiling.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadProgramBinaryCacheFile(path, bytes));
    // The file must be longer than the three and four bytes kept below, or those cases would not
    // be truncations.
    ASSERT_GT(bytes.size(), 8u);
    TemporaryFolder broken;
    // keep is the number of leading bytes to write; a corrupt entry ignores it and takes half of
    // the file.
    const struct
    {
        const char* name;
        size_t keep;
        bool corrupt;
    } files[] = {{"three", 3, false}, {"empty", 0, false}, {"format only", 4, false}, {"half", 0, true}};
    for (const auto& file : files)
    {
        std::vector<uint8_t> content(bytes.begin(), bytes.begin() + (file.corrupt ? bytes.size() / 2 : file.keep));
        // The first four bytes, the binary format, stay as they are and the rest is flipped. The
        // file therefore gets past the header check with a format the driver knows, and the driver
        // itself has to reject the contents.
        if (file.corrupt)
            for (size_t i = 4; i < content.size(); ++i)
                content[i] ^= 0x5A;
        std::string brokenPath = broken.File("program");
        // Opening with "wb" empties the file, so a shorter case keeps no tail from the one before.
        FILE* out = std::fopen(brokenPath.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        if (!content.empty())
            std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
        GLuint program = glCreateProgram();
        EXPECT_FALSE(LoadProgramBinaryFromCache(program, brokenPath)) << file.name;
        glDeleteProgram(program);
    }
    // What is no cache file (a good binary's head past the bound among them) is not read whole,
    // and the program is compiled instead.
    for (const ovrintest::UnreadableFile kind : ovrintest::kUnreadableFiles)
    {
        const std::string blocked = broken.File(NameOf(kind));
        // 64u << 20 is 67108864, so the size passed is one byte more than 64 MiB.
        ASSERT_TRUE(PutUnreadableFile(kind, blocked, std::string(bytes.begin(), bytes.end()), (64u << 20) + 1));
        std::vector<uint8_t> read;
        EXPECT_FALSE(ReadProgramBinaryCacheFile(blocked, read)) << NameOf(kind);
        GLuint program = glCreateProgram();
        EXPECT_FALSE(LoadProgramBinaryFromCache(program, blocked)) << NameOf(kind);
        glDeleteProgram(program);
    }
    GLuint missing = glCreateProgram();
    EXPECT_FALSE(LoadProgramBinaryFromCache(missing, broken.File("none")));
    glDeleteProgram(missing);
    glDeleteProgram(loaded);
    glDeleteProgram(compiled);
    // Besides returning false, the failed loads must leave no GL error pending, or a later,
    // unrelated check would report it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    unsetenv("OVRIN_USER_DATA_PATH");
}

TEST(ProgramBinaryCacheFileTest, FilesWithoutABinaryAreRefused)
{
    const uint8_t bytes[] = {0x10, 0x20, 0x30, 0x40, 0xAA, 0xBB};
    // Sizes 0 to 3 are too short for the format word. Size 4 holds the word but no binary after
    // it, and is refused too.
    for (size_t size : {0, 1, 3, 4})
    {
        uint32_t format = 0;
        const uint8_t* binary = nullptr;
        size_t length = 99;
        EXPECT_FALSE(ParseProgramBinaryCacheFile(bytes, size, format, binary, length)) << size;
    }
    uint32_t format = 0;
    const uint8_t* binary = nullptr;
    size_t length = 0;
    ASSERT_TRUE(ParseProgramBinaryCacheFile(bytes, sizeof(bytes), format, binary, length));
    // The first byte is the lowest: 0x10, 0x20, 0x30, 0x40 read as 0x40302010, whatever the byte
    // order of the machine.
    EXPECT_EQ(format, 0x40302010u);
    // The result points into the caller's buffer and not at a copy, so that buffer has to outlive
    // its use. Of the 6 bytes, 4 are the header, which leaves a length of 2.
    EXPECT_EQ(binary, bytes + 4);
    EXPECT_EQ(length, 2u);
}

// Reads a GL buffer's bytes back.
std::vector<uint8_t> ReadBuffer(GLuint buffer, size_t size)
{
    // glBindBuffer changes the general binding and leaves the indexed points alone, so
    // BoundUniformBuffer still gives a true answer after this call.
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    const void* mapped = glMapBufferRange(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    std::vector<uint8_t> bytes;
    // A failed mapping gives an empty vector, which the caller notices by checking the size.
    if (mapped != nullptr)
        bytes.assign(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + size);
    glUnmapBuffer(GL_UNIFORM_BUFFER);
    return bytes;
}

// Returns the buffer at one indexed binding point. -1 is no buffer name, so a failed query cannot
// match an expected buffer or the unbound value 0.
GLint BoundUniformBuffer(int point)
{
    GLint bound = -1;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, static_cast<GLuint>(point), &bound);
    return bound;
}

TEST_F(GLESLayerTest, UniformBuffersAreOnePerNameAndSize)
{
    ConstantBufferSetGLES set;
    set.Register(7, 64);
    set.Register(7, 64);
    EXPECT_EQ(set.GetBufferCount(), 1u);
    set.Register(7, 128);
    EXPECT_EQ(set.GetBufferCount(), 2u);
    // Name IDs and sizes beyond 16 bits stay apart.
    set.Register(7 + 65536, 64);
    set.Register(7, 64 + 65536);
    EXPECT_EQ(set.GetBufferCount(), 4u);
    // Indices follow the order of registration, and the repeated (7, 64) took no slot. (7, 128) is
    // 1, so the name 65543, whose low 16 bits are also 7, is found at 2.
    EXPECT_EQ(set.Find(7, -1, 64), 0);
    EXPECT_EQ(set.Find(7 + 65536, -1, 64), 2);
    EXPECT_EQ(set.Find(8, -1, 64), -1);
    set.Clear();
    EXPECT_EQ(set.GetBufferCount(), 0u);
}

TEST_F(GLESLayerTest, AWholeSixtyFourKiBBlockUploads)
{
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &maximum);
    // GLES3 guarantees only 16384 bytes for a block, so the driver has to be asked before a buffer
    // of 65536 is used.
    ASSERT_GE(maximum, 65536);
    ConstantBufferSetGLES set;
    set.Register(3, 65536);
    // Find does more than look up: it notes binding point 2 for this buffer, and Commit carries
    // out the bind that is checked at the end.
    int index = set.Find(3, 2, 65536);
    ASSERT_EQ(index, 0);
    const float last[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // Offset 65520 plus 16 bytes ends exactly at 65536, the last write that fits.
    set.SetBytes(index, 65536 - 16, last, 16);
    set.SetBytes(index, 65536 - 8, last, 16); // reaches past the end: refused
    // In 32 bits 0xFFFFFFF0 plus 32 wraps to 16, which would look in range. The range check has to
    // hold without that sum, and before the source is read, as it has only 16 bytes.
    set.SetBytes(index, 0xFFFFFFF0u, last, 32);
    set.Commit();
    std::vector<uint8_t> bytes = ReadBuffer(set.GetGLBuffer(index), 65536);
    ASSERT_EQ(bytes.size(), 65536u);
    // The tail still holds the first write in full, so the refused one did not copy even the part
    // that would have fitted.
    EXPECT_EQ(std::memcmp(bytes.data() + 65536 - 16, last, 16), 0);
    // Bytes that were never set are uploaded as zero.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(BoundUniformBuffer(2), static_cast<GLint>(set.GetGLBuffer(index)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESLayerTest, UnchangedValuesLeaveTheBufferCleanAndBindingsFollowFind)
{
    ConstantBufferSetGLES set;
    set.Register(1, 32);
    int index = set.Find(1, 0, 32);
    const uint32_t word = 0x12345678u;
    set.SetBytes(index, 4, &word, 4);
    set.Commit();
    EXPECT_FALSE(set.IsDirty(index));
    // SetBytes compares with the stored bytes, so repeating a value after Commit causes no new
    // upload.
    set.SetBytes(index, 4, &word, 4);
    EXPECT_FALSE(set.IsDirty(index)) << "the same bytes again";
    const uint32_t other = 1;
    set.SetBytes(index, 4, &other, 4);
    EXPECT_TRUE(set.IsDirty(index));
    set.Commit();
    EXPECT_EQ(BoundUniformBuffer(0), static_cast<GLint>(set.GetGLBuffer(index)));

    // Someone else binds point 0; the set still believes its buffer is there and does not rebind
    // until a binding changes, and after ResetBindings binds nothing.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    set.ResetBindings();
    set.Commit();
    EXPECT_EQ(BoundUniformBuffer(0), 0);
    // Asking for the buffer at a point is what creates a binding to carry out; the next Commit
    // then binds it at point 1.
    set.Find(1, 1, 32);
    set.Commit();
    EXPECT_EQ(BoundUniformBuffer(1), static_cast<GLint>(set.GetGLBuffer(index)));
}

// A fog-patched program links on Mesa and its quad reads back the blend computed here.
TEST_F(GLESLayerTest, AFogPatchedQuadReadsBackTheExpectedBlend)
{
    std::string vertex = "#version 300 es\nin vec4 _glesVertex;\nvoid main() {\n  gl_Position = _glesVertex;\n}\n";
    std::string fragment = "#version 300 es\nprecision mediump float;\nout lowp vec4 _glesFragColor;\n"
                           "void main() {\n  _glesFragColor = vec4(1.0, 0.0, 0.0, 1.0);\n}\n";
    for (bool twoVaryings : {false, true})
    {
        // The patch edits both strings in place, so each mode needs copies of the untouched
        // sources.
        std::string v = vertex, f = fragment;
        ASSERT_TRUE(PatchGLSLForFog(v, f, 1, twoVaryings));
        std::string error;
        GLuint program = LinkTestProgram(v.c_str(), f.c_str(), error);
        ASSERT_NE(program, 0u) << error << "\n" << v << "\n" << f;

        GLuint framebuffer = 0, color = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, 4, 4);
        glUseProgram(program);
        // Linear fog: factor = clamp(scale * z + offset); z of the quad is 0.5.
        const float scale = -0.5f, offset = 0.6f, z = 0.5f;
        // The patch adds these uniforms, as neither source above declares them. The linear scale
        // sits in z and the offset in w.
        glUniform4f(glGetUniformLocation(program, "_ovrin_FogParams"), 0.0f, 0.0f, scale, offset);
        const float fogColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        glUniform4fv(glGetUniformLocation(program, "_ovrin_FogColor"), 1, fogColor);
        // Four x, y, z, w corners form a strip that covers the whole viewport. With w at 1, the
        // division by w leaves z at 0.5.
        const float quad[] = {-1, -1, z, 1, 1, -1, z, 1, -1, 1, z, 1, 1, 1, z, 1};
        GLint position = glGetAttribLocation(program, "_glesVertex");
        ASSERT_GE(position, 0);
        // With no array buffer bound, the attribute pointer below is read as an address in client
        // memory and not as an offset into a buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glVertexAttribPointer(static_cast<GLuint>(position), 4, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        uint8_t pixel[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // -0.5 * 0.5 + 0.6 gives 0.35, so red should read about 0.35 and blue about 0.65. The
        // factor is the share of the shader's own colour, and the rest is fog.
        float factor = std::fmin(std::fmax(scale * z + offset, 0.0f), 1.0f);
        // The tolerance is one step of an 8-bit channel, to allow for rounding when the colour is
        // stored.
        EXPECT_NEAR(pixel[0] / 255.0f, factor * 1.0f + (1.0f - factor) * fogColor[0], 1.0f / 255.0f + 1e-6f);
        EXPECT_NEAR(pixel[2] / 255.0f, factor * 0.0f + (1.0f - factor) * fogColor[2], 1.0f / 255.0f + 1e-6f);
        glDisableVertexAttribArray(static_cast<GLuint>(position));
        glDeleteRenderbuffers(1, &color);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteProgram(program);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}
// An unchanged value sends nothing: a value set behind the cache's back stays.
TEST_F(GLESLayerTest, UnchangedUniformValuesSendNoCall)
{
    // Both uniforms feed the output, so the linker keeps them and their locations are valid; an
    // unused one could be dropped and give -1.
    const char* fragment = "#version 300 es\nprecision mediump float;\nuniform vec4 _Tint;\nuniform float _Gloss;\n"
                           "out lowp vec4 c;\nvoid main() { c = _Tint * _Gloss; }\n";
    std::string error;
    GLuint program = LinkTestProgram(kVertex300, fragment, error);
    ASSERT_NE(program, 0u) << error;
    glUseProgram(program);
    GLint tint = glGetUniformLocation(program, "_Tint");
    GLint gloss = glGetUniformLocation(program, "_Gloss");
    ASSERT_GE(tint, 0);
    ASSERT_GE(gloss, 0);

    GpuProgramParameters parameters;
    parameters.AddVectorParam(tint, kShaderParamFloat, 4, "_Tint", -1, nullptr);
    parameters.AddVectorParam(gloss, kShaderParamFloat, 1, "_Gloss", -1, nullptr);
    TestPropertySheet sheet;
    const float value[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    sheet.SetVector(Fragmora::PropertyID("_Tint"), value);
    sheet.SetFloat(Fragmora::PropertyID("_Gloss"), 0.75f);
    // The buffer size comes from the parameter list, so both parameters must be added before it is
    // asked for.
    std::vector<uint8_t> prepared(static_cast<size_t>(parameters.GetPreparedSize()));
    parameters.PrepareValues(sheet, prepared.data(), prepared.data() + prepared.size());

    UniformCacheGLES cache;
    cache.Create(parameters, -1, -1);
    // The cache is indexed by uniform location, so it needs more slots than the highest location
    // in use.
    EXPECT_GT(cache.GetCount(), std::max(tint, gloss));
    // ApplyValues returns where it stopped reading. Landing on the end shows that it consumed
    // exactly what PrepareValues wrote.
    EXPECT_EQ(cache.ApplyValues(parameters, nullptr, prepared.data()), prepared.data() + prepared.size());
    float read[4] = {};
    glGetUniformfv(program, tint, read);
    // An exact comparison works because the float is passed through without any arithmetic.
    EXPECT_EQ(read[2], 0.3f);
    const float elsewhere[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    // This goes straight to GL, so the cache still holds 0.1, 0.2, 0.3, 0.4. If ApplyValues sent
    // the value again, the nines would be overwritten.
    glUniform4fv(tint, 1, elsewhere);
    cache.ApplyValues(parameters, nullptr, prepared.data());
    glGetUniformfv(program, tint, read);
    EXPECT_EQ(read[0], 9.0f) << "the unchanged value was sent again";
    const float changed[4] = {0.5f, 0.2f, 0.3f, 0.4f};
    // The comparison is with the cached value, not with the nines in GL. Only the first component
    // differs, 0.5 against 0.1, and that is enough to send the vector.
    cache.Set4(false, tint, changed);
    glGetUniformfv(program, tint, read);
    EXPECT_EQ(read[0], 0.5f);
    glGetUniformfv(program, gloss, read);
    EXPECT_EQ(read[0], 0.75f);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
}
}
