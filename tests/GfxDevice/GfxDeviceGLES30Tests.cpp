/*
 * Runs the OpenGL ES 3.0 graphics device against a current GL context and checks what creation
 * publishes, how descriptors become cached state objects and what those objects set in GL. The
 * base fixture keeps a copy of the global capability record, installs a platform hook with a
 * switchable answer and takes everything down again after the test. A derived fixture creates the
 * device as well, so its tests can go straight to state calls and read the outcome back with GL
 * queries. The capability tests use neither: they pass invented driver answers through two
 * callbacks and compare the filled record with tables of expected values.
 */
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Caps.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3StateObjects.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/GfxDevice/GLCallCounters.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace ovrintest
{
namespace
{
// The answer TestSurface gives during device creation. It outlives a single test, so SetUp puts it
// back to true and a test that wants a failure clears it afterwards.
bool s_SurfaceReady = true;

// The test's context is already current: the platform's set-up has nothing left to do.
bool TestSurface(int)
{
    return s_SurfaceReady;
}

class GfxDeviceGLES30Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test issues GL calls
        // without a current context.
        ASSERT_TRUE(m_Context.IsCurrent()) << m_Context.Error();
        // The last argument, 1, replaces a value already in the environment, so the path is this
        // test's temporary folder even when the shell has set one.
        setenv("OVRIN_USER_DATA_PATH", m_Home.Path().c_str(), 1);
        // Creating a device writes into this global record (the video memory amount, for one), so
        // a copy is taken first and put back in TearDown.
        m_SavedCaps = GetGraphicsCaps();
        s_SurfaceReady = true;
        // The first of the five hooks is filled and the others stay null. Its result decides
        // whether creation may go on.
        SetGfxDevicePlatformHooks({TestSurface, nullptr, nullptr, nullptr, nullptr});
    }
    void TearDown() override
    {
        // The device goes first, before its hooks are cleared. Some tests have already destroyed
        // it and one never gets a device, so this call also has to work when there is none.
        DestroyGfxDevice();
        SetGfxDevicePlatformHooks({});
        // Creators are registered by renderer kind outside the fixture. Null for both kinds keeps
        // one test's registration from reaching the next.
        for (int kind : {kRendererGLES20, kRendererGLES30})
            SetGfxDeviceCreator(kind, nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Members are destroyed in reverse order and after TearDown, so the context declared first is
    // still there while TearDown destroys the device.
    GLESTestContext m_Context;
    TemporaryFolder m_Home;
    GraphicsCaps m_SavedCaps;
};

TEST_F(GfxDeviceGLES30Test, API3CreatesTheDeviceWithLlvmpipesCapabilities)
{
    // The capture has to exist before creation, or the message looked for further down would be
    // missed.
    LogCapture log;
    ASSERT_TRUE(CreateGfxDeviceForPlayer(3));
    // The cast gives null both for no device and for a device of another type, so the next
    // assertion covers the two cases.
    auto* device = dynamic_cast<GfxDeviceGLES30*>(CurrentGfxDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(RealGfxDevice(), device);
    EXPECT_EQ(device->GetRenderer(), kRendererGLES30);
    EXPECT_EQ(GetGfxDeviceAPI(), 3);
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_NE(log.ConsoleText().find("Creating OpenGL ES 3.0 graphics device\n"), std::string::npos);
    // Addresses are compared, not contents: the published pointer must lead into this device's own
    // state, so that shared GLES code and the device work on the same block.
    EXPECT_EQ(gGLESDeviceState, &device->GetState().shared);
    EXPECT_EQ(gGLESDeviceState->constantBuffers, &device->GetState().constantBuffers);
    ASSERT_NE(gGLESExtensionFunctions, nullptr);
    EXPECT_NE(gGLESExtensionFunctions->mapBufferRange, nullptr);
    EXPECT_NE(gGLESExtensionFunctions->renderbufferStorageMultisample, nullptr);

    const GraphicsCaps& caps = GetGraphicsCaps();
    // The streamed texts give what the driver reports and the expected values what the device
    // keeps: 8 attachments become 4 and 192 units become 32. These figures belong to the driver
    // the tests run on, and another driver may need others.
    EXPECT_EQ(caps.maxMRTs, 4) << "8 colour attachments";
    EXPECT_EQ(caps.maxTexUnits, 32) << "192 combined texture units";
    EXPECT_EQ(caps.maxTextureImageUnits, 32);
    EXPECT_EQ(caps.glesMaxVertexAttribs, 11) << "16 vertex attributes";
    EXPECT_EQ(caps.shaderCapsLevel, 30);
    EXPECT_EQ(caps.maxUniformBlockSize, 65536);
    EXPECT_EQ(caps.maxVertexUniformComponents, 16384);
    EXPECT_TRUE(caps.glesHasMultisampling);
    EXPECT_EQ(caps.glesMaxSamples, 4);
    EXPECT_EQ(caps.glesHalfFloatType, GLenum(GL_HALF_FLOAT));
    EXPECT_TRUE(caps.glesHasUniformBuffers);
    EXPECT_TRUE(caps.glesHighpFragmentDefault);
    EXPECT_TRUE(caps.glesHasProgramBinaryCache) << "Mesa offers one binary format here";
    EXPECT_TRUE(caps.glesHasProgramBinaryOrEmulator);
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatBGRA32]) << "Mesa lists the BGRA8888 extension";
    EXPECT_TRUE(caps.glesBuffersWrittenByMapping);
    EXPECT_TRUE(caps.allowUniformBufferSkinning);
    EXPECT_FALSE(caps.glesIsEmulator);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
    // Support for format 11 depends on the driver, so the expectation is asked from the driver
    // too, while format 10 is refused whatever it offers.
    EXPECT_EQ(caps.supportsRenderTextureFormat[11], QueryGLExtension("GL_EXT_color_buffer_float"));
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    EXPECT_EQ(caps.maxTextureSize, size);

    // The pool is shared and may have counted frames before this test, so only the increase over
    // one begin and end pair is checked.
    const uint32_t poolFrame = DataBufferPoolGLES30::Get().GetFrame();
    device->BeginFrame();
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    EXPECT_EQ(DataBufferPoolGLES30::Get().GetFrame(), poolFrame + 1) << "the buffer pool counts the frame";

    // Destroyed here and not left to TearDown, so that the cleared globals can be checked. The
    // local device pointer must not be used from here on.
    DestroyGfxDevice();
    EXPECT_EQ(gGLESDeviceState, nullptr) << "the destroyed device's block is no longer published";
    EXPECT_EQ(CurrentGfxDevice(), nullptr);
}

// OpenGL ES reports no video memory: the device assumes an amount, so that budgets drawn from it
// (the shadow maps') are not 0 and do not shrink every map to a few texels.
TEST_F(GfxDeviceGLES30Test, TheDeviceAssumesAVideoMemory)
{
    // Zeroed first, so that the amount found afterwards can only have been written by the
    // creation.
    GetGraphicsCaps().videoMemoryMB = 0.0f;
    ASSERT_TRUE(CreateGfxDeviceForPlayer(3));
    EXPECT_EQ(GetGraphicsCaps().videoMemoryMB, kGLESAssumedVideoMemoryMB);
    EXPECT_GT(kGLESAssumedVideoMemoryMB, 0.0f);
    DestroyGfxDevice();
}

TEST_F(GfxDeviceGLES30Test, NoDeviceWhenThePlatformCannotSetUpItsSurface)
{
    // Must come after SetUp, which sets the flag to true. Creation then has to return false and
    // leave neither a current device nor a published state block.
    s_SurfaceReady = false;
    EXPECT_FALSE(CreateGfxDeviceForPlayer(3));
    EXPECT_EQ(CurrentGfxDevice(), nullptr);
    EXPECT_EQ(gGLESDeviceState, nullptr);
}

// Another driver's answers, fed in.
struct Driver
{
    // Keyed by GL parameter name. A name that is absent stands for a query that writes nothing:
    // the caller gets its preset back.
    std::map<unsigned, int> integers;
    std::set<std::string> extensions;
    std::string renderer = "llvmpipe";

    // Builds a new record on each call, so a test can add an extension between two calls and
    // compare the results. Family detection runs before the capabilities are filled, and the
    // answers come from the two sets above, so no GL context is needed.
    GraphicsCaps Fill() const
    {
        GraphicsCaps caps;
        caps.rendererString = renderer;
        DetectGLESFamily(renderer, caps);
        FillGLES3Capabilities(caps, {[this](unsigned pname, int preset) {
                                         auto found = integers.find(pname);
                                         return found != integers.end() ? found->second : preset;
                                     },
                                     [this](const char* name) { return extensions.count(name) != 0; }});
        return caps;
    }
};

TEST(GLES3CapabilityTest, LimitsAreClampedAsTheDeviceUsesThem)
{
    // Units end up between 1 and 32: 192 and 48 become 32, 16 stays and 0 is raised to 1.
    // Attachments are capped at 4, so 8 becomes 4 while 2 stays. With no answer the two differ:
    // attachments give 0 but units give 32.
    const struct
    {
        int attachments; // -1: the query writes nothing
        int units;
        int mrts, texUnits;
    } cases[] = {{8, 192, 4, 32}, {2, 48, 2, 32}, {4, 0, 4, 1}, {-1, -1, 0, 32}, {1, 16, 1, 16}};
    for (const auto& c : cases)
    {
        Driver driver;
        // A negative value adds no entry, so Fill hands back the preset. Storing -1 would test a
        // driver that answers -1, which is another case.
        if (c.attachments >= 0)
            driver.integers[GL_MAX_COLOR_ATTACHMENTS] = c.attachments;
        if (c.units >= 0)
            driver.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = c.units;
        GraphicsCaps caps = driver.Fill();
        EXPECT_EQ(caps.maxMRTs, c.mrts) << c.attachments;
        EXPECT_EQ(caps.maxTexUnits, c.texUnits) << c.units;
        // Both of these take the clamped unit count, not the number the driver gave.
        EXPECT_EQ(caps.maxTexCoords, c.texUnits);
        EXPECT_EQ(caps.maxFixedFunctionTextureUnits, c.texUnits);
    }
}

TEST(GLES3CapabilityTest, AnisotropyNeedsItsExtension)
{
    Driver driver;
    // The limit is present from the start, yet the level must stay 1 until the extension is
    // listed. This shows that the number alone is not believed.
    driver.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
    EXPECT_EQ(driver.Fill().maxAnisoLevel, 1);
    EXPECT_FALSE(driver.Fill().hasAnisotropicFiltering);
    driver.extensions.insert("GL_EXT_texture_filter_anisotropic");
    EXPECT_EQ(driver.Fill().maxAnisoLevel, 16);
    EXPECT_TRUE(driver.Fill().hasAnisotropicFiltering);
}

TEST(GLES3CapabilityTest, FloatRenderTexturesFollowTheColourBufferExtensions)
{
    const struct
    {
        const char* extension;
        std::set<int> floatFormats;
    } cases[] = {{"", {}},
                 {"GL_EXT_color_buffer_half_float", {2, 13, 15}},
                 {"GL_EXT_color_buffer_float", {2, 9, 11, 12, 13, 14, 15}}};
    for (const auto& c : cases)
    {
        Driver driver;
        driver.extensions.insert(c.extension);
        GraphicsCaps caps = driver.Fill();
        for (int number = 0; number < kGraphicsCapsRenderTextureFormatCount; ++number)
        {
            // Formats 0 to 8 except 2, and those from 16 up, need no extension. Format 2 fails the
            // first condition and then 2 >= 16, so it counts as supported only through the row's
            // set.
            const bool always = number <= 8 && number != 2 ? true : number >= 16;
            // Format 10 is refused in every row. With the half float extension, 13 is in the set
            // and expected, while 9 is not and must be off; with the full float extension both are
            // on.
            const bool expected = number != 10 && (always || c.floatFormats.count(number) != 0);
            EXPECT_EQ(caps.supportsRenderTextureFormat[number], expected) << c.extension << " format " << number;
        }
    }
}

TEST(GLES3CapabilityTest, CompressedFormatsFollowTheirExtensions)
{
    const struct
    {
        const char* extension;
        std::set<int> formats;
    } cases[] = {
        {"", {}},
        {"GL_EXT_texture_compression_s3tc", {10, 11, 12}},
        {"GL_EXT_texture_compression_dxt1", {10}},
        {"GL_ANGLE_texture_compression_dxt3", {11}},
        {"GL_CHROMIUM_texture_compression_dxt5", {12}},
        {"GL_IMG_texture_format_BGRA8888", {kTexFormatBGRA32}},
        {"GL_APPLE_texture_format_BGRA8888", {kTexFormatBGRA32}},
        {"GL_IMG_texture_compression_pvrtc", {30, 31, 32, 33}},
        {"GL_ATI_texture_compression_atitc", {35, 36}},
        {"GL_KHR_texture_compression_astc_ldr", {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}},
    };
    // Formats that must be supported in every row, whichever extension is listed.
    const std::set<int> core = {34, 41, 42, 43, 44, 45, 46, 47};
    for (const auto& c : cases)
    {
        Driver driver;
        driver.extensions.insert(c.extension);
        GraphicsCaps caps = driver.Fill();
        // Addition binds before the comparison, so a format is expected when either set holds it.
        // For the pvrtc row, 31 gives 1 + 0 and 34 gives 0 + 1, but 10 gives 0 and must be off.
        // Walking through all formats also catches an extension that switches on too much.
        for (int format = 0; format < kTexFormatCount; ++format)
            EXPECT_EQ(caps.supportsTextureFormat[format], c.formats.count(format) + core.count(format) != 0)
                << c.extension << " format " << format;
    }
}

TEST(GLES3CapabilityTest, RendererFamiliesChangeTheirFlags)
{
    const struct
    {
        const char* renderer;
        // The mapping flag as it stands before the capabilities are filled. The two Adreno rows
        // show it being kept there, false or true, while the llvmpipe and emulator rows turn false
        // into true.
        bool sharedMapping;
        bool mapping, uniformSkinning, emulator;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, true, true, false},
        {"Adreno (TM) 530", false, false, false, false},
        {"Adreno (TM) 530", true, true, false, false},
        {"Mali OpenGL ES Emulator", false, true, true, true},
    };
    for (const auto& c : cases)
    {
        GraphicsCaps caps;
        caps.rendererString = c.renderer;
        DetectGLESFamily(c.renderer, caps);
        // Set between detection and filling, which is why this test does not go through
        // Driver::Fill.
        caps.glesBuffersWrittenByMapping = c.sharedMapping;
        // Each integer query returns its preset and no extension is present, so differences
        // between rows come from the renderer name and the mapping flag.
        FillGLES3Capabilities(caps, {[](unsigned, int preset) { return preset; }, [](const char*) { return false; }});
        EXPECT_EQ(caps.glesBuffersWrittenByMapping, c.mapping) << c.renderer;
        EXPECT_EQ(caps.allowUniformBufferSkinning, c.uniformSkinning) << c.renderer;
        EXPECT_EQ(caps.glesIsEmulator, c.emulator) << c.renderer;
        // With no binary cache, this combined flag can be true only through the emulator half.
        EXPECT_EQ(caps.glesHasProgramBinaryOrEmulator, c.emulator) << "no binary cache in this record";
        EXPECT_TRUE(caps.hasTransformFeedbackSkinning);
    }
}
}
}

