// A sampled clip's floats written into the generic values with the flags of what it drives, its
// start and stop values, values made additive, the loop blend of values and the union of masks.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/ClipValues.h"
#include "Runtime/Animation/corvalt/animation/ValueMasks.h"
#include "tests/Animation/RotationTestMath.h"
#include "tests/Animation/ValueStoreSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{

// Two values of each type; the map arrays index the clip output below.
struct ClipValueFixture
{
    // Comes first because the references below are made from it, and members are initialised in
    // the order they are declared.
    ValueShape shape{2, 2, 2, 2, 2, 1};
    ValueArray& defaults = shape.NewValues();
    ValueArray& out = shape.NewValues();
    ValueArrayMask& mask = shape.NewMask();
    std::vector<float> clipOutput;
    // An entry is the first clip curve of its value, or -1 for a value the clip does not drive.
    int16_t positions[2] = {-1, -1}, quaternions[2] = {-1, -1}, scales[2] = {-1, -1}, floats[2] = {-1, -1},
            ints[2] = {-1, -1};
    int32_t table[4] = {10, 20, 30, 40};
    // The map refers to the arrays above rather than copying them, so a test may set an entry
    // after construction and WriteClipValues sees it.
    ClipBindingMap map;

    ClipValueFixture()
    {
        for (uint32_t i = 0; i < 2; ++i)
        {
            // The fourth components, 9 here and 7 in the scales, mark a default copied whole: a
            // position or scale taken from curves gets 0 or 1 there.
            defaults.m_PositionValues[i] = {5, 6, 7, 9};
            defaults.m_QuaternionValues[i] = AxisAngle(0, 1, 0, 0.3f);
            defaults.m_ScaleValues[i] = {2, 2, 2, 7};
            defaults.m_FloatValues[i] = -4;
            defaults.m_IntValues[i] = 77;
        }
        // Curve c holds c + 0.5, so a float read from the wrong curve cannot match: a position
        // mapped to 13 must be 13.5, 14.5, 15.5.
        for (uint32_t c = 0; c < 16; ++c)
            clipOutput.push_back(0.5f + float(c));
        map = {positions, quaternions, scales, floats, ints, table, 4, uint32_t(clipOutput.size())};
    }
};
} // namespace

