// Damaged clips: counts, bit sizes and sizes that the bytes cannot hold.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleAnimationClips.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace animationtest;

namespace
{
// Starts the engine before each test and hands the clips made by NewClip to the sweeper, so tests
// use references and do not destroy clips themselves.
class AnimationClipDamageTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    AnimationClip& NewClip(const char* name)
    {
        AnimationClip* clip = m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        clip->SetName(name);
        return *clip;
    }
    ovrintest::ObjectSweeper m_Sweeper;
};

// The position of the first occurrence of word at or after from.
size_t FindWord(const std::vector<uint8_t>& bytes, uint32_t word, size_t from = 0)
{
    // Steps by whole words from the starting position, so from must be a multiple of 4 for aligned
    // fields, and a value that straddles two words is not found. The result is npos when the word
    // is absent.
    for (size_t i = from; i + 4 <= bytes.size(); i += 4)
        if (Word(bytes, i) == word)
            return i;
    return std::string::npos;
}

void SetWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word)
{
    // Copies the bytes, so the position needs no alignment, but four bytes must exist there.
    std::memcpy(bytes.data() + at, &word, 4);
}

// Records every reference the remapper visits.
class RecordingRemapper : public GenerateIDFunctor
{
public:
    // Returning the same ID leaves the clip's references unchanged, so the list shows the order of
    // visits and nothing else.
    int32_t MapInstanceID(int32_t instanceID, uint32_t) override
    {
        visited.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> visited;
};
} // namespace

TEST_F(AnimationClipDamageTest, BlobCountsPastTheStreamReadAsEmpty)
{
    AnimationClip& good = NewClip("Walk");
    SampleClipShape shape;
    FillSampleAnimationClip(good, shape);
    std::vector<uint8_t> bytes = ovrintest::WriteObject(good);
    // The streamed clip's words: count 4, then 0x1000.
    const size_t at = FindWord(bytes, 0x1000) - 4;
    // Confirms that the word before 0x1000 really is the count before it is damaged.
    ASSERT_EQ(Word(bytes, at), 4u);
    // The first value is the largest count possible. The second is smaller, but at 4 bytes a word
    // it would still claim 1 GiB.
    for (uint32_t damaged : {0xFFFFFFFFu, 0x10000000u})
    {
        SetWord(bytes, at, damaged);
        AnimationClip& clip = NewClip("Broken");
        ovrintest::LogCapture log;
        ovrintest::ReadObject(clip, bytes);
        ASSERT_NE(clip.GetMuscleClipConstant(), nullptr);
        EXPECT_EQ(clip.GetMuscleClipConstant()->m_Clip->m_StreamedClip.data.Size(), 0u);
        // The message names 'Walk' although the clip was created as "Broken", because the name is
        // read from the stored bytes.
        EXPECT_EQ(log.CountMessagesContaining("'Walk' holds a damaged blob array count"), 1u);
        EXPECT_LT(clip.GetBlobAllocator().GetTotalBlockBytes(), 64u * 1024) << "nothing the count claims is allocated";
        EXPECT_TRUE(clip.m_Events.empty()) << "the fields after it read as at the end of the stream";
    }
}

TEST_F(AnimationClipDamageTest, AHugeMuscleClipSizeReservesNoMoreThanTheBytesCanHold)
{
    AnimationClip& good = NewClip("Walk");
    SampleClipShape shape;
    FillSampleAnimationClip(good, shape);
    std::vector<uint8_t> bytes = ovrintest::WriteObject(good);
    const size_t at = FindWord(bytes, good.m_MuscleClipSize);
    ASSERT_NE(at, std::string::npos);
    // Only the size field is damaged. The muscle clip that follows is intact, so the reader should
    // treat the size as a hint, limit what it reserves and still read the content.
    SetWord(bytes, at, 0xFFFFFFF0u);
    AnimationClip& clip = NewClip("Huge");
    ovrintest::ReadObject(clip, bytes);
    // The limit grows with the stored bytes, so it holds for any sample, while a reservation near
    // 4 GiB would break it at once.
    EXPECT_LT(clip.GetBlobAllocator().GetTotalBlockBytes(), 8 * bytes.size() + 8192);
    ASSERT_NE(clip.GetMuscleClip(), nullptr);
    EXPECT_EQ(clip.GetMuscleClip()->m_Clip->m_StreamedClip.data[0], 0x1000u);
}

