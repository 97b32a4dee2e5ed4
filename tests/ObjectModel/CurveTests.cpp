/*
 * Checks evaluation, key editing, stepping and transfer of float, vector and quaternion curves.
 * Small curves are built by hand with known results, while random ones are compared with a
 * reference calculation that uses no cache. A curve remembers the segment it evaluated last, so
 * several tests also look at the cached time range, where a start of INFINITY marks an empty
 * cache. The order of calls within a test matters for that reason: an earlier evaluation decides
 * what a later one finds in the cache.
 */
#include "tests/ObjectModel/MathTestSupport.h"
#include "tests/ObjectModel/MathTransferDoubles.h"

#include "Runtime/ObjectModel/Math/AnimationCurve.h"

using namespace mathtest;

namespace
{
// Slopes default to 0, which makes the curve flat at the key. An INFINITY slope turns the segment
// on that side into a step.
Keyframe Key(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// The wrap modes are the public numbers: 2 repeats, 4 mirrors back and forth, 8 clamps. Keys go
// through AddKey, which drops a key at a time already taken, so tests of damaged data use Assign
// instead.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = 8, int post = 8)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Cubic Hermite value between two keys, written from the textbook basis.
float ReferenceHermite(const Keyframe& l, const Keyframe& r, float t)
{
    // An infinite slope on either side of the segment holds the left value. The formula below
    // could not give that, since infinity times a zero weight is NaN.
    if (l.outSlope == INFINITY || r.inSlope == INFINITY)
        return l.value;
    // Slopes are per unit of time, so their weights are scaled by dx. For keys (0, 0) with
    // out-slope 2 and (2, 1) with in-slope -1, t = 1 gives s = 0.5 and weights 0.5, 0.125, 0.5 and
    // -0.125, so the value is 0 + 0.5 + 0.5 + 0.25 = 1.25.
    double dx = r.time - l.time, s = (t - l.time) / dx;
    double h00 = (1 + 2 * s) * (1 - s) * (1 - s), h10 = s * (1 - s) * (1 - s), h01 = s * s * (3 - 2 * s),
           h11 = s * s * (s - 1);
    return float(h00 * l.value + h10 * dx * l.outSlope + h01 * r.value + h11 * dx * r.inSlope);
}

float ReferenceEvaluate(const AnimationCurve& curve, float t)
{
    const auto& keys = curve.GetKeys();
    // The two early returns keep the scan below in bounds: past them, t lies strictly between the
    // first and the last key. The curve must have at least one key, and its keys must be sorted.
    if (t <= keys[0].time)
        return keys[0].value;
    if (t >= keys.Back().time)
        return keys.Back().value;
    size_t i = 1;
    while (keys[i].time <= t)
        ++i;
    return ReferenceHermite(keys[i - 1], keys[i], t);
}

AnimationCurve RandomCurve(RandomValues& random, int count)
{
    AnimationCurve curve;
    float time = random.Next(-2, 0);
    for (int i = 0; i < count; ++i)
    {
        curve.AddKey(Key(time, random.Next(-5, 5), random.Next(-3, 3), random.Next(-3, 3)));
        // The step is positive, so times keep rising and AddKey does not refuse a key as a
        // duplicate.
        time += random.Next(0.1f, 1.5f);
    }
    return curve;
}
}

TEST(CurveEvaluate, RecordLayout)
{
    // These checks run at compile time. A keyframe is time, value, in-slope and out-slope without
    // gaps, and a cache is three four-byte fields followed by four coefficients.
    static_assert(offsetof(Keyframe, outSlope) == 3 * sizeof(float));
    static_assert(offsetof(Vector3Curve::Keyframe, outSlope) == sizeof(float) + 2 * sizeof(Vector3f));
    static_assert(offsetof(AnimationCurve::Cache, coefficients) == 3 * sizeof(float));
    static_assert(sizeof(Vector3Curve::Cache) == 3 * sizeof(float) + 4 * sizeof(Vector3f));
    static_assert(offsetof(AnimationCurve, m_ClampCache) == sizeof(AnimationCurve::Cache));
    SUCCEED();
}

TEST(CurveEvaluate, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3), 0.0f);
    // An empty curve has an inverted range that no time can fall into.
    EXPECT_EQ(empty.GetRange(), std::make_pair(INFINITY, -INFINITY));
    EXPECT_EQ(empty.FindSegment(0), -1);
    EXPECT_EQ(empty.EvaluateClamped(1), 0.0f);

    // Repeat and ping-pong over a range of length zero must still give the one value, on either
    // side of the key.
    AnimationCurve single = MakeCurve({Key(1, 7, 2, 2)}, 2, 4);
    for (float t : {-100.0f, 0.0f, 1.0f, 1.5f, 1000.0f})
    {
        EXPECT_EQ(single.Evaluate(t), 7.0f);
        EXPECT_EQ(single.EvaluateClamped(t), 7.0f);
    }
}

