// The managed vectors and Mathf: the formulas' results in single precision, the float rules at NaN,
// infinities and huge values, the indexers' refusals and the equality pairs (== with a tolerance,
// Equals exact with NaN equal to itself).

#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Math/Vector4.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// Calls the managed math functions directly from C++ and compares the results with values worked
// out beside the calls. Exact comparison is used where the arithmetic has one right answer, bit
// comparison where the sign of zero or the last bit matters, and a tolerance elsewhere.
// Object-level equality and hashing go through boxes, and refusals are observed as the exception
// names that ThrownBy returns. The fixture starts the bridge before each test, and the tests share
// no values with one another.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Boxes a copy under the managed class that belongs to T, so that Equals and GetHashCode can be
// called as on an object. Boxing the same value twice gives two objects, so their equality rests
// on content.
template <class T> tavrec::vm::ManagedObject* BoxedMath(T value)
{
    return static_cast<tavrec::vm::ManagedObject*>(
        tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<T>(), &value));
}

// The managed constructors are Ctor members, so values are made as aggregates.
Vector2 V2(float x, float y) { return {x, y}; }
Vector3 V3(float x, float y, float z) { return {x, y, z}; }
Vector4 V4(float x, float y, float z, float w) { return {x, y, z, w}; }

// Unlike ==, this tells 0 from -0 and accepts a NaN with the same payload.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

class MathTypeTest : public ::testing::Test
{
protected:
    void SetUp() override { StartBridgeForTests(); }
};

TEST_F(MathTypeTest, MagnitudeNormaliseAndAngle)
{
    // 3-4-5 triangles have an exact root, so no tolerance is needed.
    EXPECT_EQ(V3(3, 4, 0).get_magnitude(), 5.0f);
    EXPECT_EQ(V2(3, 4).get_magnitude(), 5.0f);
    EXPECT_EQ(Vector4::SqrMagnitude(V4(1, 2, 3, 4)), 30.0f);
    // Strictly above 1e-5 normalises; a vector of exactly that length gives zero.
    for (float length : {0.000005f, 1e-5f})
    {
        const Vector3 normal = Vector3::Normalize(V3(length, 0, 0));
        EXPECT_TRUE(normal.x == 0 && normal.y == 0 && normal.z == 0) << length;
    }
    // Just above the threshold, where dividing the length by itself gives exactly 1.
    EXPECT_EQ(Vector3::Normalize(V3(2e-5f, 0, 0)).x, 1.0f);
    // Three divisions, not a multiplication by the reciprocal.
    Vector3 v{1, 2, 3};
    const float m = std::sqrt(14.0f);
    const Vector3 n = v.get_normalized();
    // Multiplying by a rounded reciprocal can differ in the last bit, which a tolerance would
    // hide.
    EXPECT_TRUE(SameBits(n.x, 1 / m) && SameBits(n.y, 2 / m) && SameBits(n.z, 3 / m));
    Vector3 inPlace = v;
    // The instance form changes the vector it is called on, hence the copy; get_normalized
    // returned a new one.
    inPlace.Normalize();
    EXPECT_TRUE(SameBits(inPlace.y, n.y));
    // A NaN component divides through.
    EXPECT_TRUE(std::isnan(Vector3::Normalize(V3(kNaN, 1, 0)).y));

    // A zero vector has no direction. The answer is that of a dot product of 0, whose arc cosine
    // is 90 degrees.
    EXPECT_EQ(Vector3::Angle(V3(1, 0, 0), V3(0, 0, 0)), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(V3(1, 0, 0), V3(-2, 0, 0)), 180.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(V3(1, 0, 0), V3(0, 5, 0)), 90.0f);
    // NaN does not come through here. The result fits a cosine clamped to [-1, 1] with NaN going
    // to the lower end, as in the Clamp rows further down: the arc cosine of -1 is 180 degrees.
    EXPECT_FLOAT_EQ(Vector3::Angle(V3(1, 0, 0), V3(kNaN, 0, 0)), 180.0f);
    EXPECT_EQ(Vector3::Distance(V3(1, 1, 1), V3(1, 4, 5)), 5.0f);
    // (1, 0, 0) x (0, 1, 0) is (0, 0, 1); swapped operands would give the opposite sign.
    const Vector3 cross = Vector3::Cross(Vector3::get_right(), Vector3::get_up());
    EXPECT_TRUE(Vector3::op_Equality(cross, Vector3::get_forward()));
}

