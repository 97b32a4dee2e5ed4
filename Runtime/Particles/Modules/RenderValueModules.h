#pragma once
// The modules that change how particles are drawn, never their stored values: colour over lifetime and by
// speed multiply the frame's colour array, size over lifetime and by speed the frame's size array.

#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemGradients.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

// One segment of an optimized gradient, between keys j - 1 and j, held in values: a key outside it takes the
// nearer end. Every key of a two-key table (the usual one) falls in its one segment, so a loop can take the
// segment once instead of searching per particle.
struct GradientSegment
{
    GradientSegment(const OptimizedGradient& gradient, uint32_t j)
        : start(gradient.times[j - 1]), end(gradient.times[j]), reciprocal(gradient.reciprocals[j]),
          from(ColorRGBA32::FromPacked(gradient.colors[j - 1])), to(ColorRGBA32::FromPacked(gradient.colors[j]))
    {
    }
    ColorRGBA32 operator()(uint32_t key) const
    {
        uint32_t k = key > start ? key : start;
        k = k < end ? k : end;
        // reciprocal is 2^24 / span, so this is the 0..256 fraction of the span.
        uint64_t fraction = (uint64_t(reciprocal) * (k - start)) >> 16;
        return BlendColors(from, to, uint32_t(fraction < 256u ? fraction : 256u));
    }

    uint32_t start, end, reciprocal;
    ColorRGBA32 from, to;
};

// The optimized gradient at 16-bit key k (opaque white below two keys). Inline: it runs per particle, on a copy
// of the table the loop keeps in its own locals.
inline ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, uint32_t key)
{
    uint32_t n = gradient.keyCount < OptimizedGradient::kMaxKeys ? gradient.keyCount : OptimizedGradient::kMaxKeys;
    if (n < 2)
        return ColorRGBA32(255, 255, 255, 255);
    uint32_t j = 1;
    while (j < n - 1 && gradient.times[j] < key)
        ++j;
    return GradientSegment(gradient, j)(key);
}

// A speed range's lower end kept at least 0.001 below its upper end (the rotation by speed raises the upper end
// instead).
inline void KeepRangeOpen(Vector2f& range)
{
    range.x = range.x < range.y - 0.001f ? range.x : range.y - 0.001f;
}

class ColorModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x591BC05Cu;

    ColorModule() : ParticleSystemModule(false) {}
    void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, uint32_t first, uint32_t end) const;

    static const char* GetTypeString() { return "ColorModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x40EB95E4u;

    ColorBySpeedModule() : ParticleSystemModule(false) {}
    void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, uint32_t first, uint32_t end) const;
    void CheckConsistency() { KeepRangeOpen(range); }

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range", 0x200000);
    }

    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);
};

class SizeModule : public CurveModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x8D2C8431u;

    void Update(const ParticleSystemParticles& ps, float* sizes, uint32_t first, uint32_t end) const;

    static const char* GetTypeString() { return "SizeModule"; }
};

class SizeBySpeedModule : public CurveBySpeedModule
{
public:
    static constexpr uint32_t kRandomOffset = 0xF3857F6Fu;

    void Update(const ParticleSystemParticles& ps, float* sizes, uint32_t first, uint32_t end) const;
    void CheckConsistency() { KeepRangeOpen(range); }

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
};

enum UVAnimationType
{
    kUVAnimationWholeSheet = 0,
    kUVAnimationSingleRow = 1,
};

// Texture sheet animation: each particle's position on a sheet of tilesX x tilesY tiles, counted row by row,
// as a fraction in [0, 1) of the whole sheet, over its normalized age.
class UVModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x13740583u;
    static constexpr uint32_t kRowRandomOffset = 0xAF502044u;

    UVModule() : ParticleSystemModule(false) {}
    void Update(const ParticleSystemParticles& ps, float* sheetPositions, uint32_t first, uint32_t end) const;
    void GetNumTiles(int32_t& x, int32_t& y) const
    {
        x = tilesX;
        y = tilesY;
    }
    // Animation type in range, at least one tile each way, whole cycles (at least 1), the row on the sheet, the
    // curve's scalar in [0, 1].
    void CheckConsistency();

    static const char* GetTypeString() { return "UVModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }

    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = kUVAnimationWholeSheet;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};

// The frame a sheet position falls in on a sheet of tilesX x tilesY frames, and the blend toward the next frame.
// Positions are not clamped to the sheet, but NaN, infinities and values whose frame number a 32-bit integer
// cannot hold (only a file's curve keys give such) take frame 0.
struct SheetFrame
{
    uint32_t frame;
    float blend;
};
SheetFrame GetSheetFrame(float sheetPosition, int32_t tilesX, int32_t tilesY);
