/*
 * Checks decimal arithmetic, comparison, conversion and rounding against a table of cases, then a
 * few edges by hand. Parse turns each operand's text into a DecimalValue, a branch chosen by the
 * operation's name makes the call, and the outcome becomes text again for comparison with the
 * expected string. Some operations overwrite their first operand and others fill a separate
 * result, so each branch formats the value its call wrote. Status 0 means success.
 */
#include "libtavrec/icalls/Decimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavrec::icalls;

namespace
{
struct Case
{
    const char* operation;
    const char* a;
    const char* b; // the second operand, or the argument of a unary operation
    int32_t status;
    const char* result;
};

const Case kCases[] = {
#include "tests/TavrecOS/DecimalCases.inc"
};

// "-123.45" -> magnitude 12345, scale 2, sign set.
DecimalValue Parse(const std::string& text)
{
    // The value has 96 bits in three 32-bit words, so it is gathered in 128 bits. Anything above
    // 79228162514264337593543950335 would lose its top bits in the casts below.
    unsigned __int128 magnitude = 0;
    uint32_t scale = 0;
    bool negative = false, afterPoint = false;
    for (char c : text)
    {
        if (c == '-')
            negative = true;
        else if (c == '.')
            afterPoint = true;
        else
        {
            magnitude = magnitude * 10 + unsigned(c - '0');
            scale += afterPoint ? 1 : 0;
        }
    }
    DecimalValue value{};
    value.lo = uint32_t(magnitude);
    value.mid = uint32_t(magnitude >> 32);
    value.hi = uint32_t(magnitude >> 64);
    // The scale sits in bits 16 to 23 and the sign in bit 31: "-123.45" gives 0x80020000.
    value.flags = (scale << 16) | (negative ? 0x80000000u : 0u);
    return value;
}

// The scale shows as places; a zero shows no sign.
std::string Format(const DecimalValue& value)
{
    unsigned __int128 magnitude = (unsigned __int128)value.hi << 64 | (uint64_t(value.mid) << 32 | value.lo);
    const uint32_t scale = (value.flags >> 16) & 0xFF;
    std::string digits;
    // Tests at the end, so that a zero still produces one digit.
    do
    {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads until a digit stands before the point: 5 with scale 2 becomes "005" and then "0.05".
    while (digits.size() < scale + 1)
        digits.insert(digits.begin(), '0');
    if (scale > 0)
        digits.insert(digits.end() - scale, '.');
    const bool zero = (value.lo | value.mid | value.hi) == 0;
    return ((value.flags & 0x80000000u) && !zero ? "-" : "") + digits;
}

// Widens byte by byte, which is right for ASCII text only.
std::u16string Units(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}
}

TEST(Decimal, AgreesWithPythonDecimalOnTheCaseTable)
{
    for (const Case& c : kCases)
    {
        const std::string operation = c.operation;
        SCOPED_TRACE(operation + " " + c.a + " " + c.b);
        DecimalValue a = Parse(c.a);
        const DecimalValue b = Parse(c.b);
        const DecimalValue untouched{0xA5, 0, 0xDEAD, 0}; // recognisable when left as the caller set it
        DecimalValue result = untouched;
        int32_t status = 0;
        std::string text;
        if (operation == "add")
        {
            // The sum replaces the first operand, so a is what gets formatted.
            status = Decimal::Increment(&a, &b);
            text = Format(a);
        }
        else if (operation == "multiply")
        {
            status = Decimal::Multiply(&a, &b);
            text = Format(a);
        }
        else if (operation == "divide" || operation == "intdivide")
        {
            status = operation == "divide" ? Decimal::Divide(&result, &a, &b) : Decimal::IntegerDivide(&result, &a, &b);
            text = std::memcmp(&result, &untouched, sizeof result) == 0 ? "unchanged" : Format(result);
            if (status == 0)
            {
                // The mask leaves out the sign and the scale byte, which a division sets; the 0xA5
                // placed in the remaining bits beforehand must survive.
                EXPECT_EQ(result.flags & 0x7F00FFFFu, 0xA5u) << "other flag bits are kept";
            }
        }
        else if (operation == "compare")
        {
            // Compare gives an order rather than a status, so status stays 0 and the table has to
            // list 0 for these cases.
            text = std::to_string(Decimal::Compare(&a, &b));
        }
        else if (operation == "int64")
        {
            int64_t value = 0;
            status = Decimal::ToInt64(&a, &value);
            text = std::to_string(value);
        }
        else if (operation == "uint64")
        {
            uint64_t value = 0;
            status = Decimal::ToUInt64(&a, &value);
            text = std::to_string(value);
        }
        else if (operation == "double")
        {
            const double value = Decimal::ToDouble(&a);
            uint64_t bits;
            // Compared as a bit pattern, so a difference in the last bit shows, as does 0.0
            // against -0.0; 1.0 reads 4607182418800017408.
            std::memcpy(&bits, &value, sizeof bits);
            text = std::to_string(bits);
        }
        else if (operation == "truncate" || operation == "floor")
        {
            Decimal::FloorAndTruncate(&a, operation == "floor");
            text = Format(a);
        }
        else if (operation == "setexponent")
        {
            status = Decimal::SetExponent(&a, std::stoi(c.b));
            text = Format(a);
        }
        else if (operation == "fromdigits")
        {
            const std::string argument = c.b;
            // The argument holds two integers, the position before the comma and the sign after
            // it: "3,1" gives 3 and 1.
            const int32_t position = std::stoi(argument.substr(0, argument.find(',')));
            const int32_t sign = std::stoi(argument.substr(argument.find(',') + 1));
            const std::u16string digits = Units(c.a);
            status = Decimal::FromDigits(&result, digits.data(), int32_t(digits.size()), position, sign);
            text = Format(result);
            if (status != 0)
            {
                EXPECT_EQ(Format(result), "0") << "a failed parse leaves zero";
            }
        }
        else
        {
            // Ends the whole test, so a misspelt operation in the table cannot pass unnoticed;
            // later cases do not run.
            FAIL() << "unknown operation";
        }
        EXPECT_EQ(status, c.status);
        if (status == 0 && c.status == 0)
        {
            EXPECT_EQ(text, c.result);
        }
    }
}

TEST(Decimal, EdgesOfTheManagedContract)
{
    // Subtraction is addition of the negated operand; the sign of an equal-magnitude difference is a's.
    DecimalValue a = Parse("1.5");
    const DecimalValue minusOneAndAHalf = Parse("-1.5");
    EXPECT_EQ(Decimal::Increment(&a, &minusOneAndAHalf), 0);
    EXPECT_EQ(Format(a), "0.0");

    // x / x is exactly 1 with scale 0 whatever x's scale; x / -x is -1.
    DecimalValue result{};
    const DecimalValue x = Parse("2.500");
    // The same magnitude as x at another scale, 25 with scale 1 against 2500 with scale 3, so the
    // shortcut to -1 must compare values, not words.
    const DecimalValue minusX = Parse("-2.5");
    EXPECT_EQ(Decimal::Divide(&result, &x, &x), 0);
    EXPECT_EQ(Format(result), "1");
    EXPECT_EQ(Decimal::Divide(&result, &x, &minusX), 0);
    EXPECT_EQ(Format(result), "-1");

    // Zero divided by zero is a division by zero, not 1.
    const DecimalValue zero = Parse("0");
    EXPECT_EQ(Decimal::Divide(&result, &zero, &zero), kDecimalDivideByZero);

    // A scale byte beyond 28 from a damaged value is refused, never used to index the powers.
    DecimalValue damaged = Parse("1");
    // Replaces the whole flags word, putting 200 in the scale byte. The two calls below refuse it
    // with different statuses, and the second counts on the first having left that scale in place.
    damaged.flags = 200u << 16;
    EXPECT_EQ(Decimal::Multiply(&damaged, &x), kDecimalOverflow);
    EXPECT_EQ(Decimal::Increment(&damaged, &x), kDecimalScaleTooLarge);

    // The formatting call writes nothing.
    EXPECT_EQ(Decimal::DecimalToString(&a, 0, 0, nullptr, 0, nullptr, nullptr), 0);

    // Only digits are digits.
    const std::u16string bad = u"12a";
    // The length is passed explicitly, so the letter lies inside the text to parse and must be
    // rejected, not treated as its end.
    EXPECT_EQ(Decimal::FromDigits(&result, bad.data(), 3, 1, 0), kDecimalOverflow);
}
