// The constant tables the managed number formatter and character classifier index: what each
// entry holds, read through the pointers the class-library calls hand out.

#include "libtavrec/icalls/ConstantTableCalls.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/utils/CharData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tavrec::icalls;
using tavrec::utils::CharData::kHighStart;
using tavrec::utils::CharData::kLowerLowEnd;
using tavrec::utils::CharData::kNumericCount;
using tavrec::utils::CharData::kUpperLowEnd;

namespace
{
// Borrowed pointers into the constant tables; nothing here owns or frees them.
struct FormatterTables
{
    const uint64_t* mantissaBits = nullptr;
    const int32_t* tensExponent = nullptr;
    const char16_t* digitLower = nullptr;
    const char16_t* digitUpper = nullptr;
    const int64_t* tenPowers = nullptr;
    const int32_t* decHexDigits = nullptr;
};

FormatterTables GetFormatterTables()
{
    FormatterTables t;
    // The order of arguments matters beyond what the compiler checks: digitLower and digitUpper
    // have the same type, as do tensExponent and decHexDigits, so a swapped pair would still
    // compile.
    ConstantTableCalls::GetFormatterTables(t.mantissaBits, t.tensExponent, t.digitLower, t.digitUpper, t.tenPowers, t.decHexDigits);
    return t;
}

struct CharTables
{
    const uint8_t* categories = nullptr;
    const uint8_t* numericIndices = nullptr;
    const double* numericValues = nullptr;
    const uint16_t* toLowerLow = nullptr;
    const uint16_t* toLowerHigh = nullptr;
    const uint16_t* toUpperLow = nullptr;
    const uint16_t* toUpperHigh = nullptr;

    // Two steps: the unit selects a byte, and the byte selects the double. Units from
    // kNumericCount up have no index byte, so they must be caught first; they give -1.0, the same
    // answer as index 0.
    double NumericValue(char16_t unit) const { return unit < kNumericCount ? numericValues[numericIndices[unit]] : -1.0; }
    char16_t Lower(char16_t unit) const
    {
        // Two tables cover the two ends of the 16-bit range. The high one starts at kHighStart, so
        // that start is subtracted from the unit before indexing; a unit in the gap between them
        // maps to itself.
        return unit < kLowerLowEnd ? toLowerLow[unit] : unit >= kHighStart ? toLowerHigh[unit - kHighStart] : unit;
    }
    char16_t Upper(char16_t unit) const
    {
        // The low table for upper case has its own length, so the limit used in Lower cannot stand
        // in for this one.
        return unit < kUpperLowEnd ? toUpperLow[unit] : unit >= kHighStart ? toUpperHigh[unit - kHighStart] : unit;
    }
};

CharTables GetCharTables()
{
    CharTables t;
    // The last four pointers share one type, so only their order keeps lower from upper and low
    // from high.
    ConstantTableCalls::GetDataTablePointers(t.categories, t.numericIndices, t.numericValues, t.toLowerLow, t.toLowerHigh,
                                             t.toUpperLow, t.toUpperHigh);
    return t;
}
}

// An entry stands for mantissa * 10^(exponent - 19). Entry 1085 is 2^10: 1024000000000000000 *
// 10^(4 - 19) = 1024.
TEST(ConstantTables, FormatterTablesHoldTheDecimalFormsOfEachBinaryExponent)
{
    const FormatterTables tables = GetFormatterTables();
    // Exact digits of 2^(i - 1075) from Python's integers, truncated to 19.
    struct Row
    {
        int i;
        uint64_t mantissa;
        int32_t exponent;
    };
    const Row rows[] = {
        {0, 2470328229206232720u, -323},  {1, 4940656458412465441u, -323}, {2, 9881312916824930883u, -323},
        {1074, 5000000000000000000u, 0},  {1075, 1000000000000000000u, 1}, {1076, 2000000000000000000u, 1},
        {1085, 1024000000000000000u, 4},  {1128, 9007199254740992000u, 16}, {2046, 1995840309534719811u, 293},
        {2047, 3991680619069439623u, 293},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(tables.mantissaBits[row.i], row.mantissa) << row.i;
        EXPECT_EQ(tables.tensExponent[row.i], row.exponent) << row.i;
    }
    // Every entry: 19 digits whose value, at its exponent, is the power of two.
    for (size_t i = 0; i < ConstantTableCalls::kBinaryExponentCount; ++i)
    {
        const uint64_t mantissa = tables.mantissaBits[i];
        // The two bounds allow exactly 19 digits with no leading zero. Values above 2^63 occur, as
        // in entry 2, so the mantissa has to stay unsigned.
        ASSERT_GE(mantissa, 1000000000000000000u) << i;
        ASSERT_LT(mantissa, 10000000000000000000u) << i;
        // Compared as logarithms because the smallest power, 2^-1075, is too small for a double.
        // The tolerance leaves room for rounding in log10, so this loop cannot see an error in the
        // last digits of a mantissa; the exact rows above cover those for their entries.
        const double log10OfEntry = std::log10(double(mantissa)) + (tables.tensExponent[i] - 19);
        ASSERT_NEAR(log10OfEntry, (double(i) - 1075) * std::log10(2.0), 1e-12) << i;
    }

    // The length is given because nothing here relies on a terminator after the sixteenth digit.
    EXPECT_EQ(std::u16string(tables.digitLower, 16), u"0123456789abcdef");
    EXPECT_EQ(std::u16string(tables.digitUpper, 16), u"0123456789ABCDEF");
    EXPECT_EQ(tables.tenPowers[0], 1);
    // With entry 0 fixed at 1, each step of ten pins down the next entry. 10^18 is the largest
    // power of ten that fits a signed 64-bit integer.
    for (size_t n = 1; n < ConstantTableCalls::kTenPowerCount; ++n)
        EXPECT_EQ(tables.tenPowers[n], tables.tenPowers[n - 1] * 10) << n;
    EXPECT_EQ(tables.tenPowers[18], 1000000000000000000);
    // Each decimal digit takes four bits, so the number reads the same in hexadecimal: 42 becomes
    // 4 * 16 + 2 = 66, which is 0x42.
    const int32_t packed[][2] = {{0, 0}, {9, 9}, {10, 16}, {11, 17}, {42, 66}, {90, 144}, {99, 153}};
    for (const auto& [n, value] : packed)
        EXPECT_EQ(tables.decHexDigits[n], value) << n;
}

