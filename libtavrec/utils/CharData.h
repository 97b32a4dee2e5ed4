#pragma once
// The character data System.Char indexes directly, and the runtime's name comparison's folding
// (tools/tavrec/make_char_data.py writes the table source). Two lower-case tables, on purpose:
// - System.Char's (ToLower, ToUpper and the pointers handed to the class library): general
//   categories, numeric values and single-unit case mappings as the Unicode Character Database
//   gives them (908 units of U+0000..U+24CF lower).
// - The name comparison's (FoldNameCase, for StringUtils::CaseInsensitiveEquals and so reflection's
//   case-insensitive lookups): the older table compiled names were made with, 647 units of
//   U+0000..U+24CF and the 26 fullwidth capitals folding (no U+0130, Kelvin or Ohm sign; Georgian
//   capitals to U+10D0..U+10F5). Changing it changes which names match.
//
// How they are indexed:
// - Categories()[c], c a code point below kCategoryCount: its System.Globalization.UnicodeCategory.
// - NumericValues()[NumericIndices()[u]], u a unit below kNumericCount: its numeric value, -1 for
//   none (index 0).
// - Lower case: ToLowerLow()[u] for u below kLowerLowEnd, ToLowerHigh()[u - kHighStart] for u from
//   kHighStart; upper case the same with kUpperLowEnd; the name folding as lower case. Other units
//   map to themselves.

#include <cstddef>
#include <cstdint>

namespace tavrec::utils::CharData
{
constexpr size_t kCategoryCount = 0x11800; // U+0000..U+117FF
constexpr size_t kNumericCount = 0x3290;   // U+0000..U+328F
constexpr char16_t kLowerLowEnd = 0x24D0;  // U+0000..U+24CF
constexpr char16_t kUpperLowEnd = 0x24EA;  // U+0000..U+24E9, the circled small letters included
constexpr char16_t kHighStart = 0xFF21;    // U+FF21..U+FFFF, the fullwidth letters
constexpr size_t kHighCount = 0x10000 - kHighStart;
constexpr uint8_t kOtherNotAssigned = 29;

const uint8_t* Categories();
const uint8_t* NumericIndices();
const double* NumericValues();
size_t NumericValueCount();
const uint16_t* ToLowerLow();
const uint16_t* ToLowerHigh();
const uint16_t* ToUpperLow();
const uint16_t* ToUpperHigh();

// The same lookups, answering beyond the tables: not assigned, no value, unchanged.
uint8_t Category(char32_t codePoint);
double NumericValue(char16_t unit);
char16_t ToLower(char16_t unit);
char16_t ToUpper(char16_t unit);
// The name comparison's folding (not System.Char's lower case, see above).
char16_t FoldNameCase(char16_t unit);
}