TEST_F(MathTypeTest, EqualityIsApproximateAndEqualsExact)
{
    // Floats near 2 are about 2.4e-7 apart, so b.y really is another number, some 1e-6 away. The
    // operator accepts that gap and refuses the 1e-4 one below.
    const Vector2 a{1, 2}, b{1, 2.000001f};
    EXPECT_TRUE(Vector2::op_Equality(a, b));
    EXPECT_FALSE(Vector2::op_Inequality(a, b));
    EXPECT_FALSE(BoxedMath(a)->Equals(BoxedMath(b)));
    EXPECT_TRUE(BoxedMath(a)->Equals(BoxedMath(a)));
    EXPECT_FALSE(Vector2::op_Equality(a, V2(1, 2.0001f)));

    // NaN: unequal to itself under ==, Equals to itself.
    const Vector3 nan{kNaN, 0, 0};
    // Comparisons with NaN are false, so equality fails even for one and the same value, and
    // inequality must be its exact negation.
    EXPECT_FALSE(Vector3::op_Equality(nan, nan));
    EXPECT_TRUE(Vector3::op_Inequality(nan, nan));
    EXPECT_TRUE(BoxedMath(nan)->Equals(BoxedMath(nan)));
    const Vector4 nan4{0, 0, 0, kNaN};
    EXPECT_FALSE(Vector4::op_Equality(nan4, nan4));
    EXPECT_TRUE(BoxedMath(nan4)->Equals(BoxedMath(nan4)));
    // Another boxed type, and null, are never equal.
    EXPECT_FALSE(BoxedMath(V3(1, 2, 0))->Equals(BoxedMath(V2(1, 2))));
    EXPECT_FALSE(BoxedMath(V3(1, 2, 0))->Equals(nullptr));

    // The hashes' formulas (both zeros hash alike, as Single's hash does).
    const auto bits = [](float f) { int32_t i; std::memcpy(&i, &f, 4); return i; };
    // The shift goes through uint32_t so that bits leaving the top are dropped. 2.0f is
    // 0x40000000, which becomes 0 when shifted by 2, and the hash is 0x3F800000, the bits of 1.0f.
    EXPECT_EQ(BoxedMath(V2(1, 2))->GetHashCode(), bits(1) ^ int32_t(uint32_t(bits(2)) << 2));
    // A negative z shows that the right shift keeps the sign: -3.0f is 0xC0400000 and becomes
    // 0xF0100000, where an unsigned shift would give 0x30100000.
    EXPECT_EQ(BoxedMath(V3(1, 2, -3))->GetHashCode(),
              bits(1) ^ int32_t(uint32_t(bits(2)) << 2) ^ (bits(-3) >> 2));
    // w is the negative one here, for the same reason: 0xC0800000 shifted by 1 is 0xE0400000.
    EXPECT_EQ(BoxedMath(V4(1, 2, 3, -4))->GetHashCode(),
              bits(1) ^ int32_t(uint32_t(bits(2)) << 2) ^ (bits(3) >> 2) ^ (bits(-4) >> 1));
    EXPECT_EQ(BoxedMath(V3(0.0f, 0, 0))->GetHashCode(), BoxedMath(V3(-0.0f, 0, 0))->GetHashCode());
}

