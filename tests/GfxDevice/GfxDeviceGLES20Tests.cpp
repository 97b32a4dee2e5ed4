#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2Caps.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2VBO.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Image/ImageReference.h"
#include "tests/GfxDevice/GLCallCounters.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/TextureDataChecks.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/GfxDevice/TextureCombinerScenes.h"
#include "tests/GfxDevice/VertexDataChecks.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ovrintest
{
namespace
{
bool s_SurfaceReady = true;
GLESContext* s_MainContext = nullptr;

// The test's context is already current: the platform's set-up has nothing left to do.
bool TestSurface(int)
{
    return s_SurfaceReady;
}
void MakeTestContextCurrent()
{
    SetCurrentGLESContext(s_MainContext);
}
void ClearTestContext()
{
    SetCurrentGLESContext(nullptr);
}

// The shared device fixture with hooks that hand the test's context to the thread that acquires
// the device, and a surface the test can refuse.
class ES2DeviceFixture : public ovrintest::GLES20DeviceFixture
{
public:
    explicit ES2DeviceFixture(GLESAPI api)
        : ovrintest::GLES20DeviceFixture(api, {TestSurface, nullptr, MakeTestContextCurrent, ClearTestContext, nullptr})
    {
        s_SurfaceReady = true;
        s_MainContext = GetCurrentGLESContext();
    }
    ~ES2DeviceFixture() { s_MainContext = nullptr; }
};

// An RGBA8 framebuffer of 4x4 pixels with packed depth and stencil to clear and draw into.
class TestTarget
{
public:
    TestTarget()
    {
        glGenRenderbuffers(1, &m_Color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kSize, kSize);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
        glGenRenderbuffers(1, &m_DepthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, m_DepthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
        glViewport(0, 0, kSize, kSize);
    }
    ~TestTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(1, &m_Color);
        glDeleteRenderbuffers(1, &m_DepthStencil);
    }
    TestTarget(const TestTarget&) = delete;
    TestTarget& operator=(const TestTarget&) = delete;
    bool IsComplete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

    // The pixel at (x, y), red in the lowest byte.
    static uint32_t Pixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0] | rgba[1] << 8 | rgba[2] << 16 | static_cast<uint32_t>(rgba[3]) << 24;
    }

    static constexpr int kSize = 4;

private:
    GLuint m_Color = 0;
    GLuint m_DepthStencil = 0;
    GLuint m_Framebuffer = 0;
};

GLint Integer(GLenum pname)
{
    GLint value = -1;
    glGetIntegerv(pname, &value);
    return value;
}

// Another driver's answers, fed in: limits, extensions, entry points and the render-target probe,
// which records the formats it was asked in order.
struct ES2Driver
{
    std::map<unsigned, int> integers;
    std::set<std::string> extensions;
    std::set<std::pair<unsigned, unsigned>> renderable = {{GL_RGB, GL_UNSIGNED_SHORT_5_6_5}};
    std::string renderer = "llvmpipe";
    std::string version = "OpenGL ES 2.0 Mesa 22.3.6";
    GLESExtensionFunctions functions;
    mutable std::vector<std::pair<unsigned, unsigned>> probed;

    GraphicsCaps Fill() const
    {
        GraphicsCaps caps;
        caps.rendererString = renderer;
        caps.versionString = version;
        caps.glesHalfFloatType = GL_HALF_FLOAT_OES;
        DetectGLESFamily(renderer, caps);
        GLES2CapabilityQueries queries;
        queries.integer = [this](unsigned pname, int preset) {
            auto found = integers.find(pname);
            return found != integers.end() ? found->second : preset;
        };
        queries.extension = [this](const char* name) { return extensions.count(name) != 0; };
        queries.renderTargetFormat = [this](unsigned format, unsigned type) {
            probed.emplace_back(format, type);
            return renderable.count({format, type}) != 0;
        };
        probed.clear();
        FillGLES20Capabilities(caps, queries, functions);
        return caps;
    }
};

void* FakeEntry(int n)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + n));
}

TEST(GLES2CapabilityTest, LimitsAreClampedAsTheDeviceUsesThem)
{
    const struct
    {
        int units; // -1: the query writes nothing
        int expected;
    } cases[] = {{64, 32}, {192, 32}, {0, 1}, {8, 8}, {-1, 32}};
    for (const auto& c : cases)
    {
        ES2Driver driver;
        if (c.units >= 0)
            driver.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = c.units;
        GraphicsCaps caps = driver.Fill();
        EXPECT_EQ(caps.maxTexUnits, c.expected) << c.units;
        EXPECT_EQ(caps.maxTexCoords, c.expected);
        EXPECT_EQ(caps.maxFixedFunctionTextureUnits, c.expected);
        EXPECT_EQ(caps.maxTextureImageUnits, c.expected);
    }
}

TEST(GLES2CapabilityTest, MultipleTargetsNeedBothExtensionsAndTheEntryPoint)
{
    const struct
    {
        bool drawBuffers, attachments, entry;
        int reported;
        bool has;
        int mrts; // without the feature the record's default, 1, stays
    } cases[] = {
        {true, true, true, 8, true, 4},   {true, true, true, 2, true, 2},   {true, true, true, 0, true, 1},
        {true, false, true, 8, false, 1}, {false, true, true, 8, false, 1}, {true, true, false, 8, false, 1},
    };
    for (const auto& c : cases)
    {
        ES2Driver driver;
        if (c.drawBuffers)
            driver.extensions.insert("GL_NV_draw_buffers");
        if (c.attachments)
            driver.extensions.insert("GL_NV_fbo_color_attachments");
        if (c.entry)
            driver.functions.drawBuffers = FakeEntry(1);
        driver.integers[GL_MAX_DRAW_BUFFERS_NV] = c.reported;
        GraphicsCaps caps = driver.Fill();
        EXPECT_EQ(caps.glesHasDrawBuffers, c.has) << c.drawBuffers << c.attachments << c.entry;
        EXPECT_EQ(caps.maxMRTs, c.mrts) << c.drawBuffers << c.attachments << c.entry << " " << c.reported;
    }
}

TEST(GLES2CapabilityTest, BufferFeaturesNeedTheirEntryPoints)
{
    ES2Driver driver;
    driver.extensions = {"GL_OES_mapbuffer", "GL_EXT_map_buffer_range", "GL_EXT_discard_framebuffer"};
    GraphicsCaps caps = driver.Fill();
    EXPECT_FALSE(caps.glesHasMapBuffer);
    EXPECT_FALSE(caps.glesHasMapBufferRange);
    EXPECT_FALSE(caps.glesHasDiscardFramebuffer);
    driver.functions.mapBuffer = driver.functions.unmapBuffer = FakeEntry(1);
    driver.functions.mapBufferRange = FakeEntry(2);
    driver.functions.discardFramebuffer = FakeEntry(3);
    caps = driver.Fill();
    EXPECT_TRUE(caps.glesHasMapBuffer);
    EXPECT_FALSE(caps.glesHasMapBufferRange) << "the flush entry point is missing";
    EXPECT_TRUE(caps.glesHasDiscardFramebuffer);
    driver.functions.flushMappedBufferRange = FakeEntry(4);
    EXPECT_TRUE(driver.Fill().glesHasMapBufferRange);
}

TEST(GLES2CapabilityTest, RenderTextureFormatsAreProbedInOrderBehindTheirExtensions)
{
    ES2Driver driver;
    GraphicsCaps caps = driver.Fill();
    const std::vector<std::pair<unsigned, unsigned>> packedOnly = {
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}, {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}};
    EXPECT_EQ(driver.probed, packedOnly) << "float formats are not probed without their extensions";
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[5]) << "the probe said no";
    for (int never : {1, 2, 3, 8, 10, 11, 12, 13, 14, 15, 16})
        EXPECT_FALSE(caps.supportsRenderTextureFormat[never]) << never;

    driver.extensions = {"GL_OES_texture_float",      "GL_EXT_color_buffer_float", "GL_OES_texture_half_float",
                         "GL_EXT_color_buffer_half_float", "GL_EXT_texture_rg",  "GL_OES_depth_texture",
                         "GL_EXT_shadow_samplers"};
    driver.renderable = {{GL_RGBA, GL_FLOAT}, {GL_RG_EXT, GL_HALF_FLOAT_OES}};
    caps = driver.Fill();
    const std::vector<std::pair<unsigned, unsigned>> all = {
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5},   {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {GL_RGBA, GL_FLOAT},                 {GL_RED_EXT, GL_FLOAT},               {GL_RG_EXT, GL_FLOAT},
        {GL_RGBA, GL_HALF_FLOAT_OES},        {GL_RED_EXT, GL_HALF_FLOAT_OES},      {GL_RG_EXT, GL_HALF_FLOAT_OES}};
    EXPECT_EQ(driver.probed, all);
    const std::set<int> supported = {0, 1, 3, 11, 13, 16};
    for (int number = 0; number < kGraphicsCapsRenderTextureFormatCount; ++number)
        EXPECT_EQ(caps.supportsRenderTextureFormat[number], supported.count(number) != 0) << number;
}

TEST(GLES2CapabilityTest, GPUFamiliesChooseTheirWorkarounds)
{
    const struct
    {
        const char* renderer;
        const char* version;
        bool cubeDepth;
        bool powerVROrAdreno, clientVertices, adrenoWorkaround, depthStencilTexture;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 2.0 Mesa", false, false, false, false, true},
        {"Mali-400", "OpenGL ES 2.0", false, false, true, false, true},
        {"PowerVR SGX 543", "OpenGL ES 2.0", false, true, true, false, true},
        {"Adreno (TM) 320", "OpenGL ES 2.0 V@14", false, true, true, true, false},
        {"Adreno (TM) 320", "OpenGL ES 3.0 V@14", true, true, true, false, true},
    };
    for (const auto& c : cases)
    {
        ES2Driver driver;
        driver.renderer = c.renderer;
        driver.version = c.version;
        driver.extensions = {"GL_OES_packed_depth_stencil"};
        if (c.cubeDepth)
            driver.extensions.insert("GL_OES_depth_texture_cube_map");
        GraphicsCaps caps = driver.Fill();
        EXPECT_EQ(caps.glesIsPowerVROrAdreno, c.powerVROrAdreno) << c.renderer;
        EXPECT_EQ(caps.glesClientArraysForDynamicVertices, c.clientVertices) << c.renderer;
        EXPECT_TRUE(caps.glesClientArraysForDynamicIndices) << c.renderer;
        EXPECT_EQ(caps.glesAdrenoES2DriverWorkaround, c.adrenoWorkaround) << c.renderer << c.version;
        EXPECT_EQ(caps.glesHasDepthStencilTexture, c.depthStencilTexture) << c.renderer;
        EXPECT_FALSE(caps.glesNeedsFullColorMaskWorkaround);
    }
}

// Names the fake process resolves; the loader tries the bare name, then KHR, OES, EXT, NV.
class FakeProcess
{
public:
    explicit FakeProcess(std::map<std::string, int> names) : m_Names(std::move(names)) {}
    GLESEntryPointLookup Lookup() const
    {
        return [this](const char* name) -> void* {
            auto found = m_Names.find(name);
            return found != m_Names.end() ? FakeEntry(found->second) : nullptr;
        };
    }

private:
    std::map<std::string, int> m_Names;
};

class GLES2EntryPointTest : public ::testing::Test
{
protected:
    void TearDown() override { gGLESExtensionFunctions = m_Saved; }
    const GLESExtensionFunctions* m_Saved = gGLESExtensionFunctions;
};

TEST_F(GLES2EntryPointTest, EachEntryTakesTheFirstSuffixThatResolves)
{
    FakeProcess process({{"glGenQueriesOES", 1},
                         {"glGenQueriesEXT", 2},
                         {"glDeleteQueriesNV", 3},
                         {"glBeginQuery", 4},
                         {"glBeginQueryKHR", 5},
                         {"glMapBufferRangeEXT", 6},
                         {"glGetProgramBinaryOES", 7},
                         {"glProgramBinaryOESEXT", 8},
                         {"glDiscardFramebufferEXT", 9},
                         {"glMapBufferOESOES", 10},
                         {"glDrawBuffersNVNV", 11},
                         {"glRenderbufferStorageMultisample", 12}});
    GLESExtensionFunctions table;
    table.renderbufferStorageMultisample = FakeEntry(99);
    LoadGLESExtensionEntryPoints(table, process.Lookup());
    EXPECT_EQ(gGLESExtensionFunctions, &table);
    EXPECT_EQ(table.genQueries, FakeEntry(1));
    EXPECT_EQ(table.deleteQueries, FakeEntry(3));
    EXPECT_EQ(table.beginQuery, FakeEntry(4)) << "the bare name first";
    EXPECT_EQ(table.endQuery, nullptr);
    EXPECT_EQ(table.mapBufferRange, FakeEntry(6));
    EXPECT_EQ(table.getProgramBinary, FakeEntry(7));
    EXPECT_EQ(table.programBinary, nullptr) << "program binaries have no fallback";
    EXPECT_EQ(table.discardFramebuffer, FakeEntry(9));
    EXPECT_EQ(table.mapBuffer, FakeEntry(10)) << "suffixes are appended to the suffixed name";
    EXPECT_EQ(table.drawBuffers, FakeEntry(11));
    EXPECT_EQ(table.renderbufferStorageMultisample, nullptr) << "the multisample loader fills it";
    EXPECT_EQ(table.resolveMultisampleFramebuffer, nullptr);
    EXPECT_EQ(table.framebufferTexture2DMultisample, nullptr);
}

