// Sampling a muscle clip's streamed, dense and constant curves at a time, the key cache that makes
// forward playback decode each key once, and the mapping of a state's normalized time onto clip time.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/animation/ClipSampling.h"
#include "tools/ContentWriter/SampleClipCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using sampleclips::StreamedFrame;

namespace
{
// A clip and one sampling memory for it, in storage of their own.
struct SampledClip
{
    // Declared first and so destroyed last: the clip's curve data is written under a scope over
    // this allocator and must not outlive it.
    memory::ChainedAllocator allocator;
    Clip clip;
    // Backs memory.m_KeyCache, five floats to a streamed curve. The memory holds a bare pointer
    // into this vector, so resizing it after Bind, or copying the struct, leaves a pointer to the
    // wrong storage.
    std::vector<float> keyCache;
    ClipMemory memory;

    // Call this after the streamed clip is written, because the cache is sized from its curve
    // count: three curves give 15 floats, and row c covers floats 5c to 5c + 4.
    void Bind(uint32_t constantCount)
    {
        keyCache.assign(size_t(clip.m_StreamedClip.curveCount) * 5, 0.0f);
        memory.m_KeyCache = reinterpret_cast<float(*)[5]>(keyCache.data());
        memory.m_StreamedCurveCount = clip.m_StreamedClip.curveCount;
        // No finite time equals minus infinity, so the first finite sample cannot pass for a
        // repeat of the cached time.
        memory.m_CachedTime = -std::numeric_limits<float>::infinity();
        // The cursor counts bytes from the start of the stream. A frame takes two words and five
        // more for each key, at four bytes a word, so a first frame of three keys moves it to 68.
        memory.m_Cursor = 0;
        memory.m_ConstantCurveCount = constantCount;
    }
};

// The value the key stream gives a curve at t: the cubic of its last key at or before t.
float ExpectedStreamedValue(const std::vector<StreamedFrame>& frames, uint32_t curve, float t)
{
    float value = 0;
    for (const StreamedFrame& frame : frames)
    {
        // Frames are in ascending time, so the first later one ends the search. The comparison is
        // strict, which lets a key at exactly t take effect.
        if (frame.time > t)
            break;
        for (const sampleclips::StreamedKey& key : frame.keys)
            if (key.curve == curve)
            {
                // The cubic runs on the time since its key's frame, not since the clip's start.
                // Curve 0 of the frames below at 0.25 gives ((1 * 0.25 - 2) * 0.25 + 0.5) * 0.25 +
                // 1 = 1.015625.
                const float dt = t - frame.time;
                value = ((key.c0 * dt + key.c1) * dt + key.c2) * dt + key.c3;
            }
    }
    return value;
}

// A key lists its curve and then c0 to c3. The frame at 0.5 keys curve 1 alone, so curves 0 and 2
// run on with their cubics from time 0. The last frame holds constants, so times past 1.5 give 7,
// 8 and 9.
const std::vector<StreamedFrame> kThreeCurveFrames = {
    {0.0f, {{0, 1, -2, 0.5f, 1}, {1, 0, 0, 2, -1}, {2, 0.25f, 0, 0, 3}}},
    {0.5f, {{1, -1, 1, 0, 0.5f}}},
    {1.0f, {{0, 0, 0, -1, 2}, {2, 1, 1, 1, 1}}},
    {1.5f, {{0, 0, 0, 0, 7}, {1, 0, 0, 0, 8}, {2, 0, 0, 0, 9}}},
};

void BuildThreeCurveClip(SampledClip& sampled)
{
    BlobTransferScope scope(&sampled.allocator, 0, "built");
    ASSERT_TRUE(sampleclips::WriteStreamedClip(sampled.clip.m_StreamedClip, 3, kThreeCurveFrames));
    sampled.Bind(0);
}
} // namespace

