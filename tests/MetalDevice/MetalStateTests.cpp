/*
 * Drives state objects through the device against a fake platform and checks the Metal calls that
 * the fake logs. A typical test builds a state from a descriptor, sets it, empties the log with
 * TakeLog, draws, and searches the new lines for a setter and its value; cache counts show whether
 * a state was made or reused. MetalStateTest keeps a frame open with two shader programs set while
 * a test runs. Two plain tests cover byte comparison and message arguments without a device.
 */
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Platform/Metal/MetalRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ovrintest
{
namespace
{
using Lines = std::vector<std::string>;

bool Has(const Lines& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}
int Count(const Lines& lines, const std::string& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&text](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// The default factors with write mask 15 make the opaque blend. Fields not set here are zero, so
// equal arguments describe equal states.
GfxBlendStateDescriptor Blend(uint32_t writeMask, int sourceColor = 1, int destColor = 0)
{
    GfxBlendStateDescriptor blend{};
    blend.sourceColor = sourceColor;
    blend.destColor = destColor;
    blend.sourceAlpha = 1;
    blend.writeMask = writeMask;
    return blend;
}

class MetalStateTest : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        vertex.reset(CreateGpuProgramMetal("metal_vs\nvertex xlatMtlShaderOutput xlatMtlMain () {}\n"));
        fragment.reset(CreateGpuProgramMetal("metal_fs\nfragment xlatMtlShaderOutput xlatMtlMain () {}\n"));
        // Slot 1 takes the vertex program and slot 2 the fragment program; the other slots stay
        // empty.
        GpuProgram* programs[6] = {nullptr, vertex.get(), fragment.get(), nullptr, nullptr, nullptr};
        const GpuProgramParameters* parameters[6] = {};
        const uint8_t* values[6] = {};
        platform->PrepareFrame();
        Device().BeginFrame();
        Device().SetShadersThreadable(nullptr, programs, parameters, values);
    }
    void TearDown() override
    {
        Device().PresentFrame(nullptr);
        platform->CommitFrame();
        // The device was given plain pointers to the programs, so they are freed only after the
        // frame has ended. Left to the members' destructors they would outlive the base TearDown.
        vertex.reset();
        fragment.reset();
        MetalDeviceFixture::TearDown();
    }
    // Does both steps of a draw: BeforeDrawCall prepares the pass and its state, then
    // ApplyPipelineState sets the pipeline unless the draw was refused. Tests that need only
    // raster or depth-stencil state can call BeforeDrawCall alone.
    void Draw()
    {
        Device().BeforeDrawCall();
        if (Device().IsDrawPrepared())
            Device().ApplyPipelineState(nullptr);
    }

    std::unique_ptr<GpuProgramMetal> vertex, fragment;
};

// The caches' keys are equal when every byte is: a difference in any byte, in the whole words
// or in the bytes after them, tells them apart, whatever the size.
TEST(MetalBytes, KeysDifferingInAnyByteAreUnequal)
{
    // The sizes sit on and beside multiples of eight: 23 is two runs of eight and seven bytes
    // over, 112 is fourteen runs with none over.
    for (const size_t size : {0, 1, 7, 8, 9, 16, 23, 112})
    {
        SCOPED_TRACE(size);
        // One byte more than the size, both to hold the difference that must be ignored and to
        // give size 0 a valid pointer.
        std::vector<unsigned char> a(size + 1), b(size + 1);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = b[i] = static_cast<unsigned char>(i * 37 + 1);
        b[size] ^= 0xFF; // beyond the size: not compared
        EXPECT_TRUE(metal::SameBytes(a.data(), b.data(), size));
        for (size_t at = 0; at < size; ++at)
        {
            b[at] ^= 0x80;
            EXPECT_FALSE(metal::SameBytes(a.data(), b.data(), size)) << at;
            // Flipping the same bit again restores the byte, so each round has a single differing
            // position.
            b[at] ^= 0x80;
        }
    }
}

// A message argument answers its own kind's payload and zero (nil) as any other kind, as the
// receivers read an argument of a kind they did not expect.
TEST(MetalValues, AValueReadsAsItsOwnKindAndZeroAsAnother)
{
    int object = 0;
    const char* const text = "label";
    const unsigned char bytes[4] = {1, 2, 3, 4};
    struct Case
    {
        metal::Value value;
        metal::Value::Kind kind;
        int64_t integer;
        double real;
        metal::Id object;
        const char* text;
        const void* bytes;
    };
    // The value ~0ul has the bits of -1 and reads back as that. An integer gives 0.0 as a real,
    // not its converted value, so -3 does not read as -3.0. The casts pick the object and the
    // byte-pointer kinds.
    const Case cases[] = {
        {-3, metal::Value::kInteger, -3, 0.0, nullptr, nullptr, nullptr},
        {~0ul, metal::Value::kInteger, -1, 0.0, nullptr, nullptr, nullptr},
        {true, metal::Value::kInteger, 1, 0.0, nullptr, nullptr, nullptr},
        {0.25, metal::Value::kFloat, 0, 0.25, nullptr, nullptr, nullptr},
        {static_cast<metal::Id>(&object), metal::Value::kObject, 0, 0.0, &object, nullptr, nullptr},
        {text, metal::Value::kText, 0, 0.0, nullptr, text, nullptr},
        {static_cast<const void*>(bytes), metal::Value::kBytes, 0, 0.0, nullptr, nullptr, bytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.value.kind, c.kind);
        EXPECT_EQ(c.value.Integer(), c.integer);
        EXPECT_EQ(c.value.Real(), c.real);
        EXPECT_EQ(c.value.Object(), c.object);
        // Compares the pointers, not the characters: the value must hand back the very string it
        // was given.
        EXPECT_EQ(c.value.Text(), c.text);
        EXPECT_EQ(c.value.Bytes(), c.bytes);
    }
}

TEST_F(MetalStateTest, DescriptorsAreInternedAndBadCodesRefused)
{
    const GfxBlendStateDescriptor blend = Blend(15);
    EXPECT_EQ(Device().CreateBlendState(&blend), Device().CreateBlendState(&blend));
    GfxDepthStateDescriptor depth{};
    depth.write = 1;
    depth.comparison = 4;
    EXPECT_EQ(Device().CreateDepthState(&depth), Device().CreateDepthState(&depth));
    GfxStencilStateDescriptor stencil{};
    EXPECT_EQ(Device().CreateStencilState(&stencil), Device().CreateStencilState(&stencil));
    GfxRasterStateDescriptor raster{2, 0, 0.0f};
    EXPECT_EQ(Device().CreateRasterState(&raster), Device().CreateRasterState(&raster));
    // Eight requests leave four records, one for each kind of state, so each second request found
    // the first one's record.
    EXPECT_EQ(Device().StateRecordCount(), 4u);
    LogCapture log;
    // Each bad descriptor differs from one accepted above in a single field, so that field is what
    // gets it refused: source factor 11, comparison 9, stencil pass operation 8, cull mode 3.
    const GfxBlendStateDescriptor badFactor = Blend(15, 11);
    EXPECT_EQ(Device().CreateBlendState(&badFactor), nullptr);
    depth.comparison = 9;
    EXPECT_EQ(Device().CreateDepthState(&depth), nullptr);
    stencil.frontPass = 8;
    EXPECT_EQ(Device().CreateStencilState(&stencil), nullptr);
    raster.cullMode = 3;
    EXPECT_EQ(Device().CreateRasterState(&raster), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("refused"), 4u);
}

TEST_F(MetalStateTest, OpaqueBlendDisablesBlendingAndAMaskEnablesIt)
{
    struct Case
    {
        uint32_t writeMask;
        const char* blending;
    };
    // Only the write mask differs between the cases. Mask 7 switches blending on although the
    // factors are still those of the opaque blend.
    for (const Case& c : {Case{15, "setBlendingEnabled: 0"}, Case{7, "setBlendingEnabled: 1"}})
    {
        const GfxBlendStateDescriptor blend = Blend(c.writeMask);
        Device().SetBlendState(Device().CreateBlendState(&blend), 0.5f);
        fake.TakeLog();
        Draw();
        const Lines log = fake.TakeLog();
        EXPECT_TRUE(Has(log, c.blending)) << c.writeMask;
        EXPECT_EQ(Has(log, "setWriteMask: 7"), c.writeMask == 7);
        EXPECT_TRUE(Has(log, "setRenderPipelineState:"));
    }
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 2u);
    // The second argument of SetBlendState is the alpha reference, which ends up in the w of this
    // built-in vector.
    EXPECT_EQ(Device().GetBuiltinParamValues().vectors[kShaderVecFFAlphaTestRef].w, 0.5f);
}

