#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/ContentWriter/SampleAnimationClips.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace animationtest;
using corvalt::BlobArray;
using corvalt::BlobTransferScope;
using corvalt::ClipMuscleConstant;
using corvalt::memory::ChainedAllocator;

namespace
{
template <class T>
size_t ReadBlob(const std::vector<uint8_t>& bytes, T& value, ChainedAllocator& allocator, const char* name = "test")
{
    BlobTransferScope scope(&allocator, 0, name);
    return ReadField(bytes, value);
}

// Two fixed slots and a field after them.
struct Record
{
    corvalt::staticvector<int32_t, 2> values{};
    uint32_t after = 0;
    static const char* GetTypeString() { return "Record"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(values);
        TRANSFER(after);
    }
};

ClipMuscleConstant* FilledConstant(ChainedAllocator& allocator)
{
    BlobTransferScope scope(&allocator, 0, "filled");
    return BuildSampleMuscleClip(scope);
}
} // namespace

TEST(Blob, RecordsHaveTheirBlobLayout)
{
    EXPECT_EQ(sizeof(corvalt::HumanPose), 832u);
    EXPECT_EQ(offsetof(ClipMuscleConstant, m_StartX), 832u);
    EXPECT_EQ(offsetof(ClipMuscleConstant, m_IndexArray), 1120u);
    EXPECT_EQ(offsetof(ClipMuscleConstant, m_Mirror), 1668u);
    EXPECT_EQ(offsetof(ClipMuscleConstant, m_HeightFromFeet), 1677u);
    EXPECT_EQ(sizeof(ClipMuscleConstant), 1680u);
    EXPECT_EQ(sizeof(corvalt::OffsetPtr<corvalt::Clip>), 8u);
    EXPECT_EQ(sizeof(BlobArray<float>), 12u);
}

TEST(Blob, AnOffsetOfZeroIsNullAndLinksAreRelative)
{
    corvalt::OffsetPtr<int> pointer;
    EXPECT_TRUE(pointer.IsNull());
    EXPECT_EQ(pointer.Get(), nullptr);
    int target = 5;
    pointer.Set(&target);
    EXPECT_EQ(pointer.Get(), &target);
    pointer.Set(nullptr);
    EXPECT_EQ(pointer.GetOffset(), 0);
}

TEST(Blob, TheDefaultConstantIsWrittenAsItsFullForm)
{
    ChainedAllocator allocator;
    ClipMuscleConstant constant;
    const std::vector<uint8_t> bytes = WriteBlob(constant, allocator);
    ASSERT_EQ(bytes.size(), 1688u);
    EXPECT_NE(constant.m_Clip.Get(), nullptr) << "a missing Clip is created by the write";
    EXPECT_EQ(Word(bytes, 48 + 32), 4u) << "the goal array is written with its capacity";
    // 816 pose, 240 transforms, 16 speed, 36 empty clip, 24 floats, 540 indices, 4 deltas, 12 flags.
    const size_t clip = 816 + 240 + 16;
    for (size_t i = 0; i < 36; i += 4)
        EXPECT_EQ(Word(bytes, clip + i), 0u) << i;
    const size_t floats = clip + 36;
    float stop;
    std::memcpy(&stop, bytes.data() + floats + 4, 4);
    EXPECT_EQ(stop, 1.0f);
    const size_t indices = floats + 24;
    EXPECT_EQ(Word(bytes, indices), 134u);
    EXPECT_EQ(Word(bytes, indices + 4), 0xFFFFFFFFu);
    EXPECT_EQ(Word(bytes, indices + 540), 0u) << "empty deltas";
    const size_t flags = indices + 544;
    EXPECT_EQ(Bytes({bytes[flags + 7]}), Bytes({1})) << "m_KeepOriginalPositionY";
    EXPECT_EQ(flags + 12, bytes.size());
    ExpectGolden("DefaultMuscleClip.hex", HexDump(bytes));
}

TEST(Blob, AFilledConstantReadsBackFieldByField)
{
    ChainedAllocator source;
    ClipMuscleConstant* constant = FilledConstant(source);
    const std::vector<uint8_t> bytes = WriteBlob(*constant, source);
    ChainedAllocator target;
    ClipMuscleConstant back;
    EXPECT_EQ(ReadBlob(bytes, back, target), bytes.size());
    ASSERT_NE(back.m_Clip.Get(), nullptr);
    const corvalt::Clip& clip = *back.m_Clip;
    ASSERT_EQ(clip.m_StreamedClip.data.Size(), 4u);
    EXPECT_EQ(clip.m_StreamedClip.data[2], 0x1002u);
    EXPECT_EQ(clip.m_DenseClip.m_SampleArray[2], 1.0f);
    EXPECT_EQ(clip.m_DenseClip.m_FrameCount, 3);
    EXPECT_EQ(clip.m_ConstantClip.data[0], 1.0f);
    ASSERT_NE(clip.m_Binding.Get(), nullptr);
    EXPECT_EQ(clip.m_Binding->m_ValueArray[2].m_ID, 1002u);
    EXPECT_EQ(back.m_ValueArrayDelta[0].m_Stop, 1.0f);
    EXPECT_EQ(back.m_IndexArray[0], 0);
    EXPECT_EQ(back.m_IndexArray[1], -1);
    EXPECT_TRUE(back.m_LoopTime);
    EXPECT_FALSE(back.m_Mirror);
    EXPECT_EQ(WriteBlob(back, target), bytes);
}