TEST_F(GLES2EntryPointTest, TheMultisampleLoaderTakesWhatItsExtensionsResolve)
{
    const std::map<std::string, int> allNames = {{"glRenderbufferStorageMultisampleAPPLE", 1},
                                                 {"glResolveMultisampleFramebufferAPPLE", 2},
                                                 {"glRenderbufferStorageMultisampleIMG", 3},
                                                 {"glFramebufferTexture2DMultisampleIMG", 4},
                                                 {"glRenderbufferStorageMultisampleEXT", 5},
                                                 {"glFramebufferTexture2DMultisampleEXT", 6}};
    const struct
    {
        std::set<std::string> extensions;
        std::string missing; // a name the process does not resolve
        bool resolve, renderToTexture;
        unsigned query;
        int storage, resolveEntry, attach; // 0: null
    } cases[] = {
        {{}, "", false, false, 0, 0, 0, 0},
        {{"GL_APPLE_framebuffer_multisample"}, "", true, false, 0x8D57, 1, 2, 0},
        {{"GL_APPLE_framebuffer_multisample"}, "glResolveMultisampleFramebufferAPPLE", false, false, 0, 0, 0, 0},
        {{"GL_IMG_multisampled_render_to_texture"}, "", false, true, 0x9135, 3, 0, 4},
        {{"GL_EXT_multisampled_render_to_texture"}, "", false, true, 0x8D57, 5, 0, 6},
        {{"GL_IMG_multisampled_render_to_texture", "GL_EXT_multisampled_render_to_texture"}, "", false, true, 0x9135,
         3, 0, 4},
        {{"GL_APPLE_framebuffer_multisample", "GL_IMG_multisampled_render_to_texture"}, "", true, true, 0x9135, 3, 2,
         4},
        {{"GL_APPLE_framebuffer_multisample", "GL_IMG_multisampled_render_to_texture"},
         "glFramebufferTexture2DMultisampleIMG", true, false, 0x8D57, 1, 2, 0},
    };
    for (const auto& c : cases)
    {
        std::map<std::string, int> names = allNames;
        names.erase(c.missing);
        FakeProcess process(names);
        GLESExtensionFunctions table;
        const std::set<std::string>& extensions = c.extensions;
        GLESMultisampleSelection selection = SelectMultisampleExtension(
            table, [&extensions](const char* name) { return extensions.count(name) != 0; }, process.Lookup());
        const std::string label = std::to_string(c.extensions.size()) + " extensions, missing " + c.missing;
        EXPECT_EQ(selection.resolve, c.resolve) << label;
        EXPECT_EQ(selection.renderToTexture, c.renderToTexture) << label;
        EXPECT_EQ(selection.maxSamplesQuery, c.query) << label;
        EXPECT_EQ(table.renderbufferStorageMultisample, c.storage ? FakeEntry(c.storage) : nullptr) << label;
        EXPECT_EQ(table.resolveMultisampleFramebuffer, c.resolveEntry ? FakeEntry(c.resolveEntry) : nullptr) << label;
        EXPECT_EQ(table.framebufferTexture2DMultisample, c.attach ? FakeEntry(c.attach) : nullptr) << label;
    }
}

TEST(GfxDeviceGLES20Test, API2CreatesTheDeviceWithMesasES2Capabilities)
{
    if (!InES2ChildProcess())
        return;
    ES2DeviceFixture fixture(kGLESAPI2);
    ASSERT_TRUE(fixture.IsCurrent()) << fixture.Error();
    const GLint framebuffer = Integer(GL_FRAMEBUFFER_BINDING);
    LogCapture log;
    GfxDeviceGLES20* device = fixture.Create();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kRendererGLES20);
    EXPECT_EQ(GetGfxDeviceAPI(), 2);
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_TRUE(device->UsesOpenGLTextureCoords());
    EXPECT_NE(log.ConsoleText().find("Creating OpenGLES2.0 graphics device\n"), std::string::npos);
    EXPECT_EQ(gGLESDeviceState, &device->GetState());
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), framebuffer) << "the render-format probe restores the binding";

    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.shaderCapsLevel, 30);
    EXPECT_EQ(caps.maxLights, 4);
    EXPECT_EQ(caps.maxTexUnits, 32) << "192 combined texture units";
    EXPECT_EQ(caps.maxTextureImageUnits, 32);
    EXPECT_EQ(caps.maxFixedFunctionTextureUnits, 32);
    EXPECT_EQ(caps.maxTextureSize, Integer(GL_MAX_TEXTURE_SIZE));
    EXPECT_EQ(caps.maxRenderTextureSize, Integer(GL_MAX_RENDERBUFFER_SIZE));
    EXPECT_EQ(caps.glesHalfFloatType, GLenum(GL_HALF_FLOAT_OES));
    EXPECT_FALSE(caps.glesHasUniformBuffers);
    EXPECT_FALSE(caps.glesHasMultisampling) << "Mesa's ES 2 has none of the multisample extensions";
    EXPECT_FALSE(caps.glesHasMultisampleResolve);
    EXPECT_FALSE(caps.glesHasMultisampledRenderToTexture);
    EXPECT_EQ(caps.glesMaxSamples, 0);
    EXPECT_TRUE(caps.glesHasPackedDepthStencil);
    EXPECT_TRUE(caps.hasTwoSidedStencil);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_EQ(caps.glesHasDrawBuffers,
              QueryGLExtension("GL_NV_draw_buffers") && QueryGLExtension("GL_NV_fbo_color_attachments"));
    EXPECT_EQ(caps.glesHasMapBufferRange, QueryGLExtension("GL_EXT_map_buffer_range"));
    EXPECT_EQ(caps.glesHasMapBuffer, QueryGLExtension("GL_OES_mapbuffer"));
    EXPECT_EQ(caps.supportsTextureFormat[kTexFormatETC_RGB4], QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture"));
    for (int off : {2, 5, 8, 9})
        EXPECT_FALSE(caps.supportsTextureFormat[off]) << off;
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]) << "565 renders on llvmpipe";
    EXPECT_FALSE(caps.supportsRenderTextureFormat[8]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
    EXPECT_EQ(caps.glesIsPowerVROrAdreno, false) << "llvmpipe is neither";
    ASSERT_NE(gGLESExtensionFunctions, nullptr);
    EXPECT_EQ(gGLESExtensionFunctions->renderbufferStorageMultisample, nullptr);
    EXPECT_EQ(gGLESExtensionFunctions->framebufferTexture2DMultisample, nullptr);

    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    EXPECT_TRUE(device->HandleInvalidState());
    device->RestoreAfterContextLoss();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    DestroyGfxDevice();
    EXPECT_EQ(gGLESDeviceState, nullptr) << "the destroyed device's block is no longer published";
}

TEST(GfxDeviceGLES20Test, NoDeviceWhenThePlatformCannotSetUpItsSurface)
{
    ES2DeviceFixture fixture(kGLESAPI3);
    s_SurfaceReady = false;
    EXPECT_EQ(fixture.Create(), nullptr);
    EXPECT_EQ(CurrentGfxDevice(), nullptr);
    EXPECT_EQ(gGLESDeviceState, nullptr);
}

// Which device makers each installer leaves: a maker asks the platform for its surface first (here
// refused, so no device is made), and an interface without a maker asks nothing.
static std::vector<int> s_SurfacesAsked;
static bool RefuseSurface(int api)
{
    s_SurfacesAsked.push_back(api);
    return false;
}

TEST(GfxDeviceGLES20Test, TheES2InstallerLeavesNoMakerForES3)
{
    const struct
    {
        const char* label;
        void (*install)(const GfxDevicePlatformHooks&);
        std::vector<int> asked;
    } cases[] = {
        {"both devices", SetGfxDevicePlatformHooks, {2, 3}},
        {"ES 2 alone", SetGLES20DevicePlatformHooks, {2}},
    };
    for (const auto& c : cases)
    {
        for (int kind : {kRendererGLES20, kRendererGLES30})
            SetGfxDeviceCreator(kind, nullptr);
        s_SurfacesAsked.clear();
        c.install({RefuseSurface, nullptr, nullptr, nullptr, nullptr});
        EXPECT_FALSE(CreateGfxDeviceForPlayer(2)) << c.label;
        EXPECT_FALSE(CreateGfxDeviceForPlayer(3)) << c.label;
        EXPECT_EQ(s_SurfacesAsked, c.asked) << c.label;
        EXPECT_EQ(CurrentGfxDevice(), nullptr) << c.label;
    }
    SetGfxDevicePlatformHooks({});
    for (int kind : {kRendererGLES20, kRendererGLES30})
        SetGfxDeviceCreator(kind, nullptr);
}

// A second thread takes the context, renders and reads back; the first renders again after it
// gave the context back.
TEST(GfxDeviceGLES20Test, AThreadThatAcquiresTheDeviceRendersWithIt)
{
    if (!InES2ChildProcess())
        return;
    ES2DeviceFixture fixture(kGLESAPI2);
    ASSERT_TRUE(fixture.IsCurrent()) << fixture.Error();
    GfxDeviceGLES20* device = fixture.Create();
    ASSERT_NE(device, nullptr);
    TestTarget target;
    ASSERT_TRUE(target.IsComplete());
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};

    device->ReleaseThreadOwnership();
    EXPECT_EQ(GetCurrentGLESContext(), nullptr);
    uint32_t seenByThread = 0;
    bool threadHadContext = false;
    std::thread other([&] {
        device->AcquireThreadOwnership();
        threadHadContext = GetCurrentGLESContext() == s_MainContext;
        device->Clear(kGfxClearColor, red, 1.0f, 0);
        seenByThread = TestTarget::Pixel(1, 1);
        device->ReleaseThreadOwnership();
    });
    other.join();
    EXPECT_TRUE(threadHadContext);
    EXPECT_EQ(seenByThread, 0xFF0000FFu);

    device->AcquireThreadOwnership();
    ASSERT_EQ(GetCurrentGLESContext(), s_MainContext);
    device->Clear(kGfxClearColor, green, 1.0f, 0);
    EXPECT_EQ(TestTarget::Pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
}
}

namespace ovrintest
{
namespace
{
GfxBlendStateDescriptor Blend(int source, int dest, int operation, int alphaTest = 0)
{
    GfxBlendStateDescriptor blend{};
    blend.sourceColor = blend.sourceAlpha = source;
    blend.destColor = blend.destAlpha = dest;
    blend.colorOperation = blend.alphaOperation = operation;
    blend.writeMask = 15;
    blend.alphaTest = alphaTest;
    return blend;
}

TEST(GfxDeviceGLES20Test, RenderStatesReachGLOnlyWhenTheyChange)
{
    if (!InES2ChildProcess())
        return;
    ES2DeviceFixture fixture(kGLESAPI2);
    ASSERT_TRUE(fixture.IsCurrent()) << fixture.Error();
    GfxDeviceGLES20* device = fixture.Create();
    ASSERT_NE(device, nullptr);
    TestTarget target;
    GraphicsCaps& caps = GetGraphicsCaps();

    // Interning: equal bytes give one object, any other byte another; values outside the tables
    // are refused when the object is made.
    const GfxBlendStateDescriptor alpha = Blend(5, 10, 0);
    GfxBlendStateDescriptor otherMask = alpha;
    otherMask.writeMask = 7;
    DeviceBlendState* blend = device->CreateBlendState(&alpha);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(device->CreateBlendState(&alpha), blend);
    EXPECT_NE(device->CreateBlendState(&otherMask), blend);
    {
        LogCapture log;
        const GfxBlendStateDescriptor badFactor = Blend(11, 0, 0);
        GfxDepthStateDescriptor badDepth = {1, {0, 0, 0}, 9};
        GfxRasterStateDescriptor badCull{};
        badCull.cullMode = 3;
        GfxStencilStateDescriptor badStencil{};
        badStencil.frontPass = 8;
        EXPECT_EQ(device->CreateBlendState(&badFactor), nullptr);
        EXPECT_EQ(device->CreateDepthState(&badDepth), nullptr);
        EXPECT_EQ(device->CreateRasterState(&badCull), nullptr);
        EXPECT_EQ(device->CreateStencilState(&badStencil), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("state descriptor holds a value outside its table"));
    }

    device->SetBlendState(blend, 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
    device->SetBlendState(device->CreateBlendState(&otherMask), 0.0f);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[1] && mask[2] && mask[3]);
    EXPECT_FALSE(mask[0]) << "bit 8 is red";

    // One, zero, one, zero is off whatever the operations: the equations are not sent.
    const GfxBlendStateDescriptor offSubtract = Blend(1, 0, 1);
    device->SetBlendState(device->CreateBlendState(&offSubtract), 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);

    // Minimum without the capability: blending goes on, the equations stay.
    caps.hasBlendMinMax = false;
    const GfxBlendStateDescriptor minimum = Blend(1, 1, 3);
    device->SetBlendState(device->CreateBlendState(&minimum), 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);

    // Alpha test "greater" with a reference of at most 0.01 is no test only on the GPU families
    // that need it; the detected llvmpipe keeps it.
    const GfxBlendStateDescriptor greater = Blend(1, 0, 0, 5);
    DeviceBlendState* greaterState = device->CreateBlendState(&greater);
    ASSERT_FALSE(caps.glesIsPowerVROrAdreno);
    device->SetBlendState(greaterState, 0.01f);
    EXPECT_EQ(device->GetState().fixedFunction.alphaFunc, 5);
    device->SetBlendState(blend, 0.0f);
    caps.glesIsPowerVROrAdreno = true;
    device->SetBlendState(greaterState, 0.01f);
    EXPECT_EQ(device->GetState().fixedFunction.alphaFunc, 0);
    device->SetBlendState(greaterState, 0.0101f);
    EXPECT_EQ(device->GetState().fixedFunction.alphaFunc, 5);
    EXPECT_FLOAT_EQ(device->GetAlphaReference(), 0.0101f);

    // Depth, stencil and raster.
    const GfxDepthStateDescriptor lessWrite = {1, {0, 0, 0}, 2};
    device->SetDepthState(device->CreateDepthState(&lessWrite));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    GfxStencilStateDescriptor stencil{};
    stencil.enabled = 1;
    stencil.readMask = stencil.writeMask = 0xFF;
    stencil.frontComparison = stencil.backComparison = 3;
    stencil.frontPass = 2;
    stencil.backPass = 3;
    device->SetStencilState(device->CreateStencilState(&stencil), 5);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(Integer(GL_STENCIL_REF), 5);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(Integer(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_INCR) << "two-sided with packed depth-stencil";
    GfxRasterStateDescriptor biased{};
    biased.cullMode = 2;
    biased.depthBias = 3;
    biased.slopeScaledDepthBias = 1.5f;
    device->SetRasterState(device->CreateRasterState(&biased));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    const GfxRasterStateDescriptor unbiased{};
    device->SetRasterState(device->CreateRasterState(&unbiased));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLfloat factor = -1.0f;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_EQ(factor, 0.0f);

    // A clear restores full colour writes and leaves depth and stencil testing off; an empty
    // clear is accepted.
    device->SetBlendState(device->CreateBlendState(&otherMask), 0.0f);
    const float blue[4] = {0, 0, 1, 1};
    device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, blue, 1.0f, 0);
    EXPECT_EQ(TestTarget::Pixel(0, 0), 0xFFFF0000u);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    device->Clear(0, blue, 1.0f, 0);

    // Invalidation forgets the current objects: the same state is applied again.
    device->SetRasterState(device->CreateRasterState(&biased));
    glDisable(GL_CULL_FACE);
    device->SetRasterState(device->CreateRasterState(&biased));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "the shadow says it is on";
    device->InvalidateState();
    device->SetRasterState(device->CreateRasterState(&biased));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The recorded state needs no OpenGL ES 2.0 context: these run on the default one.
class GfxDeviceGLES20RecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsCurrent()) << m_Context.Error();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxLights = 4;
        GetGraphicsCaps().maxFixedFunctionTextureUnits = 8;
        GetGraphicsCaps().glesMaxVertexAttribs = Integer(GL_MAX_VERTEX_ATTRIBS);
        m_Device = std::make_unique<GfxDeviceGLES20>();
    }
    void TearDown() override
    {
        m_Device.reset();
        GetGraphicsCaps() = m_SavedCaps;
    }
    const Vector4f& Builtin(int index) const { return m_Device->GetBuiltinParamValues().vectors[index]; }