TEST(CurveEvaluate, LinearSegmentAndClampedEnds)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.25f);

    // Past the last key the cache holds a constant segment from that key to INFINITY, which then
    // also answers for the key's own time.
    EXPECT_EQ(curve.Evaluate(5), 1.0f);
    EXPECT_EQ(curve.GetCache().time, 1.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, INFINITY);
    EXPECT_EQ(curve.Evaluate(1), 1.0f); // served by the constant segment

    EXPECT_EQ(curve.Evaluate(-2), 0.0f);
    // Before the first key the constant segment begins 1000 before the time asked for, -2 - 1000 =
    // -1002, and ends at the first key.
    EXPECT_EQ(curve.GetCache().time, -1002.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 0.0f);
}

TEST(CurveEvaluate, RepeatShiftsTheCachedSegment)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 2), Key(2, 1, -1, 0)}, 2, 2);
    // Copied before any evaluation, so its cache is filled independently of the other curve's.
    AnimationCurve fresh = curve;
    float inside = fresh.Evaluate(1);
    // The keys span 2, so time 5 is time 1 two repetitions later. The segment from 0 to 2 is
    // cached shifted by 4, as 4 to 6, and 5.5 then falls into it directly.
    EXPECT_FLOAT_EQ(curve.Evaluate(5), inside);
    EXPECT_EQ(curve.GetCache().time, 4.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 6.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5.5f), fresh.Evaluate(1.5f));
    EXPECT_EQ(curve.GetCache().time, 4.0f); // same repetition, same cache
    EXPECT_FLOAT_EQ(curve.Evaluate(-3), fresh.Evaluate(1));
    EXPECT_FLOAT_EQ(curve.Evaluate(2), fresh.Evaluate(0)); // the last key starts the next repetition
}

TEST(CurveEvaluate, PingPongMirrorsWithoutTouchingTheCache)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 2), Key(2, 1, -1, 0)}, 4, 4);
    float atOne = curve.Evaluate(1);
    // Time 1 has cached the segment from 0 to 2. Times 3 and -1 mirror to 1, and 4.5 to 0.5, so
    // none of them should move the cached range.
    AnimationCurveCacheTpl<float> before = curve.GetCache();
    EXPECT_FLOAT_EQ(curve.Evaluate(3), atOne);
    EXPECT_FLOAT_EQ(curve.Evaluate(-1), atOne);
    EXPECT_FLOAT_EQ(curve.Evaluate(4.5f), curve.Evaluate(0.5f));
    curve.Evaluate(3);
    EXPECT_EQ(curve.GetCache().time, before.time);
    EXPECT_EQ(curve.GetCache().timeEnd, before.timeEnd);
    EXPECT_EQ(curve.GetCache().index, before.index);
}

