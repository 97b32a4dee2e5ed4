// The class library's number texts, which the primitive values' ToString answers.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/NumberText.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace tavrec::vm;
using namespace tavrec::vm::corlib;

namespace
{
// Copies the managed text into a std::string, so that EXPECT_EQ compares characters; comparing the
// TavrecString pointers would only tell whether both are one object.
std::string Text(TavrecString* string)
{
    return String::ToUtf8(string);
}
}

// Covers the form used when no format is given: a single shows at most 7 significant digits and a
// double at most 15, with trailing zeros dropped. An exponent appears once the value needs more
// integer digits than that, or falls below 0.0001.
TEST(NumberText, SingleAndDoubleTextsOfTheClassLibrary)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct SingleCase
    {
        float value;
        const char* text;
    };
    // 1234567 has seven integer digits and stays plain, while 12345678 has eight, so it is rounded
    // to 1.234568 and takes E+07. 0.0001 is the smallest power of ten written out; 1e-5 becomes
    // 1E-05, with at least two exponent digits. Negative zero loses its sign. The literal
    // 9.9999999f is already 10 as a float, since its neighbour below is almost 1e-6 away.
    const SingleCase singles[] = {
        {0.1f, "0.1"},          {1.0f / 3, "0.3333333"},    {123456.7f, "123456.7"},  {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"}, {1e-5f, "1E-05"},    {1.5e-5f, "1.5E-05"},     {0.0001f, "0.0001"},
        {-2.5f, "-2.5"},        {100.0f, "100"},            {3.4028235e38f, "3.402823E+38"}, {-0.0f, "0"},
        {std::nanf(""), "NaN"}, {kInfinity, "Infinity"},    {-kInfinity, "-Infinity"}, {9.9999999f, "10"},
    };
    for (const SingleCase& c : singles)
        EXPECT_EQ(Text(FormatSingle(c.value)), c.text) << c.text;

    struct DoubleCase
    {
        double value;
        const char* text;
    };
    // The limits move with the precision: 123456789012345 fills 15 digits and stays plain, 1e15
    // needs 16 and takes an exponent. The literal 4.9e-324 is stored as the smallest denormal, so
    // the text shows that value's own 15 digits.
    const DoubleCase doubles[] = {
        {0.1, "0.1"},          {1.0 / 3, "0.333333333333333"}, {1e15, "1E+15"}, {123456789012345.0, "123456789012345"},
        {1e-5, "1E-05"},       {0.00001234, "1.234E-05"},      {2.5e-4, "0.00025"}, {3.14159265358979323846, "3.14159265358979"},
        {-1e100, "-1E+100"},   {4.9e-324, "4.94065645841247E-324"},
    };
    for (const DoubleCase& c : doubles)
        EXPECT_EQ(Text(FormatDouble(c.value)), c.text) << c.text;

    // The magnitude of the smallest int32 does not fit an int32, so a formatter that negates first
    // in the same type would overflow here.
    EXPECT_EQ(Text(FormatInt32(std::numeric_limits<int32_t>::min())), "-2147483648");
    EXPECT_EQ(Text(FormatInt64(std::numeric_limits<int64_t>::max())), "9223372036854775807");
    // The boxed values' ToString gives the same texts.
    float single = 0.25f;
    EXPECT_EQ(Text(static_cast<ManagedObject*>(Object::BoxValue(g_CoreClasses.singleClass, &single))->ToString()), "0.25");
}

// Fixed-point texts are rounded twice: first to the type's significant digits, then to the places
// asked for. Both steps show in the results, so neither can be merged into the other without
// changing texts.
TEST(NumberText, FixedPointTextsRoundTheSignificantDigitsThenThePlaces)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        const char* format;
        const char* text;
    };
    // An empty format falls back to the general form, and NaN and the infinities ignore the
    // places. A lower-case f works like F.
    const Case cases[] = {
        {0.25f, "F1", "0.3"},         // half away from zero
        {-0.25f, "F1", "-0.3"},
        {0.05f, "F1", "0.1"},         // 0.0500000007 rounds at 7 digits to 0.05, then up
        {0.04999f, "F1", "0.0"},
        {-0.04f, "F1", "0.0"},        // no sign when every digit shown is 0
        {-0.0f, "F1", "0.0"},
        {9.96f, "F1", "10.0"},        // the carry adds a digit
        {1.0f / 3, "F5", "0.33333"},
        {123.456f, "F0", "123"},
        {2.5f, "F0", "3"},
        {1.5f, "f", "1.50"},          // no places given: 2
        {16777216.0f, "F1", "16777220.0"}, // 7 significant digits, then zeros
        {3.4028235e38f, "F1", "340282300000000000000000000000000000000.0"},
        {1e-30f, "F5", "0.00000"},
        {0.5f, "", "0.5"},
        {std::nanf(""), "F1", "NaN"},
        {-kInfinity, "F5", "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(FormatSingle(c.value, String::New(c.format))), c.text) << c.value << " " << c.format;
    EXPECT_EQ(Text(FormatSingle(0.5f, nullptr)), "0.5");
    EXPECT_EQ(Text(FormatInt32(-7, String::New("F2"))), "-7.00");
    // 0.125 is exact in binary, so this is a true tie: half away from zero gives 0.13, where half
    // to even would give 0.12.
    EXPECT_EQ(Text(FormatDouble(0.125, String::New("F2"))), "0.13");

    // Refused are other letters, even G, a precision of three digits and a precision that is not a
    // number.
    for (const char* bad : {"G", "F123", "Fx", "x1", "N2"})
    {
        // Stays in place when no exception comes, so the failure output says so.
        std::string thrown = "nothing thrown";
        try
        {
            FormatSingle(1.0f, String::New(bad));
        }
        catch (const TavrecExceptionWrapper& wrapper)
        {
            thrown = wrapper.GetException()->klass->name;
        }
        EXPECT_EQ(thrown, "FormatException") << bad;
    }
}

// The player takes the user's locale at start-up: a decimal-comma one must not reach the texts.
TEST(NumberText, ADecimalCommaProcessLocaleDoesNotChangeThem)
{
    const ovrintest::DecimalCommaLocale comma;
    // Without an active comma locale the checks below would pass and prove nothing, so the test
    // stops here.
    ASSERT_TRUE(comma.Active()) << "localedef (package locales) made no locale";
    EXPECT_EQ(Text(FormatDouble(1.5)), "1.5");
    EXPECT_EQ(Text(FormatDouble(-0.000125)), "-0.000125");
    EXPECT_EQ(Text(FormatDouble(1.5e20)), "1.5E+20");
    // Seven digits of 1234.5678 leave three after the point. Between them these lines take the
    // plain, the exponent and the fixed-point form through the locale, as each writes its own
    // decimal point.
    EXPECT_EQ(Text(FormatSingle(1234.5678f)), "1234.568");
    EXPECT_EQ(Text(FormatSingle(2.5e-7f)), "2.5E-07");
    EXPECT_EQ(Text(FormatDouble(3.25, String::New("F2"))), "3.25");
    EXPECT_EQ(Text(FormatSingle(-0.5f, String::New("F3"))), "-0.500");
    // The narrow form native callers and logs take.
    for (const float value : {1234.5678f, 2.5e-7f, -0.25f, 0.0f})
        EXPECT_EQ(FormatSingleUtf8(value), Text(FormatSingle(value))) << value;
    EXPECT_EQ(FormatSingleUtf8(-std::numeric_limits<float>::infinity()), "-Infinity");
}
