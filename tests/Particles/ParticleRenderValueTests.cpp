// The colour and size modules on the frame's render arrays; the particles' stored values stay as they are.

#include "Runtime/Particles/Modules/RenderValueModules.h"
#include "Runtime/Particles/ParticleSystemRandom.h"
#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// count particles at ages 0, 1/(count-1), ... 1 with speeds 0, 1, 2, ...
void MakeParticles(ParticleSystemParticles& ps, uint32_t count)
{
    ASSERT_TRUE(ps.Resize(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        ps.startLifetime[i] = 1.0f;
        ps.lifetime[i] = 1.0f - float(i) / float(count - 1);
        ps.velocity[i] = Vector3f(float(i), 0, 0);
        ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.randomSeed[i] = 17u * i;
        ps.color[i] = ColorRGBA32(200, 100, 50, 255);
        ps.size[i] = 2.0f;
    }
}
} // namespace

TEST(ParticleRenderValues, ColourOverLifetimeMultipliesByTheGradient)
{
    ParticleSystemParticles ps;
    MakeParticles(ps, 3);
    struct Case
    {
        ColorRGBA32 from, to;
        ColorRGBA32 expectAtMiddle;
    } cases[] = {
        {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(200, 100, 50, 255)},
        {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 0, 0, 0)},
        {ColorRGBA32(255, 255, 255, 128), ColorRGBA32(255, 255, 255, 128), ColorRGBA32(200, 100, 50, 255 * 129 >> 8)},
        // Red to blue, key 32768 halfway: f = 128, the channels (255 + (0 - 255) * 128) >> 8 and back.
        {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255),
         ColorRGBA32(uint8_t((128 * 200) >> 8), 0, uint8_t((128 * 50) >> 8), 255)},
    };
    for (const Case& c : cases)
    {
        ColorModule module;
        module.gradient.minMaxState = kMMGGradient;
        module.gradient.maxGradient = particletest::TwoKeyGradient(c.from, c.to);
        std::vector<ColorRGBA32> colors(ps.color.begin(), ps.color.end());
        module.Update(ps, colors.data(), 0, 3);
        EXPECT_EQ(c.expectAtMiddle.GetPacked(), colors[1].GetPacked()) << int(c.to.b);
        EXPECT_EQ(ColorRGBA32(200, 100, 50, 255), ps.color[1]);
    }
}

TEST(ParticleRenderValues, SpeedRangesMapOntoGradientAndCurveTime)
{
    ParticleSystemParticles ps;
    MakeParticles(ps, 6); // speeds 0..5
    ColorBySpeedModule colour;
    colour.gradient.minMaxState = kMMGGradient;
    colour.gradient.maxGradient = particletest::TwoKeyGradient(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 255, 255, 255));
    colour.range = Vector2f(2.0f, 4.0f);
    std::vector<ColorRGBA32> colors(6, ColorRGBA32(255, 255, 255, 255));
    colour.Update(ps, colors.data(), 0, 6);
    EXPECT_EQ(0, colors[0].r);
    EXPECT_EQ(0, colors[2].r);
    EXPECT_NEAR(128, colors[3].r, 1);
    EXPECT_EQ(255, colors[4].r);
    EXPECT_EQ(255, colors[5].r);

    for (Vector2f stored : {Vector2f(5, 5), Vector2f(6, 5)})
    {
        SizeBySpeedModule size;
        size.range = stored;
        size.CheckConsistency();
        EXPECT_FLOAT_EQ(4.999f, size.range.x);
        EXPECT_EQ(5.0f, size.range.y);
    }
}

TEST(ParticleRenderValues, SizeCurvesNeverGoNegative)
{
    ParticleSystemParticles ps;
    MakeParticles(ps, 3);
    SizeModule module;
    module.curve.minMaxState = kMMCCurve;
    Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, -1.0f)};
    module.curve.maxCurve.Assign(keys, keys + 2);
    module.curve.maxCurve.InvalidateCache();
    module.curve.isOptimizedCurve = module.curve.BuildOptimized();
    std::vector<float> sizes(ps.size.begin(), ps.size.end());
    module.Update(ps, sizes.data(), 0, 3);
    EXPECT_FLOAT_EQ(2.0f, sizes[0]);
    EXPECT_EQ(0.0f, sizes[2]);
    EXPECT_EQ(2.0f, ps.size[2]);

    module.curve.minMaxState = kMMCScalar;
    module.curve.scalar = -3.0f;
    std::vector<float> scaled(3, 2.0f);
    module.Update(ps, scaled.data(), 0, 3);
    EXPECT_EQ(0.0f, scaled[1]);
}

// --- Texture sheet animation ---