TEST(CurveEvaluate, WrapTime)
{
    struct Case
    {
        int mode;
        float time;
        float wrapped;
    } cases[] = {
        {8, -1, 0}, {8, 3, 2}, {8, 1, 1}, {2, 5, 1}, {2, -0.5f, 1.5f}, {4, 3, 1}, {4, 5, 1}, {4, -0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0, 0), Key(2, 1)}, c.mode, c.mode);
        EXPECT_FLOAT_EQ(curve.WrapTime(c.time), c.wrapped) << c.mode << " " << c.time;
    }
    // Keys sharing one time, possible only in loaded data, wrap to that time.
    AnimationCurve flat;
    Keyframe same[2] = {Key(1, 3), Key(1, 4)};
    // Assign takes the keys as they are, while AddKey would refuse the second one. The range then
    // has length zero, which wrapping must not divide by.
    flat.Assign(same, same + 2);
    flat.SetPostInfinity(2);
    EXPECT_EQ(flat.WrapTime(5), 1.0f);
    EXPECT_TRUE(std::isfinite(flat.Evaluate(5)));
}

TEST(CurveEvaluate, CachedEvaluationMatchesTheReference)
{
    RandomValues random(51);
    for (int c = 0; c < 10; ++c)
    {
        AnimationCurve curve = RandomCurve(random, 2 + c);
        AnimationCurve uncached = curve;
        auto [first, last] = curve.GetRange();
        // Rising, falling and jumping times put different demands on the cached segment: staying
        // in it, stepping to a neighbour, or searching anew.
        std::vector<float> times;
        for (int i = 0; i <= 100; ++i)
            times.push_back(first + (last - first) * i / 100.0f); // increasing
        for (int i = 100; i >= 0; --i)
            times.push_back(first + (last - first) * i / 100.0f); // decreasing
        for (int i = 0; i < 50; ++i)
            times.push_back(random.Next(first, last)); // jumping
        for (float t : times)
        {
            float expected = ReferenceEvaluate(curve, t);
            EXPECT_NEAR(curve.Evaluate(t), expected, 1e-3f) << t;
            EXPECT_NEAR(curve.EvaluateClamped(t), expected, 1e-3f) << t;
            EXPECT_NEAR(uncached.EvaluateWithoutCache(t), expected, 1e-3f) << t;
        }
    }
}

TEST(CurveEvaluate, SteppedKeysHoldTheirValue)
{
    // The first segment steps because of its left key's out-slope and the second because of its
    // right key's in-slope. Either one is enough, and the last key still shows its own value at
    // its own time.
    AnimationCurve curve = MakeCurve({Key(0, 3, 0, INFINITY), Key(1, 5, 0, 0), Key(2, 8, INFINITY, 0)});
    for (float t : {0.0f, 0.3f, 0.99f})
    {
        EXPECT_EQ(curve.Evaluate(t), 3.0f);
        EXPECT_EQ(curve.EvaluateWithoutCache(t), 3.0f);
    }
    EXPECT_EQ(curve.Evaluate(1.5f), 5.0f); // stepped by the right key's in-slope
    EXPECT_EQ(curve.Evaluate(2), 8.0f);
    EXPECT_EQ(curve.EvaluateClamped(0.5f), 3.0f);
}

TEST(CurveEvaluate, TinySegmentUsesTheMinimumSpan)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(0.00001f, 1)});
    curve.Evaluate(0.000005f);
    const auto& cache = curve.GetCache();
    // The keys are 0.00001 apart, but the coefficients are computed as if they were 0.0001 apart.
    // With a rise of 1 and flat slopes the cubic term is -2/dx^3 and the quadratic one 3/dx^2.
    float dx = 0.0001f, k = 1.0f / (dx * dx);
    EXPECT_FLOAT_EQ(cache.coefficients[0], -2.0f * k / dx);
    EXPECT_FLOAT_EQ(cache.coefficients[1], 3.0f * k);
    EXPECT_EQ(cache.coefficients[2], 0.0f);
    EXPECT_EQ(cache.coefficients[3], 0.0f);
}

