#pragma once
// The class library's texts of numbers, in UTF-16: what the primitive values' ToString answers
// (the runtime's own System.Int32, System.Single and System.Double), and what the string builder
// appends.

#include "libtavrec/vm/Object.h"

#include <cstdint>
#include <string>

namespace tavrec::vm::corlib
{
// The texts of ToString() without a format: integers in decimal; Single with 7 and Double with
// 15 significant digits, exponent form "1.5E-05" / "1E+20" when the exponent is -5 or less or not
// below the digit count; "NaN", "Infinity", "-Infinity"; negative zero as "0".
TavrecString* FormatInt32(int32_t value);
TavrecString* FormatInt64(int64_t value);
TavrecString* FormatSingle(float value);
TavrecString* FormatDouble(double value);
// The same texts into a buffer of at least kNumberTextCapacity units; returns the unit count.
constexpr int32_t kNumberTextCapacity = 32;
int32_t FormatInteger(int64_t value, char16_t* out);
int32_t FormatFloatingPoint(double value, int significantDigits, char16_t* out);
// FormatSingle's text as a narrow string, with no managed string made (for logs and native
// callers).
std::string FormatSingleUtf8(float value);

// The texts of ToString(format) in the invariant culture: a null or empty format as above, "F" or
// "f" with up to two digits of decimal places (2 without) in fixed point: the value first rounded to
// its significant digits (7 for Single, 15 for Double, as the class library keeps no more), then to
// the places, half away from zero; "-" only when a digit shown is not 0. Another format raises
// System.FormatException.
TavrecString* FormatSingle(float value, TavrecString* format);
TavrecString* FormatDouble(double value, TavrecString* format);
TavrecString* FormatInt32(int32_t value, TavrecString* format);
}
