// The colour and size modules on the frame's render arrays; the particles' stored values stay as they are.

#include "Runtime/Particles/Modules/RenderValueModules.h"
#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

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