TEST(CurveKeys, AddKeyKeepsTimeOrderAndRejectsEqualTimes)
{
    AnimationCurve curve;
    // AddKey returns the index where the key landed, or -1 for a time already taken. Values are
    // ten times the key's time, so the loop can check the order by index.
    EXPECT_EQ(curve.AddKey(Key(1, 10)), 0);
    EXPECT_EQ(curve.AddKey(Key(3, 30)), 1);
    EXPECT_EQ(curve.AddKey(Key(2, 20)), 1);
    EXPECT_EQ(curve.AddKey(Key(0, 0)), 0);
    EXPECT_EQ(curve.AddKey(Key(2, 99)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.GetKey(i).value, i * 10.0f);

    curve.Evaluate(1.5f);
    // Adding a key must drop both caches, or the next evaluation could use a segment that the new
    // key has changed.
    curve.AddKey(Key(5, 50)); // invalidates
    EXPECT_EQ(curve.GetCache().time, INFINITY);
    EXPECT_EQ(curve.GetClampCache().time, INFINITY);
}

TEST(CurveKeys, FindSegment)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0)});
    struct Case
    {
        float time;
        int segment;
    } cases[] = {{-1, -1}, {0, -1}, {0.5f, 0}, {1, 0}, {1.01f, 1}, {2, 1}, {2.5f, 2}, {3, -1}, {4, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(curve.FindSegment(c.time), c.segment) << c.time;
}

TEST(CurveKeys, ScaleTimeAndWrapModes)
{
    AnimationCurve curve = MakeCurve({Key(1, 0, 4, -2), Key(3, 1, 6, 8)});
    curve.Evaluate(2);
    // Stretching time by 2 doubles the key times and halves the slopes, so the curve keeps its
    // shape: an in-slope of 4 becomes 2.
    curve.ScaleTime(2);
    EXPECT_EQ(curve.GetKey(0).time, 2.0f);
    EXPECT_EQ(curve.GetKey(1).time, 6.0f);
    EXPECT_EQ(curve.GetKey(0).inSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, -1.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, 4.0f);
    EXPECT_EQ(curve.GetCache().time, INFINITY);

    struct Case
    {
        int publicMode;
        InternalWrapMode internal;
    } modes[] = {{2, kInternalWrapModeRepeat}, {4, kInternalWrapModePingPong}, {8, kInternalWrapModeClamp},
                 {0, kInternalWrapModeClamp},  {1, kInternalWrapModeClamp},    {-3, kInternalWrapModeClamp}};
    for (const Case& c : modes)
    {
        // Fills the cache again, so the check after the mode change shows that the setter dropped
        // it.
        curve.Evaluate(3);
        curve.SetPreInfinity(c.publicMode);
        EXPECT_EQ(curve.GetPreInfinity(), c.internal);
        EXPECT_EQ(curve.GetCache().time, INFINITY);
        curve.SetPostInfinity(c.publicMode);
        EXPECT_EQ(curve.GetPostInfinity(), c.internal);
    }
}

TEST(CurveKeys, SegmentSearchProbesNeighboursThenSearches)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0), Key(4, 0), Key(5, 0), Key(6, 0)});
    AnimationCurve::Cache cache;
    cache.Invalidate();
    struct Case
    {
        int hint;
        float time;
        int left, right;
    } cases[] = {
        {0, 0.5f, 0, 1}, {0, 2.5f, 2, 3},  {0, 5.5f, 5, 6}, {4, 1.5f, 1, 2}, {4, 4.0f, 4, 5},
        {-1, 3.5f, 3, 4}, {99, 3.5f, 3, 4}, {0, 6.0f, 6, 6}, {3, -1.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The index is only a hint for where to look first. Values outside the keys, such as -1
        // and 99, must lead to the same segment as a good one.
        cache.index = c.hint;
        // No case expects -7, so an output that was not written shows up. Times at or after the
        // last key, or before the first, give the same index twice.
        int left = -7, right = -7;
        curve.FindIndexForSampling(cache, c.time, left, right);
        EXPECT_EQ(left, c.left) << c.hint << " " << c.time;
        EXPECT_EQ(right, c.right) << c.hint << " " << c.time;
    }
}

