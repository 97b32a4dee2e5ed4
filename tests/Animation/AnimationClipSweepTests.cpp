// Every damaged form of a stored clip (plain and compressed, with a muscle clip) and of a stored
// muscle clip constant reads, is checked, evaluated, extracted and written again without a crash
// or a read outside its bytes.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/ClipFrameRange.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleAnimationClips.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
// Shards of one stored form: plain or compressed, one slice of its positions each.
constexpr size_t kSweepShards = 8;
// The parameters are whether the curves are stored compressed and which shard of the damaged
// positions this instance covers.
class AnimationClipStoredFormSweep : public ::testing::TestWithParam<std::tuple<bool, size_t>>
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    AnimationClip& NewClip() { return *m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>()); }
    ovrintest::ObjectSweeper m_Sweeper;
};

// Takes a clip just read from damaged bytes through checking, loading, evaluation and extraction.
// The results are ignored: the point is that no count or range kept by the reader makes these
// steps fail.
void Exercise(AnimationClip& clip, AnimationClip& scratch)
{
    clip.CheckConsistency();
    clip.AfterLoad(0);
    const auto range = clip.GetRange();
    clip.GetLength();
    for (const auto& record : clip.m_RotationCurves)
        record.curve.Evaluate(range.first + 0.3f);
    for (const auto& record : clip.m_FloatCurves)
        record.curve.EvaluateClamped(0.5f);
    // scratch is reused for all damaged forms, so curves from the previous extraction are removed
    // first.
    scratch.ClearCurves();
    ExtractClipFrameRange(clip, scratch, 0.1f, 0.7f, true);
}

TEST_P(AnimationClipStoredFormSweep, EveryDamagedClipReadsAndWritesCleanly)
{
    ovrintest::LogCapture log;
    const auto [compressed, shard] = GetParam();
    {
        AnimationClip& good = NewClip();
        good.SetName("Sweep");
        SampleClipShape shape;
        shape.compressed = compressed;
        // One curve of each kind with two keys keeps the stored form short, and with it the number
        // of positions to damage.
        shape.curvesPerKind = 1;
        shape.keysPerCurve = 2;
        FillSampleAnimationClip(good, shape);
        const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
        AnimationClip& scratch = NewClip();
        ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
            AnimationClip& clip = NewClip();
            ovrintest::ReadObject(clip, bytes);
            Exercise(clip, scratch);
            // A failed assertion leaves only the lambda, so the remaining forms are still tried,
            // and the clip it skips destroying stays with the sweeper.
            ASSERT_FALSE(ovrintest::WriteObject(clip).empty()) << what;
            // Destroys each clip at once, so that they do not pile up until the fixture ends. The
            // sweeper was given them too and must cope with clips already gone.
            DestroyObjectImmediate(&clip);
        }, ovrintest::DamageShard{shard, kSweepShards});
    }
}
TEST(MuscleClipStoredFormSweep, EveryDamagedConstantReadsIntoItsOwnBlob)
{
    ovrintest::LogCapture log;
    corvalt::memory::ChainedAllocator source;
    std::vector<uint8_t> stored;
    {
        // The sample is built in source through this scope. Its bytes are copied to stored, so the
        // loop below no longer depends on the built constant.
        corvalt::BlobTransferScope scope(&source, 0, "constant");
        stored = animationtest::WriteField(*BuildSampleMuscleClip(scope));
    }
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        // A new allocator for each form, so the total checked below counts that form alone. It is
        // declared before the constant and so outlives it.
        corvalt::memory::ChainedAllocator allocator;
        corvalt::BlobTransferScope scope(&allocator, 0, "constant");
        corvalt::ClipMuscleConstant constant;
        animationtest::ReadField(bytes, constant);
        // What was read lies in the blob: every count is backed by its elements.
        const corvalt::Clip* clip = constant.m_Clip.Get();
        ASSERT_NE(clip, nullptr) << what;
        // Walks every element between Begin and End, because a count larger than its storage would
        // only show up when the elements are read. The sum goes into the last assertion's message,
        // which keeps the reads in use.
        uint64_t sum = 0;
        for (const uint32_t* word = clip->m_StreamedClip.data.Begin(); word != clip->m_StreamedClip.data.End(); ++word)
            sum += *word;
        for (const corvalt::ValueDelta* delta = constant.m_ValueArrayDelta.Begin(); delta != constant.m_ValueArrayDelta.End(); ++delta)
            sum += delta->m_Stop > 0 ? 1 : 0;
        // The limit follows the stored size: a form of 1000 bytes may take at most 8192 + 16000 =
        // 24192 bytes of blocks.
        ASSERT_LE(allocator.GetTotalBlockBytes(), 8192 + 16 * bytes.size()) << what;
        ASSERT_FALSE(animationtest::WriteField(constant).empty()) << what << sum;
    });
}

// Two storage kinds times eight shards give 16 instances. The range must end at kSweepShards, or
// some slices would go untested.
INSTANTIATE_TEST_SUITE_P(Shards, AnimationClipStoredFormSweep,
                         testing::Combine(testing::Bool(), testing::Range<size_t>(0, kSweepShards)));
} // namespace
