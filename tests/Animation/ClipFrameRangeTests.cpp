/*
 * Checks how key ranges are cut out of animation curves and whole clips: which keys result, where
 * they sit in time, and what values and slopes they carry. The curve tests build small curves,
 * call one function and compare the keys with the source curve or with hand-worked numbers. The
 * last test joins the pieces by extracting a whole clip with a loop frame; it creates clip
 * objects, so it alone uses the fixture that starts the engine.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/ClipFrameRange.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
AnimationCurve FloatKeys(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    return curve;
}

Keyframe Key(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Every extracted key lies on the source, start later.
void ExpectKeysOnSource(const AnimationCurve& source, const AnimationCurve& extracted, float start)
{
    for (int i = 0; i < extracted.GetKeyCount(); ++i)
    {
        const Keyframe& key = extracted.GetKey(i);
        // Extracted times count from the start of the range, so start is added back: with start
        // 0.5, a key at 1.5 is compared with the source at 2.
        EXPECT_NEAR(key.value, source.EvaluateClamped(key.time + start), 1e-5f) << "key " << i;
    }
}

class ClipFrameRangeTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    AnimationClip& NewClip() { return *m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>()); }
    ovrintest::ObjectSweeper m_Sweeper;
};
} // namespace

TEST(ClipFrameRange, CurveRangesAreCutShiftedAndOnTheSource)
{
    const AnimationCurve source = FloatKeys({Key(0, 0, 1, 1), Key(1, 2, 0.5f, 0.5f), Key(2, 1, -1, -1), Key(3, 4, 2, 2)});
    struct Case
    {
        const char* what;
        float start, end;
        std::vector<float> times;
    };
    // An end between keys gets a key of its own: 0.5 to 2.5 keeps the keys at 1 and 2 and adds
    // both ends, giving 0, 0.5, 1.5 and 2 after the shift. At 2.0005 the key at 2 stands in for
    // the end. Before the first key nothing is made up: from -1, the key at 0 lands at 1.
    const Case cases[] = {
        {"inside, interpolated ends", 0.5f, 2.5f, {0, 0.5f, 1.5f, 2}},
        {"an end within 0.001 of a key", 0.5f, 2.0005f, {0, 0.5f, 1.5f}},
        {"on keys", 1, 3, {0, 1, 2}},
        {"start before the first key", -1, 1.5f, {1, 2, 2.5f}},
        {"within one segment", 1.2f, 1.8f, {0, 0.6f}},
    };
    for (const Case& c : cases)
    {
        AnimationCurve extracted;
        ASSERT_TRUE(ExtractCurveRange(source, extracted, c.start, c.end)) << c.what;
        // Fatal on a wrong count, because the loop below indexes the extracted keys by the
        // expected times.
        ASSERT_EQ(size_t(extracted.GetKeyCount()), c.times.size()) << c.what;
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_NEAR(extracted.GetKey(int(i)).time, c.times[i], 1e-5f) << c.what << " key " << i;
        ExpectKeysOnSource(source, extracted, c.start);
    }
    AnimationCurve copied;
    ASSERT_TRUE(ExtractCurveRange(source, copied, 0.5f, 2.0005f));
    EXPECT_EQ(copied.GetKey(2).inSlope, -1.0f) << "a key near the end is copied with its own slopes";

    // One curve serves all three refusals, so the final count of 0 shows that no failing call left
    // a key behind.
    AnimationCurve untouched;
    EXPECT_FALSE(ExtractCurveRange(source, untouched, 4, 5)) << "after the keys";
    EXPECT_FALSE(ExtractCurveRange(source, untouched, -3, -1)) << "before the keys";
    EXPECT_FALSE(ExtractCurveRange(FloatKeys({Key(0, 1)}), untouched, 0, 1)) << "one key";
    EXPECT_EQ(untouched.GetKeyCount(), 0);
}

TEST(ClipFrameRange, SteppedSegmentsGiveTheLeftValueAndInfiniteSlopes)
{
    // The infinite out-slope makes the segment a step that holds 1 until the next key, so the cut
    // at 0.5 reads 1 and not a blend towards 5.
    const AnimationCurve source = FloatKeys({Key(0, 1, 0, INFINITY), Key(1, 5)});
    AnimationCurve extracted;
    ASSERT_TRUE(ExtractCurveRange(source, extracted, 0, 0.5f));
    const Keyframe& end = extracted.GetKey(1);
    EXPECT_EQ(end.value, 1.0f);
    EXPECT_EQ(end.inSlope, INFINITY);
    EXPECT_EQ(end.outSlope, INFINITY);

    QuaternionCurve rotations;
    QuaternionCurve::Keyframe a(0, Quaternionf(0, 0, 0, 1));
    // One infinite component is enough: only y is stepped here, yet x, z and w must hold as well.
    a.outSlope.y = INFINITY;
    rotations.AddKey(a);
    rotations.AddKey(QuaternionCurve::Keyframe(1, Quaternionf(0, 1, 0, 0)));
    QuaternionCurve cut;
    ASSERT_TRUE(ExtractCurveRange(rotations, cut, 0, 0.5f));
    EXPECT_EQ(cut.GetKey(1).value, Quaternionf(0, 0, 0, 1)) << "a rotation steps as a whole";
}

TEST(ClipFrameRange, NearestKeysTieToTheEarlier)
{
    const AnimationCurve curve = FloatKeys({Key(0, 0), Key(1, 0), Key(2, 0)});
    // 0.5 is equally far from the keys at 0 and 1.
    EXPECT_EQ(NearestKeyIndex(curve, 0.5f), 0);
    EXPECT_EQ(NearestKeyIndex(curve, 0.6f), 1);
    EXPECT_EQ(NearestKeyIndex(curve, 9), 2);
    EXPECT_EQ(NearestKeyIndex(curve, -9), 0);
}

TEST(ClipFrameRange, TheLoopFrameRepeatsTheFirstPose)
{
    AnimationCurve curve = FloatKeys({Key(0, 1), Key(1, 3)});
    AddLoopFrame(curve, 1.5f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, 1.0f);
    // First key: next 1 (slope 2), previous the second-to-last across the wrap (dp = -1, slope 2).
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 0.5f * 2 + 0.5f * 2);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, curve.GetKey(2).outSlope);

    AnimationCurve existing = FloatKeys({Key(0, 1), Key(1, 3), Key(1.5f, 2)});
    AddLoopFrame(existing, 1.5f);
    ASSERT_EQ(existing.GetKeyCount(), 3) << "no key where one exists";
    EXPECT_EQ(existing.GetKey(2).value, 2.0f);
    EXPECT_NE(existing.GetKey(0).outSlope, 0.0f) << "the tangents are smoothed all the same";

    QuaternionCurve rotations;
    rotations.AddKey(QuaternionCurve::Keyframe(0, Quaternionf(0, 0, 0, 1)));
    rotations.AddKey(QuaternionCurve::Keyframe(1, Quaternionf(0, 0.8f, 0, -0.6f)));
    AddLoopFrame(rotations, 1.5f);
    AlignLastKeyHemisphere(rotations);
    // The loop key copies (0, 0, 0, 1), whose dot product with the key before it is -0.6. A
    // negative product means the opposite hemisphere, so all components are negated; the rotation
    // itself stays the same.
    EXPECT_EQ(rotations.GetKey(2).value, Quaternionf(0, 0, 0, -1)) << "negated into the previous key's hemisphere";
}

TEST_F(ClipFrameRangeTest, AClipRangeKeepsTheCurvesThatSpanIt)
{
    AnimationClip& source = NewClip();
    source.m_SampleRate = 10;
    FloatCurve alpha;
    alpha.path = "Body";
    alpha.attribute = "m_Color.a";
    alpha.classID = 23;
    alpha.bindingHash = 99;
    alpha.curve = FloatKeys({Key(0, 0, 1, 1), Key(2, 2, 1, 1)});
    source.m_FloatCurves.push_back(alpha);
    FloatCurve single;
    single.curve = FloatKeys({Key(0, 5)});
    source.m_FloatCurves.push_back(single);
    Vector3CurveRecord position;
    position.curve.AddKey(Vector3Curve::Keyframe(0, Vector3f(0, 0, 0)));
    position.curve.AddKey(Vector3Curve::Keyframe(2, Vector3f(2, 4, 6)));
    source.m_PositionCurves.push_back(position);
    PPtrCurve sprites;
    sprites.curve.PushBack(PPtrKeyframe{0, {}});
    source.m_PPtrCurves.push_back(sprites);

    AnimationClip& destination = NewClip();
    // The later time is passed first, and the result must still run from 0.5 to 1.5.
    ExtractClipFrameRange(source, destination, 1.5f, 0.5f, true);
    ASSERT_EQ(destination.m_FloatCurves.size(), 1u) << "one-key curves are dropped";
    const FloatCurve& cut = destination.m_FloatCurves[0];
    EXPECT_EQ(cut.attribute, "m_Color.a");
    EXPECT_EQ(cut.classID, 23);
    EXPECT_EQ(cut.bindingHash, 99u);
    EXPECT_EQ(cut.curve.GetPreInfinity(), kInternalWrapModeClamp);
    ASSERT_EQ(cut.curve.GetKeyCount(), 3) << "two ends and the loop key";
    // Slopes of 1 make the source value equal to its time, so the two ends read 0.5 and 1.5.
    EXPECT_NEAR(cut.curve.GetKey(0).value, 0.5f, 1e-5f);
    EXPECT_NEAR(cut.curve.GetKey(1).value, 1.5f, 1e-5f);
    // The range lasts 1 second and one sample at rate 10 lasts 0.1, which gives 1.1.
    EXPECT_NEAR(cut.curve.GetKey(2).time, 1.1f, 1e-5f) << "one sample after the end";
    EXPECT_EQ(cut.curve.GetKey(2).value, cut.curve.GetKey(0).value);
    ASSERT_EQ(destination.m_PositionCurves.size(), 1u);
    EXPECT_NEAR(destination.m_PositionCurves[0].curve.GetKey(1).value.z, source.m_PositionCurves[0].curve.EvaluateClamped(1.5f).z, 1e-4f);
    EXPECT_TRUE(destination.m_PPtrCurves.empty()) << "object-reference curves are not extracted";
}