TEST(CurveSteps, SteppedValueAndCoefficientPerCurveKind)
{
    Keyframe l = Key(0, 1, 0, INFINITY), r = Key(1, 2);
    // The value 9 marks an output left alone. Both functions write when a slope is infinite and
    // otherwise keep what is there.
    float value = 9, coefficient = 9;
    AnimationCurve::ApplySteppedValue(l, r, value);
    AnimationCurve::ApplySteppedCoefficient(l, r, coefficient);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(coefficient, INFINITY);
    value = coefficient = 9;
    AnimationCurve::ApplySteppedValue(r, r, value);
    AnimationCurve::ApplySteppedCoefficient(r, r, coefficient);
    EXPECT_EQ(value, 9.0f);
    EXPECT_EQ(coefficient, 9.0f);

    Vector3Curve::Keyframe vl(0, Vector3f(1, 2, 3)), vr(1, Vector3f(4, 5, 6));
    // Y steps through the left key and z through the right one. X has finite slopes, so it keeps
    // its 7.
    vl.outSlope = Vector3f(0, INFINITY, 0);
    vr.inSlope = Vector3f(0, 0, INFINITY);
    Vector3f v(7, 7, 7), vc(7, 7, 7);
    Vector3Curve::ApplySteppedValue(vl, vr, v);
    Vector3Curve::ApplySteppedCoefficient(vl, vr, vc);
    EXPECT_EQ(v, Vector3f(7, 2, 3));
    EXPECT_EQ(vc, Vector3f(7, INFINITY, INFINITY));

    QuaternionCurve::Keyframe ql(0, Quaternionf(1, 2, 3, 4)), qr(1, Quaternionf(5, 6, 7, 8));
    // One infinite component makes the whole rotation take the left value, but the coefficient is
    // replaced in that component alone.
    ql.outSlope = Quaternionf(0, 0, INFINITY, 0);
    Quaternionf q(9, 9, 9, 9), qc(9, 9, 9, 9);
    QuaternionCurve::ApplySteppedValue(ql, qr, q);
    QuaternionCurve::ApplySteppedCoefficient(ql, qr, qc);
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4)); // the whole rotation steps
    EXPECT_EQ(qc, Quaternionf(9, 9, INFINITY, 9));
}

TEST(CurveKinds, VectorCurveStepsPerComponent)
{
    Vector3Curve curve;
    Vector3Curve::Keyframe a(0, Vector3f(0, 0, 0)), b(2, Vector3f(2, 4, 6));
    // Only y steps. X and z have slopes equal to their rise over the 2 units of time, so they run
    // straight to 1 and 3 at the middle.
    a.outSlope = Vector3f(1, INFINITY, 3);
    b.inSlope = Vector3f(1, 2, 3);
    curve.AddKey(a);
    curve.AddKey(b);
    Vector3f mid = curve.EvaluateClamped(1);
    EXPECT_FLOAT_EQ(mid.x, 1.0f);
    EXPECT_EQ(mid.y, 0.0f); // stepped
    EXPECT_FLOAT_EQ(mid.z, 3.0f);
    EXPECT_EQ(curve.EvaluateClamped(10), Vector3f(2, 4, 6));
    EXPECT_EQ(curve.EvaluateClamped(-10), Vector3f(0, 0, 0));
    EXPECT_EQ(curve.AddKey(a), -1);
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 2.0f));
}

