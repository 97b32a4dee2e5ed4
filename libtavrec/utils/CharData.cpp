/*
 * Expands compact lists of runs and pairs into flat lookup tables at compile time, and answers
 * category, numeric value and case queries from them. The included table source supplies the
 * lists, the build functions turn them into constexpr arrays, and the accessors hand out either
 * raw pointers to the tables or a range-checked answer. Case mappings are split into a low and a
 * high table, so the units between them take no storage.
 */
#include "libtavrec/utils/CharData.h"

#include <array>

namespace tavrec::utils
{
namespace
{
// A run ends where the next one begins, so no length is stored, and the entries must ascend by
// first.
struct CategoryRun
{
    char32_t first;
    uint8_t category;
};
struct NumericEntry
{
    char16_t unit;
    uint8_t valueIndex;
};
struct CasePair
{
    char16_t unit;
    char16_t mapped;
};

#include "libtavrec/utils/CharDataTables.inc"

constexpr auto BuildCategories()
{
    std::array<uint8_t, CharData::kCategoryCount> table{};
    size_t run = 0;
    for (size_t code = 0; code < table.size(); ++code)
    {
        while (run + 1 < std::size(kCategoryRuns) && kCategoryRuns[run + 1].first <= code)
            ++run;
        table[code] = kCategoryRuns[run].category;
    }
    return table;
}

constexpr auto BuildNumericIndices()
{
    // Starts as all zeros, so a unit without an entry keeps index 0 and reads as -1.0.
    std::array<uint8_t, CharData::kNumericCount> table{};
    for (const NumericEntry& entry : kNumericEntries)
        table[entry.unit] = entry.valueIndex;
    return table;
}

// Each unit of [first, first + Size) as the pairs map it, the rest as itself.
template <size_t Size, size_t PairCount>
constexpr std::array<uint16_t, Size> BuildCaseTable(const CasePair (&pairs)[PairCount], char32_t first)
{
    std::array<uint16_t, Size> table{};
    for (size_t i = 0; i < Size; ++i)
        table[i] = static_cast<uint16_t>(first + i);
    // One pair list serves both the low and the high table, so pairs outside this table's range
    // are skipped: with first at 0xFF21, unit 0xFF21 goes to index 0 and 0x0041 is ignored.
    for (const CasePair& pair : pairs)
        if (pair.unit >= first && pair.unit - first < Size)
            table[pair.unit - first] = pair.mapped;
    return table;
}

constexpr auto kCategories = BuildCategories();
constexpr auto kNumericIndices = BuildNumericIndices();
constexpr auto kToLowerLow = BuildCaseTable<CharData::kLowerLowEnd>(kLowerCasePairs, 0);
constexpr auto kToLowerHigh = BuildCaseTable<CharData::kHighCount>(kLowerCasePairs, CharData::kHighStart);
constexpr auto kToUpperLow = BuildCaseTable<CharData::kUpperLowEnd>(kUpperCasePairs, 0);
constexpr auto kToUpperHigh = BuildCaseTable<CharData::kHighCount>(kUpperCasePairs, CharData::kHighStart);
// Reflection's name folding: the older table, not System.Char's (CharData.h).
constexpr auto kNameFoldingLow = BuildCaseTable<CharData::kLowerLowEnd>(kNameFoldingPairs, 0);
constexpr auto kNameFoldingHigh = BuildCaseTable<CharData::kHighCount>(kNameFoldingPairs, CharData::kHighStart);
static_assert(kNumericValues[0] == -1.0, "index 0 is the unit without a numeric value");

template <size_t LowSize>
char16_t MapCase(const std::array<uint16_t, LowSize>& low, const std::array<uint16_t, CharData::kHighCount>& high, char16_t unit)
{
    // LowSize comes from the table passed in, so lower and upper case can have different low
    // limits. Unit 0xFF22 reads high[1], while 0x3000 lies between the tables and is returned
    // unchanged. The high table runs to U+FFFF, so it needs no upper check.
    if (unit < LowSize)
        return low[unit];
    if (unit >= CharData::kHighStart)
        return high[unit - CharData::kHighStart];
    return unit;
}
}

const uint8_t* CharData::Categories() { return kCategories.data(); }
const uint8_t* CharData::NumericIndices() { return kNumericIndices.data(); }
const double* CharData::NumericValues() { return kNumericValues; }
size_t CharData::NumericValueCount() { return std::size(kNumericValues); }
const uint16_t* CharData::ToLowerLow() { return kToLowerLow.data(); }
const uint16_t* CharData::ToLowerHigh() { return kToLowerHigh.data(); }
const uint16_t* CharData::ToUpperLow() { return kToUpperLow.data(); }
const uint16_t* CharData::ToUpperHigh() { return kToUpperHigh.data(); }

uint8_t CharData::Category(char32_t codePoint)
{
    return codePoint < kCategoryCount ? kCategories[codePoint] : kOtherNotAssigned;
}

double CharData::NumericValue(char16_t unit)
{
    return unit < kNumericCount ? kNumericValues[kNumericIndices[unit]] : -1.0;
}

char16_t CharData::ToLower(char16_t unit)
{
    return MapCase(kToLowerLow, kToLowerHigh, unit);
}

char16_t CharData::ToUpper(char16_t unit)
{
    return MapCase(kToUpperLow, kToUpperHigh, unit);
}

char16_t CharData::FoldNameCase(char16_t unit)
{
    return MapCase(kNameFoldingLow, kNameFoldingHigh, unit);
}
}