namespace
{
// Particles at ages 0, 0.25, 0.5, 0.75 of a life of 4.
void MakeQuarterAges(ParticleSystemParticles& ps)
{
    MakeParticles(ps, 4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        ps.startLifetime[i] = 4.0f;
        ps.lifetime[i] = 4.0f - float(i);
    }
}

// 0 to 1 over the life: two keys with slopes 1.
void SetLinear(MinMaxCurve& curve)
{
    curve.minMaxState = kMMCCurve;
    curve.scalar = 1.0f;
    AnimationCurve line;
    KeyframeTpl<float> a(0.0f, 0.0f), b(1.0f, 1.0f);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = 1.0f;
    line.AddKey(a);
    line.AddKey(b);
    curve.maxCurve = line;
    curve.isOptimizedCurve = curve.BuildOptimized();
}
} // namespace

TEST(ParticleTextureSheet, PositionsRunOverTheWholeSheetOrOneRow)
{
    ParticleSystemParticles ps;
    MakeQuarterAges(ps);
    std::vector<float> positions(4, -1.0f);

    UVModule module;
    module.tilesX = module.tilesY = 4;
    module.frameOverTime.scalar = 0.5f;
    module.Update(ps, positions.data(), 0, 4);
    EXPECT_EQ(std::vector<float>(4, 0.5f), positions);

    // Two cycles of a line: 0, 0.5, then wrapped to 0 at the end of the first cycle, 0.5.
    SetLinear(module.frameOverTime);
    module.cycles = 2.0f;
    module.Update(ps, positions.data(), 0, 4);
    const float twice[4] = {0.0f, 0.5f, 0.0f, 0.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(twice[i], positions[size_t(i)], 1e-5) << i;

    // Row 2 of 4 on its own: [0.5, 0.75).
    module.animationType = kUVAnimationSingleRow;
    module.randomRow = false;
    module.rowIndex = 2;
    module.cycles = 1.0f;
    module.Update(ps, positions.data(), 0, 4);
    const float row[4] = {0.5f, 0.5625f, 0.625f, 0.6875f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(row[i], positions[size_t(i)], 1e-5) << i;

    // A random row comes from the seed alone: equal seeds share one, and it stays over the life.
    module.randomRow = true;
    ps.randomSeed[1] = ps.randomSeed[3] = 12345u;
    module.Update(ps, positions.data(), 0, 4);
    for (int i = 0; i < 4; ++i)
    {
        float r = ParticleRandom01(ps.randomSeed[size_t(i)], UVModule::kRowRandomOffset);
        float rowStart = 0.25f * std::floor(4.0f * r);
        EXPECT_GE(positions[size_t(i)], rowStart);
        EXPECT_LT(positions[size_t(i)], rowStart + 0.25f);
    }
    EXPECT_EQ(std::floor(positions[1] * 4.0f), std::floor(positions[3] * 4.0f));
}

TEST(ParticleTextureSheet, ConsistencyKeepsTheSheetUsable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int32_t tiles, rowIndex, animationType;
        float cycles, scalar;
        int32_t expectTiles, expectRow, expectType;
        float expectCycles, expectScalar;
    };
    const Case cases[] = {
        {4, 7, 0, 0.0f, 0.5f, 4, 3, 0, 1.0f, 0.5f},   {4, -2, 5, 2.7f, -1.0f, 4, 0, 1, 2.0f, 0.0f},
        {0, 1, -3, 0.5f, 3.0f, 1, 0, 0, 1.0f, 1.0f},  {-5, 0, 1, nan, nan, 1, 0, 1, 1.0f, 0.0f},
        {2, 1, 1, 1e30f, 0.25f, 2, 1, 1, 1e30f, 0.25f},
    };
    for (const Case& c : cases)
    {
        UVModule module;
        module.tilesX = module.tilesY = c.tiles;
        module.rowIndex = c.rowIndex;
        module.animationType = c.animationType;
        module.cycles = c.cycles;
        module.frameOverTime.scalar = c.scalar;
        module.CheckConsistency();
        EXPECT_EQ(c.expectTiles, module.tilesX);
        EXPECT_EQ(c.expectTiles, module.tilesY);
        EXPECT_EQ(c.expectRow, module.rowIndex);
        EXPECT_EQ(c.expectType, module.animationType);
        EXPECT_EQ(c.expectCycles, module.cycles);
        EXPECT_EQ(c.expectScalar, module.frameOverTime.scalar);
        EXPECT_EQ(c.expectScalar, module.frameOverTime.polyCurves.max.Evaluate(0.3f));
    }
}

TEST(ParticleTextureSheet, SheetPositionsBecomeFramesAndNonFiniteOnesFrameZero)
{
    struct Case
    {
        float position;
        uint32_t frame;
        float blend;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.3f, 2, 0.4f},  {0.99f, 7, 0.92f}, {0.0f, 0, 0.0f},   {1.5f, 12, 0.0f}, // not clamped to the sheet
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},     {inf, 0, 0.0f},   {-inf, 0, 0.0f},
        {-0.5f, 0, 0.0f}, {1e30f, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SheetFrame frame = GetSheetFrame(c.position, 4, 2);
        EXPECT_EQ(c.frame, frame.frame) << c.position;
        EXPECT_NEAR(c.blend, frame.blend, 1e-5) << c.position;
    }
}