    GLESTestContext m_Context;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<GfxDeviceGLES20> m_Device;
};

TEST_F(GfxDeviceGLES20RecordTest, MaterialKeepsDiffuseAlphaAndScalesShininess)
{
    const struct
    {
        float shininess, stored;
    } cases[] = {{1.5f, 128.0f}, {-0.2f, 0.0f}, {0.25f, 32.0f}, {1.0f, 128.0f}};
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f}, diffuse[4] = {0.5f, 0.6f, 0.7f, 0.25f};
    for (const auto& c : cases)
    {
        m_Device->SetMaterial(ambient, diffuse, ambient, ambient, c.shininess);
        const auto& values = m_Device->GetFixedFunctionValues();
        EXPECT_EQ(values.shininess, c.stored) << c.shininess;
        EXPECT_EQ(values.ambient[3], 1.0f);
        EXPECT_EQ(values.specular[3], 1.0f);
        EXPECT_EQ(values.emission[3], 1.0f);
        EXPECT_EQ(values.ambient[2], 0.3f);
        EXPECT_EQ(values.diffuse[3], 0.25f) << "diffuse keeps its alpha";
    }
}

TEST_F(GfxDeviceGLES20RecordTest, LightsBeyondTheCountGoDark)
{
    GfxVertexLight light{};
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
    light.position[2] = 1.0f;
    light.type = kGfxLightPoint;
    for (int index = 0; index < 4; ++index)
        m_Device->SetLight(index, light);
    m_Device->DisableLights(4);
    m_Device->DisableLights(2);
    EXPECT_EQ(m_Device->GetState().fixedFunction.lightCount, 2);
    for (int index = 0; index < 4; ++index)
    {
        const Vector4f& color = Builtin(kShaderVecLightColor0 + index);
        const Vector4f& position = Builtin(kShaderVecLightPosition0 + index);
        EXPECT_EQ(color.x, index < 2 ? 1.0f : 0.0f) << index;
        if (index >= 2)
            EXPECT_TRUE(position.x == 0.0f && position.y == 0.0f && position.z == 1.0f && position.w == 0.0f);
        else
            EXPECT_EQ(position.w, 1.0f) << "a point light keeps its position";
        EXPECT_EQ(m_Device->GetState().fixedFunction.lightTypes[index], kGfxLightPoint);
    }

    // Beyond the four lights: the count is clamped and nothing changes.
    for (int index = 0; index < 4; ++index)
        m_Device->SetLight(index, light);
    m_Device->DisableLights(7);
    EXPECT_EQ(m_Device->GetState().fixedFunction.lightCount, 4);
    EXPECT_EQ(Builtin(kShaderVecLightColor0 + 3).x, 1.0f);
    GfxVertexLight dark{};
    dark.type = kGfxLightSpot;
    m_Device->SetLight(4, dark);
    EXPECT_EQ(Builtin(kShaderVecLightColor0 + 4).x, 0.0f);
    EXPECT_EQ(m_Device->GetState().fixedFunction.lightTypes[4], 1) << "index 4 is ignored";

    const float ambient[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    m_Device->SetAmbient(ambient);
    EXPECT_EQ(Builtin(kShaderVecLightModelAmbient).y, 0.5f);
}

TEST_F(GfxDeviceGLES20RecordTest, TransformsScissorAndFog)
{
    Matrix4x4f world, view;
    world.SetIdentity();
    view.SetIdentity();
    world[12] = 3.0f;
    view[0] = 2.0f;
    m_Device->SetWorldMatrix(world.GetPtr());
    m_Device->SetViewMatrix(view.GetPtr());
    EXPECT_EQ(m_Device->GetWorldMatrix()[12], 0.0f) << "a new view resets the world matrix";
    m_Device->SetWorldMatrix(world.GetPtr());
    Matrix4x4f worldView;
    m_Device->GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView[12], 6.0f) << "view times world";
    EXPECT_EQ(worldView[0], 2.0f);
    world[12] = 1.0f;
    m_Device->SetWorldMatrix(world.GetPtr());
    m_Device->GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView[12], 2.0f) << "recomputed after the world changed";

    EXPECT_FALSE(m_Device->IsScissorEnabled()) << "unknown after invalidation";
    m_Device->SetScissorRect(1, 2, 3, 4);
    m_Device->SetScissorRect(1, 2, 3, 4);
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    m_Device->DisableScissor();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(m_Device->IsScissorEnabled());

    GfxFogParams fog{1, {1, 1, 1, 1}, 0.0f, 100.0f, 0.5f};
    m_Device->EnableFog(fog);
    m_Device->DisableFog();
    EXPECT_EQ(m_Device->GetFogParams().density, 0.0f);
    m_Device->GetFogParams().density = 0.75f;
    m_Device->DisableFog();
    EXPECT_EQ(m_Device->GetFogParams().density, 0.75f) << "fog already off keeps its density";

    // Front faces: clockwise when both backface flags agree.
    m_Device->SetBackfaceMode(true);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
    m_Device->SetNormalizationBackface(2, true);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(m_Device->GetFixedFunctionValues().normalizationMode, 2);
    m_Device->InvalidateState();
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(m_Device->GetFixedFunctionValues().normalizationMode, -1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
}
}

namespace ovrintest
{
namespace
{
// The colour at (1, 1) within 2 of each expected channel.
::testing::AssertionResult ColorNear(uint32_t actual, int r, int g, int b)
{
    const int channels[3] = {int(actual & 0xFF), int(actual >> 8 & 0xFF), int(actual >> 16 & 0xFF)};
    const int expected[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(channels[i] - expected[i]) > 2)
            return ::testing::AssertionFailure() << "got " << channels[0] << ", " << channels[1] << ", "
                                                 << channels[2] << "; expected " << r << ", " << g << ", " << b;
    return ::testing::AssertionSuccess();
}

// A device on the ES 2.0 context drawing into a 4x4 target, with identity transforms.
class ES2Scene
{
public:
    ES2Scene() : m_Fixture(kGLESAPI2) {}
    bool Start()
    {
        if (!m_Fixture.IsCurrent())
            return false;
        device = m_Fixture.Create();
        if (device == nullptr)
            return false;
        m_Target = std::make_unique<TestTarget>();
        // As a render loop does: the device binds its targets again with this rectangle after
        // anything that leaves GL's binding unknown.
        device->SetViewport(0, 0, TestTarget::kSize, TestTarget::kSize);
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity.GetPtr());
        device->SetProjectionMatrix(identity);
        device->SetWorldMatrix(identity.GetPtr());
        const GfxBlendStateDescriptor opaque = Blend(1, 0, 0);
        device->SetBlendState(device->CreateBlendState(&opaque), 0.0f);
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        return true;
    }
    const std::string& Error() const { return m_Fixture.Error(); }
    // A quad over the whole target at depth z, in one colour with a normal facing the viewer.
    void DrawQuad(float r, float g, float b, float a, float z = 0.0f)
    {
        device->ImmediateBegin(kPrimitiveQuads);
        device->ImmediateColor(r, g, b, a);
        device->ImmediateNormal(0, 0, 1);
        for (auto [x, y] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f}, std::pair{-1.0f, 1.0f}})
            device->ImmediateVertex(x, y, z);
        device->ImmediateEnd();
    }

    GfxDeviceGLES20* device = nullptr;

private:
    ES2DeviceFixture m_Fixture;
    std::unique_ptr<TestTarget> m_Target;
};