TEST(ClipValues, EachValueTakesItsCurvesOrItsDefault)
{
    struct Case
    {
        int16_t position, quaternion, scale, value, integer;
        float integerCurve; // the value the integer curve samples
        int32_t expectedInteger;
        const char* why;
    };
    // A value is driven when its index is not negative and all its components fit in the 16
    // curves. Position 13 just fits, 13 + 3 = 16; position 14 and quaternion 13 need 17 and fall
    // back to their defaults. Integer samples are cut to whole numbers to index the table, so 2.9
    // gives 30.
    const Case cases[] = {
        {-1, -1, -1, -1, -1, 0, 0, "a clip driving nothing"},
        {0, 3, 7, 10, 11, 2.9f, 30, "every type driven; 2.9 reads entry 2"},
        {13, 12, 1, 0, 11, -1.0f, 10, "a negative integer value reads entry 0"},
        {2, -1, 4, -1, 11, 3.0f, 40, "the last entry"},
        {-1, 0, -1, 15, 11, 4.0f, 0, "a value past the table reads 0"},
        {14, 13, 14, 16, -1, 0, 0, "components past the sampled curves drive nothing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ClipValueFixture f;
        f.positions[0] = c.position;
        f.quaternions[1] = c.quaternion;
        f.scales[0] = c.scale;
        f.floats[1] = c.value;
        f.ints[0] = c.integer;
        if (c.integer >= 0)
            f.clipOutput[size_t(c.integer)] = c.integerCurve;
        f.out.m_BoolValues[0] = true;
        // Flags start set, so the checks also prove that an undriven value has its flag cleared.
        SetMask(f.mask, true);
        WriteClipValues(f.defaults, f.clipOutput.data(), f.map, 4, f.out, f.mask);
        const std::vector<float>& v = f.clipOutput;
        const bool position = c.position >= 0 && c.position + 3 <= 16;
        const bool quaternion = c.quaternion >= 0 && c.quaternion + 4 <= 16;
        const bool scale = c.scale >= 0 && c.scale + 3 <= 16;
        const bool value = c.value >= 0 && c.value < 16;
        const bool integer = c.integer >= 0;
        EXPECT_EQ(f.mask.m_PositionValues[0], position);
        EXPECT_EQ(f.mask.m_QuaternionValues[1], quaternion);
        EXPECT_EQ(f.mask.m_ScaleValues[0], scale);
        EXPECT_EQ(f.mask.m_FloatValues[1], value);
        EXPECT_EQ(f.mask.m_IntValues[0], integer);
        EXPECT_FALSE(f.mask.m_PositionValues[1] || f.mask.m_QuaternionValues[0] || f.mask.m_ScaleValues[1] ||
                     f.mask.m_FloatValues[0] || f.mask.m_IntValues[1]);
        // An index of -1 becomes a huge size here, but the conditionals below read the curves only
        // when the value is driven, so it is not used.
        const size_t p = size_t(c.position), q = size_t(c.quaternion), s = size_t(c.scale);
        const float4 expectedPosition =
            position ? float4{v[p], v[p + 1], v[p + 2], 0} : f.defaults.m_PositionValues[0];
        const float4 expectedRotation =
            quaternion ? float4{v[q], v[q + 1], v[q + 2], v[q + 3]} : f.defaults.m_QuaternionValues[1];
        const float4 expectedScale =
            scale ? float4{v[s], v[s + 1], v[s + 2], 1} : f.defaults.m_ScaleValues[0];
        EXPECT_EQ(f.out.m_PositionValues[0], expectedPosition);
        EXPECT_EQ(f.out.m_QuaternionValues[1], expectedRotation);
        EXPECT_EQ(f.out.m_ScaleValues[0], expectedScale);
        EXPECT_EQ(f.out.m_FloatValues[1], value ? v[size_t(c.value)] : f.defaults.m_FloatValues[1]);
        // A table index past the end gives 0 while the flag stays set; an undriven integer gives
        // the default 77.
        EXPECT_EQ(f.out.m_IntValues[0], integer ? c.expectedInteger : 77);
        EXPECT_EQ(f.out.m_PositionValues[1], f.defaults.m_PositionValues[1]);
        EXPECT_EQ(f.out.m_IntValues[1], 77);
        EXPECT_TRUE(f.out.m_BoolValues[0]) << "bools are not written";
    }
}

TEST(ClipValues, StartAndStopValuesComeFromTheCurveDeltas)
{
    ClipValueFixture f;
    memory::ChainedAllocator blob;
    BlobTransferScope scope(&blob, 0, "built");
    ClipMuscleConstant* clip = scope.Create<ClipMuscleConstant>();
    clip->m_ValueArrayDelta.Allocate(16);
    // Start and stop differ in each curve: curve 4 starts at 4 and stops at -4.5, so swapping the
    // two shows up.
    for (uint32_t c = 0; c < 16; ++c)
        clip->m_ValueArrayDelta[c] = {float(c), -float(c) - 0.5f};
    f.positions[0] = 1;
    f.quaternions[0] = 4;
    f.scales[1] = 8;
    f.floats[0] = 12;
    f.ints[0] = 13;
    f.positions[1] = 0; // mapped but not flagged: keeps what it held
    ValueArray& start = f.shape.NewValues();
    ValueArray& stop = f.shape.NewValues();
    ValueArrayMask& flags = f.shape.NewMask();
    flags.m_PositionValues[0] = flags.m_QuaternionValues[0] = flags.m_ScaleValues[1] =
        flags.m_FloatValues[0] = true;
    // Mapped and flagged like the others, yet both sides must keep the 5 set below.
    flags.m_IntValues[0] = true;
    start.m_PositionValues[1] = stop.m_PositionValues[1] = {3, 3, 3, 3};
    start.m_IntValues[0] = stop.m_IntValues[0] = 5;
    WriteClipStartStopValues(*clip, f.map, flags, start, stop);
    // Builds the expected value from the deltas, with 0 in components not asked for: from(1, 3,
    // true) is {1, 2, 3, 0} and from(1, 3, false) is {-1.5, -2.5, -3.5, 0}. A scale therefore ends
    // in 0 here, where a sampled one ends in 1.
    auto from = [](int first, int components, bool atStart)
    {
        float c[4] = {};
        for (int k = 0; k < components; ++k)
            c[k] = atStart ? float(first + k) : -float(first + k) - 0.5f;
        return float4{c[0], c[1], c[2], c[3]};
    };
    for (bool atStart : {true, false})
    {
        const ValueArray& got = atStart ? start : stop;
        EXPECT_EQ(got.m_PositionValues[0], from(1, 3, atStart));
        EXPECT_EQ(got.m_QuaternionValues[0], from(4, 4, atStart));
        EXPECT_EQ(got.m_ScaleValues[1], from(8, 3, atStart));
        EXPECT_EQ(got.m_FloatValues[0], from(12, 1, atStart).x);
        EXPECT_EQ(got.m_PositionValues[1], (float4{3, 3, 3, 3}));
        // This scale is neither set by the test nor flagged, and must read as ones after the call.
        EXPECT_EQ(got.m_ScaleValues[0], (float4{1, 1, 1, 1}));
        EXPECT_EQ(got.m_IntValues[0], 5) << "integers have no start and stop";
    }
}

TEST(ClipValues, AdditiveValuesAreRelativeToTheStart)
{
    struct Case
    {
        float4 startPosition, position;
        float4 startRotation, rotation;
        float startFloat, value;
        const char* why;
    };
    const Case cases[] = {
        {{1, 2, 3, 0},
         {1, 2, 3, 0},
         AxisAngle(0, 1, 0, 0.8f),
         AxisAngle(0, 1, 0, 0.8f),
         2.5f,
         2.5f,
         "a value equal to its start"},
        {{1, 2, 3, 0},
         {0, 0, 5, 0},
         AxisAngle(1, 0, 0, 0.5f),
         AxisAngle(0, 0, 1, 1.2f),
         -1,
         3,
         "differences"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ClipValueFixture f;
        ValueArray& start = f.shape.NewValues();
        ValueArray& values = f.shape.NewValues();
        SetMask(f.mask, false);
        f.mask.m_PositionValues[0] = f.mask.m_QuaternionValues[0] = f.mask.m_ScaleValues[0] = true;
        f.mask.m_FloatValues[0] = true;
        start.m_PositionValues[0] = c.startPosition;
        values.m_PositionValues[0] = c.position;
        start.m_QuaternionValues[0] = c.startRotation;
        values.m_QuaternionValues[0] = c.rotation;
        start.m_ScaleValues[0] = {2, 2, 2, 0};
        values.m_ScaleValues[0] = {2, 3, 2, 0};
        start.m_FloatValues[0] = c.startFloat;
        values.m_FloatValues[0] = c.value;
        values.m_PositionValues[1] = {9, 9, 9, 9}; // unflagged
        start.m_PositionValues[1] = {1, 1, 1, 1};
        // The values are changed in place, so the expectations are worked out from the case: the
        // second gives position {-1, -2, 2, 0} and float 4.
        MakeValuesAdditive(start, values, f.mask);
        ExpectNear4(values.m_PositionValues[0], c.position - c.startPosition);
        // The start's inverse multiplies from the left. The second case has turns about x and
        // about z, which do not commute, so the reverse order would fail.
        ExpectNear4(values.m_QuaternionValues[0], Unit(Hamilton(Conjugate(c.startRotation), c.rotation)));
        // Scales are made relative by subtraction, not division: 3 against 2 leaves 1, not 1.5.
        ExpectNear4(values.m_ScaleValues[0], {0, 1, 0, 0});
        EXPECT_FLOAT_EQ(values.m_FloatValues[0], c.value - c.startFloat);
        EXPECT_EQ(values.m_PositionValues[1], (float4{9, 9, 9, 9}));
    }
}

TEST(ClipValues, LoopBlendShiftsValuesTowardsTheStart)
{
    const float4 startPosition{1, 0, 2, 0}, stopPosition{3, 1, -2, 0};
    const float4 startRotation = AxisAngle(0, 1, 0, 0.2f), stopRotation = AxisAngle(0, 1, 0, 1.4f);
    struct Case
    {
        float t;
        bool valueAtStop;
        const char* why;
    };
    // At 1.0 the sampled value is the stop value itself, so the blend must land on the start; the
    // other cases use values that are neither.
    const Case cases[] = {{1.0f, true, "the last frame lines up with the first"},
                          {0.5f, false, "half way moves by half the difference"},
                          {0.0f, false, "nothing changes at the start"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ClipValueFixture f;
        ValueArray& start = f.shape.NewValues();
        ValueArray& stop = f.shape.NewValues();
        ValueArray& values = f.shape.NewValues();
        SetMask(f.mask, true);
        start.m_PositionValues[0] = startPosition;
        stop.m_PositionValues[0] = stopPosition;
        start.m_QuaternionValues[0] = startRotation;
        stop.m_QuaternionValues[0] = stopRotation;
        start.m_ScaleValues[0] = {1, 1, 1, 0};
        stop.m_ScaleValues[0] = {2, 1, 3, 0};
        start.m_FloatValues[0] = 4;
        stop.m_FloatValues[0] = 10;
        const float4 position = c.valueAtStop ? stopPosition : float4{0.5f, 0.5f, 0.5f, 0};
        // Turns about x while start and stop turn about y, so the side on which the blend is
        // multiplied matters.
        const float4 rotation = c.valueAtStop ? stopRotation : AxisAngle(1, 0, 0, 0.6f);
        const float4 scale = c.valueAtStop ? float4{2, 1, 3, 0} : float4{1, 2, 1, 0};
        const float value = c.valueAtStop ? 10.0f : 7.0f;
        values.m_PositionValues[0] = position;
        values.m_QuaternionValues[0] = rotation;
        values.m_ScaleValues[0] = scale;
        values.m_FloatValues[0] = value;
        ApplyValueLoopBlend(start, stop, values, c.t, f.mask);
        // This is the turn that takes the stop rotation to the start: stop times it gives start
        // back. It is multiplied on the right of the value.
        const float4 difference = Hamilton(Conjugate(stopRotation), startRotation);
        // The weight scales x, y and z, leaves w alone and then normalises. This is not an even
        // slerp, which would give a different rotation at 0.5.
        const float4 weighted =
            Unit({difference.x * c.t, difference.y * c.t, difference.z * c.t, difference.w});
        // At 0.5 the shift is {-1, -0.5, 2, 0}, which takes {0.5, 0.5, 0.5, 0} to {-0.5, 0, 2.5,
        // 0}.
        ExpectNear4(values.m_PositionValues[0], position + (startPosition - stopPosition) * c.t);
        ExpectSameRotation(values.m_QuaternionValues[0], Unit(Hamilton(rotation, weighted)));
        ExpectNear4(values.m_ScaleValues[0], scale + (float4{1, 1, 1, 0} - float4{2, 1, 3, 0}) * c.t);
        EXPECT_FLOAT_EQ(values.m_FloatValues[0], value + (4 - 10) * c.t);
        if (c.valueAtStop)
        {
            ExpectNear4(values.m_PositionValues[0], startPosition);
            ExpectSameRotation(values.m_QuaternionValues[0], startRotation);
            EXPECT_FLOAT_EQ(values.m_FloatValues[0], 4);
        }
    }
}

TEST(ClipValues, WeightingARotationRunsFromIdentityToItself)
{
    // The axis is already of unit length: 0.36 + 0.64 = 1.
    const float4 q = AxisAngle(0.6f, 0.8f, 0, 1.1f);
    for (float w : {0.0f, 0.25f, 1.0f})
    {
        ExpectNear4(WeightQuaternion(q, w), Unit({q.x * w, q.y * w, q.z * w, q.w}));
    }
    // With x, y and z scaled to 0, normalising w leaves the identity; it comes out as +1 because
    // q's w is positive.
    ExpectNear4(WeightQuaternion(q, 0), {0, 0, 0, 1});
    ExpectNear4(WeightQuaternion(q, 1), q);
}

TEST(ClipValues, TheUnionOfMasksNeverClearsAFlag)
{
    ValueShape shape{2, 2, 2, 2, 2, 1};
    ValueArrayMask& accumulated = shape.NewMask();
    ValueArrayMask& clip = shape.NewMask();
    // Integer 0 is flagged on both sides and the other flags on one side, so the union is told
    // apart from an exclusive or, which would clear it.
    accumulated.m_PositionValues[0] = accumulated.m_FloatValues[1] = accumulated.m_IntValues[0] = true;
    clip.m_PositionValues[1] = clip.m_QuaternionValues[0] = clip.m_ScaleValues[1] = clip.m_IntValues[0] =
        true;
    OrMask(accumulated, clip);
    // Rows follow the order of the sections below: integers, floats, positions, quaternions,
    // scales.
    const bool expected[5][2] = {{true, false}, {false, true}, {true, true}, {true, false}, {false, true}};
    const BlobArray<bool>* sections[5] = {&accumulated.m_IntValues, &accumulated.m_FloatValues,
                                          &accumulated.m_PositionValues, &accumulated.m_QuaternionValues,
                                          &accumulated.m_ScaleValues};
    for (uint32_t s = 0; s < 5; ++s)
        for (uint32_t i = 0; i < 2; ++i)
            EXPECT_EQ((*sections[s])[i], expected[s][i]) << "section " << s << " value " << i;
}