TEST(Blob, ACountOfZeroKeepsBothPointerWordsZero)
{
    ChainedAllocator allocator;
    BlobArray<float> array;
    std::vector<uint8_t> stored = Bytes({0, 0, 0, 0});
    ReadBlob(stored, array, allocator);
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.m_Data.GetOffset(), 0);
    EXPECT_EQ(allocator.GetBlockCount(), 0u) << "nothing allocated";
}

TEST(Blob, ReadingTwiceKeepsRecordsAndGrowsTheAllocator)
{
    ChainedAllocator source;
    const std::vector<uint8_t> bytes = WriteBlob(*FilledConstant(source), source);
    ChainedAllocator allocator(256);
    ClipMuscleConstant constant;
    ReadBlob(bytes, constant, allocator);
    const corvalt::Clip* clip = constant.m_Clip.Get();
    const uint32_t* words = constant.m_Clip->m_StreamedClip.data.Begin();
    const uint8_t* before = allocator.GetCurrentPosition();
    ReadBlob(bytes, constant, allocator);
    EXPECT_EQ(constant.m_Clip.Get(), clip) << "the existing records are read over";
    EXPECT_NE(constant.m_Clip->m_StreamedClip.data.Begin(), words) << "arrays get new storage";
    EXPECT_NE(allocator.GetCurrentPosition(), before) << "the chain grows";
    EXPECT_EQ(constant.m_Clip->m_StreamedClip.data[1], 0x1001u);
}

TEST(Blob, ABlobCopiedToAnyAlignedAddressReadsTheSame)
{
    ChainedAllocator allocator;
    allocator.Reserve(4096);
    ClipMuscleConstant* constant = FilledConstant(allocator);
    const std::vector<uint8_t> bytes = WriteBlob(*constant, allocator);
    // The whole blob lies in the reserved block, from the constant on.
    const uint8_t* start = reinterpret_cast<const uint8_t*>(constant);
    const size_t length = size_t(allocator.GetCurrentPosition() - start);
    for (size_t shift : {0u, 16u, 48u})
    {
        std::vector<uint8_t> buffer(length + 64 + shift);
        uint8_t* aligned = reinterpret_cast<uint8_t*>(corvalt::memory::AlignAddress(reinterpret_cast<uintptr_t>(buffer.data()), 16)) + shift;
        std::memcpy(aligned, start, length);
        ClipMuscleConstant& copy = *reinterpret_cast<ClipMuscleConstant*>(aligned);
        ChainedAllocator unused;
        EXPECT_EQ(WriteBlob(copy, unused), bytes) << shift;
        EXPECT_EQ(unused.GetBlockCount(), 0u) << "every link resolved inside the copy";
    }
}

TEST(Blob, DamagedCountsReadAsEmptyWithOneError)
{
    struct Case
    {
        const char* what;
        uint32_t count;
        size_t elementsPresent;
    };
    const Case cases[] = {{"all ones", 0xFFFFFFFFu, 2}, {"far past the stream", 1u << 28, 0}, {"one past", 3, 2}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> stored;
        AppendWord(stored, c.count);
        for (size_t i = 0; i < c.elementsPresent; ++i)
            AppendWord(stored, 7);
        ChainedAllocator allocator;
        ovrintest::LogCapture log;
        BlobArray<uint32_t> array;
        ReadBlob(stored, array, allocator, "Broken Clip");
        EXPECT_EQ(array.Size(), 0u) << c.what;
        EXPECT_TRUE(array.m_Data.IsNull()) << c.what;
        EXPECT_EQ(allocator.GetBlockCount(), 0u) << c.what;
        EXPECT_EQ(log.CountMessagesContaining("'Broken Clip' holds a damaged blob array count"), 1u) << c.what;
    }
}

TEST(Blob, AFixedArrayKeepsItsCapacityAndConsumesTheRest)
{
    std::vector<uint8_t> stored;
    AppendWord(stored, 4);
    for (uint32_t v : {1u, 2u, 3u, 4u, 99u})
        AppendWord(stored, v);
    Record record;
    ChainedAllocator allocator;
    EXPECT_EQ(ReadBlob(stored, record, allocator), stored.size());
    EXPECT_EQ(record.values[0], 1);
    EXPECT_EQ(record.values[1], 2);
    EXPECT_EQ(record.after, 99u) << "the fields after stay in step";

    corvalt::staticvector<corvalt::HumanGoal, 1> goals;
    std::vector<uint8_t> twoGoals;
    AppendWord(twoGoals, 2);
    for (int i = 0; i < 28; ++i)
        AppendFloat(twoGoals, float(i));
    EXPECT_EQ(ReadBlob(twoGoals, goals, allocator), twoGoals.size());
    EXPECT_EQ(goals[0].m_WeightR, 13.0f);
}
