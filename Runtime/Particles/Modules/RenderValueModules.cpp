#include "Runtime/Particles/Modules/RenderValueModules.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"

#include <algorithm>
#include <cmath>

namespace
{
// Multiplies colors [first, end) by the gradient at each particle's time, with the module's random weight. The
// state picks the loop once, and the loops read copies of the tables: a store into the colour bytes may alias
// anything, so tables reached through memory would be read again for every particle.
template <class TimeOf>
void TintByGradient(const MinMaxGradient& gradient, uint32_t randomOffset, const ParticleSystemParticles& ps,
                    ColorRGBA32* colors, uint32_t first, uint32_t end, TimeOf timeOf)
{
    OptimizedGradient optimized[2];
    gradient.InitializeOptimized(optimized);
    const uint32_t* seeds = ps.randomSeed.Data();
    auto tint = [&](auto&& colorOf) {
        for (uint32_t i = first; i < end; ++i)
            colors[i] = TintColor(colors[i], colorOf(i));
    };
    auto weightOf = [seeds, randomOffset](uint32_t i) {
        Rand rand(seeds[i] + randomOffset);
        return Rand::ToByte(rand.Get());
    };
    switch (gradient.minMaxState)
    {
    case kMMGGradient:
    {
        const OptimizedGradient table = optimized[0];
        if (table.keyCount == 2)
        {
            const GradientSegment segment(table, 1);
            tint([&](uint32_t i) { return segment(GradientTimeKey(timeOf(i))); });
            return;
        }
        tint([&](uint32_t i) { return EvaluateOptimizedGradient(table, GradientTimeKey(timeOf(i))); });
        return;
    }
    case kMMGTwoGradients:
    {
        const OptimizedGradient maxTable = optimized[0], minTable = optimized[1];
        tint([&](uint32_t i) {
            uint32_t key = GradientTimeKey(timeOf(i));
            return BlendColors(EvaluateOptimizedGradient(minTable, key), EvaluateOptimizedGradient(maxTable, key),
                               weightOf(i));
        });
        return;
    }
    case kMMGColor:
    {
        const ColorRGBA32 color = gradient.maxColor;
        tint([color](uint32_t) { return color; });
        return;
    }
    case kMMGTwoColors:
    {
        const ColorRGBA32 minColor = gradient.minColor, maxColor = gradient.maxColor;
        tint([&](uint32_t i) { return BlendColors(minColor, maxColor, weightOf(i)); });
        return;
    }
    default: // a state outside 0..3, on the raw keys
        tint([&](uint32_t i) { return gradient.EvaluateTwoGradients(GradientTimeKey(timeOf(i)), weightOf(i)); });
        return;
    }
}

// Multiplies sizes [first, end) by max(curve, 0) at each particle's input (NaN gives 0).
template <class InputOf>
void ScaleByCurve(const MinMaxCurve& curve, uint32_t randomOffset, const ParticleSystemParticles& ps, float* sizes,
                  uint32_t first, uint32_t end, InputOf inputOf)
{
    ForEachCurveValue(curve, randomOffset, ps, first, end, inputOf,
                      [sizes](uint32_t i, float value) { sizes[i] *= value > 0.0f ? value : 0.0f; });
}
} // namespace

void ColorModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, uint32_t first, uint32_t end) const
{
    TintByGradient(gradient, kRandomOffset, ps, colors, first, end, AgeOrZeroInput(ps));
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, uint32_t first,
                                uint32_t end) const
{
    TintByGradient(gradient, kRandomOffset, ps, colors, first, end, SpeedInput(ps, range));
}

void SizeModule::Update(const ParticleSystemParticles& ps, float* sizes, uint32_t first, uint32_t end) const
{
    ScaleByCurve(curve, kRandomOffset, ps, sizes, first, end, AgeInput(ps));
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& ps, float* sizes, uint32_t first, uint32_t end) const
{
    ScaleByCurve(curve, kRandomOffset, ps, sizes, first, end, SpeedInput(ps, range));
}

void UVModule::Update(const ParticleSystemParticles& ps, float* sheetPositions, uint32_t first, uint32_t end) const
{
    auto frac = [](float x) { return x - std::floor(x); };
    if (animationType != kUVAnimationSingleRow)
    {
        ForEachCurveValue(frameOverTime, kRandomOffset, ps, first, end, AgeInput(ps),
                          [&](uint32_t i, float f) { sheetPositions[i] = frac(cycles * f); });
        return;
    }
    // The share of the sheet one row takes, computed in this order.
    const float rowShare = float(tilesX) * (1.0f / (float(tilesX) * float(tilesY)));
    const float fixedRowStart = rowShare * std::floor(float(tilesY) * (rowShare * float(rowIndex)));
    const uint32_t* seeds = ps.randomSeed.Data();
    ForEachCurveValue(frameOverTime, kRandomOffset, ps, first, end, AgeInput(ps), [&](uint32_t i, float f) {
        float r = frac(cycles * f);
        if (!randomRow)
        {
            sheetPositions[i] = (fixedRowStart + rowShare) * r + fixedRowStart * (1.0f - r);
            return;
        }
        // The row comes from the seed alone, so a particle keeps it all its life.
        float rowStart = rowShare * std::floor(float(tilesY) * ParticleRandom01(seeds[i], kRowRandomOffset));
        sheetPositions[i] = rowStart * (1.0f - r) + r * (rowShare + rowStart);
    });
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, int32_t(kUVAnimationWholeSheet), int32_t(kUVAnimationSingleRow));
    tilesX = std::max(tilesX, 1);
    tilesY = std::max(tilesY, 1);
    float whole = std::trunc(cycles);
    cycles = whole >= 1.0f ? whole : 1.0f; // NaN gives 1
    rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
    float scalar = frameOverTime.scalar;
    frameOverTime.scalar = scalar > 0.0f ? std::min(scalar, 1.0f) : 0.0f;
    frameOverTime.isOptimizedCurve = frameOverTime.BuildOptimized();
}

SheetFrame GetSheetFrame(float sheetPosition, int32_t tilesX, int32_t tilesY)
{
    float s = sheetPosition * (float(tilesX) * float(tilesY));
    // Below 2^32 and not NaN: the truncation is defined.
    if (!(s >= 0.0f && s < 4294967296.0f))
        return {0, 0.0f};
    uint32_t frame = uint32_t(s);
    return {frame, s - float(frame)};
}