// One memory goes through the steps in order while a fresh one samples each time on its own. Equal
// values, cursor and cache show that the state depends on the time and not on the path taken to
// it.
TEST(ClipSampling, StreamedCurvesFollowTheirLastKeyInEveryOrderOfTimes)
{
    struct Step
    {
        float time;
        const char* why;
    };
    // The order matters: the step back from 1.0 to 0.3 must undo keys already applied, and the
    // jump to 1.49 must pass two frames in one call.
    const Step steps[] = {
        {0.0f, "the first frame at its own time"},
        {0.25f, "between frames"},
        {0.5f, "a key takes effect at its own time"},
        {0.75f, "forward again"},
        {0.75f, "the same time twice"},
        {1.0f, "two keys at one frame"},
        {0.3f, "backwards: rebuilt from the start"},
        {1.49f, "a long jump forward"},
        {1.5f, "the last keyed frame"},
        {40.0f, "far past the last key"},
        {-1.0f, "before the first frame"},
    };
    SampledClip played;
    BuildThreeCurveClip(played);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.why);
        float output[3] = {};
        EvaluateClip(played.clip, step.time, played.memory, output);
        SampledClip fresh;
        BuildThreeCurveClip(fresh);
        float freshOutput[3] = {};
        EvaluateClip(fresh.clip, step.time, fresh.memory, freshOutput);
        for (uint32_t c = 0; c < 3; ++c)
        {
            // The hand-written cubic may round differently, so it gets a tolerance; the two
            // memories decode the same keys and must agree exactly.
            EXPECT_FLOAT_EQ(output[c], ExpectedStreamedValue(kThreeCurveFrames, c, step.time))
                << "curve " << c;
            EXPECT_EQ(output[c], freshOutput[c]) << "curve " << c;
            EXPECT_EQ(EvaluateClipCurve(played.clip, step.time, played.memory, c), output[c])
                << "curve " << c;
        }
        EXPECT_EQ(played.memory.m_Cursor, fresh.memory.m_Cursor);
        EXPECT_EQ(played.keyCache, fresh.keyCache);
    }
}

TEST(ClipSampling, SamplingTwiceAtOneTimeLeavesTheCacheAlone)
{
    SampledClip sampled;
    BuildThreeCurveClip(sampled);
    float output[3] = {};
    EvaluateClip(sampled.clip, 0.6f, sampled.memory, output);
    // Spoil the cache: a second sample at the same time must not read the stream again.
    const uint32_t cursor = sampled.memory.m_Cursor;
    // No key holds 123. Reading the stream again would put back the 1 of curve 0's key, so the
    // value tells cache from stream.
    sampled.keyCache[4] = 123.0f; // curve 0's constant term
    EvaluateClip(sampled.clip, 0.6f, sampled.memory, output);
    EXPECT_EQ(sampled.memory.m_Cursor, cursor);
    EXPECT_EQ(sampled.memory.m_CachedTime, 0.6f);
    EXPECT_EQ(sampled.keyCache[4], 123.0f);
    // The frame at 0.5 has no key for curve 0, so its cubic still runs from time 0 and dt is the
    // whole 0.6; the result is 122.796.
    const float dt = 0.6f;
    EXPECT_FLOAT_EQ(output[0], ((1 * dt - 2) * dt + 0.5f) * dt + 123.0f);
    // The cursor stands at the first frame not applied: after the frames at 0 and 0.5.
    EXPECT_EQ(sampled.memory.m_Cursor, uint32_t((2 + 3 * 5) * 4 + (2 + 1 * 5) * 4));
}

TEST(ClipSampling, DenseCurvesInterpolateBetweenFramesAndHoldTheEnds)
{
    // Frames 0, 10 and 20 of one curve at 10 frames per second from time 1; no time, not even one
    // outside the floats, reads a row outside the table.
    struct Case
    {
        float time;
        float expected;
    };
    const float infinity = std::numeric_limits<float>::infinity(),
                nan = std::numeric_limits<float>::quiet_NaN();
    // The frame position is (t - 1) * 10, so 1.05 lies half way from 0 to 10 and gives 5. At 0.95,
    // half a frame early, the first segment runs on backwards to -5; from a whole frame early the
    // first value holds. NaN gives the first value too.
    const Case cases[] = {{1.0f, 0},  {1.05f, 5},  {1.1f, 10},  {1.15f, 15},    {1.5f, 20},
                          {9.0f, 20}, {0.95f, -5}, {0.5f, 0},   {1.25f, 20},    {0.9f, 0},
                          {nan, 0},   {1e30f, 20}, {-1e30f, 0}, {infinity, 20}, {-infinity, 0}};
    SampledClip sampled;
    {
        BlobTransferScope scope(&sampled.allocator, 0, "built");
        ASSERT_TRUE(sampleclips::WriteDenseClip(sampled.clip.m_DenseClip, 1, 10, 1, {0, 10, 20}));
    }
    sampled.Bind(0);
    for (const Case& c : cases)
    {
        float output = 99;
        EvaluateClip(sampled.clip, c.time, sampled.memory, &output);
        EXPECT_NEAR(output, c.expected, 1e-4f) << "t = " << c.time;
        EXPECT_EQ(EvaluateClipCurve(sampled.clip, c.time, sampled.memory, 0), output) << "t = " << c.time;
    }
}

