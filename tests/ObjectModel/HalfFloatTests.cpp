/*
 * Checks the conversion from 32-bit floats to 16-bit halves against a reference decoder written
 * directly from the format's rules. Every half value is decoded and converted back, neighbouring
 * halves are probed for rounding, and single cases cover overflow, subnormals and NaN. The
 * remaining tests look at the per-exponent tables behind the conversion and at their first use
 * from several threads.
 */
#include "Runtime/ObjectModel/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// The value of a half float from the binary16 rules: 1 sign bit, 5 exponent bits biased by 15, 10 mantissa bits;
// exponent 0 is subnormal (mantissa * 2^-24), exponent 31 is infinity or NaN.
double ReferenceHalfValue(uint16_t h)
{
    int sign = h >> 15, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    double magnitude;
    if (exponent == 0)
        magnitude = std::ldexp(double(mantissa), -24);
    else if (exponent == 31)
        magnitude = mantissa == 0 ? INFINITY : NAN;
    else
        magnitude = std::ldexp(1.0 + mantissa / 1024.0, exponent - 15);
    return sign ? -magnitude : magnitude;
}

float FromBits(uint32_t bits)
{
    // Copying the bytes keeps the exact bit pattern, which a numeric conversion from the integer
    // would not.
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

bool IsHalfNaN(uint16_t h)
{
    return (h & 0x7C00) == 0x7C00 && (h & 0x03FF) != 0;
}
}

TEST(HalfFloat, EveryHalfValueConvertsBackToItself)
{
    const FloatToHalfConverter& converter = GetFloatToHalfConverter();
    ASSERT_TRUE(converter.IsInitialized());
    // The counter is wider than 16 bits because a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint32_t h = 0; h <= 0xFFFF; ++h)
    {
        double value = ReferenceHalfValue(uint16_t(h));
        float f;
        if (std::isnan(value)) // a NaN float carrying the half's payload in its top mantissa bits
            f = FromBits((h & 0x8000) << 16 | 0x7F800000 | (h & 0x3FF) << 13);
        else
            f = float(value);
        ASSERT_EQ(converter.Convert(f), h) << std::hex << "half 0x" << h;
    }
}

TEST(HalfFloat, ValuesBetweenHalvesRoundTowardsZero)
{
    const FloatToHalfConverter& converter = GetFloatToHalfConverter();
    // The largest finite half, 0x7BFF, is left out because the next value, 0x7C00, is infinity and
    // has no finite upper neighbour to step down from.
    for (uint32_t h = 0; h < 0x7BFF; ++h) // every positive finite half but the largest
    {
        float lo = float(ReferenceHalfValue(uint16_t(h)));
        float hi = float(ReferenceHalfValue(uint16_t(h + 1)));
        // This is the last float before the next half, so rounding to nearest would give h + 1 and
        // only truncation gives h.
        float between = std::nextafter(hi, lo);
        ASSERT_EQ(converter.Convert(between), h) << std::hex << "half 0x" << h;
        ASSERT_EQ(converter.Convert(-between), h | 0x8000) << std::hex << "half 0x" << h;
    }
}

TEST(HalfFloat, KnownConversions)
{
    struct Case
    {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65535.0f, 0x7BFF},  // beyond the largest half, still below 2^16: truncated, not infinity
        {65536.0f, 0x7C00},  // infinity
        {1e30f, 0x7C00},
        {-INFINITY, 0xFC00},
        {std::ldexp(1.0f, -20), 0x0010}, // subnormal
        {std::ldexp(1.0f, -24), 0x0001}, // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0000},
        {std::ldexp(1.0f, -30), 0x0000},
        {-0.0f, 0x8000},
        {FromBits(1), 0x0000}, // a float subnormal
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
}

TEST(HalfFloat, NaNStaysNaNEvenWithOnlyLowPayloadBits)
{
    // A half keeps the top 10 of 23 payload bits. For 0x7F801FFF the payload 0x1FFF shifted right
    // by 13 is 0, which alone would turn the NaN into infinity.
    const uint32_t nans[] = {0x7F800001, 0x7F801FFF, 0xFF800001, 0x7FC00000, 0x7F802000, 0xFFFFFFFF};
    for (uint32_t bits : nans)
    {
        uint16_t h = FloatToHalf(FromBits(bits));
        EXPECT_TRUE(IsHalfNaN(h)) << std::hex << bits << " -> " << h;
        EXPECT_EQ(h & 0x8000, (bits >> 16) & 0x8000) << "sign kept";
    }
    EXPECT_EQ(FloatToHalf(FromBits(0x7F802000)), 0x7C01); // a payload in the kept bits is unchanged
}

TEST(HalfFloat, TableMatchesItsRules)
{
    FloatToHalfConverter converter;
    EXPECT_FALSE(converter.IsInitialized());
    BuildFloatToHalfTable(converter);
    EXPECT_TRUE(converter.IsInitialized());
    // A shift of 24 drops all 23 mantissa bits, so those exponents yield their base alone: zero up
    // to 102 and infinity from 143 to 254. Exponent 113 is 2^-14, the smallest normal half,
    // 0x0400. Exponent 255 shifts by 13 so that a NaN payload survives.
    struct Case
    {
        int biasedExponent;
        uint16_t base;
        uint8_t shift;
    } cases[] = {
        {0, 0, 24}, {102, 0, 24}, {103, 0x0001, 23}, {112, 0x0200, 14}, {113, 0x0400, 13},
        {127, 0x3C00, 13}, {142, 0x7800, 13}, {143, 0x7C00, 24}, {254, 0x7C00, 24}, {255, 0x7C00, 13},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(converter.m_Base[c.biasedExponent], c.base) << c.biasedExponent;
        EXPECT_EQ(converter.m_Shift[c.biasedExponent], c.shift) << c.biasedExponent;
    }
}

TEST(HalfFloatConcurrency, FirstUseFromManyThreadsSeesCompleteTables)
{
    std::vector<std::thread> threads;
    std::vector<uint16_t> results(8);
    // Each thread writes only its own element of a vector that is already at full size, so the
    // results need no lock; the index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = FloatToHalf(1.0f + float(i)); });
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], GetFloatToHalfConverter().Convert(1.0f + float(i)));
}