TEST(GfxDeviceGLES20Test, FixedFunctionDrawsLinkOneProgramPerState)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    FixedFunctionProgramCacheGLES& cache = GetFixedFunctionProgramCacheGLES20();
    const size_t programs = cache.GetProgramCount(), vertexShaders = cache.GetVertexShaderCount(),
                 fragmentShaders = cache.GetFragmentShaderCount();

    scene.DrawQuad(1, 0, 0, 1);
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF0000FFu);
    scene.DrawQuad(0, 1, 0, 1);
    EXPECT_EQ(TestTarget::Pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(cache.GetProgramCount(), programs + 1) << "the same state twice links one program";

    // An alpha test makes a new fragment shader and keeps the vertex shader.
    const GfxBlendStateDescriptor greater = Blend(1, 0, 0, 5);
    scene.device->SetBlendState(scene.device->CreateBlendState(&greater), 0.5f);
    scene.DrawQuad(0, 0, 1, 0.25f);
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF00FF00u) << "alpha 0.25 fails the test: the green stays";
    scene.DrawQuad(0, 0, 1, 0.75f);
    EXPECT_EQ(TestTarget::Pixel(1, 1) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(cache.GetProgramCount(), programs + 2);
    EXPECT_EQ(cache.GetFragmentShaderCount(), fragmentShaders + 2);
    EXPECT_EQ(cache.GetVertexShaderCount(), vertexShaders + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GfxDeviceGLES20Test, LightingAndFogRenderAsTheirAnalyticColours)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;

    // One directional light toward the viewer on a quad facing it: diffuse times the light.
    GfxVertexLight light{};
    light.position[2] = -1.0f; // the direction the light shines in
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
    light.type = kGfxLightDirectional;
    device.SetLight(0, light);
    device.DisableLights(1);
    const float zero[4] = {0, 0, 0, 1}, diffuse[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    device.SetAmbient(zero);
    device.SetMaterial(zero, diffuse, zero, zero, 0.0f);
    device.SetLightingFlags(true, false, false);
    scene.DrawQuad(1, 1, 1, 1);
    EXPECT_TRUE(ColorNear(TestTarget::Pixel(1, 1), 128, 64, 255));
    device.SetLightingFlags(false, false, false);

    // Linear fog half way between start and end (the generated programs read the clip depth):
    // half the fog colour. The projection keeps eye depth 50 as clip depth 50 inside w = 100.
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(0, 0) = projection.Get(1, 1) = 100.0f;
    projection.Get(2, 2) = -1.0f;
    projection.Get(3, 3) = 100.0f;
    device.SetProjectionMatrix(projection);
    GfxFogParams fog{1, {0, 0, 1, 1}, 0.0f, 100.0f, 0.0f};
    device.EnableFog(fog);
    scene.DrawQuad(1, 0, 0, 1, -50.0f);
    EXPECT_TRUE(ColorNear(TestTarget::Pixel(1, 1), 128, 0, 128));
    device.DisableFog();
    scene.DrawQuad(1, 0, 0, 1, -50.0f);
    EXPECT_TRUE(ColorNear(TestTarget::Pixel(1, 1), 255, 0, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GfxDeviceGLES20Test, ImmediateBatchesHoldWholePrimitives)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    GfxDeviceStats& stats = device.GetFrameStats();
    const struct
    {
        int topology;
        int vertices;
        int draws, primitives;
    } cases[] = {
        {kPrimitiveTriangles, 2047, 2, 682},   // 2,046 vertices, then 1 alone
        {kPrimitiveQuads, 2045, 2, 1022},      // 2,044 vertices as 511 quads of two triangles, then 1
        {kPrimitiveTriangleStripDeprecated, 3, 1, 1},
        {kPrimitiveTriangleStripDeprecated, 2, 1, 0},
        {kPrimitiveLines, 6, 1, 3},
        {kPrimitiveTriangles, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        stats.ResetDrawCounters();
        device.ImmediateBegin(c.topology);
        for (int vertex = 0; vertex < c.vertices; ++vertex)
            device.ImmediateVertex(static_cast<float>(vertex % 3) * 0.001f, 0.0f, 0.0f);
        device.ImmediateEnd();
        EXPECT_EQ(stats.drawCalls, c.draws) << c.topology << " " << c.vertices;
        EXPECT_EQ(stats.primitives, c.primitives) << c.topology << " " << c.vertices;
        EXPECT_EQ(stats.vertices, c.vertices) << c.topology;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.topology << " " << c.vertices;
    }
    // Each batch went through the dynamic buffer's vertex scratch, grown to the largest batch.
    EXPECT_EQ(static_cast<DynamicGLES2VBO&>(device.GetDynamicVBO()).GetVertexScratchCapacity(),
              2046u * sizeof(ImmediateVertexGLES20));
    {
        LogCapture log;
        device.ImmediateTexCoord(8, 1, 2, 3);
        EXPECT_TRUE(log.HasMessageContaining("Invalid unit for texcoord"));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A quad over the whole target: positions in stream 0, a colour per vertex in stream 1.
struct QuadMesh
{
    float positions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    uint32_t colors[4] = {};
    uint8_t bytes[sizeof(positions) + sizeof(colors)] = {};
    VertexBufferData data = {};

    explicit QuadMesh(uint32_t color, uint8_t colorFormat = 2)
    {
        std::fill(colors, colors + 4, color);
        std::memcpy(bytes, positions, sizeof(positions));
        std::memcpy(bytes + sizeof(positions), colors, sizeof(colors));
        data.channels[0] = {0, 0, 0, 3};
        data.channels[2] = {1, 0, colorFormat, 1};
        data.streams[0] = {1u, 0, 0, 12, 0};
        data.streams[1] = {1u << 2, sizeof(positions), 0, 4, 0};
        data.buffer = bytes;
        data.dataSize = sizeof(bytes);
        data.vertexCount = 4;
    }
};

VertexChannelAssigns PositionAndColor()
{
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    return channels;
}

GLint AttribEnabled(GLuint location)
{
    GLint enabled = -1;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled;
}

const uint16_t kQuadTriangles[6] = {0, 1, 2, 0, 2, 3};

// A lost context: the device's GL objects are gone and their names may come back for new ones.
// After the restore the device draws again, making its programs and quad indices anew.
TEST(GfxDeviceGLES20Test, DrawsAgainAfterTheContextIsRemade)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    scene.DrawQuad(1, 0, 0, 1);
    ASSERT_EQ(TestTarget::Pixel(1, 1), 0xFF0000FFu);
    // A buffer with a dynamic stream keeps its CPU copy and comes back by itself; a static one
    // reports its loss so that its mesh uploads again.
    auto* dynamic = static_cast<GLES2VBO*>(device.CreateVBO());
    auto* fixed = static_cast<GLES2VBO*>(device.CreateVBO());
    dynamic->SetVertexStreamMode(1, 2);
    const QuadMesh blue(0xFFFF0000u);
    for (GLES2VBO* vbo : {dynamic, fixed})
    {
        vbo->UpdateVertexData(blue.data);
        vbo->UpdateIndexData({kQuadTriangles, 6, 1u});
    }

    GLESContext* lost = GetCurrentGLESContext();
    GLESContext* fresh = GLESContext::Create(kGLESAPI2, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(SetCurrentGLESContext(fresh));
    s_MainContext = fresh;
    ReportGLErrorsSynchronously();
    {
        // Objects of the new context that take the old names.
        GLuint program = glCreateProgram(), buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        device.RestoreAfterContextLoss();
        EXPECT_TRUE(glIsProgram(program)) << "the restore deleted an object of the new context";
        EXPECT_EQ(GetFixedFunctionProgramCacheGLES20().GetProgramCount(), 0u);
        TestTarget target;
        const GfxBlendStateDescriptor opaque = Blend(1, 0, 0);
        device.SetBlendState(device.CreateBlendState(&opaque), 0.0f);
        scene.DrawQuad(0, 1, 0, 1);
        EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF00FF00u);
        EXPECT_TRUE(glIsBuffer(buffer));
        EXPECT_FALSE(dynamic->IsVertexBufferLost());
        EXPECT_TRUE(fixed->IsVertexBufferLost());
        dynamic->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFFFF0000u);
        fixed->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
        fixed->UpdateVertexData(blue.data);
        EXPECT_FALSE(fixed->IsVertexBufferLost());
        device.DeleteVBO(dynamic);
        device.DeleteVBO(fixed);
        glDeleteProgram(program);
        glDeleteBuffers(1, &buffer);
        DestroyGfxDevice();
        ClearFixedFunctionProgramCaches();
    }
    SetCurrentGLESContext(lost);
    s_MainContext = lost;
    GLESContext::Destroy(fresh);
}

TEST(GfxDeviceGLES20Test, VertexBuffersDrawStaticDynamicAndClientData)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    GfxDeviceStats& stats = device.GetFrameStats();
    const VertexChannelAssigns channels = PositionAndColor();

    // Static: uploaded once, the CPU copy dropped; quads become two triangles each.
    {
        auto* vbo = static_cast<GLES2VBO*>(device.CreateVBO());
        QuadMesh red(0xFF0000FFu);
        vbo->UpdateVertexData(red.data);
        vbo->UpdateIndexData({kQuadTriangles, 6, 1u});
        EXPECT_FALSE(vbo->HasVertexCopy());
        EXPECT_NE(vbo->GetVertexBufferName(0), 0u);
        EXPECT_EQ(vbo->GetVertexBufferName(1), 0u);
        EXPECT_FALSE(vbo->UsesClientIndices());
        vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF0000FFu);

        QuadMesh green(0xFF00FF00u);
        vbo->UpdateVertexData(green.data);
        const uint16_t twoQuads[8] = {0, 1, 2, 3, 0, 1, 2, 3};
        vbo->UpdateIndexData({twoQuads, 8, 1u << kPrimitiveQuads});
        stats.ResetDrawCounters();
        vbo->DrawVBO(channels, 0, 8, kPrimitiveQuads, 0, 4);
        EXPECT_EQ(stats.primitives, 4) << "8 quad indices draw 12 as 4 triangles";
        EXPECT_EQ(TestTarget::Pixel(2, 2), 0xFF00FF00u);
        vbo->DrawVBO(channels, 0, 9, kPrimitiveQuads, 0, 4);
        EXPECT_EQ(stats.drawCalls, 1) << "a range beyond the indices draws nothing";
        device.DeleteVBO(vbo);
    }

    // Dynamic: three GL buffers used in turn, each mapping writing the next; both mapping
    // extensions, a range of one stream and the whole buffer.
    for (bool range : {true, false})
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        ASSERT_TRUE(caps.glesHasMapBuffer && caps.glesHasMapBufferRange);
        const bool savedRange = caps.glesHasMapBufferRange;
        caps.glesHasMapBufferRange = range;
        auto* vbo = static_cast<GLES2VBO*>(device.CreateVBO());
        vbo->SetVertexStreamMode(1, 2);
        QuadMesh red(0xFF0000FFu);
        vbo->UpdateVertexData(red.data);
        vbo->UpdateIndexData({kQuadTriangles, 6, 1u});
        EXPECT_NE(vbo->GetVertexBufferName(2), 0u);
        const uint32_t colors[3] = {0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu};
        for (int frame = 0; frame < 3; ++frame)
        {
            VertexStreamData out = {};
            ASSERT_TRUE(vbo->MapVertexStream(out, 1)) << range;
            EXPECT_EQ(vbo->GetCurrentVertexBuffer(), (frame + 1) % 3);
            EXPECT_EQ(out.stride, 4u);
            EXPECT_EQ(out.vertexCount, 4u);
            std::fill(reinterpret_cast<uint32_t*>(out.buffer), reinterpret_cast<uint32_t*>(out.buffer) + 4,
                      colors[frame]);
            vbo->UnmapVertexStream(1);
            EXPECT_FALSE(vbo->IsVertexStreamMapped(1));
            vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
            EXPECT_EQ(TestTarget::Pixel(1, 2), colors[frame]) << range << " " << frame;
        }
        // A whole-buffer mapping: one stream holding everything.
        QuadMesh single(0xFF0000FFu);
        single.data.channels[2] = {0, 12, 2, 1};
        single.data.streams[0] = {1u | 1u << 2, 0, 0, 16, 0};
        single.data.streams[1] = {};
        for (int v = 0; v < 4; ++v)
        {
            std::memcpy(single.bytes + 16 * v, single.positions + 3 * v, 12);
            std::memcpy(single.bytes + 16 * v + 12, &single.colors[v], 4);
        }
        vbo->SetVertexStreamMode(0, 2);
        vbo->UpdateVertexData(single.data);
        VertexStreamData out = {};
        ASSERT_TRUE(vbo->MapVertexStream(out, 0));
        for (int v = 0; v < 4; ++v)
        {
            std::memcpy(out.buffer + 16 * v, single.positions + 3 * v, 12);
            std::memcpy(out.buffer + 16 * v + 12, &colors[1], 4);
        }
        vbo->UnmapVertexStream(0);
        vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(TestTarget::Pixel(1, 1), colors[1]) << range;

        // No longer dynamic: the second and third buffers go at the next update.
        vbo->SetVertexStreamMode(0, 0);
        vbo->SetVertexStreamMode(1, 0);
        vbo->UpdateVertexData(red.data);
        EXPECT_EQ(vbo->GetVertexBufferName(1), 0u);
        EXPECT_EQ(vbo->GetVertexBufferName(2), 0u);
        caps.glesHasMapBufferRange = caps.glesHasMapBuffer = false;
        VertexStreamData none = {};
        EXPECT_FALSE(vbo->MapVertexStream(none, 0)) << "a static stream without a copy";
        device.DeleteVBO(vbo);
        caps.glesHasMapBufferRange = savedRange;
        caps.glesHasMapBuffer = true;
    }

    // Small dynamic data and short dynamic indices stay in client memory where the GPU family asks
    // for it (not Mesa's).
    {
        GetGraphicsCaps().glesClientArraysForDynamicVertices = true;
        auto* vbo = static_cast<GLES2VBO*>(device.CreateVBO());
        vbo->SetVertexStreamMode(0, 2);
        vbo->SetIndicesDynamic(true);
        QuadMesh blue(0xFFFF0000u);
        vbo->UpdateVertexData(blue.data);
        vbo->UpdateIndexData({kQuadTriangles, 6, 1u});
        EXPECT_TRUE(vbo->UsesClientVertices());
        EXPECT_TRUE(vbo->UsesClientIndices());
        EXPECT_FALSE(vbo->IsVertexBufferLost());
        vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(TestTarget::Pixel(3, 3), 0xFFFF0000u);
        vbo->DrawCustomIndexed(channels, kQuadTriangles, 3, kPrimitiveTriangles, 0, 4, 4);
        EXPECT_EQ(TestTarget::Pixel(3, 0), 0xFFFF0000u);

        // A lost context: buffers that had GL storage report it.
        vbo->MarkBuffersLost();
        EXPECT_TRUE(vbo->IsVertexBufferLost());
        EXPECT_TRUE(vbo->IsIndexBufferLost());
        device.DeleteVBO(vbo);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GfxDeviceGLES20Test, VertexBuffersLeaveUnfedAttributesOff)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;

    // A shader that reads normals from a mesh without them.
    auto* vbo = static_cast<GLES2VBO*>(device.CreateVBO());
    QuadMesh red(0xFF0000FFu);
    vbo->UpdateVertexData(red.data);
    vbo->UpdateIndexData({kQuadTriangles, 6, 1u});
    VertexChannelAssigns withNormals = PositionAndColor();
    withNormals.Bind(1, 3);
    vbo->DrawVBO(withNormals, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(AttribEnabled(0), GL_TRUE);
    EXPECT_EQ(AttribEnabled(1), GL_TRUE);
    EXPECT_EQ(AttribEnabled(2), GL_FALSE);
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF0000FFu);

    // A colour channel of a format GL has no type for: logged once for the buffer, the attribute
    // off, no GL error.
    QuadMesh bad(0xFF00FF00u, 7);
    vbo->UpdateVertexData(bad.data);
    {
        LogCapture log;
        vbo->DrawVBO(withNormals, 0, 6, kPrimitiveTriangles, 0, 4);
        vbo->DrawVBO(withNormals, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(log.CountMessagesContaining("Vertex channel has invalid type for GLES"), 1u);
    }
    EXPECT_EQ(AttribEnabled(1), GL_FALSE);
    device.DeleteVBO(vbo);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The device skips a bind of the buffer it bound last, so its record must follow GL's bindings
// wherever they may move: raw GL calls followed by InvalidateState, the present's quad (which puts
// back what it binds), a deleted buffer whose name comes back, and the other target.
TEST(GfxDeviceGLES20Test, RepeatedBufferBindsAreSkippedOnlyWhileTheRecordHolds)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    const VertexChannelAssigns channels = PositionAndColor();
    auto* red = static_cast<GLES2VBO*>(device.CreateVBO());
    const QuadMesh redMesh(0xFF0000FFu);
    red->UpdateVertexData(redMesh.data);
    red->UpdateIndexData({kQuadTriangles, 6, 1u});
    const float black[4] = {0, 0, 0, 1};
    auto drawRedOverBlack = [&] {
        device.Clear(kGfxClearColor, black, 1.0f, 0);
        red->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        return TestTarget::Pixel(1, 1);
    };
    ASSERT_EQ(drawRedOverBlack(), 0xFF0000FFu);

    // The same buffers again: no bind reaches GL.
    const int arrayBinds = GLBufferCalls(kGLBindArrayBuffer);
    const int elementBinds = GLBufferCalls(kGLBindElementArrayBuffer);
    EXPECT_EQ(drawRedOverBlack(), 0xFF0000FFu);
    EXPECT_EQ(GLBufferCalls(kGLBindArrayBuffer), arrayBinds);
    EXPECT_EQ(GLBufferCalls(kGLBindElementArrayBuffer), elementBinds);

    // Buffers of zeros bound behind the device's back: after InvalidateState it binds its own again
    // (a skipped bind would draw degenerate triangles from the zeros).
    GLuint zeros = 0;
    glGenBuffers(1, &zeros);
    const std::vector<uint8_t> nothing(sizeof(QuadMesh::bytes), 0);
    for (GLenum target : {GLenum(GL_ARRAY_BUFFER), GLenum(GL_ELEMENT_ARRAY_BUFFER)})
    {
        glBindBuffer(target, zeros);
        glBufferData(target, static_cast<GLsizeiptr>(nothing.size()), nothing.data(), GL_STATIC_DRAW);
    }
    device.InvalidateState();
    device.SetViewport(0, 0, TestTarget::kSize, TestTarget::kSize);
    const GfxBlendStateDescriptor opaque = Blend(1, 0, 0);
    device.SetBlendState(device.CreateBlendState(&opaque), 0.0f);
    EXPECT_EQ(drawRedOverBlack(), 0xFF0000FFu) << "a raw bind, then InvalidateState";

    // The present's quad binds array buffer 0 for its corners and puts the device's binding back.
    GLuint green = 0;
    glGenTextures(1, &green);
    glBindTexture(GL_TEXTURE_2D, green);
    const uint8_t greenTexel[4] = {0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, greenTexel);
    glBindTexture(GL_TEXTURE_2D, 0);
    DrawGLESTextureQuad(green, false);
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF00FF00u);
    red->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF0000FFu) << "the quad, then a draw without InvalidateState";
    glDeleteTextures(1, &green);

    // A deleted buffer: GL unbinds it, and its name may come back for another buffer that must be bound.
    for (GLenum target : {GLenum(GL_ARRAY_BUFFER), GLenum(GL_ELEMENT_ARRAY_BUFFER)})
    {
        const GLenum binding = target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING;
        GLuint first = 0, second = 0;
        glGenBuffers(1, &first);
        GLES2BindBuffer(target, first);
        const GLuint firstName = first;
        GLES2DeleteBuffer(first);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(Integer(binding), 0);
        // ES 2.0 makes a buffer at the bind of an unused name, as a driver that hands names out
        // again would make the next one.
        second = firstName;
        GLES2BindBuffer(target, second);
        EXPECT_EQ(Integer(binding), static_cast<GLint>(second)) << target;
        GLES2DeleteBuffer(second);
    }

    // Each target has its own record: a name bound to one target still binds to the other.
    GLES2BindBuffer(GL_ARRAY_BUFFER, zeros);
    GLES2BindBuffer(GL_ELEMENT_ARRAY_BUFFER, zeros);
    EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(zeros));
    GLES2DeleteBuffer(zeros);
    EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(drawRedOverBlack(), 0xFF0000FFu);
    device.DeleteVBO(red);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GfxDeviceGLES20Test, VertexAndIndexDataThatDoNotHoldTheirLayoutAreRefusedWhole)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    // Dynamic, so that the CPU copy (whose size the buffer reports) stays after each upload.
    for (bool dynamic : {false, true})
    {
        SCOPED_TRACE(dynamic ? "dynamic" : "static");
        VBO* vbo = scene.device->CreateVBO();
        if (dynamic)
            vbo->SetVertexStreamMode(0, 2);
        ExpectVertexAndIndexDataChecked(*vbo);
        scene.device->DeleteVBO(vbo);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GfxDeviceGLES20Test, DynamicChunksDrawFromClientMemory)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    GfxDeviceStats& stats = device.GetFrameStats();
    auto& chunks = static_cast<DynamicGLES2VBO&>(device.GetDynamicVBO());
    EXPECT_EQ(chunks.GetVertexScratchCapacity(), 8096u);
    EXPECT_EQ(chunks.GetIndexScratchCapacity(), 4096u);
    const uint32_t mask = 1u | 1u << 2; // position and colour: 16 bytes a vertex
    const VertexChannelAssigns channels = PositionAndColor();

    struct Vertex
    {
        float x, y, z;
        uint32_t color;
    };
    const Vertex corners[4] = {{-1, -1, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0}, {-1, 1, 0, 0}};
    const struct
    {
        int mode;
        uint32_t color;
        uint32_t vertices, indices;
        int primitives;
    } cases[] = {
        {2, 0xFF0000FFu, 4, 0, 2},          // quads from the vertices
        {1, 0xFF00FF00u, 4, 0, 2},          // a strip from the vertices (corners 0 1 3 2)
        {0, 0xFFFF0000u, 4, 6, 2},          // indexed triangles
        {6, 0xFF00FFFFu, 4, 6, 2},
        {3, 0xFFFFFF00u, 4, 4, 2},          // an indexed strip
    };
    for (const auto& c : cases)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(chunks.GetChunk(mask, c.vertices, c.indices, c.mode, &vertices, &indices));
        Vertex* out = static_cast<Vertex*>(vertices);
        const int order[4] = {0, 1, c.mode == 1 ? 3 : 2, c.mode == 1 ? 2 : 3};
        for (int v = 0; v < 4; ++v)
        {
            out[v] = corners[order[v]];
            out[v].color = c.color;
        }
        if (c.indices == 6)
            std::memcpy(indices, kQuadTriangles, sizeof(kQuadTriangles));
        else if (c.indices == 4)
        {
            const uint16_t strip[4] = {0, 1, 3, 2};
            std::memcpy(indices, strip, sizeof(strip));
        }
        chunks.ReleaseChunk(c.vertices, c.indices);
        stats.ResetDrawCounters();
        chunks.DrawChunk(channels);
        EXPECT_EQ(stats.drawCalls, 1) << c.mode;
        EXPECT_EQ(stats.primitives, c.primitives) << c.mode;
        EXPECT_EQ(TestTarget::Pixel(1, 2), c.color) << c.mode;
    }

    // An indexed chunk released without indices draws nothing; a mode above 6 neither.
    for (int mode : {0, 7})
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(chunks.GetChunk(mask, 4, 6, mode, &vertices, &indices));
        std::memcpy(vertices, corners, sizeof(corners));
        if (mode == 7)
            std::memcpy(indices, kQuadTriangles, sizeof(kQuadTriangles));
        chunks.ReleaseChunk(4, mode == 7 ? 6 : 0);
        stats.ResetDrawCounters();
        chunks.DrawChunk(channels);
        EXPECT_EQ(stats.drawCalls, 0) << mode;
    }

    // Scratch areas grow to the chunk's bytes rounded up to 1 KB and never shrink.
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(chunks.GetChunk(mask, 1000, 3000, 0, &vertices, &indices));
    EXPECT_EQ(chunks.GetVertexScratchCapacity(), 16384u);
    EXPECT_EQ(chunks.GetIndexScratchCapacity(), 6144u);
    chunks.ReleaseChunk(0, 0);
    ASSERT_TRUE(chunks.GetChunk(mask, 0, 0, 1, &vertices, &indices));
    EXPECT_EQ(chunks.GetVertexScratchCapacity(), 16384u);
    EXPECT_FALSE(chunks.GetChunk(mask, 0xFFFFFFFFu, 0, 1, &vertices, &indices)) << "more than memory holds";
    chunks.ReleaseChunk(0, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GfxDeviceGLES20Test, TextureCombinersRenderTheColoursTheyCombine)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    FixedFunctionProgramCacheGLES& cache = GetFixedFunctionProgramCacheGLES20();
    const size_t programs = cache.GetProgramCount();
    DrawTextureCombinerScenes(*scene.device, [] { return TestTarget::Pixel(1, 1); });
    EXPECT_EQ(cache.GetProgramCount(), programs + 8) << "one generated program per set of combiners";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(ImmediateModeGLES20Test, ColoursPackAsClampedTruncatedBytes)
{
    const struct
    {
        float component;
        int byte;
    } cases[] = {{1.2f, 255}, {0.5f, 127}, {-0.1f, 0}, {1.0f, 255}, {0.0f, 0}, {0.999f, 254}};
    for (const auto& c : cases)
        EXPECT_EQ(ImmediateColorByte(c.component), c.byte) << c.component;
    ImmediateModeGLES20 immediate;
    const uint16_t firstQuads[] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    EXPECT_TRUE(std::equal(std::begin(firstQuads), std::end(firstQuads), immediate.quadIndices.begin()));
    EXPECT_EQ(immediate.quadIndices.size(), 2048u * 6);
}