namespace ovrintest
{
namespace
{
// Uses the same factors and operation for colour and alpha. The 15 is the write mask with all four
// channels on; tests narrow it afterwards, where 8 is red and 1 is alpha. Factors and operations
// are table indices: 5 and 10 become GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, and operation 1
// becomes GL_FUNC_SUBTRACT.
GfxBlendStateDescriptor Blend(int source, int dest, int operation = 0, int alphaTest = 0, int alphaToMask = 0)
{
    return {source, dest, source, dest, operation, operation, 15, alphaTest, alphaToMask};
}

// GL leaves the variable alone when it rejects a name, so the result is then 0 and not an
// undefined value.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Adds a created device to the base fixture. The base SetUp has to run first, because creation
// needs the current context and the platform hook; the base TearDown destroys the device, so
// m_Device is not an owner.
class GLES3StateTest : public GfxDeviceGLES30Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES30Test::SetUp();
        // Lives only until SetUp returns, so creation messages are not mixed into a capture that a
        // test opens itself.
        LogCapture creationLog;
        ASSERT_TRUE(CreateGfxDeviceForPlayer(3));
        m_Device = static_cast<GfxDeviceGLES30*>(CurrentGfxDevice());
    }
    GfxDeviceGLES30* m_Device = nullptr;
};