TEST(ConstantTables, CharacterCategoriesByCodePoint)
{
    const CharTables tables = GetCharTables();
    // System.Globalization.UnicodeCategory numbers.
    const std::pair<char32_t, int> rows[] = {
        {U'A', 0},     {U'a', 1},     {0x01C5, 2},  {0x02B0, 3},  {0x4E00, 4},  {0x9FA5, 4},  {0xAC00, 4},  {0x0300, 5},
        {0x0903, 6},   {0x20DD, 7},   {U'5', 8},    {0x0660, 8},  {0x2160, 9},  {0x00BD, 10}, {U' ', 11},   {0x00A0, 11},
        {0x2028, 12},  {0x2029, 13},  {0x0000, 14}, {0x007F, 14}, {0x200B, 15}, {0xD800, 16}, {0xDFFF, 16}, {0xE000, 17},
        {U'_', 18},    {U'-', 19},    {U'(', 20},   {U')', 21},   {0x00AB, 22}, {0x00BB, 23}, {U'!', 24},   {U'+', 25},
        {U'$', 26},    {U'^', 27},    {0x00A9, 28}, {0x0378, 29}, {0xFFFF, 29}, {0x10000, 4}, {0x10400, 0}, {0x10428, 1},
        {0x117FF, 29},
    };
    for (const auto& [code, category] : rows)
    {
        EXPECT_EQ(tables.categories[code], category) << std::hex << uint32_t(code);
        EXPECT_EQ(tavrec::utils::CharData::Category(code), category) << std::hex << uint32_t(code);
    }
    // Only the function is asked here, since reading the raw table at this index would run past
    // its end.
    EXPECT_EQ(tavrec::utils::CharData::Category(0x11800), tavrec::utils::CharData::kOtherNotAssigned) << "beyond the table";
}

TEST(ConstantTables, NumericValuesByUnit)
{
    const CharTables tables = GetCharTables();
    // -1.0 means no numeric value. It cannot be taken for a real one: the only negative value
    // among these rows is -0.5, for 0x0F33.
    const std::pair<char16_t, double> rows[] = {
        {u'0', 0.0},     {u'7', 7.0},         {0x0669, 9.0},      {0x00BD, 0.5},  {0x2153, 1.0 / 3.0}, {0x00B2, 2.0},
        {0x216C, 50.0},  {0x2180, 1000.0},    {0x2473, 20.0},     {0x3289, 10.0}, {0x0F33, -0.5},      {0x4E00, -1.0},
        {u'A', -1.0},    {0x3290, -1.0},      {0xFF15, -1.0},
    };
    for (const auto& [unit, value] : rows)
    {
        EXPECT_EQ(tables.NumericValue(unit), value) << std::hex << int(unit);
        EXPECT_EQ(tavrec::utils::CharData::NumericValue(unit), value) << std::hex << int(unit);
    }
    // Index 0 is "none"; the values follow in ascending order, each once.
    EXPECT_EQ(tables.numericValues[0], -1.0);
    // Starts at 2 so that the marker in slot 0 stays out of the comparison. A strict less-than
    // proves both the order and the absence of duplicates.
    for (size_t i = 2; i < tavrec::utils::CharData::NumericValueCount(); ++i)
        EXPECT_LT(tables.numericValues[i - 1], tables.numericValues[i]) << i;
}

