/*
 * Pins down the stored bytes of the animation curve records and checks that reading them restores
 * the same values. The tests write a record with WriteField, compare its size and single words at
 * fixed offsets, and read it back with ReadField, which returns the number of bytes it used.
 * Several targets already hold keys, elements or cached values, so that stale content left by a
 * read would show.
 */
#include "Runtime/Animation/Clips/AnimationCurveRecords.h"
#include "tests/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

using namespace animationtest;

// The 28 bytes are a key count of 4, one key of 16 (time, value and two slopes) and two trailing
// words of 4 each. Without a key the count and the trailing words remain, 12 bytes.
TEST(CurveRecords, AOneKeyFloatCurveIsTwentyEightBytes)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1));
    EXPECT_EQ(WriteField(curve), Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}));
    AnimationCurve keyless;
    const std::vector<uint8_t> empty = WriteField(keyless);
    EXPECT_EQ(empty, Bytes({0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}));
    // Starts with a key, so the read has to remove it and not just add nothing.
    AnimationCurve back = curve;
    EXPECT_EQ(ReadField(empty, back), 12u);
    EXPECT_EQ(back.GetKeyCount(), 0);
}

TEST(CurveRecords, FloatCurveStoresTheCurveFirstAndPadsItsStrings)
{
    FloatCurve record;
    record.curve.AddKey(Keyframe(0, 1));
    record.attribute = "m_Red";
    record.path = "Body";
    record.classID = 23;
    record.script.instanceID = 7;
    const std::vector<uint8_t> bytes = WriteField(record);
    // In order: curve 28, attribute length 4, "m_Red" padded from 5 to 8, path length 4, "Body" 4,
    // class ID 4, script reference 8. That puts the path length at 40, the class ID at 48 and the
    // script at 52.
    ASSERT_EQ(bytes.size(), 28u + 4 + 8 + 4 + 4 + 4 + 8);
    EXPECT_EQ(Word(bytes, 28), 5u);
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 37), "m_Red");
    EXPECT_EQ(Bytes({bytes[37], bytes[38], bytes[39]}), Bytes({0, 0, 0}));
    EXPECT_EQ(Word(bytes, 40), 4u) << "the path's length follows the padding";
    EXPECT_EQ(Word(bytes, 48), 23u);
    EXPECT_EQ(Word(bytes, 52), 7u);

    FloatCurve back;
    EXPECT_EQ(ReadField(bytes, back), bytes.size());
    EXPECT_EQ(back.attribute, "m_Red");
    EXPECT_EQ(back.path, "Body");
    EXPECT_EQ(back.script, record.script);
    EXPECT_EQ(back.curve.GetKey(0).value, 1.0f);
}

// A list that is too long shrinks in capacity as well as in size, while one with enough room must
// not reallocate.
TEST(CurveRecords, ReadingAListGivesItExactlyTheStoredCount)
{
    AnimationList<Vector3CurveRecord> three(3);
    const std::vector<uint8_t> stored = WriteField(three);
    AnimationList<Vector3CurveRecord> five(5);
    ReadField(stored, five);
    EXPECT_EQ(five.size(), 3u);
    EXPECT_EQ(five.capacity(), 3u);

    AnimationList<Vector3CurveRecord> fiveStored(5);
    const std::vector<uint8_t> storedFive = WriteField(fiveStored);
    AnimationList<Vector3CurveRecord> roomy(5);
    roomy.resize(2);
    const Vector3CurveRecord* storage = roomy.data();
    ASSERT_EQ(roomy.capacity(), 2u) << "a size change leaves exactly the size";
    roomy.reserve(5);
    // Reserving may move the elements, so the address is taken again here. An older pointer could
    // not show whether the read kept the storage.
    storage = roomy.data();
    ReadField(storedFive, roomy);
    EXPECT_EQ(roomy.size(), 5u);
    EXPECT_EQ(roomy.data(), storage) << "a list with room keeps its storage";
}

TEST(CurveRecords, ReadingACurveInvalidatesItsCaches)
{
    QuaternionCurveRecord record;
    record.path = "Root";
    record.curve.AddKey(QuaternionCurve::Keyframe(0, Quaternionf(0, 0, 0, 1)));
    record.curve.AddKey(QuaternionCurve::Keyframe(1, Quaternionf(0, 1, 0, 0)));
    const std::vector<uint8_t> bytes = WriteField(record);
    // A count of 4, two keys of 52 (time 4, then value and two slopes of 16 each), two trailing
    // words, and "Root" with its length: 124 bytes.
    EXPECT_EQ(bytes.size(), 4 + 2 * 52 + 8 + 8u);
    QuaternionCurveRecord back = record;
    // Fills the cache first. Without this the infinite time that marks an empty cache might
    // already be there, and the checks after the read would prove nothing.
    back.curve.Evaluate(0.5f);
    ASSERT_NE(back.curve.GetCache().time, INFINITY);
    ReadField(bytes, back);
    EXPECT_EQ(back.curve.GetCache().time, INFINITY);
    EXPECT_EQ(back.curve.GetClampCache().time, INFINITY);
    EXPECT_EQ(back.path, "Root");
}

TEST(CurveRecords, PPtrCurvesStoreTimeAndReference)
{
    PPtrCurve record;
    record.curve.PushBack(PPtrKeyframe{0.5f, PPtr<Object>(42)});
    record.attribute = "m_Sprite";
    record.path = "";
    const std::vector<uint8_t> bytes = WriteField(record);
    // The key takes 12 bytes, 4 for the time and 8 for the reference. After the count at 0 the
    // time stands at 4 and the two parts of the reference at 8 and 12.
    EXPECT_EQ(bytes.size(), 4 + 12 + 4 + 8 + 4 + 4 + 8u);
    EXPECT_EQ(Word(bytes, 8), 42u) << "the instance ID stands in m_FileID outside files";
    EXPECT_EQ(Word(bytes, 12), 0u);
    PPtrCurve back;
    ReadField(bytes, back);
    ASSERT_EQ(back.curve.Size(), 1u);
    EXPECT_EQ(back.curve[0].value.GetInstanceID(), 42);
    EXPECT_EQ(back.curve[0].time, 0.5f);
}