TEST(ClipSampling, CurvesLandStreamedThenDenseThenConstant)
{
    struct Case
    {
        bool streamed;
        bool dense;
        uint32_t constantCount;
        const char* why;
    };
    const Case cases[] = {
        {true, true, 2, "all three parts"},
        {false, false, 2, "constant curves only"},
        {false, false, 1, "fewer constant curves sampled than stored"},
        {false, false, 0, "nothing to sample leaves the output alone"},
        {true, false, 1, "streamed and constant"},
        {false, true, 2, "dense and constant"},
    };
    const std::vector<StreamedFrame> frames = {{0.0f, {{0, 0, 0, 1, 0.5f}, {1, 0, 1, 0, 0}}}};
    const std::vector<float> dense = {1, 2, 3, 4}; // two curves over two frames
    const std::vector<float> constants = {-3, 6.5f};
    // Half a frame at 10 frames a second, so the dense curves give 2 and 3. With all three parts
    // the output is 0.55, 0.0025, 2, 3, -3, 6.5.
    const float t = 0.05f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        SampledClip sampled;
        {
            BlobTransferScope scope(&sampled.allocator, 0, "built");
            if (c.streamed)
                ASSERT_TRUE(sampleclips::WriteStreamedClip(sampled.clip.m_StreamedClip, 2, frames));
            if (c.dense)
                ASSERT_TRUE(sampleclips::WriteDenseClip(sampled.clip.m_DenseClip, 2, 10, 0, dense));
            ASSERT_TRUE(sampleclips::WriteConstantClip(sampled.clip.m_ConstantClip, constants));
        }
        sampled.Bind(c.constantCount);
        std::vector<float> expected;
        if (c.streamed)
            expected.insert(expected.end(), {t + 0.5f, t * t});
        if (c.dense)
            expected.insert(expected.end(), {1 + 0.5f * (3 - 1), 2 + 0.5f * (4 - 2)});
        for (uint32_t k = 0; k < c.constantCount; ++k)
            expected.push_back(constants[k]);
        ASSERT_EQ(SampledCurveCount(sampled.clip, sampled.memory), expected.size());
        // One float more than the sampled curves need, so that a write past the end changes the
        // 42.
        std::vector<float> output(expected.size() + 1, 42.0f);
        EvaluateClip(sampled.clip, t, sampled.memory, output.data());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ(output[i], expected[i]) << "curve " << i;
            EXPECT_FLOAT_EQ(EvaluateClipCurve(sampled.clip, t, sampled.memory, uint32_t(i)), expected[i])
                << i;
        }
        EXPECT_EQ(output.back(), 42.0f) << "written past the sampled curves";
        // A single constant curve is read whatever the sampled constant count.
        const uint32_t firstConstant = uint32_t(expected.size()) - c.constantCount;
        // With one constant and nothing else, firstConstant is 0 and index 1 lies past the sampled
        // count, yet it must read 6.5.
        EXPECT_EQ(EvaluateClipCurve(sampled.clip, t, sampled.memory, firstConstant + 1), constants[1]);
    }
}

TEST(ClipSampling, DamagedStreamsStayInsideTheirWords)
{
    // A stream that lacks its terminating frame, a key for a curve the clip does not have, a key
    // count beyond the words: sampling reads none of it and every curve stays finite.
    SampledClip sampled;
    {
        BlobTransferScope scope(&sampled.allocator, 0, "built");
        ASSERT_TRUE(sampleclips::WriteStreamedClip(
            sampled.clip.m_StreamedClip, 2,
            {{0.0f, {{0, 0, 0, 0, 1}, {7, 0, 0, 0, 5}}}, {0.5f, {{1, 0, 0, 0, 2}}}}));
        StreamedClip& stream = sampled.clip.m_StreamedClip;
        stream.data.m_Count -= 2;             // the terminator
        // The first frame fills words 0 to 11, two for its header and ten for its keys. The second
        // has its time at word 12 and its count at 13.
        stream.data[2 + 2 * 5 + 1] = 1000000; // the second frame's key count
    }
    sampled.Bind(0);
    for (float t : {0.25f, 3.0f, 1e30f, 0.1f})
    {
        // -1 is expected nowhere, so both floats must be written. Curve 1 stays 0 even past 0.5,
        // because the frame holding its key is not applied.
        float output[2] = {-1, -1};
        EvaluateClip(sampled.clip, t, sampled.memory, output);
        EXPECT_EQ(output[0], 1.0f) << t;
        EXPECT_EQ(output[1], 0.0f) << t;
    }
}