TEST_F(GLES3StateTest, EqualDescriptorsGiveOneObject)
{
    GfxBlendStateDescriptor alpha = Blend(5, 10);
    DeviceBlendState* first = m_Device->CreateBlendState(&alpha);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_Device->CreateBlendState(&alpha), first);
    GfxBlendStateDescriptor toMask = Blend(5, 10, 0, 0, 1);
    EXPECT_NE(m_Device->CreateBlendState(&toMask), first) << "the alpha-to-mask word is part of the key";

    // The caches compare descriptor bytes, so the three zeros count as part of the key. The final
    // 4 is the comparison index and becomes GL_LEQUAL.
    GfxDepthStateDescriptor depth = {1, {0, 0, 0}, 4};
    DeviceDepthState* depthState = m_Device->CreateDepthState(&depth);
    EXPECT_EQ(m_Device->CreateDepthState(&depth), depthState);
    EXPECT_EQ(depthState->glComparison, GLenum(GL_LEQUAL));
    // The last eight numbers are two groups of four, front then back, each starting with the
    // function and then the pass operation. In the back group 3 becomes GL_EQUAL, 6 becomes
    // GL_INCR_WRAP and the closing 1, the depth fail operation, becomes GL_ZERO. Functions and
    // operations have separate tables, so the same number means different things in each.
    GfxStencilStateDescriptor stencil = {1, 255, 255, 0, 8, 2, 0, 0, 3, 6, 7, 1};
    DeviceStencilState* stencilState = m_Device->CreateStencilState(&stencil);
    EXPECT_EQ(m_Device->CreateStencilState(&stencil), stencilState);
    EXPECT_EQ(stencilState->frontPass, GLenum(GL_REPLACE));
    EXPECT_EQ(stencilState->backFunction, GLenum(GL_EQUAL));
    EXPECT_EQ(stencilState->backPass, GLenum(GL_INCR_WRAP));
    EXPECT_EQ(stencilState->backDepthFail, GLenum(GL_ZERO));
    GfxRasterStateDescriptor raster = {2, 1, 0.5f};
    EXPECT_EQ(m_Device->CreateRasterState(&raster), m_Device->CreateRasterState(&raster));
}