TEST(ConstantTables, SingleUnitCaseMappings)
{
    const CharTables tables = GetCharTables();
    // Both directions are listed because they are not inverses: 0x03C2 has the upper case 0x03A3,
    // whose lower case is 0x03C3. A title-case unit such as 0x01C5 differs from both of its
    // mappings.
    struct Row
    {
        char16_t unit;
        char16_t lower;
        char16_t upper;
    };
    const Row rows[] = {
        {u'A', u'a', u'A'},          {u'a', u'a', u'A'},          {0x00C0, 0x00E0, 0x00C0},
        {0x00FF, 0x00FF, 0x0178},    {0x00DF, 0x00DF, 0x00DF},    {0x0131, 0x0131, u'I'},    // no one-unit upper case of sharp s
        {0x0130, 0x0069, 0x0130},    {0x01C4, 0x01C6, 0x01C4},    {0x01C5, 0x01C6, 0x01C4},  // the simple mapping of U+0130
        {0x03A3, 0x03C3, 0x03A3},    {0x03C2, 0x03C2, 0x03A3},    {0x1F80, 0x1F80, 0x1F88},  // iota subscript: the title form
        {0x10A0, 0x2D00, 0x10A0},    {0x10D0, 0x10D0, 0x1C90},    {0x13A0, 0xAB70, 0x13A0},  // Georgian and Cherokee as of now
        {0x13F8, 0x13F8, 0x13F0},    {0x1E9E, 0x00DF, 0x1E9E},    {0x212A, 0x006B, 0x212A},
        {0x2126, 0x03C9, 0x2126},    {0x24B6, 0x24D0, 0x24B6},    {0x24D0, 0x24D0, 0x24B6},
        {0x24E9, 0x24E9, 0x24CF},    {0x2C00, 0x2C00, 0x2C00},    {0xFF21, 0xFF41, 0xFF21},  // beyond the low parts
        {0xFF41, 0xFF41, 0xFF21},    {0xFF5A, 0xFF5A, 0xFF3A},    {0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const Row& row : rows)
    {
        // The raw tables and the CharData functions are checked against the same row, so the two
        // ways of reading cannot drift apart on these units.
        EXPECT_EQ(tables.Lower(row.unit), row.lower) << std::hex << int(row.unit);
        EXPECT_EQ(tables.Upper(row.unit), row.upper) << std::hex << int(row.unit);
        EXPECT_EQ(tavrec::utils::CharData::ToLower(row.unit), row.lower) << std::hex << int(row.unit);
        EXPECT_EQ(tavrec::utils::CharData::ToUpper(row.unit), row.upper) << std::hex << int(row.unit);
    }
}

// System.Char's lower case is the Unicode data's: 908 units of the low part map elsewhere, where
// the name comparison's older folding table has 647 (StringUtilsTests).
TEST(ConstantTables, LowerCaseFollowsTheUnicodeData)
{
    const CharTables tables = GetCharTables();
    int differing = 0;
    // The counter is 16 bits wide, so the loop ends only while kLowerLowEnd is at most 0xFFFF; a
    // larger limit would make it wrap to 0.
    for (char16_t unit = 0; unit < tavrec::utils::CharData::kLowerLowEnd; ++unit)
        differing += tables.Lower(unit) != unit ? 1 : 0;
    EXPECT_EQ(differing, 908);
}

TEST(ConstantTables, CallsAreRegisteredUnderTheirKeys)
{
    // The key spells out the type, the method and each parameter type. A *& in it matches a
    // reference to a pointer on the C++ side, so a change to the parameter list has to be made in
    // both.
    EXPECT_EQ(FindImplementedCall("System.NumberFormatter::GetFormatterTables(System.UInt64*&,System.Int32*&,System.Char*&,"
                                  "System.Char*&,System.Int64*&,System.Int32*&)"),
              Call(&ConstantTableCalls::GetFormatterTables));
    EXPECT_EQ(FindImplementedCall("System.Char::GetDataTablePointers(System.Byte*&,System.Byte*&,System.Double*&,System.UInt16*&,"
                                  "System.UInt16*&,System.UInt16*&,System.UInt16*&)"),
              Call(&ConstantTableCalls::GetDataTablePointers));
    // Handed out again, the same tables.
    EXPECT_EQ(GetFormatterTables().mantissaBits, GetFormatterTables().mantissaBits);
    // Compares addresses, not contents: the managed side is handed the very array that CharData
    // uses, not a copy.
    EXPECT_EQ(GetCharTables().categories, tavrec::utils::CharData::Categories());
}