TEST_F(MetalStateTest, PipelinesAreCachedPerKeyAndSetOnChange)
{
    Draw();
    fake.TakeLog();
    Draw(); // same key: no new state, nothing set
    EXPECT_FALSE(Has(fake.TakeLog(), "setRenderPipelineState:"));
    MetalRenderSurface target;
    target.width = target.height = 16;
    // The pixel format of the target is part of a pipeline's key, so the same shaders and states
    // need a second pipeline here.
    target.texture = platform->NewTexture(115, 16, 16);
    RenderSurfaceHandle handle = MetalSurfaceHandle(&target);
    Device().SetRenderTargets(1, &handle, Device().GetBackBufferDepthSurface(), 0, 0);
    Draw(); // another colour format
    EXPECT_EQ(Device().GetStateCache().PipelineCount(), 2u);
    EXPECT_TRUE(Has(fake.Log(), "setPixelFormat: 115"));
    Device().SetRenderTargets(1, &handle, nullptr, 0, 0);
    MetalReleaseSurfaceTextures(target);
}

TEST_F(MetalStateTest, StencilReferenceReappliesTheSameDepthStencilState)
{
    GfxStencilStateDescriptor stencil{};
    stencil.frontComparison = 8;
    stencil.frontPass = 2;
    DeviceStencilState* state = Device().CreateStencilState(&stencil);
    Device().SetStencilState(state, 1);
    Draw();
    // Counted after the first draw, so that a state made for the new reference would show. The
    // reference is set beside the cached state, not inside it: going from 1 to 2 sets the state
    // again but makes none.
    const size_t states = Device().GetStateCache().DepthStencilCount();
    fake.TakeLog();
    Device().SetStencilState(state, 2);
    Draw();
    const Lines log = fake.TakeLog();
    EXPECT_TRUE(Has(log, "setDepthStencilState:"));
    EXPECT_TRUE(Has(log, "setStencilReferenceValue: 2"));
    EXPECT_EQ(Device().GetStateCache().DepthStencilCount(), states);
    Device().SetStencilState(state, 2);
    Draw();
    EXPECT_FALSE(Has(fake.TakeLog(), "setDepthStencilState:"));
}