TEST_F(MathTypeTest, IndexersRefuseOtherIndicesWithTheTypesMessage)
{
    Vector2 v2{1, 2};
    Vector3 v3{1, 2, 3};
    Vector4 v4{1, 2, 3, 4};
    EXPECT_EQ(v2.get_Item(1), 2.0f);
    EXPECT_EQ(v3.get_Item(2), 3.0f);
    EXPECT_EQ(v4.get_Item(3), 4.0f);
    v4.set_Item(0, 9);
    EXPECT_EQ(v4.x, 9.0f);
    // The two-component constructor of Vector3 sets z to 0.
    Vector3 made = V3(7, 7, 7);
    // Starting from 7 in z proves that the constructor writes the zero itself.
    made.Ctor(1, 2);
    EXPECT_TRUE(made.x == 1 && made.y == 2 && made.z == 0);
    const struct
    {
        // Held as a function so that the call runs inside ThrownBy, not while the table is built.
        // The lambdas capture the vectors by reference, so a refused setter would act on the very
        // values checked after the loop.
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { v2.get_Item(2); }, "Invalid Vector2 index!"},    {[&] { v2.set_Item(-1, 5); }, "Invalid Vector2 index!"},
        {[&] { v3.get_Item(3); }, "Invalid Vector3 index!"},    {[&] { v3.set_Item(3, 5); }, "Invalid Vector3 index!"},
        {[&] { v4.get_Item(-1); }, "Invalid Vector4 index!"},   {[&] { v4.set_Item(4, 5); }, "Invalid Vector4 index!"},
        {[&] { v3.get_Item(std::numeric_limits<int32_t>::min()); }, "Invalid Vector3 index!"},
    };
    for (const auto& row : cases)
    {
        // Fresh for each row, so text left from an earlier exception cannot satisfy the check.
        std::string message;
        EXPECT_EQ(ThrownBy(row.call, &message), "IndexOutOfRangeException") << row.message;
        EXPECT_EQ(message, row.message);
    }
    // A refused setter stores nothing.
    EXPECT_TRUE(v2.x == 1 && v2.y == 2 && v3.z == 3 && v4.w == 4);
}