// The caches order descriptors by their bytes exactly as memcmp does: the first differing byte
// decides, read unsigned.
TEST(GLES3StateCacheTest, DescriptorsAreOrderedAsTheirBytesCompare)
{
    struct Case
    {
        size_t byte;
        uint8_t left, right;
    };
    // The rows cover the first byte, the last byte, one in the middle and an equal pair. 0x80
    // against 0x7F is the signedness check: unsigned it is 128 against 127, so the left is
    // greater, but read as signed it would be -128 and come first.
    const Case cases[] = {{0, 1, 2}, {0, 0x80, 0x7F}, {sizeof(GfxBlendStateDescriptor) - 1, 0, 0xFF}, {5, 3, 3}, {17, 0xFF, 0xFE}};
    const DescriptorBytesLess<GfxBlendStateDescriptor> less;
    for (const Case& c : cases)
    {
        GfxBlendStateDescriptor a, b;
        // Every byte gets the same value, any padding included, so the two objects differ at most
        // in the byte set below.
        std::memset(&a, 0x40, sizeof a);
        std::memset(&b, 0x40, sizeof b);
        reinterpret_cast<uint8_t*>(&a)[c.byte] = c.left;
        reinterpret_cast<uint8_t*>(&b)[c.byte] = c.right;
        EXPECT_EQ(less(a, b), std::memcmp(&a, &b, sizeof a) < 0) << c.byte;
        // Checked in both directions because equal descriptors must be less neither way; an
        // ordered cache finds an existing entry by exactly that.
        EXPECT_EQ(less(b, a), std::memcmp(&b, &a, sizeof a) < 0) << c.byte;
    }
}

