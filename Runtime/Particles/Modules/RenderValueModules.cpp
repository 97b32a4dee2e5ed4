#include "Runtime/Particles/Modules/RenderValueModules.h"

#include "Runtime/Particles/Modules/ModuleCurves.h"

#include <algorithm>
#include <cmath>

namespace
{
// Multiplies colors [first, end) by the gradient at each particle's time, with the module's random weight.
template <class TimeOf>
void TintByGradient(const MinMaxGradient& gradient, uint32_t randomOffset, const ParticleSystemParticles& ps,
                    ColorRGBA32* colors, uint32_t first, uint32_t end, TimeOf timeOf)
{
    OptimizedGradient optimized[2];
    gradient.InitializeOptimized(optimized);
    const uint32_t* seeds = ps.randomSeed.Data();
    for (uint32_t i = first; i < end; ++i)
    {
        uint32_t key = GradientTimeKey(timeOf(i));
        ColorRGBA32 g;
        if (gradient.minMaxState == kMMGGradient)
        {
            g = EvaluateOptimizedGradient(optimized[0], key);
        }
        else
        {
            Rand rand(seeds[i] + randomOffset);
            uint32_t weight = Rand::ToByte(rand.Get());
            if (gradient.minMaxState == kMMGTwoGradients)
                g = BlendColors(EvaluateOptimizedGradient(optimized[1], key),
                                EvaluateOptimizedGradient(optimized[0], key), weight);
            else if (gradient.minMaxState == kMMGColor || gradient.minMaxState == kMMGTwoColors)
                g = gradient.Evaluate(0.0f, weight);
            else
                g = gradient.EvaluateTwoGradients(key, weight); // a state outside 0..3, on the raw keys
        }
        colors[i] = TintColor(colors[i], g);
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

ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, uint32_t key)
{
    uint32_t n = std::min<uint32_t>(gradient.keyCount, OptimizedGradient::kMaxKeys);
    if (n < 2)
        return ColorRGBA32(255, 255, 255, 255);
    uint32_t k = std::min(std::max(key, gradient.times[0]), gradient.times[n - 1]);
    uint32_t j = 1;
    while (j < n - 1 && gradient.times[j] < k)
        ++j;
    uint64_t into = k >= gradient.times[j - 1] ? k - gradient.times[j - 1] : 0u;
    uint32_t f = uint32_t(std::min<uint64_t>((uint64_t(gradient.reciprocals[j]) * into) >> 16, 256u));
    ColorRGBA32 a = ColorRGBA32::FromPacked(gradient.colors[j - 1]);
    ColorRGBA32 b = ColorRGBA32::FromPacked(gradient.colors[j]);
    return BlendColors(a, b, f);
}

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
