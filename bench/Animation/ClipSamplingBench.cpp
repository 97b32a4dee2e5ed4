// Sampling a streamed clip of 60 curves at 1,000 times in order against what a user would
// otherwise write: a plain loop over the same cubic segments from the same keys, each curve with
// its own key list and a cursor that moves forward.

#include "Runtime/Animation/corvalt/animation/ClipSampling.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "tools/ContentWriter/SampleClipCurves.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;

namespace
{
constexpr uint32_t kSamplingBenchCurves = 60;
constexpr uint32_t kSamplingBenchFrames = 30; // a key per curve every 1/30 s over one second
constexpr uint32_t kSamplingBenchTimes = 1000;

struct PlainSegment
{
    float time, c0, c1, c2, c3;
};

// The peer's clip: per curve its segments in time order, and a cursor per curve (in glibc's heap,
// as a user's vectors would be).
struct PlainClip
{
    GlibcVector<GlibcVector<PlainSegment>> curves;
    GlibcVector<uint32_t> cursors;
};

__attribute__((noinline)) void PlainSampleInOrder(PlainClip& clip, const float* times, uint32_t count,
                                                  float* out)
{
    std::fill(clip.cursors.begin(), clip.cursors.end(), 0u);
    for (uint32_t s = 0; s < count; ++s)
    {
        const float t = times[s];
        for (size_t c = 0; c < clip.curves.size(); ++c)
        {
            const GlibcVector<PlainSegment>& segments = clip.curves[c];
            uint32_t& k = clip.cursors[c];
            while (k + 1 < segments.size() && segments[k + 1].time <= t)
                ++k;
            const PlainSegment& g = segments[k];
            const float dt = t - g.time;
            out[c] = ((g.c0 * dt + g.c1) * dt + g.c2) * dt + g.c3;
        }
    }
}

__attribute__((noinline)) void OursSampleInOrder(const Clip& clip, ClipMemory& memory, const float* times,
                                                 uint32_t count, float* out)
{
    memory.m_CachedTime = -std::numeric_limits<float>::infinity();
    memory.m_Cursor = 0;
    for (uint32_t s = 0; s < count; ++s)
        EvaluateClip(clip, times[s], memory, out);
}

void BM_StreamedClipSampling_VsPlainLoop(benchmark::State& state)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<sampleclips::StreamedFrame> frames;
    PlainClip plain;
    plain.curves.resize(kSamplingBenchCurves);
    plain.cursors.resize(kSamplingBenchCurves);
    for (uint32_t f = 0; f < kSamplingBenchFrames; ++f)
    {
        sampleclips::StreamedFrame frame{float(f) / kSamplingBenchFrames, {}};
        for (uint32_t c = 0; c < kSamplingBenchCurves; ++c)
        {
            const sampleclips::StreamedKey key{c, unit(random), unit(random), unit(random), unit(random)};
            frame.keys.push_back(key);
            plain.curves[c].push_back({frame.time, key.c0, key.c1, key.c2, key.c3});
        }
        frames.push_back(frame);
    }
    memory::ChainedAllocator allocator(1 << 16);
    Clip clip;
    {
        BlobTransferScope scope(&allocator, 0, "bench");
        sampleclips::WriteStreamedClip(clip.m_StreamedClip, kSamplingBenchCurves, frames);
    }
    std::vector<float> cache(size_t(kSamplingBenchCurves) * 5, 0.0f);
    ClipMemory memory;
    memory.m_KeyCache = reinterpret_cast<float(*)[5]>(cache.data());
    memory.m_StreamedCurveCount = kSamplingBenchCurves;
    std::vector<float> times(kSamplingBenchTimes);
    for (uint32_t s = 0; s < kSamplingBenchTimes; ++s)
        times[s] = float(s) / kSamplingBenchTimes;
    std::vector<float> ours(kSamplingBenchCurves), peer(kSamplingBenchCurves);
    SideBySide(
        state, 4, 1.3,
        [&] { OursSampleInOrder(clip, memory, times.data(), kSamplingBenchTimes, ours.data()); },
        [&] { PlainSampleInOrder(plain, times.data(), kSamplingBenchTimes, peer.data()); });
    KeepValue(ours[kSamplingBenchCurves - 1] + peer[kSamplingBenchCurves - 1]);
}
BENCHMARK(BM_StreamedClipSampling_VsPlainLoop);
} // namespace
