/*
 * Checks number handling against fixed tables: math functions at special values, rounding, parsing
 * of doubles in the C locale, and Base64 decoding. Each table runs through one loop that names the
 * failing case. Two tests go outside the tables: one parses under a process locale with a decimal
 * comma, the other decodes what a Python process encoded.
 */
#include "libtavrec/icalls/Base64.h"
#include "libtavrec/icalls/MathCalls.h"
#include "libtavrec/icalls/NumberParsing.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace tavrec::icalls;

namespace
{
constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Plain == is not enough: NaN differs from itself, and -0.0 equals 0.0. So two NaNs match here,
// while -0.0 and 0.0 do not.
bool SameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Widens char by char, so it is right for ASCII only; a char above 0x7F could change value where
// char is signed.
std::u16string Units(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}
}

TEST(MathCalls, SpecialValues)
{
    struct Case
    {
        const char* what;
        double result;
        double expected;
    };
    // Pow(-0, 3) is expected as +0, where the C pow gives -0. 2^-1075 is half the smallest
    // denormal, 2^-1074, and rounds to 0; 10^309 exceeds the largest double, about 1.8e308.
    const Case cases[] = {
        {"Log(0)", MathCalls::Log(0.0), -kInfinity},
        {"Log(-0)", MathCalls::Log(-0.0), -kInfinity},
        {"Log(-1)", MathCalls::Log(-1.0), kNaN},
        {"Log(NaN)", MathCalls::Log(kNaN), kNaN},
        {"Log(inf)", MathCalls::Log(kInfinity), kInfinity},
        // A NaN power stays NaN.
        {"Pow(-8, 1/3)", MathCalls::Pow(-8.0, 1.0 / 3.0), kNaN},
        {"Pow(NaN, 2)", MathCalls::Pow(kNaN, 2.0), kNaN},
        {"Pow(NaN, 0)", MathCalls::Pow(kNaN, 0.0), 1.0},
        {"Pow(-0, 3)", MathCalls::Pow(-0.0, 3.0), 0.0},
        {"Pow(2, -1075)", MathCalls::Pow(2.0, -1075.0), 0.0},
        {"Pow(10, 309)", MathCalls::Pow(10.0, 309.0), kInfinity},
        {"Pow(max, 1)", MathCalls::Pow(std::numeric_limits<double>::max(), 1.0), std::numeric_limits<double>::max()},
        {"Sqrt(-0)", MathCalls::Sqrt(-0.0), -0.0},
        {"Sqrt(-1)", MathCalls::Sqrt(-1.0), kNaN},
        {"Atan2(1, -inf)", MathCalls::Atan2(1.0, -kInfinity), std::atan2(1.0, -kInfinity)},
        {"Floor(-0.5)", MathCalls::Floor(-0.5), -1.0},
        {"Exp(-inf)", MathCalls::Exp(-kInfinity), 0.0},
        {"Tanh(inf)", MathCalls::Tanh(kInfinity), 1.0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameDouble(c.result, c.expected)) << c.what << " gave " << c.result;
}

TEST(MathCalls, Rounding)
{
    struct Case
    {
        double x;
        int32_t digits;
        bool awayFromZero;
        double expected;
    };
    // Adding 0.5 and taking the floor would go wrong even away from halves: 0.49999999999999994 +
    // 0.5 rounds to 1.0, and 4503599627370497 + 0.5 rounds up to the next even number. With
    // digits, 0.375 scales to 37.5, goes to the even 38 and gives 0.38, while 0.125 scales to 12.5
    // and gives 0.12, or 0.13 when rounding away from zero.
    const Case cases[] = {
        {2.5, 0, false, 2.0},
        {3.5, 0, false, 4.0},
        {-2.5, 0, false, -2.0},
        {-3.5, 0, false, -4.0},
        {0.49999999999999994, 0, false, 0.0},
        {-0.0, 0, false, -0.0},
        {4503599627370497.0, 0, false, 4503599627370497.0},
        // Halves of the scaled value go to even, not toward zero.
        {0.75, 1, false, 0.8},
        {0.25, 1, false, 0.2},
        {0.125, 2, false, 0.12},
        {0.375, 2, false, 0.38},
        {-0.125, 2, false, -0.12},
        {-0.375, 2, false, -0.38},
        {0.125, 2, true, 0.13},
        {-0.125, 2, true, -0.13},
        {-1.5, 0, true, -2.0},
        {1.5, 0, true, 2.0},
        {kInfinity, 3, false, kInfinity},
        {-kInfinity, 3, true, -kInfinity},
        // Too large to scale: already without places.
        {1e308, 2, false, 1e308},
        {-1e308, 5, true, -1e308},
        {std::numeric_limits<double>::denorm_min(), 2, false, 0.0},
    };
    for (const Case& c : cases)
    {
        const double result = c.digits == 0 && !c.awayFromZero ? MathCalls::Round(c.x) : MathCalls::Round2(c.x, c.digits, c.awayFromZero);
        EXPECT_TRUE(SameDouble(result, c.expected)) << c.x << " to " << c.digits << " away " << c.awayFromZero << " gave " << result;
    }
    EXPECT_TRUE(std::isnan(MathCalls::Round(kNaN)));
    EXPECT_TRUE(std::isnan(MathCalls::Round2(kNaN, 2, false)));
}

TEST(NumberParsing, WholeTextInTheCLocale)
{
    struct Case
    {
        const char* text;
        bool parsed;
        double value;
    };
    // The value is written even when parsing fails: 1.5x leaves 1.5 and 1,5 leaves 1, the part
    // read before the bad character. Overflow is no failure: 1e309 parses as infinity.
    const Case cases[] = {
        {"1.5", true, 1.5},
        {"1.5x", false, 1.5},
        {"", false, 0.0},
        {"-0", true, -0.0},
        {"1e308", true, 1e308},
        {"1e309", true, kInfinity},
        {"-Infinity", true, -kInfinity},
        {"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min()},
        {"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
        {"2.2250738585072014e-308", true, std::numeric_limits<double>::min()},
        {"1,5", false, 1.0},
        {" ", false, 0.0},
    };
    for (const Case& c : cases)
    {
        // No case expects 99, so a parser that leaves the value unwritten is caught.
        double value = 99;
        EXPECT_EQ(DoubleParseImpl(reinterpret_cast<const uint8_t*>(c.text), &value), c.parsed) << c.text;
        EXPECT_TRUE(SameDouble(value, c.value)) << c.text << " gave " << value;
    }
    double value = 99;
    EXPECT_FALSE(ParseDoubleInCLocale(nullptr, &value));
    EXPECT_EQ(value, 0.0);
}

TEST(NumberParsing, ADecimalCommaProcessLocaleDoesNotChangeIt)
{
    const ovrintest::DecimalCommaLocale comma;
    // Without the comma locale in effect the checks below would pass and prove nothing, so the
    // test stops here.
    ASSERT_TRUE(comma.Active()) << "localedef (package locales) made no locale";

    double value = 0;
    EXPECT_TRUE(DoubleParseImpl(reinterpret_cast<const uint8_t*>("1.5"), &value));
    EXPECT_EQ(value, 1.5);
    // Were the process locale used, 1,5 would be read whole and 1.5 would stop at the point.
    EXPECT_FALSE(DoubleParseImpl(reinterpret_cast<const uint8_t*>("1,5"), &value));
}

TEST(Base64, DecodingTable)
{
    struct Case
    {
        std::string text;
        bool allowWhiteSpaceOnly;
        Base64Error error;
        std::string bytes;
    };
    // Four units give three bytes, less one for each = at the end, and white space is not counted:
    // TWE= gives two bytes. TWFuT has five units, so its length is wrong; T=== has four, but one
    // letter carries too few bits for a byte. The flag decides whether blank text is an empty
    // result or a length error.
    const Case cases[] = {
        {"TWFu", false, Base64Error::None, "Man"},
        {"TWE=", false, Base64Error::None, "Ma"},
        {"TQ==", false, Base64Error::None, "M"},
        {"TWFuTQ==", false, Base64Error::None, "ManM"},
        {" T W\tF\nu\r ", false, Base64Error::None, "Man"},
        {"T W E =", false, Base64Error::None, "Ma"},
        {"+/+/", false, Base64Error::None, "\xfb\xff\xbf"},
        {"", true, Base64Error::None, ""},
        {"   ", true, Base64Error::None, ""},
        {"   ", false, Base64Error::InvalidLength, ""},
        {"", false, Base64Error::InvalidLength, ""},
        {"TWF", false, Base64Error::InvalidLength, ""},
        {"TWFuT", false, Base64Error::InvalidLength, ""},
        {"T===", false, Base64Error::InvalidFormat, ""},
        {"TW-u", false, Base64Error::InvalidCharacter, ""},
        {"TW\x7Fu", false, Base64Error::InvalidCharacter, ""},
        {"TW{u", false, Base64Error::InvalidCharacter, ""},
        // Padding inside the text is refused instead of writing more bytes than were counted.
        {"TQ==TWFu", false, Base64Error::InvalidFormat, ""},
        {"TQ=a", false, Base64Error::InvalidFormat, ""},
        {"=QQQ", false, Base64Error::InvalidFormat, ""},
    };
    for (const Case& c : cases)
    {
        const std::u16string units = Units(c.text);
        // Filled beforehand to show that decoding replaces the contents, and that an error leaves
        // the vector empty.
        std::vector<uint8_t> bytes = {1, 2, 3};
        EXPECT_EQ(DecodeBase64(units.data(), int32_t(units.size()), c.allowWhiteSpaceOnly, bytes), c.error) << c.text;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.text;
    }
    // A unit beyond the table is refused before anything else.
    const std::u16string wide = u"TWF\u00e9";
    std::vector<uint8_t> bytes;
    EXPECT_EQ(DecodeBase64(wide.data(), 4, false, bytes), Base64Error::InvalidCharacter);
    EXPECT_STREQ(Base64ErrorMessage(Base64Error::InvalidLength), "Invalid length.");
    EXPECT_STREQ(Base64ErrorMessage(Base64Error::InvalidFormat), "Invalid format.");
    EXPECT_STREQ(Base64ErrorMessage(Base64Error::InvalidCharacter), "Invalid character found.");
}

TEST(Base64, AgreesWithPythonOnRandomBytes)
{
    // Python's base64 encodes; the decoder must give the bytes back.
    const char* command = "python3 -c \"import base64,random; r=random.Random(7); "
                          "[print(base64.b64encode(b:=bytes(r.randrange(256) for _ in range(n))).decode(), b.hex()) "
                          "for n in range(40)]\"";
    // Each output line is the Base64 text, a space and the same bytes in hex. Lengths 0 to 39
    // cover zero, one and two padding characters, and the fixed seed repeats the same bytes each
    // run. The := needs Python 3.8 or later.
    int status = 0;
    std::istringstream output(ovrintest::RunCommandOutput(command, &status));
    EXPECT_EQ(status, 0);
    std::string text;
    int lines = 0;
    while (std::getline(output, text))
    {
        const size_t space = text.find(' ');
        const std::string hex = text.substr(space + 1);
        const std::u16string units = Units(text.substr(0, space));
        std::vector<uint8_t> bytes;
        // The flag is true because the first line, for n = 0, is a lone space and decodes empty
        // text, which is otherwise InvalidLength.
        EXPECT_EQ(DecodeBase64(units.data(), int32_t(units.size()), true, bytes), Base64Error::None) << text;
        std::string decodedHex;
        for (uint8_t byte : bytes)
        {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", byte);
            decodedHex += pair;
        }
        EXPECT_EQ(decodedHex, hex) << text;
        ++lines;
    }
    // Keeps the test from passing on no output, when the loop would check nothing.
    EXPECT_EQ(lines, 40);
}
