#pragma once
// The constant tables that the managed number formatter and character classifier index directly,
// handed out as raw pointers: they live, unchanged, for the process.

#include <cstddef>
#include <cstdint>

namespace tavrec::icalls::ConstantTableCalls
{
constexpr size_t kBinaryExponentCount = 2048;
constexpr size_t kTenPowerCount = 19;
constexpr int32_t kMantissaDigits = 19;

// "System.NumberFormatter::GetFormatterTables(...)", in this order:
// - mantissaBits[i], i a double's biased exponent: the first 19 significant decimal digits of
//   2^(i - 1075), the weight of the mantissa's last bit (truncated; subnormals read entry 1);
// - tensExponent[i]: the decimal exponent e of that weight, 10^(e - 1) <= 2^(i - 1075) < 10^e, so
//   that the weight is mantissaBits[i] * 10^(e - 19) (from -323 at entry 0 to 293 at 2047);
// - digitLower, digitUpper: "0123456789abcdef" and "0123456789ABCDEF" in UTF-16;
// - tenPowers: 10^0 to 10^18;
// - decHexDigits[n], n from 0 to 99: 16 * (n / 10) + n % 10.
void GetFormatterTables(const uint64_t*& mantissaBits, const int32_t*& tensExponent, const char16_t*& digitLower,
                        const char16_t*& digitUpper, const int64_t*& tenPowers, const int32_t*& decHexDigits);

// "System.Char::GetDataTablePointers(...)": the tables of utils::CharData, in the order
// categories, numeric indices, numeric values, lower case low and high, upper case low and high.
void GetDataTablePointers(const uint8_t*& categories, const uint8_t*& numericIndices, const double*& numericValues,
                          const uint16_t*& toLowerLow, const uint16_t*& toLowerHigh, const uint16_t*& toUpperLow,
                          const uint16_t*& toUpperHigh);
}
