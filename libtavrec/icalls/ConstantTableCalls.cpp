#include "libtavrec/icalls/ConstantTableCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/utils/CharData.h"

#include <array>
#include <vector>

namespace tavrec::icalls
{
namespace
{
constexpr int32_t kExponentBias = 1075; // a double is its 53-bit mantissa times 2^(exponent - 1075)

struct BinaryExponentTables
{
    std::array<uint64_t, ConstantTableCalls::kBinaryExponentCount> mantissaBits;
    std::array<int32_t, ConstantTableCalls::kBinaryExponentCount> tensExponent;
};

// 2^(i - 1075) is exactly 5^1075 * 2^i / 10^1075: the integer 5^1075 * 2^i, kept in base-10^9
// limbs (lowest first) and doubled for each entry, gives the digits and the exponent.
BinaryExponentTables BuildBinaryExponentTables()
{
    constexpr uint32_t kLimbBase = 1000000000;
    std::vector<uint32_t> limbs{1};
    auto multiply = [&](uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs)
        {
            const uint64_t product = uint64_t(limb) * factor + carry;
            limb = uint32_t(product % kLimbBase);
            carry = product / kLimbBase;
        }
        if (carry != 0)
            limbs.push_back(uint32_t(carry));
    };
    for (int32_t i = 0; i < kExponentBias; ++i)
        multiply(5);

    BinaryExponentTables tables{};
    for (size_t i = 0; i < ConstantTableCalls::kBinaryExponentCount; ++i)
    {
        // 5^1075 has 752 digits: there are always three limbs to read the leading 19 from.
        const uint32_t top = limbs.back();
        int32_t topDigits = 0;
        for (uint32_t rest = top; rest != 0; rest /= 10)
            ++topDigits;
        const size_t count = limbs.size();
        const uint64_t next = uint64_t(limbs[count - 2]) * kLimbBase + limbs[count - 3]; // 18 digits
        uint64_t topScale = 1;
        for (int32_t shift = topDigits; shift < ConstantTableCalls::kMantissaDigits; ++shift)
            topScale *= 10;
        uint64_t nextScale = 1;
        for (int32_t shift = 1; shift < topDigits; ++shift)
            nextScale *= 10;
        tables.mantissaBits[i] = top * topScale + next / nextScale;
        const int32_t digits = int32_t(count - 1) * 9 + topDigits;
        tables.tensExponent[i] = digits - kExponentBias;
        multiply(2);
    }
    return tables;
}

const BinaryExponentTables& BinaryExponents()
{
    static const BinaryExponentTables s_Tables = BuildBinaryExponentTables();
    return s_Tables;
}

constexpr char16_t kDigitLower[16] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                      u'8', u'9', u'a', u'b', u'c', u'd', u'e', u'f'};
constexpr char16_t kDigitUpper[16] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                      u'8', u'9', u'A', u'B', u'C', u'D', u'E', u'F'};

constexpr auto BuildTenPowers()
{
    std::array<int64_t, ConstantTableCalls::kTenPowerCount> powers{};
    powers[0] = 1;
    for (size_t n = 1; n < powers.size(); ++n)
        powers[n] = powers[n - 1] * 10;
    return powers;
}

constexpr auto BuildDecHexDigits()
{
    std::array<int32_t, 100> packed{};
    for (int32_t n = 0; n < 100; ++n)
        packed[size_t(n)] = 16 * (n / 10) + n % 10;
    return packed;
}

constexpr auto kTenPowers = BuildTenPowers();
constexpr auto kDecHexDigits = BuildDecHexDigits();
}

void ConstantTableCalls::GetFormatterTables(const uint64_t*& mantissaBits, const int32_t*& tensExponent, const char16_t*& digitLower,
                                            const char16_t*& digitUpper, const int64_t*& tenPowers, const int32_t*& decHexDigits)
{
    const BinaryExponentTables& exponents = BinaryExponents();
    mantissaBits = exponents.mantissaBits.data();
    tensExponent = exponents.tensExponent.data();
    digitLower = kDigitLower;
    digitUpper = kDigitUpper;
    tenPowers = kTenPowers.data();
    decHexDigits = kDecHexDigits.data();
}

void ConstantTableCalls::GetDataTablePointers(const uint8_t*& categories, const uint8_t*& numericIndices, const double*& numericValues,
                                              const uint16_t*& toLowerLow, const uint16_t*& toLowerHigh, const uint16_t*& toUpperLow,
                                              const uint16_t*& toUpperHigh)
{
    categories = utils::CharData::Categories();
    numericIndices = utils::CharData::NumericIndices();
    numericValues = utils::CharData::NumericValues();
    // System.Char's case tables follow the Unicode data; the name comparison folds with a table of
    // its own (CharData.h).
    toLowerLow = utils::CharData::ToLowerLow();
    toLowerHigh = utils::CharData::ToLowerHigh();
    toUpperLow = utils::CharData::ToUpperLow();
    toUpperHigh = utils::CharData::ToUpperHigh();
}

// This file's class-library calls.
static const ImplementedCalls s_ConstantTableCalls{
    {"System.NumberFormatter::GetFormatterTables(System.UInt64*&,System.Int32*&,System.Char*&,System.Char*&,System.Int64*&,System.Int32*&)",
     Call(&ConstantTableCalls::GetFormatterTables)},
    {"System.Char::GetDataTablePointers(System.Byte*&,System.Byte*&,System.Double*&,System.UInt16*&,System.UInt16*&,System.UInt16*&,"
     "System.UInt16*&)",
     Call(&ConstantTableCalls::GetDataTablePointers)},
};
}