// Texture IDs of these tests, far from those the engine hands out.
constexpr TextureID kTextureA = 900001, kTextureB = 900002, kNeverUploaded = 900003;

class GfxDeviceGLES20TextureTest : public GfxDeviceGLES20RecordTest
{
protected:
    void TearDown() override
    {
        for (TextureID texture : {kTextureA, kTextureB})
            m_Device->DeleteTexture(texture);
        GfxDeviceGLES20RecordTest::TearDown();
    }
    static GLint BoundOn(int unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        return Integer(GL_TEXTURE_BINDING_2D);
    }
    static GLint Parameter(GLenum pname)
    {
        GLint value = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, pname, &value);
        return value;
    }
    const TextureUnitStateGLES& Unit(int unit) const { return m_Device->GetState().fixedFunction.units[unit]; }
};

TEST_F(GfxDeviceGLES20TextureTest, UnitsBindOnlyWhatTheyDoNotHold)
{
    m_Device->SetTextureParams(kTextureA, 2, 1, 0, 1, false, 0);
    m_Device->SetTextureParams(kTextureB, 2, 1, 0, 1, false, 0);
    const GLint nameA = static_cast<GLint>(reinterpret_cast<intptr_t>(m_Device->GetNativeTexturePointer(kTextureA)));
    ASSERT_NE(nameA, 0) << "the parameters made a GL name";
    EXPECT_EQ(BoundOn(0), 0) << "unit 0 is left empty";

    m_Device->InvalidateState();
    m_Device->SetTexture(2, 3, 3, kTextureA, 2, 0.0f);
    EXPECT_EQ(m_Device->GetState().fixedFunction.unitCount, 4);
    EXPECT_EQ(BoundOn(3), nameA);
    EXPECT_EQ(Unit(3).texGen, 0) << "an unknown generation mode becomes none";
    // Behind the device's back: a bind it skips shows.
    glBindTexture(GL_TEXTURE_2D, 0);
    m_Device->SetTexture(2, 3, 3, kTextureA, 2, 0.0f);
    EXPECT_EQ(BoundOn(3), 0) << "the unit already holds the texture: no bind";
    m_Device->SetTexture(2, 5, 5, kNeverUploaded, 2, 0.0f);
    EXPECT_EQ(m_Device->GetState().fixedFunction.unitCount, 6);
    EXPECT_EQ(Unit(5).texture, 0) << "a texture never uploaded binds name 0";

    // Deleting resets every unit that held it, so the next bind reaches GL.
    m_Device->InvalidateState();
    m_Device->SetTexture(2, 0, 0, kTextureA, 2, 0.0f);
    m_Device->SetTexture(2, 2, 2, kTextureA, 2, 0.0f);
    m_Device->DeleteTexture(kTextureA);
    EXPECT_EQ(Unit(0).texture, -1);
    EXPECT_EQ(Unit(2).texture, -1);
    EXPECT_EQ(m_Device->GetNativeTexturePointer(kTextureA), nullptr);
    m_Device->SetTexture(2, 2, 2, kTextureB, 2, 0.0f);
    EXPECT_NE(BoundOn(2), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLES20TextureTest, SamplingParametersFollowFilterWrapAndMipmaps)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasAnisotropicFiltering = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = 4;
    const struct
    {
        int filter, wrap;
        bool mips;
        GLint minification, magnification, wrapMode;
    } cases[] = {
        {2, 1, false, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
        {2, 0, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT},
        {1, 0, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
        {0, 0, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
        {0, 1, false, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
    };
    for (const auto& c : cases)
    {
        m_Device->SetTextureParams(kTextureA, 2, c.filter, c.wrap, 16, c.mips, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::Query(kTextureA)));
        EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), c.minification) << c.filter << c.mips;
        EXPECT_EQ(Parameter(GL_TEXTURE_MAG_FILTER), c.magnification) << c.filter;
        EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), c.wrapMode);
        EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_T), c.wrapMode);
        if (caps.hasAnisotropicFiltering)
        {
            GLfloat anisotropy = 0.0f;
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
            EXPECT_EQ(anisotropy, 4.0f) << "16 asked, 4 at most";
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        m_Device->InvalidateState();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLES20TextureTest, ThreeDimensionalTexturesAndHDRFormats)
{
    LogCapture log;
    m_Device->UploadTexture3D(kTextureA, nullptr, 0, 4, 4, 4, 4, 1, 0);
    EXPECT_TRUE(log.HasMessageContaining("3D textures are not supported by OpenGLES!"));
    EXPECT_EQ(m_Device->GetNativeTexturePointer(kTextureA), nullptr) << "nothing was made";
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.supportsRenderTextureFormat[2] = true;
    EXPECT_EQ(m_Device->GetDefaultHDRRenderTextureFormat(), 2);
    caps.supportsRenderTextureFormat[2] = false;
    EXPECT_EQ(m_Device->GetDefaultHDRRenderTextureFormat(), 0);
}

TEST_F(GfxDeviceGLES20TextureTest, TextureMatricesAndCoordinateGeneration)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix[15] = 2.0f;
    m_Device->SetTextureTransform(1, 2, 0, false, matrix.GetPtr());
    EXPECT_TRUE(Unit(1).projected);
    m_Device->SetTextureTransform(1, 4, 0, false, matrix.GetPtr());
    EXPECT_FALSE(Unit(1).projected) << "a cube texture does not project";
    m_Device->SetTextureTransform(1, 2, 0, true, matrix.GetPtr());
    EXPECT_FALSE(Unit(1).projected);
    EXPECT_EQ(Unit(1).matrix[15], 1.0f) << "the identity flag wins over the matrix";

    m_Device->SetTexture(2, 1, 1, kNeverUploaded, 2, 0.0f);
    m_Device->SetTextureTransform(1, 2, 3, true, matrix.GetPtr()); // eye linear
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGenUnit(1));
    EXPECT_FALSE(m_Device->IsNormalRequiredForTexGenUnit(1));
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen());
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGenUnit(2)) << "beyond the unit count";
    m_Device->SetTextureTransform(1, 2, 4, true, matrix.GetPtr()); // cube reflection
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen());
    EXPECT_TRUE(m_Device->IsNormalRequiredForTexGenUnit(1));
    EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen());
}

// Texture IDs of the render-target tests.
constexpr TextureID kTargetA = 900011, kTargetB = 900012, kCubeTarget = 900013, kMipmappedTarget = 900014,
                    kShadowTarget = 900015;

GLint ColorAttachment(GLenum pname)
{
    GLint value = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, pname, &value);
    return value;
}

// The active target's pixel, read through the device so that pending targets are bound first.
uint32_t TargetPixel(GfxDeviceGLES20& device, int x, int y)
{
    uint8_t rgba[4] = {};
    device.CaptureScreenshot(x, y, 1, 1, rgba);
    return rgba[0] | rgba[1] << 8 | rgba[2] << 16 | static_cast<uint32_t>(rgba[3]) << 24;
}

