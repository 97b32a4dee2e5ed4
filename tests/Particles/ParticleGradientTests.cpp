// MinMaxGradient's evaluation on packed colours, 16-bit keys and 8-bit weights.

#include "Runtime/Particles/ParticleSystemGradients.h"
#include "tests/Particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ParticleGradients, TimeKeys)
{
    struct Case
    {
        float t;
        uint32_t key;
    } cases[] = {{-1.0f, 0},     {0.0f, 0},          {0.5f, 32768}, {1.0f, 65535},
                 {1.5f, 65535}, {std::numeric_limits<float>::infinity(), 65535},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.key, GradientTimeKey(c.t)) << c.t;
}

TEST(ParticleGradients, BlendsPerChannelWithTheEightBitWeight)
{
    ColorRGBA32 min(0, 255, 100, 10), max(255, 0, 100, 200);
    EXPECT_EQ(min, BlendColors(min, max, 0));
    ColorRGBA32 half = BlendColors(min, max, 128);
    EXPECT_EQ(127, half.r);
    EXPECT_EQ(127, half.g); // 255 - 127.5, floored
    EXPECT_EQ(100, half.b);
    EXPECT_EQ(105, half.a);
}

TEST(ParticleGradients, EvaluatesEachState)
{
    MinMaxGradient gradient;
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), gradient.Evaluate(0.5f, 77));

    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = ColorRGBA32(200, 100, 40, 255);
    gradient.minMaxState = kMMGColor;
    EXPECT_EQ(gradient.maxColor, gradient.Evaluate(0.0f, 0));
    gradient.minMaxState = kMMGTwoColors;
    EXPECT_EQ(ColorRGBA32(100, 50, 20, 127), gradient.Evaluate(0.9f, 128));

    gradient.maxGradient = particletest::TwoKeyGradient(ColorRGBA32(0, 0, 0, 0), ColorRGBA32(255, 255, 255, 255));
    gradient.minMaxState = kMMGGradient;
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), gradient.Evaluate(0.0f, 0));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), gradient.Evaluate(1.0f, 0));
    ColorRGBA32 mid = gradient.Evaluate(0.5f, 0);
    EXPECT_NEAR(128, mid.r, 1);
    EXPECT_EQ(mid.r, mid.a);

    gradient.minGradient = particletest::TwoKeyGradient(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255));
    gradient.minMaxState = kMMGTwoGradients;
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), gradient.Evaluate(0.0f, 0));
    EXPECT_EQ(BlendColors(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 0, 0), 200), gradient.Evaluate(0.0f, 200));
}

TEST(ParticleGradients, OutOfOrderKeyTimesFromAFileStayWithinTheKeys)
{
    Gradient gradient = particletest::TwoKeyGradient(ColorRGBA32(10, 20, 30, 40), ColorRGBA32(50, 60, 70, 80));
    gradient.m_ColorTimes[0] = 60000;
    gradient.m_ColorTimes[1] = 1000;
    gradient.m_AlphaTimes[0] = 5;
    gradient.m_AlphaTimes[1] = 5;
    for (uint32_t key : {0u, 1000u, 30000u, 65535u})
    {
        ColorRGBA32 c = EvaluateKeyedGradient(gradient, key);
        EXPECT_GE(c.r, 10);
        EXPECT_LE(c.r, 50);
        EXPECT_GE(c.a, 40);
        EXPECT_LE(c.a, 80);
    }
}