TEST_F(MetalStateTest, WindingFollowsAnOddNumberOfMirrorings)
{
    struct Case
    {
        int cull;
        bool mirrored, user, invert;
        int winding;
    };
    // With culling on, an odd number of true flags gives winding 1: one flag flips it, two cancel
    // out, three flip it again. With cull mode 0 the winding stays 0 even for one flag.
    const Case cases[] = {
        {0, true, false, false, 0}, {0, true, true, true, 0}, {2, false, false, false, 0}, {2, true, false, false, 1},
        {2, false, true, false, 1}, {2, false, false, true, 1}, {2, true, true, false, 0}, {1, true, true, true, 1},
    };
    for (const Case& c : cases)
    {
        GfxRasterStateDescriptor raster{c.cull, 3, 1.5f};
        Device().SetRasterState(Device().CreateRasterState(&raster));
        Device().SetNormalizationBackface(0, c.mirrored);
        Device().SetBackfaceMode(c.user);
        Device().SetInvertProjectionMatrix(c.invert);
        fake.TakeLog();
        Device().BeforeDrawCall();
        const Lines log = fake.TakeLog();
        EXPECT_TRUE(Has(log, "setFrontFacingWinding: " + std::to_string(c.winding)))
            << c.cull << c.mirrored << c.user << c.invert;
        EXPECT_TRUE(Has(log, "setCullMode: " + std::to_string(c.cull)));
        EXPECT_TRUE(Has(log, "setDepthBias:slopeScale:clamp: 3 1.5 0"));
    }
    // The last case leaves the inversion on, so it is turned off before TearDown presents the
    // frame.
    Device().SetInvertProjectionMatrix(false);
}

TEST_F(MetalStateTest, BeforeOS81TheFlipSwapsStencilFaces)
{
    GfxStencilStateDescriptor stencil{};
    stencil.frontComparison = 3;
    stencil.frontPass = 2;
    Device().SetStencilState(Device().CreateStencilState(&stencil), 0);
    struct Case
    {
        int version;
        bool invert;
        bool frontOnBack;
    };
    // Version 801 stands for 8.1. Below it an inverted projection swaps the faces: 800 with the
    // flip puts the front descriptor on the back face, and without the flip it stays in place.
    for (const Case& c : {Case{801, true, false}, Case{800, false, false}, Case{800, true, true}})
    {
        fake.SetOSVersion(c.version);
        Device().SetInvertProjectionMatrix(c.invert);
        fake.TakeLog();
        Device().BeforeDrawCall();
        const Lines log = fake.TakeLog();
        // The one stencil descriptor made is the front one; it lands on the back face when swapped.
        EXPECT_EQ(Has(log, "setBackFaceStencil: MTLStencilDescriptor"), c.frontOnBack) << c.version << c.invert;
        EXPECT_EQ(Has(log, "setFrontFaceStencil: MTLStencilDescriptor"), !c.frontOnBack) << c.version << c.invert;
        // Empties the cache so that the next case has to make its state again; a reused one would
        // log no face setters.
        Device().GetStateCache().Clear();
    }
    Device().SetInvertProjectionMatrix(false);
}

TEST_F(MetalStateTest, FailuresAreLoggedOncePerKey)
{
    LogCapture log;
    fake.FailNext("newRenderPipelineStateWithDescriptor:error:");
    Draw();
    Draw();
    EXPECT_EQ(Count({log.ConsoleText()}, "Metal: Error creating pipeline state"), 1);
    // A depth-stencil state the platform cannot make skips the draw, logged once, tried again later.
    GfxDepthStateDescriptor depth{};
    // This comparison has not been drawn with in this test, so the cache has no state to offer and
    // one must be made.
    depth.comparison = 5;
    Device().SetDepthState(Device().CreateDepthState(&depth));
    // The next two creations fail, which is why the first two draws below are refused and the
    // third goes through.
    fake.FailNext("newDepthStencilStateWithDescriptor:", 2);
    Device().BeforeDrawCall();
    EXPECT_FALSE(Device().IsDrawPrepared());
    Device().BeforeDrawCall();
    EXPECT_FALSE(Device().IsDrawPrepared());
    EXPECT_EQ(log.CountMessagesContaining("could not create a depth-stencil state"), 1u);
    Device().BeforeDrawCall();
    EXPECT_TRUE(Device().IsDrawPrepared());
}
}
}