TEST_F(MathTypeTest, RoundingToIntSaturatesAndNaNGivesZero)
{
    const struct
    {
        float value;
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even would
        // give 2 and -2. 2147483648 is the first float past the int range and saturates;
        // 2147483520 is the float just below it and converts exactly. The minimum is spelled
        // -2147483647 - 1 because 2147483648 does not fit an int literal.
        int32_t round, floor, ceil;
    } cases[] = {
        {2.5f, 3, 2, 3},
        {-2.5f, -3, -3, -2},
        {0.5f, 1, 0, 1},
        {-0.5f, -1, -1, 0},
        {3e9f, 2147483647, 2147483647, 2147483647},
        {-3e9f, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
        {2147483648.0f, 2147483647, 2147483647, 2147483647},
        {kInfinity, 2147483647, 2147483647, 2147483647},
        {-kInfinity, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
        {kNaN, 0, 0, 0},
        {2147483520.0f, 2147483520, 2147483520, 2147483520},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(Mathf::RoundToInt(row.value), row.round) << row.value;
        EXPECT_EQ(Mathf::FloorToInt(row.value), row.floor) << row.value;
        EXPECT_EQ(Mathf::CeilToInt(row.value), row.ceil) << row.value;
    }
    EXPECT_EQ(Mathf::Round(2.5f), 3.0f);
    EXPECT_EQ(Mathf::Round(-2.5f), -3.0f);
    // The positive counterpart of the smallest int does not exist, so the value comes back
    // unchanged and still negative.
    EXPECT_EQ(Mathf::Abs(-2147483647 - 1), -2147483647 - 1);
    EXPECT_EQ(Mathf::Abs(-5), 5);
    // Compared by bits because -0.0f == 0.0f would hold even if the sign had stayed.
    EXPECT_TRUE(SameBits(Mathf::Abs(-0.0f), 0.0f));
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // NaN counts as positive, as with a test for f < 0, which NaN fails. A test for f >= 0 would
    // give -1.
    EXPECT_EQ(Mathf::Sign(kNaN), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
}

TEST_F(MathTypeTest, ChoicesTakeTheDocumentedBranchAtNaN)
{
    const struct
    {
        const char* name;
        // The choices turn on which way a failed comparison goes. Min and Max answer the second
        // argument then, so Min(NaN, 1) is 1 but Min(1, NaN) is NaN. Clamp settles the lower bound
        // first, so 5 in [10, 0] gives 10. DeltaAngle(10, 350) is 340, more than half a turn, so
        // 360 is taken off: -20. PingPong(4, 3) has gone 1 past the end and back: 2.
        float got, expected;
    } cases[] = {
        {"Clamp min above max", Mathf::Clamp(5.0f, 10.0f, 0.0f), 10},
        {"Clamp NaN value", Mathf::Clamp(kNaN, 1.0f, 2.0f), 1},
        {"Clamp NaN min", Mathf::Clamp(5.0f, kNaN, 2.0f), kNaN},
        {"Clamp NaN max", Mathf::Clamp(5.0f, 1.0f, kNaN), kNaN},
        {"Clamp01 NaN", Mathf::Clamp01(kNaN), 0},
        {"Clamp01 above", Mathf::Clamp01(7), 1},
        {"Min NaN first", Mathf::Min(kNaN, 1.0f), 1},
        {"Min NaN second", Mathf::Min(1.0f, kNaN), kNaN},
        {"Max NaN first", Mathf::Max(kNaN, 1.0f), 1},
        {"Lerp above 1", Mathf::Lerp(0, 10, 1.5f), 10},
        {"Lerp below 0", Mathf::Lerp(0, 10, -1), 0},
        {"Lerp NaN t", Mathf::Lerp(0, 10, kNaN), 0},
        {"InverseLerp equal ends", Mathf::InverseLerp(5, 5, 7), 0},
        {"InverseLerp reversed", Mathf::InverseLerp(10, 0, 2.5f), 0.75f},
        {"InverseLerp below", Mathf::InverseLerp(0, 10, -1), 0},
        {"InverseLerp above", Mathf::InverseLerp(0, 10, 11), 1},
        {"DeltaAngle the short way", Mathf::DeltaAngle(10, 350), -20},
        {"DeltaAngle half turn", Mathf::DeltaAngle(0, 180), 180},
        {"DeltaAngle beyond a turn", Mathf::DeltaAngle(0, 540), 180},
        {"Repeat negative", Mathf::Repeat(-1, 3), 2},
        {"PingPong", Mathf::PingPong(4, 3), 2},
        {"PingPong rising", Mathf::PingPong(1, 3), 1},
        {"Log base", Mathf::Log(8, 2), 3},
        {"Log base 1", Mathf::Log(8, 1), kNaN},
        {"Log base 0", Mathf::Log(8, 0), kNaN},
        {"Pow", Mathf::Pow(2, 10), 1024},
        {"Sin", Mathf::Sin(0.5f), float(std::sin(0.5))},
        {"Acos outside", Mathf::Acos(2), kNaN},
    };
    for (const auto& row : cases)
    {
        // NaN equals nothing, itself included, so a float comparison could not confirm an expected
        // NaN.
        if (std::isnan(row.expected))
            EXPECT_TRUE(std::isnan(row.got)) << row.name << ": " << row.got;
        else
            EXPECT_FLOAT_EQ(row.got, row.expected) << row.name;
    }
    // The int overload lets the minimum win as well when the bounds are reversed.
    EXPECT_EQ(Mathf::Clamp(5, 10, 0), 10);

    // Works per component with the rule of the scalar Min: a NaN in the first operand gives way to
    // 2, a NaN in the second is taken over.
    const Vector3 min = Vector3::Min(V3(kNaN, 1, 5), V3(2, kNaN, 3));
    EXPECT_TRUE(min.x == 2 && std::isnan(min.y) && min.z == 3);
    // The factor is clamped to [0, 1], so 2 lands on the end point; a NaN factor below counts as
    // 0.
    const Vector3 lerped = Vector3::Lerp(V3(0, 0, 0), V3(10, 20, 30), 2);
    EXPECT_TRUE(lerped.x == 10 && lerped.y == 20 && lerped.z == 30);
    const Vector2 lerped2 = Vector2::Lerp(V2(0, 0), V2(10, 20), kNaN);
    EXPECT_TRUE(lerped2.x == 0 && lerped2.y == 0);
    // Division by zero follows the float rules.
    const Vector3 divided = Vector3::op_Division(V3(1, -1, 0), 0);
    EXPECT_TRUE(divided.x == kInfinity && divided.y == -kInfinity && std::isnan(divided.z));
}

TEST_F(MathTypeTest, ApproximatelyScalesWithTheLargerMagnitude)
{
    // The gap is about 5e-7 and passes, while 1e-5 at the same magnitude does not.
    EXPECT_TRUE(Mathf::Approximately(1, 1.0000005f));
    // Next to 0 a purely relative tolerance would shrink to almost nothing, so a tiny absolute
    // floor has to apply: 1e-38 falls under it, 1e-30 does not.
    EXPECT_TRUE(Mathf::Approximately(0, 1e-38f));
    EXPECT_FALSE(Mathf::Approximately(0, 1e-30f));
    EXPECT_FALSE(Mathf::Approximately(1, 1.00001f));
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
    // Infinity minus infinity is NaN, which is not below a tolerance, so equal infinities are not
    // approximately equal.
    EXPECT_FALSE(Mathf::Approximately(kInfinity, kInfinity));
}

TEST_F(MathTypeTest, ArrayMinAndMaxKeepTheFirstOfTies)
{
    auto values = tavrec::vm::ArrayOf<float>::New(3);
    // The largest value sits in the middle, so taking either the first or the last element would
    // fail.
    values->Set(0, 1);
    values->Set(1, 3);
    values->Set(2, 2);
    EXPECT_EQ(Mathf::Max(values), 3.0f);
    EXPECT_EQ(Mathf::Min(values), 1.0f);
    // An empty array answers 0 and does not throw, unlike the null array below.
    EXPECT_EQ(Mathf::Min(tavrec::vm::ArrayOf<float>::New(0)), 0.0f);
    // A NaN never wins a comparison, so an earlier value stays.
    values->Set(1, kNaN);
    // The array is now 1, NaN, 2: the NaN is passed over and 2 still replaces 1.
    EXPECT_EQ(Mathf::Max(values), 2.0f);
    EXPECT_EQ(ThrownBy([] { Mathf::Min(nullptr); }), "NullReferenceException");
}

TEST_F(MathTypeTest, SmoothDampStopsAtTheTargetWithoutNaN)
{
    // A step that would pass the target stops on it exactly, at rest.
    float velocity = 100;
    // At 100 per second, a step of 0.1 would go about 10 units while 0.1 is left. The velocity is
    // passed by reference and carries state between frames, so it must be reset too.
    EXPECT_EQ(Mathf::SmoothDamp(9.9f, 10, velocity, 1, kInfinity, 0.1f), 10.0f);
    EXPECT_EQ(velocity, 0.0f);
    // smoothTime 0 is 0.0001 (a NaN one is not raised to it): one frame all but reaches the target.
    velocity = 0;
    const float quick = Mathf::SmoothDamp(0, 10, velocity, 0, kInfinity, 1.0f / 60);
    // The velocity is read as well as written, so the comparison call needs its own, also starting
    // from 0.
    float minimumVelocity = 0;
    EXPECT_EQ(quick, Mathf::SmoothDamp(0, 10, minimumVelocity, 0.0001f, kInfinity, 1.0f / 60));
    EXPECT_GT(quick, 9.99f);
    EXPECT_LT(quick, 10.0f);
    // maxSpeed 0 holds the value where it is.
    velocity = 0;
    EXPECT_EQ(Mathf::SmoothDamp(3, 10, velocity, 0.5f, 0, 0.1f), 3.0f);
    // With no speed allowed, none may build up either, or a later frame with a higher limit would
    // start with a jump.
    EXPECT_EQ(velocity, 0.0f);
    // Approaches from below without passing, with a positive velocity.
    velocity = 0;
    const float step = Mathf::SmoothDamp(0, 10, velocity, 1, kInfinity, 0.1f);
    EXPECT_GT(step, 0.0f);
    EXPECT_LT(step, 10.0f);
    EXPECT_GT(velocity, 0.0f);

    // At rest in a frame of delta time 0 (time scale 0) the velocity stays 0, not 0 / 0: the next
    // frames move toward the target instead of answering NaN and then jumping onto it.
    velocity = 0;
    EXPECT_EQ(Mathf::SmoothDamp(5, 5, velocity, 0.3f, kInfinity, 0), 5.0f);
    EXPECT_EQ(velocity, 0.0f);
    // Continues with the velocity the zero-length frame left behind; a NaN there would spread into
    // this result.
    const float first = Mathf::SmoothDamp(5, 6, velocity, 0.3f, kInfinity, 1.0f / 60);
    EXPECT_FALSE(std::isnan(first));
    EXPECT_GT(first, 5.0f);
    EXPECT_LT(first, 6.0f);
    const float second = Mathf::SmoothDamp(first, 6, velocity, 0.3f, kInfinity, 1.0f / 60);
    EXPECT_GT(second, first);
    EXPECT_LT(second, 6.0f);

    // The angle form turns the short way round, leaving [0, 360).
    velocity = 0;
    // The short way from 350 to 10 is 20 degrees up, so the target acts as 370. The result is not
    // wrapped back: a value past 360 shows that the turn went up through the full circle.
    const float turned = Mathf::SmoothDampAngle(350, 10, velocity, 0.1f, kInfinity, 0.1f);
    EXPECT_GT(turned, 360.0f);
    EXPECT_LT(turned, 370.0f);
}
}
}