// Values from shader data index the translation tables: out of range, no object is made.
TEST_F(GLES3StateTest, DescriptorValuesOutsideTheirTablesAreRefused)
{
    // In turn: a source factor just past the accepted 10, a negative one, an operation of 5 and an
    // alpha test of 9. Negative values matter as much as large ones, since both would index
    // outside a table.
    const GfxBlendStateDescriptor blends[] = {Blend(11, 0), Blend(-1, 0), Blend(1, 0, 5), Blend(1, 0, 0, 9)};
    for (const auto& blend : blends)
    {
        // A new capture for each descriptor, so that a message from an earlier one cannot satisfy
        // the check.
        LogCapture log;
        EXPECT_EQ(m_Device->CreateBlendState(&blend), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("blend state descriptor holds a value outside its table"));
    }
    const GfxDepthStateDescriptor depths[] = {{1, {0, 0, 0}, 9}, {1, {0, 0, 0}, -1}};
    for (const auto& depth : depths)
        EXPECT_EQ(m_Device->CreateDepthState(&depth), nullptr);
    // One bad value in each row: front function 9, front pass operation 8, and -3 as the last back
    // operation. Function 8 is accepted while operation 8 is not, so the two limits must not be
    // merged.
    const GfxStencilStateDescriptor stencils[] = {{1, 255, 255, 0, 9, 0, 0, 0, 8, 0, 0, 0},
                                                  {1, 255, 255, 0, 8, 8, 0, 0, 8, 0, 0, 0},
                                                  {1, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, -3}};
    for (const auto& stencil : stencils)
        EXPECT_EQ(m_Device->CreateStencilState(&stencil), nullptr);
    const GfxRasterStateDescriptor rasters[] = {{3, 0, 0.0f}, {-1, 0, 0.0f}};
    for (const auto& raster : rasters)
        EXPECT_EQ(m_Device->CreateRasterState(&raster), nullptr);
    EXPECT_EQ(m_Device->CreateBlendState(nullptr), nullptr);
}