TEST(CurveKinds, QuaternionCurveStepsAsAWholeAndIsNotNormalised)
{
    QuaternionCurve curve;
    QuaternionCurve::Keyframe a(0, Quaternionf(0, 0, 0, 1)), b(1, Quaternionf(0, 1, 0, 0));
    curve.AddKey(a);
    curve.AddKey(b);
    Quaternionf mid = curve.EvaluateClamped(0.5f);
    EXPECT_FLOAT_EQ(mid.y, 0.5f);
    EXPECT_FLOAT_EQ(mid.w, 0.5f);
    // Halfway, the components are (0, 0.5, 0, 0.5), of length about 0.71. A caller that needs a
    // unit rotation has to normalise the result itself.
    EXPECT_LT(Magnitude(mid), 0.99f);

    QuaternionCurve stepped;
    a.outSlope = Quaternionf(INFINITY, 0, 0, 0);
    stepped.AddKey(a);
    stepped.AddKey(b);
    EXPECT_EQ(stepped.EvaluateClamped(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(stepped.EvaluateClamped(1), Quaternionf(0, 1, 0, 0));
}

TEST(CurveTransfer, FieldsAndBinaryRoundTrip)
{
    AnimationCurve curve = MakeCurve({Key(0, 1, 2, 3), Key(1, 4, 5, 6)}, 2, 4);
    FieldRecorder recorder;
    recorder.Transfer(curve, "curve");
    std::vector<std::string> expected = {
        "curve : AnimationCurve",       "curve/version 2",          "curve/m_Curve",
        "curve/m_Curve/data : Keyframe", "curve/m_Curve/data/time",  "curve/m_Curve/data/value",
        "curve/m_Curve/data/inSlope",   "curve/m_Curve/data/outSlope", "curve/m_PreInfinity",
        "curve/m_PostInfinity",
    };
    EXPECT_EQ(recorder.Fields(), expected);

    ByteWriter writer;
    writer.Transfer(curve, "curve");
    // Four bytes of key count, two keys of four floats each and two wrap modes make 44 bytes. The
    // first mode therefore starts at 4 + 32 = 36.
    EXPECT_EQ(writer.Bytes().size(), 4 + 2 * 16 + 4 + 4u);
    int32_t storedPre;
    std::memcpy(&storedPre, writer.Bytes().data() + 36, 4);
    EXPECT_EQ(storedPre, kInternalWrapModeRepeat); // the internal mode is what files hold

    AnimationCurve loaded;
    loaded.Evaluate(0); // fills the cache, which loading must drop
    ByteReader reader(writer.Bytes());
    reader.Transfer(loaded, "curve");
    EXPECT_FALSE(reader.IsShort());
    ASSERT_EQ(loaded.GetKeyCount(), 2);
    EXPECT_EQ(loaded.GetKey(1).outSlope, 6.0f);
    EXPECT_EQ(loaded.GetPreInfinity(), kInternalWrapModeRepeat);
    EXPECT_EQ(loaded.GetPostInfinity(), kInternalWrapModePingPong);
    EXPECT_EQ(loaded.GetCache().time, INFINITY);
    EXPECT_FLOAT_EQ(loaded.Evaluate(0.3f), curve.Evaluate(0.3f));

    Vector3Curve vectors;
    FieldRecorder vectorRecorder;
    vectorRecorder.Transfer(vectors, "v");
    EXPECT_EQ(vectorRecorder.Fields()[5], "v/m_Curve/data/value : Vector3f");
}

TEST(CurveTransfer, LoadedCurvesWithBadKeysStayInBounds)
{
    // Unsorted keys and a wrap mode outside the known ones, as a damaged file could hold.
    AnimationCurve curve;
    Keyframe keys[3] = {Key(2, 1), Key(0, 2), Key(1, 3)};
    curve.Assign(keys, keys + 3);
    // Written directly, because the setters turn unknown modes into clamp and such a value would
    // never reach the evaluation.
    curve.m_PreInfinity = 77;
    curve.m_PostInfinity = 1;
    // No value is expected here, since unsorted keys define none. The calls just have to return
    // for each time, NaN and the infinities included.
    for (float t : {-5.0f, 0.0f, 0.5f, 1.5f, 3.0f, 10.0f, NAN, INFINITY, -INFINITY})
    {
        curve.Evaluate(t);
        curve.EvaluateClamped(t);
        curve.EvaluateWithoutCache(t);
    }
    SUCCEED();
}
