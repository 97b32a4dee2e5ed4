// Curve evaluation at steadily advancing times, through the segment cache against without it.

#include "Runtime/ObjectModel/Math/AnimationCurve.h"

#include <benchmark/benchmark.h>

namespace
{
// Times one curve lookup method against another by handing each to the same sampling loop as a
// lambda, so only the call inside differs. The curve has a key at every whole time, and each
// iteration sweeps it from the start in rising order.
constexpr int kSamples = 1000;

AnimationCurve MakeCurve(int keyCount)
{
    AnimationCurve curve;
    for (int i = 0; i < keyCount; ++i)
    {
        Keyframe key(float(i), float(i % 3));
        key.inSlope = key.outSlope = 0.5f;
        curve.AddKey(key);
    }
    return curve;
}

template <class Evaluate>
void RunSamples(benchmark::State& state, Evaluate evaluate)
{
    const AnimationCurve curve = MakeCurve(int(state.range(0)));
    // Ends the sweep one step before the last key: 4 keys give a step of 0.003 and a last time of
    // 2.997, so about 333 consecutive samples share a segment.
    const float step = float(state.range(0) - 1) / kSamples;
    for (auto _ : state)
    {
        float sum = 0;
        for (int i = 0; i < kSamples; ++i)
            sum += evaluate(curve, float(i) * step);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void CurveEvaluateCached(benchmark::State& state)
{
    RunSamples(state, [](const AnimationCurve& curve, float t) { return curve.Evaluate(t); });
}
BENCHMARK(CurveEvaluateCached)->Arg(4)->Arg(64);

void CurveEvaluateWithoutCache(benchmark::State& state)
{
    RunSamples(state, [](const AnimationCurve& curve, float t) { return curve.EvaluateWithoutCache(t); });
}
BENCHMARK(CurveEvaluateWithoutCache)->Arg(4)->Arg(64);
}