TEST_F(GLES3StateTest, StatesReachGL)
{
    GfxBlendStateDescriptor alpha = Blend(5, 10, 1);
    // Red and alpha only, which the mask read back below must show as on, off, off, on.
    alpha.writeMask = 8 | 1;
    m_Device->SetBlendState(m_Device->CreateBlendState(&alpha), 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && !mask[1] && !mask[2] && mask[3]);
    EXPECT_EQ(m_Device->GetAlphaReference(), 0.5f);

    // One, zero, one, zero is no blending, whatever the operation.
    GfxBlendStateDescriptor off = Blend(1, 0, 1);
    m_Device->SetBlendState(m_Device->CreateBlendState(&off), 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // 0x0F is the read mask and 0xF0 the write mask; they differ so that a swap would show. Front
    // and back differ too: function 3 gives GL_EQUAL against 6 for GL_NOTEQUAL, and pass 2 gives
    // GL_REPLACE against 1 for GL_ZERO.
    GfxStencilStateDescriptor stencil = {1, 0x0F, 0xF0, 0, 3, 2, 0, 0, 6, 1, 0, 0};
    m_Device->SetStencilState(m_Device->CreateStencilState(&stencil), 7);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(Integer(GL_STENCIL_BACK_FUNC), GL_NOTEQUAL);
    EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(Integer(GL_STENCIL_WRITEMASK), 0xF0);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(Integer(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_ZERO);

    // Cull mode 2 culls back faces, 1 culls front faces and 0 turns culling off. The order
    // matters: the last row follows one with a bias of 1, so it also proves that the offset is
    // switched off and its units return to 0.
    const struct
    {
        GfxRasterStateDescriptor raster;
        bool cull;
        GLenum face;
        bool offset;
        float units;
    } rasters[] = {{{2, 0, 0.0f}, true, GL_BACK, false, 0.0f},
                   {{1, 1, 0.0f}, true, GL_FRONT, true, 1.0f},
                   {{0, 0, 0.0f}, false, GL_FRONT, false, 0.0f}};
    for (const auto& c : rasters)
    {
        m_Device->SetRasterState(m_Device->CreateRasterState(&c.raster));
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, c.cull) << c.raster.cullMode;
        // With culling off, the face in the row is only a filler and is not compared.
        if (c.cull)
        {
            EXPECT_EQ(Integer(GL_CULL_FACE_MODE), static_cast<GLint>(c.face));
        }
        EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_FILL) != 0, c.offset) << c.raster.depthBias;
        // Starts at a value no row expects, so a query that writes nothing cannot pass as 0.
        GLfloat units = -1.0f;
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        EXPECT_EQ(units, c.units);
    }

    // The winding depends on two flags: equal gives GL_CW, different gives GL_CCW. Setting the
    // first one makes them differ, and setting the second makes them equal again.
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW) << "user and transform backface alike";
    m_Device->SetBackfaceMode(true);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
    m_Device->SetNormalizationBackface(0, true);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);

    m_Device->SetScissorRect(1, 2, 3, 4);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 3);
    m_Device->DisableScissor();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // The device keeps its own flag beside GL's, and the two have to agree.
    EXPECT_FALSE(m_Device->IsScissorEnabled());
}