TEST(GfxDeviceGLES20Test, RenderTargetsSwitchLazilyAndApplyPendingWork)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    GfxDeviceStats& stats = device.GetFrameStats();
    GraphicsCaps& caps = GetGraphicsCaps();
    const GLint backBuffer = Integer(GL_FRAMEBUFFER_BINDING);
    RenderSurfaceHandle back = device.GetBackBufferColorSurface();
    RenderSurfaceHandle backDepth = device.GetBackBufferDepthSurface();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), back);
    EXPECT_EQ(device.GetDefaultRenderTextureFormat(), 0) << "an RGBA8 back buffer";

    RenderSurfaceHandle colorA = device.CreateRenderColorSurface(kTargetA, 4, 4, 1, 0, 2, 0, 0);
    RenderSurfaceHandle colorB = device.CreateRenderColorSurface(kTargetB, 4, 4, 1, 0, 2, 0, 0);
    RenderSurfaceHandle cube = device.CreateRenderColorSurface(kCubeTarget, 4, 4, 1, 0, 4, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 4, 4, 1, 2, 2, 0);
    ASSERT_TRUE(colorA != nullptr && colorB != nullptr && cube != nullptr && depth != nullptr);
    EXPECT_NE(TextureIdMap::Query(kTargetA), 0);
    EXPECT_EQ(device.CreateRenderColorSurface(0, 4, 4, 1, 0, 2, 5, 0), nullptr)
        << "RGBA4444 has no renderbuffer storage";
    EXPECT_EQ(device.CreateRenderColorSurface(kTargetA, 4, 4, 1, 0, 2, 99, 0), nullptr) << "no such format";
    // Creation leaves the surface's texture on unit 0; the draws here use no texture.
    device.InvalidateState();

    // Switches are recorded; the draw binds the last one, once.
    const int changes = stats.renderTargetChanges;
    device.SetRenderTargets(1, &colorA, depth, 0, -1);
    device.SetRenderTargets(1, &colorB, depth, 0, -1);
    device.SetRenderTargets(1, &colorB, depth, 0, -1);
    EXPECT_EQ(stats.renderTargetChanges, changes + 2) << "the same targets again are no change";
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), backBuffer) << "nothing is bound before something renders";
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), colorB);
    device.SetViewport(0, 0, 4, 4);
    scene.DrawQuad(0, 0, 1, 1);
    const GLint framebufferB = Integer(GL_FRAMEBUFFER_BINDING);
    EXPECT_NE(framebufferB, backBuffer);
    EXPECT_EQ(ColorAttachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), TextureIdMap::Query(kTargetB));
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFFFF0000u);
    device.SetRenderTargets(1, &back, backDepth, 0, -1);
    device.SetRenderTargets(1, &colorB, depth, 0, -1);
    scene.DrawQuad(0, 1, 0, 1);
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), framebufferB) << "the cached framebuffer of the same surfaces";
    EXPECT_EQ(TestTarget::Pixel(2, 2), 0xFF00FF00u);

    // Cube faces below 0 attach +X, above 5 attach -Z.
    const struct
    {
        int face;
        GLenum attached;
    } faces[] = {{-1, GL_TEXTURE_CUBE_MAP_POSITIVE_X}, {3, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y}, {7, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}};
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    for (const auto& c : faces)
    {
        device.SetRenderTargets(1, &cube, depth, 0, c.face);
        device.Clear(kGfxClearColor, red, 1.0f, 0);
        EXPECT_EQ(ColorAttachment(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE), GLint(c.attached)) << c.face;
        EXPECT_EQ(TestTarget::Pixel(0, 0), 0xFF0000FFu) << c.face;
    }

    // A discarded surface that is not active is cleared when next applied, and only with the
    // option; the clear is black with alpha 1.
    device.SetRenderTargets(1, &colorA, depth, 0, -1);
    device.Clear(kGfxClearColor, red, 1.0f, 0);
    device.SetRenderTargets(1, &colorB, depth, 0, -1);
    for (bool clearOnActivate : {false, true})
    {
        caps.clearSurfacesOnActivate = clearOnActivate;
        device.DiscardContents(colorA);
        device.SetRenderTargets(1, &colorA, depth, 0, -1);
        EXPECT_EQ(TargetPixel(device, 1, 1), clearOnActivate ? 0xFF000000u : 0xFF0000FFu) << clearOnActivate;
        device.SetRenderTargets(1, &colorB, depth, 0, -1);
    }
    caps.clearSurfacesOnActivate = false;
    // The active surface's contents are dropped when rendering moves on, where GL can.
    auto* recordB = static_cast<RenderSurfaceRecord*>(colorB);
    device.Clear(kGfxClearColor, green, 1.0f, 0);
    device.DiscardContents(colorB);
    EXPECT_EQ(recordB->discardPending, caps.glesHasDiscardFramebuffer ? 1 : 0);
    device.SetRenderTargets(1, &colorA, depth, 0, -1);
    EXPECT_EQ(recordB->discardPending, 0);

    // A surface asking for it regenerates its mip chain when rendering moves to another target.
    RenderSurfaceHandle mipmapped = device.CreateRenderColorSurface(kMipmappedTarget, 4, 4, 1, 0, 2, 0, 0x82);
    ASSERT_NE(mipmapped, nullptr);
    device.SetRenderTargets(1, &mipmapped, nullptr, 0, -1);
    device.Clear(kGfxClearColor, green, 1.0f, 0);
    device.SetRenderTargets(1, &colorB, depth, 0, -1);
    device.Clear(kGfxClearColor, red, 1.0f, 0);
    device.SetRenderTargets(1, &mipmapped, nullptr, 1, -1);
    EXPECT_EQ(TargetPixel(device, 1, 1), 0xFF00FF00u) << "level 1 made from the green level 0";
    device.DestroyRenderSurface(mipmapped);

    // A grab copies the active target into the surface's texture; a back-buffer record takes none.
    device.SetRenderTargets(1, &back, backDepth, 0, -1);
    device.Clear(kGfxClearColor, green, 1.0f, 0);
    device.GrabIntoRenderTexture(colorA, nullptr, 0, 0, 4, 4);
    device.GrabIntoRenderTexture(back, nullptr, 0, 0, 4, 4);
    device.SetRenderTargets(1, &colorA, depth, 0, -1);
    EXPECT_EQ(TargetPixel(device, 3, 3), 0xFF00FF00u);

    // Destroying the active surface falls back to the back buffer, bound; a back-buffer record is
    // never destroyed.
    {
        LogCapture log;
        device.DestroyRenderSurface(colorA);
        EXPECT_EQ(colorA, nullptr);
        EXPECT_EQ(log.CountMessagesContaining(
                      "RenderTexture warning: Destroying active render texture. Switching to main context."),
                  1);
        EXPECT_EQ(device.GetActiveRenderColorSurface(0), back);
        EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), backBuffer);
        EXPECT_EQ(TextureIdMap::Query(kTargetA), 0) << "the texture goes with the surface";
        device.DestroyRenderSurface(back);
        EXPECT_EQ(back, device.GetBackBufferColorSurface());
        // Bound but no longer active: GL goes back to the back buffer at once.
        device.SetRenderTargets(1, &colorB, depth, 0, -1);
        device.Clear(kGfxClearColor, red, 1.0f, 0);
        device.SetRenderTargets(1, &back, backDepth, 0, -1);
        device.DestroyRenderSurface(colorB);
        EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), backBuffer);
        device.DestroyRenderSurface(cube);
        device.DestroyRenderSurface(depth);
        EXPECT_EQ(log.CountMessagesContaining("Destroying active"), 1);
    }
    device.BeginFrame();
    device.Clear(kGfxClearColor, red, 1.0f, 0);
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF0000FFu) << "a frame renders to the back buffer";
    device.EndFrame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A framebuffer GL cannot complete is reported, not kept, and rendering goes to the back buffer.
TEST(GfxDeviceGLES20Test, AnIncompleteFramebufferFallsBackToTheBackBuffer)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    const GLint backBuffer = Integer(GL_FRAMEBUFFER_BINDING);
    // A colour surface of a depth format and a depth surface without storage: no attachment at all.
    GetGraphicsCaps().supportsRenderTextureFormat[1] = true;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(0, 4, 4, 1, 0, 2, 1, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 4, 4, 1, 2, 0, 0);
    ASSERT_TRUE(color != nullptr && depth != nullptr);
    const float red[4] = {1, 0, 0, 1};
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        LogCapture log;
        device.SetRenderTargets(1, &color, depth, 0, -1);
        device.Clear(kGfxClearColor, red, 1.0f, 0);
        EXPECT_TRUE(log.HasMessageContaining("framebuffer is not complete")) << "each attempt: not cached";
        EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), backBuffer) << attempt;
        EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
        EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF0000FFu) << "the clear reached the back buffer";
    }
    // Every colour format the capability step found renderable makes a complete target.
    for (int format = 0; format <= 16; ++format)
    {
        if (format == 1 || format == 3 || !GetGraphicsCaps().supportsRenderTextureFormat[format])
            continue;
        LogCapture log;
        RenderSurfaceHandle target = device.CreateRenderColorSurface(kTargetA, 4, 4, 1, 0, 2, format, 0);
        ASSERT_NE(target, nullptr) << format;
        device.SetRenderTargets(1, &target, nullptr, 0, -1);
        device.Clear(kGfxClearColor, red, 1.0f, 0);
        EXPECT_FALSE(log.HasMessageContaining("framebuffer is not complete")) << format;
        EXPECT_NE(Integer(GL_FRAMEBUFFER_BINDING), backBuffer) << format;
        device.DestroyRenderSurface(target);
    }

    // With a depth texture the same colour surface makes a depth-only target, as shadow maps use.
    RenderSurfaceHandle shadow = device.CreateRenderDepthSurface(kShadowTarget, 4, 4, 1, 2, 2, 0x08);
    ASSERT_NE(shadow, nullptr);
    {
        LogCapture log;
        device.SetRenderTargets(1, &color, shadow, 0, -1);
        device.Clear(kGfxClearDepth, red, 0.5f, 0);
        EXPECT_FALSE(log.HasMessageContaining("framebuffer is not complete"));
        EXPECT_NE(Integer(GL_FRAMEBUFFER_BINDING), backBuffer);
        EXPECT_EQ(ColorAttachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
        EXPECT_EQ(device.GetActiveRenderDepthSurface(), shadow);
    }
    device.DestroyRenderSurface(shadow);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The platform binds its back buffer at the start of a frame behind the device, which may still
// have a render texture as its target: the next draw binds the texture again and lands in it.
TEST(GfxDeviceGLES20Test, ARenderTextureStillTheTargetWhenTheFrameRebindsTheBackBufferTakesTheNextDraws)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    const GLint backBuffer = Integer(GL_FRAMEBUFFER_BINDING);
    RenderSurfaceHandle color = device.CreateRenderColorSurface(kTargetA, 4, 4, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 4, 4, 1, 2, 2, 0);
    ASSERT_TRUE(color != nullptr && depth != nullptr);
    device.InvalidateState();
    device.SetRenderTargets(1, &color, depth, 0, -1);
    scene.DrawQuad(0, 0, 1, 1);
    const GLint texture = Integer(GL_FRAMEBUFFER_BINDING);
    ASSERT_NE(texture, backBuffer);

    RenderSurfaceGLES* record = CreateColorSurfaceRecordGLES(2, nullptr, 0, 0, TestTarget::kSize, TestTarget::kSize,
                                                             true, 1, 1);
    RegisterFramebufferGLES(record, nullptr, static_cast<unsigned>(backBuffer));
    ActivateBackBufferGLES(record, nullptr);
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), backBuffer);
    device.SetRenderTargets(1, &color, depth, 0, -1);
    scene.DrawQuad(0, 1, 0, 1);
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), texture);
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF00FF00u);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(backBuffer));
    EXPECT_EQ(TestTarget::Pixel(1, 1), 0xFF000000u) << "the back buffer was not drawn into";

    ActivateBackBufferGLES(nullptr, nullptr);
    DestroyColorSurfaceRecordGLES(record);
    device.InvalidateState();
    RenderSurfaceHandle back = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &back, device.GetBackBufferDepthSurface(), 0, -1);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
}

// A native plug-in with a framebuffer of its own, which its callback binds and clears green,
// leaving a viewport of its own.
GLuint s_PluginFramebuffer = 0;
GLint s_FramebufferAtCallback = -1;
void DrawIntoThePluginsFramebuffer(int)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s_FramebufferAtCallback);
    glBindFramebuffer(GL_FRAMEBUFFER, s_PluginFramebuffer);
    glViewport(0, 0, 1, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST(GfxDeviceGLES20Test, APluginCallbackStartsInTheEnginesTargetAndTheEngineDrawsThereAgainAfterIt)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    // The frame's first draw takes the bound framebuffer as the back buffer.
    device.BeginFrame();
    scene.DrawQuad(0, 0, 1, 1);
    const GLint engineTarget = Integer(GL_FRAMEBUFFER_BINDING);
    GLuint color = 0;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, TestTarget::kSize, TestTarget::kSize);
    glGenFramebuffers(1, &s_PluginFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s_PluginFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Raw GL left the plug-in's framebuffer bound; the device was told its state is unknown.
    device.InvalidateState();

    RegisterRenderPluginEventCallback(DrawIntoThePluginsFramebuffer);
    device.InvokePluginEvent(1);
    ClearRenderPluginEventCallbacks();
    EXPECT_EQ(s_FramebufferAtCallback, engineTarget) << "the plug-in draws into the engine's current target";

    scene.DrawQuad(1, 0, 0, 1);
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), engineTarget);
    EXPECT_EQ(TestTarget::Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(TestTarget::Pixel(3, 3), 0xFF0000FFu) << "with the engine's viewport";
    glBindFramebuffer(GL_FRAMEBUFFER, s_PluginFramebuffer);
    EXPECT_EQ(TestTarget::Pixel(0, 0), 0xFF00FF00u) << "the plug-in's picture is left as it drew it";
    EXPECT_EQ(TestTarget::Pixel(3, 3), 0xFF00FF00u);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(engineTarget));
    glDeleteFramebuffers(1, &s_PluginFramebuffer);
    glDeleteRenderbuffers(1, &color);
    device.InvalidateState();
    device.EndFrame();
}