TEST_F(AnimationClipDamageTest, ABitSizeAboveThirtyTwoIsAnEmptyCurveWithOneError)
{
    AnimationClip& good = NewClip("Spin");
    SampleClipShape shape;
    shape.compressed = true;
    shape.events = shape.objectReferenceCurves = shape.muscleClip = false;
    FillSampleAnimationClip(good, shape);
    AnimationList<CompressedAnimationCurve> compressed;
    // Compresses the same curves separately to learn the sizes of the first record, from which the
    // position of its bit size byte is worked out.
    good.CompressRotationCurves(compressed);
    std::vector<uint8_t> bytes = ovrintest::WriteObject(good);
    // The first compressed record: its times' bit size byte follows the times' data.
    const size_t record = 24;
    // A length word followed by the path padded to a multiple of 4: a path of 5 characters takes 4
    // + 8 = 12 bytes.
    const size_t pathBytes = 4 + ((compressed[0].m_Path.size() + 3) & ~size_t(3));
    const size_t bitSize = record + pathBytes + 8 + ((compressed[0].m_Times.m_Data.size() + 3) & ~size_t(3));
    // Guards the computed position. If the stored layout changes, the test stops here instead of
    // damaging some other byte.
    ASSERT_EQ(bytes[bitSize], compressed[0].m_Times.m_BitSize);
    bytes[bitSize] = 40;
    AnimationClip& clip = NewClip("Spin");
    ovrintest::LogCapture log;
    ovrintest::ReadObject(clip, bytes);
    ASSERT_EQ(clip.m_RotationCurves.size(), 2u);
    // Only the damaged curve becomes empty. The second one keeps its keys, which shows that the
    // reader stays in step after refusing the first.
    EXPECT_EQ(clip.m_RotationCurves[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip.m_RotationCurves[1].curve.GetKeyCount(), shape.keysPerCurve);
    EXPECT_EQ(log.CountMessagesContaining("Animation Clip 'Spin' holds a compressed rotation curve with a bit size above 32"), 1u);
}

TEST_F(AnimationClipDamageTest, RemappingVisitsOnlyTheClipsReferences)
{
    AnimationClip& clip = NewClip("Refs");
    SampleClipShape shape;
    shape.referencedInstanceID = 5;
    FillSampleAnimationClip(clip, shape);
    // Different numbers for each script make the visiting order readable in the result, while 5
    // marks the references set through the shape. The zeros in the expected list are empty
    // references, which are visited too.
    clip.m_FloatCurves[0].script.instanceID = 1;
    clip.m_FloatCurves[1].script.instanceID = 2;
    clip.m_PPtrCurves[0].script.instanceID = 3;
    clip.m_ClipBindingConstant.genericBindings[0].script = PPtr<Object>(4);
    RecordingRemapper remapper;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetFunctor(&remapper);
    clip.VirtualTransfer(transfer);
    // Float scripts, object keys then script, binding scripts, mapping, event objects.
    EXPECT_EQ(remapper.visited, (std::vector<int32_t>{1, 2, 5, 0, 3, 4, 5, 0, 5}));
}

// A curve count sizes the clip's key cache and output when the clip is bound: one above what the
// clip's own samples hold is refused as it is read.
TEST_F(AnimationClipDamageTest, ACurveCountAboveItsSamplesReadsAsZero)
{
    AnimationClip& good = NewClip("Walk");
    SampleClipShape shape;
    FillSampleAnimationClip(good, shape);
    const std::vector<uint8_t> written = ovrintest::WriteObject(good);
    // The streamed words 0x1000 ... 0x1003 and then its curve count; the dense clip's frame count 3
    // and then its curve count.
    const size_t streamedCount = FindWord(written, 0x1003) + 4;
    ASSERT_EQ(Word(written, streamedCount), 1u);
    // The search starts at the streamed count, so an earlier word that happens to be 3 is not
    // taken for the dense frame count.
    const size_t denseCount = FindWord(written, 3, streamedCount) + 4;
    ASSERT_EQ(Word(written, denseCount), 1u);
    // Each case damages one count and leaves the other at 1. The streamed clip holds 4 words, so 5
    // is refused and 4 kept; the dense clip holds 3 samples, so 3 is kept. A refused count reads
    // as 0.
    const struct
    {
        const char* name;
        size_t at;
        uint32_t stored;
        uint32_t streamed, dense;
    } cases[] = {
        {"streamed, huge", streamedCount, 0xFFFFFFFFu, 0, 1},
        {"streamed, one above its words", streamedCount, 5, 0, 1},
        {"streamed, as many as its words", streamedCount, 4, 4, 1},
        {"dense, huge", denseCount, 0x40000000u, 1, 0},
        {"dense, as many as its samples", denseCount, 3, 1, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so damage from one does not carry over into the next.
        std::vector<uint8_t> bytes = written;
        SetWord(bytes, c.at, c.stored);
        AnimationClip& clip = NewClip("Broken");
        ovrintest::LogCapture log;
        ovrintest::ReadObject(clip, bytes);
        ASSERT_NE(clip.GetMuscleClipConstant(), nullptr);
        const corvalt::Clip& read = *clip.GetMuscleClipConstant()->m_Clip;
        EXPECT_EQ(read.m_StreamedClip.curveCount, c.streamed);
        EXPECT_EQ(read.m_DenseClip.m_CurveCount, c.dense);
        // An expected 0 can only come from a refusal, since the stored counts are nonzero. A
        // refusal is logged once, and an accepted count must log nothing.
        const bool refused = c.streamed == 0 || c.dense == 0;
        EXPECT_EQ(log.CountMessagesContaining("'Walk' holds a damaged"), refused ? 1u : 0u);
        EXPECT_EQ(read.m_DenseClip.m_SampleArray.Size(), 3u) << "the fields after it read in step";
    }
}