TEST_F(GLES3StateTest, AfterADepthClearTestingStaysOffUntilAnotherDepthStateIsApplied)
{
    // Comparison index 2 becomes GL_LESS. Index 0, in the next descriptor, leaves depth testing
    // disabled.
    GfxDepthStateDescriptor less = {1, {0, 0, 0}, 2};
    GfxDepthStateDescriptor writeOnly = {1, {0, 0, 0}, 0};
    DeviceDepthState* lessState = m_Device->CreateDepthState(&less);
    m_Device->SetDepthState(lessState);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);

    const float black[4] = {0, 0, 0, 0};
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    // Applying this state must not bring testing back, since its function is 0. Only the return to
    // lessState below enables it.
    m_Device->SetDepthState(m_Device->CreateDepthState(&writeOnly));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    m_Device->SetDepthState(lessState);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);

    // A clear after a blend state with a partial mask writes every channel.
    GfxBlendStateDescriptor red = Blend(1, 0);
    red.writeMask = 8;
    m_Device->SetBlendState(m_Device->CreateBlendState(&red), 0.0f);
    // glClear obeys the colour mask, so the device has to open all four channels first; otherwise
    // only red would be cleared.
    m_Device->Clear(kGfxClearColor, black, 1.0f, 0);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    // Same object as before the clear. If the device still took it for the current one and skipped
    // it, the mask would stay fully open and later draws would write every channel.
    m_Device->SetBlendState(m_Device->CreateBlendState(&red), 0.0f);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && !mask[1]) << "the clear forgot the current blend state";
}

TEST_F(GLES3StateTest, AClearOfNoBuffersMakesNoGLCall)
{
    const float black[4] = {0, 0, 0, 0};
    // The counter may already hold calls from earlier work, so the checks use differences.
    const int before = GLClearCalls();
    m_Device->Clear(0, black, 1.0f, 0);
    EXPECT_EQ(GLClearCalls(), before);
    // Two buffers must be cleared by one GL call with both bits set, not by one call each.
    m_Device->Clear(kGfxClearColor | kGfxClearStencil, black, 1.0f, 0);
    EXPECT_EQ(GLClearCalls(), before + 1);
    EXPECT_EQ(LastGLClearMask(), unsigned(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

TEST_F(GLES3StateTest, InvalidatingPutsGLInItsKnownState)
{
    GfxDepthStateDescriptor less = {1, {0, 0, 0}, 2};
    m_Device->SetDepthState(m_Device->CreateDepthState(&less));
    m_Device->SetScissorRect(0, 0, 1, 1);
    // Values other than the defaults are written first, so that the checks after InvalidateState
    // see a real reset. The material colour must return to 1 and the fog and texture environment
    // colours to 0.
    m_Device->GetFogParams().mode = 2;
    Vector4f* vectors = m_Device->GetBuiltinParamValues().vectors;
    vectors[kShaderVecFFMatDiffuse] = Vector4f(0.5f, 0.5f, 0.5f, 0.5f);
    vectors[kShaderVecFFFogColor] = Vector4f(0.5f, 0.5f, 0.5f, 0.5f);
    vectors[kShaderVecTextureEnvColor0 + 7] = Vector4f(0.5f, 0.5f, 0.5f, 0.5f);
    m_Device->InvalidateState();
    EXPECT_EQ(vectors[kShaderVecFFMatDiffuse].x, 1.0f);
    EXPECT_EQ(vectors[kShaderVecFFMatShininess].w, 1.0f);
    EXPECT_EQ(vectors[kShaderVecFFColor].y, 1.0f);
    EXPECT_EQ(vectors[kShaderVecFFFogColor].x, 0.0f);
    EXPECT_EQ(vectors[kShaderVecTextureEnvColor0 + 7].z, 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_FALSE(depthMask);
    EXPECT_EQ(m_Device->GetFogParams().mode, -1);
    EXPECT_EQ(m_Device->GetAlphaReference(), -1.0f);
    // An equal descriptor gives the same cached object that was set before. Testing comes back on
    // only if invalidating also dropped the device's record of the current depth state; otherwise
    // the call could be skipped as redundant.
    m_Device->SetDepthState(m_Device->CreateDepthState(&less));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}
}
}