TEST(GfxDeviceGLES20Test, AClearOfNoBuffersStillIssuesOneGLClear)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    const float blue[4] = {0, 0, 1, 1};
    const int before = GLClearCalls();
    scene.device->Clear(0, blue, 1.0f, 0);
    EXPECT_EQ(GLClearCalls(), before + 1);
    EXPECT_EQ(LastGLClearMask(), 0u);
    scene.device->Clear(kGfxClearColor | kGfxClearDepth, blue, 1.0f, 0);
    EXPECT_EQ(GLClearCalls(), before + 2);
    EXPECT_EQ(LastGLClearMask(), unsigned(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

// Read-backs land at the destination position in each readable format; other formats and
// rectangles that do not fit the image leave it untouched.
TEST(GfxDeviceGLES20Test, ReadbacksFillEachReadableFormatAndRefuseTheRest)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    const float color[4] = {51 / 255.0f, 102 / 255.0f, 204 / 255.0f, 153 / 255.0f};
    device.Clear(kGfxClearColor, color, 1.0f, 0);
    const struct
    {
        int format;
        int imageWidth, imageHeight;
        int width, height, destX, destY;
        bool read;
        std::vector<uint8_t> pixel;
    } cases[] = {
        {kTexFormatAlpha8, 4, 3, 2, 2, 1, 1, true, {153}},
        {kTexFormatRGB24, 4, 3, 2, 2, 1, 1, true, {51, 102, 204}},
        {kTexFormatRGBA32, 4, 3, 2, 2, 2, 1, true, {51, 102, 204, 153}},
        {kTexFormatRGBA32, 2, 2, 2, 2, 0, 0, true, {51, 102, 204, 153}}, // whole rows: read straight in
        {kTexFormatARGB32, 4, 3, 2, 2, 1, 0, true, {153, 51, 102, 204}},
        {kTexFormatRGB565, 4, 3, 2, 2, 1, 1, true, {0x39, 0x33}},
        {kTexFormatARGB4444, 4, 3, 2, 2, 0, 0, false, {}},
        {kTexFormatRGBA32, 4, 3, 2, 2, 3, 2, false, {}}, // past the right and bottom edges
        {kTexFormatRGBA32, 4, 3, 4, 1, 1, 0, false, {}},
        {kTexFormatRGB24, 4, 3, 2, 2, -1, 0, false, {}},
        {kTexFormatRGB24, 4, 3, 2, 2, 2147483647, 0, false, {}},
        {kTexFormatRGB24, 4, 3, 0, 2, 0, 0, false, {}},
    };
    for (const auto& c : cases)
    {
        const int pixelBytes = c.read ? static_cast<int>(c.pixel.size()) : 4;
        std::vector<uint8_t> data(static_cast<size_t>(c.imageWidth * c.imageHeight * pixelBytes), 0xEE);
        ImageReference image(c.imageWidth, c.imageHeight, c.imageWidth * pixelBytes, c.format, data.data());
        LogCapture log;
        EXPECT_EQ(device.ReadbackImage(image, 0, 0, c.width, c.height, c.destX, c.destY), c.read)
            << c.format << " at " << c.destX << "," << c.destY;
        for (int y = 0; y < c.imageHeight; ++y)
            for (int x = 0; x < c.imageWidth; ++x)
            {
                const bool inside =
                    c.read && x >= c.destX && x < c.destX + c.width && y >= c.destY && y < c.destY + c.height;
                const uint8_t* pixel = data.data() + (y * c.imageWidth + x) * pixelBytes;
                for (int b = 0; b < pixelBytes; ++b)
                    EXPECT_EQ(pixel[b], inside ? c.pixel[b] : 0xEE) << c.format << " pixel " << x << "," << y;
            }
    }

    // A row wider than int-sized RGBA32 rows hold (the image claims room for it) is refused before
    // anything is read: its byte counts overflowed int.
    for (int format : {kTexFormatAlpha8, kTexFormatRGB565})
    {
        constexpr int kHugeWidth = 600000000;
        uint8_t guard[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        ImageReference huge(kHugeWidth, 1, kHugeWidth * (format == kTexFormatAlpha8 ? 1 : 2), format, guard);
        LogCapture log;
        EXPECT_FALSE(device.ReadbackImage(huge, 0, 0, kHugeWidth, 1, 0, 0)) << format;
        EXPECT_TRUE(log.HasMessageContaining("more than a read-back takes")) << format;
        EXPECT_EQ(guard[0], 0xEE);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Texels of a 2D texture's base level, red first, sampled at their centres into a target of the
// texture's size. Unit 7 is used and unit 0 made active again, so that the device's binding cache
// stays true.
std::vector<uint32_t> ReadGLTexels(GLuint name, int width, int height)
{
    std::string error;
    const GLuint program = LinkTestProgram(
        "attribute vec2 position;\nvarying vec2 uv;\n"
        "void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }\n",
        "precision mediump float;\nuniform sampler2D t;\nvarying vec2 uv;\n"
        "void main() { gl_FragColor = texture2D(t, uv); }\n",
        error);
    EXPECT_NE(program, 0u) << error;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLuint target = 0, color = 0;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "t"), 7);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLint position = glGetAttribLocation(program, "position");
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(static_cast<GLuint>(position));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(static_cast<GLuint>(position));
    std::vector<uint32_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glDeleteFramebuffers(1, &target);
    glDeleteRenderbuffers(1, &color);
    glDeleteProgram(program);
    glUseProgram(0);
    return texels;
}

std::vector<uint32_t> ReadTexels(TextureID texture, int width, int height)
{
    return ReadGLTexels(static_cast<GLuint>(TextureIdMap::Query(texture)), width, height);
}

constexpr uint32_t RGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

TEST(GLES2TextureUploadTest, EachFormatReachesGLNativeConvertedOrDecompressedAndReadsBackItsTexels)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatETC_RGB4]) << "Mesa's ES 2 has ETC1";
    // DXT1: red and blue ends; block row 0 all index 0 (red), row 1 index 1 (blue), rows 2 and 3
    // the two mixes. A 2 x 2 level must read rows 0 and 1 of the block, not row 0 twice.
    const std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    const uint32_t red = RGBA(255, 0, 0, 255), blue = RGBA(0, 0, 255, 255);
    struct Case
    {
        const char* name;
        int format, width, height;
        std::vector<uint8_t> data;
        bool hideFormat; // the GPU is told it lacks the format
        std::vector<uint32_t> texels;
        const char* console;
    };
    const Case cases[] = {
        {"RGBA32 native", kTexFormatRGBA32, 2, 1, {10, 20, 30, 40, 50, 60, 70, 80}, false,
         {RGBA(10, 20, 30, 40), RGBA(50, 60, 70, 80)}, nullptr},
        {"ARGB32 converted", kTexFormatARGB32, 2, 1, {40, 10, 20, 30, 80, 50, 60, 70}, false,
         {RGBA(10, 20, 30, 40), RGBA(50, 60, 70, 80)}, nullptr},
        {"BGR24 converted", 8, 2, 1, {30, 20, 10, 70, 60, 50}, false, {RGBA(10, 20, 30, 255), RGBA(50, 60, 70, 255)},
         nullptr},
        {"BGRA32", kTexFormatBGRA32, 1, 1, {30, 20, 10, 40}, false, {RGBA(10, 20, 30, 40)}, nullptr},
        {"RGB24 native", kTexFormatRGB24, 1, 1, {10, 20, 30}, false, {RGBA(10, 20, 30, 255)}, nullptr},
        // GL widens 5- and 4-bit channels as their fraction of full scale.
        {"RGB565 native", kTexFormatRGB565, 2, 1, {0x00, 0xF8, 0x1F, 0x00}, false,
         {RGBA(255, 0, 0, 255), RGBA(0, 0, 255, 255)}, nullptr},
        {"RGBA4444 native", kTexFormatRGBA4444, 1, 1, {0xFF, 0x00}, false, {RGBA(0, 0, 255, 255)}, nullptr},
        {"Alpha8 native", kTexFormatAlpha8, 1, 1, {0x80}, false, {RGBA(0, 0, 0, 128)}, nullptr},
        {"DXT1 decompressed", kTexFormatDXT1, 4, 2, dxt1, true,
         {red, red, red, red, blue, blue, blue, blue}, "WARNING: DXT texture format is not supported, decompressing texture"},
        {"DXT1 2 x 2 decompressed into tight rows", kTexFormatDXT1, 2, 2, dxt1, true, {red, red, blue, blue}, nullptr},
        {"ATC undecodable: transparent black", kTexFormatATC_RGB4, 2, 2, std::vector<uint8_t>(8, 0x5A), true,
         {0, 0, 0, 0}, "WARNING: ATC texture format is not supported, decompressing texture"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool supported = caps.supportsTextureFormat[c.format];
        if (c.hideFormat)
            caps.supportsTextureFormat[c.format] = false;
        LogCapture log;
        const TextureID texture = device.AllocateTextureID();
        device.UploadTexture2D(texture, 2, c.data.data(), static_cast<int>(c.data.size()), c.width, c.height,
                               c.format, 1, 0, 0, 0, 0);
        caps.supportsTextureFormat[c.format] = supported;
        EXPECT_EQ(ReadTexels(texture, c.width, c.height), c.texels);
        if (c.console != nullptr)
            EXPECT_NE(log.ConsoleText().find(c.console), std::string::npos) << log.ConsoleText();
        device.DeleteTexture(texture);
    }
}

// Each channel of two texel rows within one step of 255.
::testing::AssertionResult TexelsWithinOne(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " texels, " << expected.size() << " expected";
    for (size_t i = 0; i < actual.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int a = static_cast<int>(actual[i] >> shift & 0xFF), e = static_cast<int>(expected[i] >> shift & 0xFF);
            if (std::abs(a - e) > 1)
                return ::testing::AssertionFailure()
                       << "texel " << i << " channel " << shift / 8 << ": " << a << ", expected " << e;
        }
    return ::testing::AssertionSuccess();
}

// A context of the test's own beside the device's, in which raw GL uploads and samples texels.
class PeerContext
{
public:
    PeerContext() : m_Device(GetCurrentGLESContext()), m_Peer(GLESContext::Create(kGLESAPI2, nullptr)) {}
    ~PeerContext() { GLESContext::Destroy(m_Peer); }
    PeerContext(const PeerContext&) = delete;
    PeerContext& operator=(const PeerContext&) = delete;
    bool IsValid() const { return m_Peer != nullptr; }

    // The texels GL samples from one level handed over as it is: upload(format, type) is called
    // with the peer's texture bound.
    template <typename Upload> std::vector<uint32_t> Texels(int width, int height, Upload upload)
    {
        SetCurrentGLESContext(m_Peer);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        upload();
        const std::vector<uint32_t> texels = ReadGLTexels(texture, width, height);
        glDeleteTextures(1, &texture);
        SetCurrentGLESContext(m_Device);
        return texels;
    }

private:
    GLESContext* m_Device;
    GLESContext* m_Peer;
};

// v of an n-bit channel as GL normalises it to a byte: v / (2^n - 1), rounded.
uint32_t Widened(uint32_t value, int bits)
{
    const uint32_t full = (1u << bits) - 1;
    return (value * 255 + full / 2) / full;
}

TEST(GLES2TextureUploadTest, NarrowChannelsReadBackAsRawGLWidensThemInItsOwnContext)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    PeerContext peer;
    ASSERT_TRUE(peer.IsValid());
    // Every 5-bit value (13 among them) and a spread of 6-bit and 4-bit ones.
    std::vector<uint8_t> rgb565, rgba4444, argb4444;
    std::vector<uint32_t> expected565, expected4444;
    for (uint32_t i = 0; i < 32; ++i)
    {
        const uint32_t r = i, g = (i * 2 + 1) & 63, b = 31 - i;
        const uint32_t word = r << 11 | g << 5 | b;
        rgb565.insert(rgb565.end(), {uint8_t(word), uint8_t(word >> 8)});
        expected565.push_back(RGBA(Widened(r, 5), Widened(g, 6), Widened(b, 5), 255));
    }
    for (uint32_t i = 0; i < 16; ++i)
    {
        const uint32_t r = i, g = 15 - i, b = (i * 7) & 15, a = (i * 5 + 3) & 15;
        const uint32_t rgba = r << 12 | g << 8 | b << 4 | a, argb = a << 12 | r << 8 | g << 4 | b;
        rgba4444.insert(rgba4444.end(), {uint8_t(rgba), uint8_t(rgba >> 8)});
        argb4444.insert(argb4444.end(), {uint8_t(argb), uint8_t(argb >> 8)});
        expected4444.push_back(RGBA(Widened(r, 4), Widened(g, 4), Widened(b, 4), Widened(a, 4)));
    }
    const std::vector<uint8_t> alpha = {0, 1, 128, 255}, rgb = {0, 127, 255, 9, 10, 11};
    struct Case
    {
        const char* name;
        int format, width;
        std::vector<uint8_t> data;
        GLenum glFormat, glType; // the peer's upload
        const std::vector<uint8_t>* peerData;
        std::vector<uint32_t> formula;
    };
    const Case cases[] = {
        {"RGB565", kTexFormatRGB565, 32, rgb565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &rgb565, expected565},
        {"RGBA4444", kTexFormatRGBA4444, 16, rgba4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, &rgba4444, expected4444},
        // GL has no ARGB order: the peer gets the same texels in GL's.
        {"ARGB4444 converted", kTexFormatARGB4444, 16, argb4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, &rgba4444,
         expected4444},
        {"Alpha8", kTexFormatAlpha8, 4, alpha, GL_ALPHA, GL_UNSIGNED_BYTE, &alpha,
         {RGBA(0, 0, 0, 0), RGBA(0, 0, 0, 1), RGBA(0, 0, 0, 128), RGBA(0, 0, 0, 255)}},
        {"RGB24", kTexFormatRGB24, 2, rgb, GL_RGB, GL_UNSIGNED_BYTE, &rgb, {RGBA(0, 127, 255, 255), RGBA(9, 10, 11, 255)}},
    };
    EXPECT_EQ(Widened(13, 5), 107u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextureID texture = device.AllocateTextureID();
        device.UploadTexture2D(texture, 2, c.data.data(), static_cast<int>(c.data.size()), c.width, 1, c.format, 1, 0, 0,
                               0, 0);
        const std::vector<uint32_t> texels = ReadTexels(texture, c.width, 1);
        device.DeleteTexture(texture);
        const std::vector<uint32_t> raw = peer.Texels(c.width, 1, [&] {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(c.glFormat), c.width, 1, 0, c.glFormat, c.glType,
                         c.peerData->data());
        });
        EXPECT_TRUE(TexelsWithinOne(texels, raw)) << "against raw GL";
        EXPECT_TRUE(TexelsWithinOne(texels, c.formula)) << "against v * 255 / (2^n - 1)";
    }
}

