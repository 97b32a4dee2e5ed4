// The managed colours: constants in single precision, blends clamping t, the Vector4 tolerance of !=,
// Equals exact with NaN equal to itself, and the byte conversions at the edges, NaN and infinities.

#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Color32.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ovrintest
{
namespace
{
using ovrinengine::Color;
using ovrinengine::Color32;
using ovrinengine::Vector4;

// Tests use this as input only; an expected NaN could never match in SameColor.
constexpr float kColorNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kColorInfinity = std::numeric_limits<float>::infinity();

// Equals, GetHashCode and ToString are called on an object, so the value is boxed first. The class
// comes from T, which lets a Color and a Vector4 with the same floats be told apart.
template <class T> tavrec::vm::ManagedObject* BoxedColor(T value)
{
    return static_cast<tavrec::vm::ManagedObject*>(tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<T>(), &value));
}

// The comparison is exact, with no tolerance, so a difference in the last bit fails.
bool SameColor(Color c, float r, float g, float b, float a)
{
    return c.r == r && c.g == g && c.b == b && c.a == a;
}
// The expected channels are ints, so a number outside 0 to 255 cannot wrap round and match by
// accident.
bool SameColor32(Color32 c, int r, int g, int b, int a)
{
    return c.r == r && c.g == g && c.b == b && c.a == a;
}

class ColorTypeTest : public ::testing::Test
{
protected:
    // The bridge has to be running before a test boxes a value or asks for a managed class.
    void SetUp() override { StartBridgeForTests(); }
};

TEST_F(ColorTypeTest, ConstructorsAndConstants)
{
    // Every channel starts at 9, so an alpha of 1 after the three-argument constructor shows that
    // it was written and not left over.
    Color c{9, 9, 9, 9};
    c.Ctor(0.1f, 0.2f, 0.3f);
    EXPECT_TRUE(SameColor(c, 0.1f, 0.2f, 0.3f, 1));
    c.Ctor(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(SameColor(c, 0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(SameColor(Color::get_yellow(), 1, 0.92156863f, 0.015686275f, 1));
    EXPECT_TRUE(SameColor(Color::get_black(), 0, 0, 0, 1));
    EXPECT_TRUE(SameColor(Color::get_clear(), 0, 0, 0, 0));
    EXPECT_TRUE(SameColor(Color::get_grey(), 0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(SameColor(Color::get_magenta(), 1, 0, 1, 1));
    EXPECT_TRUE(SameColor(Color::get_cyan(), 0, 1, 1, 1));
    // Components out of 0..1 are kept, not clamped.
    EXPECT_TRUE(SameColor(Color::op_Multiply(Color{2, -1, 0.5f, 0.5f}, 2), 4, -2, 1, 1));
    EXPECT_TRUE(SameColor(Color::op_Multiply(Color{2, -1, 0.5f, 0.5f}, Color{0.5f, 2, 2, 0}), 1, -2, 1, 0));
}

TEST_F(ColorTypeTest, LerpClampsTIncludingNaN)
{
    // The channels rise, fall and end below 0, so clamping the colours instead of t would show: at
    // 0.5 the blue channel must be -0.5. A NaN t acts like 0.
    const Color from{0, 0, 0, 0}, to{1, 0.5f, -1, 1};
    const struct
    {
        float t;
        Color expected;
    } cases[] = {
        {0.5f, {0.5f, 0.25f, -0.5f, 0.5f}}, {2, to}, {-1, from}, {kColorNaN, from}, {kColorInfinity, to},
    };
    for (const auto& row : cases)
    {
        const Color got = Color::Lerp(from, to, row.t);
        EXPECT_TRUE(SameColor(got, row.expected.r, row.expected.g, row.expected.b, row.expected.a)) << row.t;
    }
}

TEST_F(ColorTypeTest, InequalityIsApproximateAndEqualsExact)
{
    // The colours differ by about 0.000001 in blue, which != ignores but Equals does not. The
    // difference of 0.0001 in alpha on a later line is large enough for !=.
    const Color a{0.2f, 0.4f, 0.6f, 1}, near{0.2f, 0.4f, 0.600001f, 1};
    EXPECT_FALSE(Color::op_Inequality(a, near));
    EXPECT_TRUE(Color::op_Inequality(a, Color{0.2f, 0.4f, 0.6f, 0.9999f}));
    EXPECT_FALSE(BoxedColor(a)->Equals(BoxedColor(near)));
    EXPECT_TRUE(BoxedColor(a)->Equals(BoxedColor(a)));
    const Color nan{kColorNaN, 0, 0, 1};
    // No distance involving NaN is below a tolerance, so != calls the value different from itself,
    // while Equals accepts it.
    EXPECT_TRUE(Color::op_Inequality(nan, nan));
    EXPECT_TRUE(BoxedColor(nan)->Equals(BoxedColor(nan)));
    // A Vector4 of the same components is another type.
    EXPECT_FALSE(BoxedColor(a)->Equals(BoxedColor(Vector4{0.2f, 0.4f, 0.6f, 1})));
    EXPECT_FALSE(BoxedColor(a)->Equals(nullptr));
    // The hash is the Vector4 hash of (r, g, b, a).
    EXPECT_EQ(BoxedColor(a)->GetHashCode(), BoxedColor(Vector4{0.2f, 0.4f, 0.6f, 1})->GetHashCode());
    const Vector4 v = Color::op_Implicit(Color{1, 2, 3, 4});
    EXPECT_TRUE(v.x == 1 && v.y == 2 && v.z == 3 && v.w == 4);
}

TEST_F(ColorTypeTest, ToBytesTruncatesAndSaturatesWithNaNAsZero)
{
    // The float is multiplied by 255 and cut off: 0.999 gives 254.745 and so 254, and 0.5 gives
    // 127.5 and so 127. 3e9 is beyond the range of a 32-bit int, so limiting has to come before
    // the conversion. The float just below 1 / 255 falls to 0.
    const struct
    {
        float value;
        int byte;
    } cases[] = {
        {0, 0},     {1, 255},         {0.999f, 254},          {0.5f, 127},     {-0.0f, 0},
        {-0.5f, 0}, {1.0001f, 255},   {3e9f, 255},            {-3e9f, 0},      {kColorInfinity, 255},
        {-kColorInfinity, 0},         {kColorNaN, 0},         {1.0f / 255, 1}, {std::nextafter(1.0f / 255, 0.0f), 0},
    };
    for (const auto& row : cases)
    {
        const Color32 got = Color32::op_Implicit(Color{row.value, row.value, row.value, row.value});
        EXPECT_TRUE(SameColor32(got, row.byte, row.byte, row.byte, row.byte)) << row.value << " gave " << int(got.r);
    }
    // Channels convert independently.
    EXPECT_TRUE(SameColor32(Color32::op_Implicit(Color{1, 0, kColorNaN, 0.5f}), 255, 0, 0, 127));
}

TEST_F(ColorTypeTest, FromBytesDividesBy255)
{
    const Color c = Color32::op_Implicit(Color32{255, 0, 1, 128});
    EXPECT_TRUE(SameColor(c, 1, 0, 1.0f / 255.0f, 128.0f / 255.0f));
    // A division, not a product with the reciprocal.
    for (int byte = 0; byte < 256; ++byte)
    {
        // Multiplying by a rounded 1 / 255 would be off in the last bit for some bytes, and the
        // exact comparison would catch it.
        const float got = Color32::op_Implicit(Color32{uint8_t(byte), 0, 0, 0}).r;
        EXPECT_EQ(got, float(byte) / 255.0f) << byte;
    }
    Color32 made{0, 0, 0, 0};
    made.Ctor(1, 2, 3, 4);
    EXPECT_TRUE(SameColor32(made, 1, 2, 3, 4));
}

TEST_F(ColorTypeTest, Color32LerpTruncatesTowardZeroEitherWay)
{
    // Red rises, green falls, blue moves by a single step and alpha stays put. At 0.999 red is
    // 254.745 and becomes 254, green is 0.255 and becomes 0, and blue is 10.999 and stays 10.
    const Color32 low{0, 255, 10, 200}, high{255, 0, 11, 200};
    const struct
    {
        float t;
        int r, g, b, a;
    } cases[] = {
        {0.5f, 127, 127, 10, 200},  // 127.5 down; 255 - 127.5 = 127.5 down, not up to 128
        {1, 255, 0, 11, 200},       {0, 0, 255, 10, 200},      {1.5f, 255, 0, 11, 200},
        {-1, 0, 255, 10, 200},      {kColorNaN, 0, 255, 10, 200}, {0.999f, 254, 0, 10, 200},
    };
    for (const auto& row : cases)
    {
        const Color32 got = Color32::Lerp(low, high, row.t);
        EXPECT_TRUE(SameColor32(got, row.r, row.g, row.b, row.a))
            << row.t << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
    }
}

// What a script's ToString() (and so Debug.Log of a colour) prints: three decimals for the floats,
// the bytes in decimal.
TEST_F(ColorTypeTest, ToStringPrintsTheChannelsAsRGBA)
{
    EXPECT_EQ(ScriptingStringToUtf8(BoxedColor(Color{1, 0.5f, 0.25f, 1})->ToString()), "RGBA(1.000, 0.500, 0.250, 1.000)");
    // The decimals are rounded and not cut off: 0.9996 prints as 1.000, while 0.12345 prints as
    // 0.123. Values above 1 are printed as they are.
    EXPECT_EQ(ScriptingStringToUtf8(BoxedColor(Color{0, 0.12345f, 2, 0.9996f})->ToString()), "RGBA(0.000, 0.123, 2.000, 1.000)");
    EXPECT_EQ(ScriptingStringToUtf8(BoxedColor(Color32{255, 0, 7, 128})->ToString()), "RGBA(255, 0, 7, 128)");
}
}
}