TEST(ClipSampling, NormalizedTimeMapsOntoTheClip)
{
    struct Case
    {
        float normalized;
        float cycleOffset;
        bool loop;
        bool reverse;
        float expectedN; // position in the cycle
        float expectedCycles;
        const char* why;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With looping on, the offset is added and the sum splits into whole cycles and a fraction:
    // 1.7 + 0.5 = 2.2 gives 2 and 0.2. The split goes towards zero, so -0.25 stays in cycle 0.
    // Reversing takes 1 minus the fraction and leaves the cycle count.
    const Case cases[] = {
        {1.7f, 0, false, false, 1, nan, "loop off clamps to the stop"},
        {-0.4f, 0.5f, false, false, 0, nan, "loop off ignores the offset and clamps to the start"},
        {0.4f, 0.5f, false, false, 0.4f, nan, "loop off inside the clip"},
        {1.7f, 0, true, false, 0.7f, 1, "loop on"},
        {1.7f, 0.5f, true, false, 0.2f, 2, "loop on with a cycle offset"},
        {-0.25f, 0, true, false, -0.25f, 0, "a negative sum keeps its negative fraction"},
        {0.2f, 0, false, true, 0.8f, nan, "reverse"},
        {2.2f, 0, true, true, 0.8f, 2, "reverse after wrapping"},
    };
    const float start = 0.5f, stop = 2.5f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        float n = -9, cycles = nan;
        const float time =
            ComputeClipTime(c.normalized, start, stop, c.cycleOffset, c.loop, c.reverse, n, cycles);
        EXPECT_NEAR(n, c.expectedN, 1e-6f);
        EXPECT_NEAR(time, start + c.expectedN * (stop - start), 1e-5f);
        if (std::isnan(c.expectedCycles))
            EXPECT_TRUE(std::isnan(cycles)) << "a clamped clip counts no cycles";
        else
            EXPECT_EQ(cycles, c.expectedCycles);
    }
}

TEST(ClipSampling, AClipMemorySetHoldsEveryCurveASampleWrites)
{
    // Bound to fewer curves than it streams and samples densely, a clip still writes all of those:
    // the shared output must hold them, and its key cache starts at zero.
    memory::ChainedAllocator blob;
    BlobTransferScope scope(&blob, 0, "built");
    ClipMuscleConstant* constant = scope.Create<ClipMuscleConstant>();
    Clip* clip = scope.Create<Clip>();
    constant->m_Clip.Set(clip);
    // The one key lies at 1.0, after the sample at 0.5, so the streamed curves must give 0 rather
    // than 5.
    ASSERT_TRUE(sampleclips::WriteStreamedClip(clip->m_StreamedClip, 3, {{1.0f, {{0, 0, 0, 0, 5}}}}));
    ASSERT_TRUE(sampleclips::WriteDenseClip(clip->m_DenseClip, 2, 10, 0, {1, 2, 3, 4}));
    ASSERT_TRUE(sampleclips::WriteConstantClip(clip->m_ConstantClip, {7}));
    AnimationSetClip setClip;
    setClip.m_Clip = constant;
    // Two is fewer than the five streamed and dense curves, so a buffer sized by the bound count
    // alone would be overrun.
    setClip.m_BoundCurveCount = 2;
    AnimationSet set;
    set.m_ClipCount = 1;
    set.m_Clips = &setClip;
    // Constant sampling turned on leaves the constant curve out of the samples, so five floats are
    // written; turned off, six.
    for (bool constantSampling : {true, false})
    {
        SCOPED_TRACE(constantSampling);
        memory::ChainedAllocator records;
        ClipMemorySet* memories = CreateClipMemorySet(set, constantSampling, records);
        ASSERT_NE(memories, nullptr);
        ClipMemory& memory = *memories->m_Clips[0];
        EXPECT_EQ(memory.m_ConstantCurveCount, constantSampling ? 0u : 1u);
        for (uint32_t c = 0; c < 3; ++c)
            for (float word : memory.m_KeyCache[c])
                EXPECT_EQ(word, 0.0f);
        float* output = memories->m_Output->m_Values;
        EvaluateClip(*clip, 0.5f, memory, output); // ASan: the buffer holds all five or six
        EXPECT_EQ(output[0], 0.0f) << "no key yet";
        EXPECT_EQ(output[3], 3.0f) << "0.5 s is past the last dense frame: its values hold";
        EXPECT_EQ(output[4], 4.0f);
        DestroyClipMemorySet(memories, records);
    }
}