TEST(GLES2TextureUploadTest, DXT1ThreeColourBlocksReadBackAsRawGLSamplesThemNativelyAndDecompressed)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    GraphicsCaps& caps = GetGraphicsCaps();
    ASSERT_TRUE(caps.supportsTextureFormat[kTexFormatDXT1]) << "Mesa's ES 2 has S3TC";
    PeerContext peer;
    ASSERT_TRUE(peer.IsValid());
    // c0 blue below c1 red: three colours. Block rows take indices 0, 1, 2 (the mix) and 3, which
    // in the RGB format is opaque black.
    const std::vector<uint8_t> block = {0x1F, 0x00, 0x00, 0xF8, 0x00, 0x55, 0xAA, 0xFF};
    const std::vector<uint32_t> raw = peer.Texels(4, 4, [&] {
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 4, 4, 0, 8, block.data());
    });
    ASSERT_EQ(raw.size(), 16u);
    EXPECT_EQ(raw[12], RGBA(0, 0, 0, 255)) << "raw GL samples index 3 opaque";
    for (bool native : {true, false})
    {
        SCOPED_TRACE(native ? "native" : "decompressed");
        caps.supportsTextureFormat[kTexFormatDXT1] = native;
        const TextureID texture = device.AllocateTextureID();
        device.UploadTexture2D(texture, 2, block.data(), 8, 4, 4, kTexFormatDXT1, 1, 0, 0, 0, 0);
        caps.supportsTextureFormat[kTexFormatDXT1] = true;
        EXPECT_TRUE(TexelsWithinOne(ReadTexels(texture, 4, 4), raw));
        device.DeleteTexture(texture);
    }
}

TEST(GLES2TextureUploadTest, ATopLevelBeyondTheDevicesLimitGivesWayToTheLevelsThatFit)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    const int limit = GetGraphicsCaps().maxTextureSize;
    ASSERT_EQ(limit, Integer(GL_MAX_TEXTURE_SIZE)) << "the limit is the driver's";
    // Alpha8 levels of 2 * limit, limit and limit / 2 texels across, filled 0x11, 0x77 and 0x99.
    std::vector<uint8_t> chain(static_cast<size_t>(limit) * 2, 0x11);
    chain.insert(chain.end(), static_cast<size_t>(limit), 0x77);
    chain.insert(chain.end(), static_cast<size_t>(limit / 2), 0x99);
    LogCapture log;
    const TextureID texture = device.AllocateTextureID();
    device.UploadTexture2D(texture, 2, chain.data(), static_cast<int>(chain.size()), limit * 2, 1, kTexFormatAlpha8, 3,
                           0, 0, 0, 0);
    EXPECT_EQ(log.EntryCount(), 0u) << "levels above the limit are left out silently";
    ASSERT_NE(TextureIdMap::Query(texture), 0);
    EXPECT_EQ(ReadTexels(texture, 4, 1), std::vector<uint32_t>(4, RGBA(0, 0, 0, 0x77)))
        << "the level of the limit's size is level 0";
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, &maxLevel);
    EXPECT_EQ(maxLevel, 1);
    device.DeleteTexture(texture);

    // With no level that fits, nothing is made.
    const TextureID refused = device.AllocateTextureID();
    device.UploadTexture2D(refused, 2, chain.data(), static_cast<int>(chain.size()), limit * 2, 1, kTexFormatAlpha8, 1,
                           0, 0, 0, 0);
    EXPECT_EQ(log.CountMessagesContaining("larger than the device's limit"), 1u);
    EXPECT_EQ(TextureIdMap::Query(refused), 0);
}

TEST(GLES2TextureUploadTest, ETC1FromEtc1toolReadsBackTheSameNativelyAndThroughTheDecoder)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    TemporaryFolder home;
    const std::string png = home.File("in.png"), pkm = home.File("in.pkm");
    const std::string make = "convert -size 8x8 plasma:fractal -seed 3 " + png + " && etc1tool " + png +
                             " --encode -o " + pkm + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::ifstream file(pkm, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 16u + 32u);
    const std::vector<uint8_t> blocks(bytes.begin() + 16, bytes.end());
    std::vector<uint32_t> read[2];
    for (bool native : {true, false})
    {
        const bool supported = GetGraphicsCaps().supportsTextureFormat[kTexFormatETC_RGB4];
        GetGraphicsCaps().supportsTextureFormat[kTexFormatETC_RGB4] = native;
        const TextureID texture = device.AllocateTextureID();
        device.UploadTexture2D(texture, 2, blocks.data(), static_cast<int>(blocks.size()), 8, 8, kTexFormatETC_RGB4, 1,
                               0, 0, 0, 0);
        GetGraphicsCaps().supportsTextureFormat[kTexFormatETC_RGB4] = supported;
        read[native] = ReadTexels(texture, 8, 8);
        device.DeleteTexture(texture);
    }
    EXPECT_EQ(read[0], read[1]) << "the ETC2 decoder reads ETC1 blocks as the GPU does";
    EXPECT_NE(read[0], std::vector<uint32_t>(64, 0));
}

TEST(GLES2TextureUploadTest, CubesAndSubRectanglesWhoseDataDoesNotHoldThemAreRefused)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    std::vector<TextureID> textures;
    const TextureID flat = device.AllocateTextureID();
    const std::vector<uint8_t> base(size_t(kShortFaceBytes), 0x20);
    device.UploadTexture2D(flat, 2, base.data(), kShortFaceBytes, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // Volumes are the ES 3.0 device's alone.
    ExpectShortTextureDataRefused(
        device, flat, [&] { return textures.emplace_back(device.AllocateTextureID()); },
        [](TextureID texture) { return TextureIdMap::Query(texture) != 0; }, false);
    EXPECT_EQ(ReadTexels(flat, 4, 4), std::vector<uint32_t>(16, RGBA(0x20, 0x20, 0x20, 0x20)))
        << "the texture keeps its texels";
    textures.push_back(flat);
    for (TextureID texture : textures)
        device.DeleteTexture(texture);
}

TEST(GLES2TextureUploadTest, LevelsSkippedOrTooLargeMoveTheRestUpAndShortDataIsRefused)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDeviceGLES20& device = *scene.device;
    // Four levels of 8 x 8 ARGB32, level i filled with (i * 10, 1, 2, 255) in ARGB order.
    std::vector<uint8_t> chain;
    for (int level = 0; level < 4; ++level)
        for (int texel = 0; texel < (8 >> level) * (8 >> level); ++texel)
            chain.insert(chain.end(), {255, uint8_t(level * 10), 1, 2});
    ASSERT_EQ(chain.size(), CalculateMipChainSize(8, 8, kTexFormatARGB32, 4));
    struct Case
    {
        int skip, maxSize, baseLevel;
    };
    for (const Case& c : {Case{2, 4096, 2}, Case{10, 4096, 3}, Case{0, 4, 1}, Case{1, 2, 2}})
    {
        SCOPED_TRACE(testing::Message() << "skip " << c.skip << ", limit " << c.maxSize);
        const int savedLimit = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = c.maxSize;
        const TextureID texture = device.AllocateTextureID();
        device.UploadTexture2D(texture, 2, chain.data(), static_cast<int>(chain.size()), 8, 8, kTexFormatARGB32, 4, 0,
                               c.skip, 0, 0);
        GetGraphicsCaps().maxTextureSize = savedLimit;
        const int size = 8 >> c.baseLevel;
        EXPECT_TRUE(GetGraphicsCaps().hasMipMaxLevel) << "Mesa's ES 2 has GL_APPLE_texture_max_level";
        {
            GLint maxLevel = -1;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, &maxLevel);
            EXPECT_EQ(maxLevel, 3 - c.baseLevel) << "the last level sent, so the chain is complete";
        }
        EXPECT_EQ(ReadTexels(texture, size, size),
                  std::vector<uint32_t>(size_t(size * size), RGBA(uint32_t(c.baseLevel * 10), 1, 2, 255)));
        device.DeleteTexture(texture);
    }

    LogCapture log;
    const TextureID refused = device.AllocateTextureID();
    device.UploadTexture2D(refused, 2, chain.data(), static_cast<int>(chain.size()) - 1, 8, 8, kTexFormatARGB32, 4, 0,
                           0, 0, 0);
    device.UploadTexture2D(refused, 3, chain.data(), static_cast<int>(chain.size()), 8, 8, kTexFormatARGB32, 4, 0, 0,
                           0, 0);
    device.UploadTexture2D(refused, 2, chain.data(), static_cast<int>(chain.size()), 8, 8, 60, 1, 0, 0, 0, 0);
    device.UploadTexture2D(refused, 2, chain.data(), static_cast<int>(chain.size()), 8, 8, 15, 1, 0, 0, 0, 0);
    EXPECT_EQ(TextureIdMap::Query(refused), 0) << "no texture was made";
    EXPECT_EQ(log.CountMessagesContaining("bytes given"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("Incorrect texture dimension! (dimension = 3)"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("refused: not a texture"), 2u);
    // ETC1 has no sRGB form: asked for one, the upload stops with an error.
    const std::vector<uint8_t> etc1(8, 0);
    device.UploadTexture2D(refused, 2, etc1.data(), 8, 4, 4, kTexFormatETC_RGB4, 1, 0, 0, 0, 1);
    EXPECT_EQ(log.CountMessagesContaining("Format not supported: 34!"), 1u);
    device.DeleteTexture(refused);

    // A sub-rectangle of ARGB32 converted into an RGBA32 texture.
    const TextureID texture = device.AllocateTextureID();
    const std::vector<uint8_t> base(2 * 4, 0);
    device.UploadTexture2D(texture, 2, base.data(), 8, 2, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    const std::vector<uint8_t> patch = {200, 1, 2, 3};
    device.UploadTextureSubData2D(texture, patch.data(), 4, 0, 1, 0, 1, 1, kTexFormatARGB32, 0);
    EXPECT_EQ(ReadTexels(texture, 2, 1), (std::vector<uint32_t>{0, RGBA(1, 2, 3, 200)}));
    device.DeleteTexture(texture);

    // A cube of 2 x 2 ARGB32 faces with two levels; face f is (f * 40, f, 7, 255), read through a
    // framebuffer per face.
    std::vector<uint8_t> faces;
    for (int face = 0; face < 6; ++face)
        for (int texel = 0; texel < 5; ++texel)
            faces.insert(faces.end(), {255, uint8_t(face * 40), uint8_t(face), 7});
    const TextureID cube = device.AllocateTextureID();
    device.UploadTextureCube(cube, faces.data(), static_cast<int>(faces.size()), 20, 2, kTexFormatARGB32, 2, 0, 0);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLuint reader = 0;
    glGenFramebuffers(1, &reader);
    glBindFramebuffer(GL_FRAMEBUFFER, reader);
    for (int face = 0; face < 6; ++face)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face),
                               static_cast<GLuint>(TextureIdMap::Query(cube)), 0);
        uint32_t texels[4] = {};
        glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        for (uint32_t texel : texels)
            EXPECT_EQ(texel, RGBA(uint32_t(face * 40), uint32_t(face), 7, 255)) << "face " << face;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glDeleteFramebuffers(1, &reader);
    device.UploadTextureCube(cube, faces.data(), static_cast<int>(faces.size()), 16, 2, kTexFormatARGB32, 2, 0, 0);
    EXPECT_EQ(log.CountMessagesContaining("a face holds fewer bytes than its levels"), 1u);
    device.DeleteTexture(cube);

    // The Adreno workaround: the first update of an existing texture in a frame waits, once.
    const std::vector<uint8_t> pixel(4, 9);
    for (bool workaround : {false, true})
    {
        SCOPED_TRACE(workaround ? "workaround" : "no workaround");
        GetGraphicsCaps().glesAdrenoES2DriverWorkaround = workaround;
        const TextureID updated = device.AllocateTextureID();
        const int before = GLFinishCalls();
        device.UploadTexture2D(updated, 2, pixel.data(), 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        EXPECT_EQ(GLFinishCalls(), before) << "a new texture needs no wait";
        device.UploadTexture2D(updated, 2, pixel.data(), 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        device.UploadTextureSubData2D(updated, pixel.data(), 4, 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
        EXPECT_EQ(GLFinishCalls(), before + (workaround ? 1 : 0));
        device.EndFrame();
        device.UploadTexture2D(updated, 2, pixel.data(), 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        EXPECT_EQ(GLFinishCalls(), before + (workaround ? 2 : 0)) << "a new frame waits again";
        device.DeleteTexture(updated);
    }
}

namespace
{
// Quads of two colours, one moved by the world matrix, one cut by the scissor, onto black.
void DrawThreadingScene(GfxDevice& device)
{
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    const auto quad = [&](float left, float right, float r, float g, float b) {
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(r, g, b, 1.0f);
        device.ImmediateNormal(0, 0, 1);
        for (auto [x, y] : {std::pair{left, -1.0f}, std::pair{right, -1.0f}, std::pair{right, 1.0f},
                            std::pair{left, 1.0f}})
            device.ImmediateVertex(x, y, 0.0f);
        device.ImmediateEnd();
    };
    quad(-1, 0, 1.0f, 0.5f, 0.0f);
    Matrix4x4f world;
    world.SetIdentity();
    world.SetTranslate(Vector3f(0.5f, 0.0f, 0.0f));
    device.SetWorldMatrix(world.GetPtr());
    quad(0, 0.5f, 0.0f, 0.5f, 0.5f);
    world.SetIdentity();
    device.SetWorldMatrix(world.GetPtr());
    device.SetScissorRect(0, 0, TestTarget::kSize / 2, TestTarget::kSize / 2);
    quad(-1, 1, 0.25f, 0.25f, 1.0f);
    device.DisableScissor();
    device.FinishRendering();
}

std::vector<uint32_t> ReadThreadingScene()
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < TestTarget::kSize; ++y)
        for (int x = 0; x < TestTarget::kSize; ++x)
            pixels.push_back(TestTarget::Pixel(x, y));
    return pixels;
}
} // namespace

TEST(GfxDeviceGLES20Test, ThroughTheThreadedClientTheSceneReadsBackAsDrawnDirectly)
{
    if (!InES2ChildProcess())
        return;
    ES2Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    DrawThreadingScene(*scene.device);
    const std::vector<uint32_t> direct = ReadThreadingScene();
    std::vector<uint32_t> threaded;
    {
        GfxDeviceClient client(true, 0, nullptr);
        client.AttachExistingDevice(scene.device);
        // The render thread holds the context; this thread takes it back only to read.
        EXPECT_EQ(GetCurrentGLESContext(), nullptr);
        DrawThreadingScene(client);
        client.AcquireThreadOwnership();
        threaded = ReadThreadingScene();
        client.ReleaseThreadOwnership();
    }
    EXPECT_NE(GetCurrentGLESContext(), nullptr);
    EXPECT_EQ(threaded, direct);
    EXPECT_NE(direct[0], direct[TestTarget::kSize - 1]) << "the scene has more than one colour";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
}
}
