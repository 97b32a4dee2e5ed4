#pragma once
// The exact arithmetic behind System.Decimal: 96-bit magnitudes with a decimal scale of 0 to 28.
// Every operation works in place on the managed struct's four words and answers a status code that
// the managed caller turns into an exception. Results are rounded once, half away from zero, from the
// exact value: to at most 28 decimal places and at most 96 bits.

#include <cstdint>

struct TavrecString;

namespace tavrec::icalls
{
// System.Decimal's fields in order; flags holds the scale in bits 16..23 and the sign in bit 31.
struct DecimalValue
{
    uint32_t flags;
    uint32_t hi;
    uint32_t lo;
    uint32_t mid;
};

enum DecimalStatus : int32_t
{
    kDecimalOk = 0,
    kDecimalOverflow = 2,      // also an invalid digit when parsing
    kDecimalScaleTooLarge = 3, // aligning two scales more than 28 places apart
    kDecimalDivideByZero = 5,
};

namespace Decimal
{
// a = a + b.
int32_t Increment(DecimalValue* a, const DecimalValue* b);
// a = a * b.
int32_t Multiply(DecimalValue* a, const DecimalValue* b);
// result = a / b; exact quotients keep the scale difference (at least 0), others take all the places
// that fit. x / x is 1 with scale 0; a zero dividend leaves result untouched.
int32_t Divide(DecimalValue* result, const DecimalValue* a, const DecimalValue* b);
// result = a / b truncated to an integer, with a's sign.
int32_t IntegerDivide(DecimalValue* result, const DecimalValue* a, const DecimalValue* b);
// The sign of a - b; -0 equals +0.
int32_t Compare(const DecimalValue* a, const DecimalValue* b);
// scale := scale - k; outside 0..28 the value is rescaled (rounded when places are dropped).
int32_t SetExponent(DecimalValue* a, int32_t k);
// Drops every decimal place; with floorFlag a negative value with a dropped part moves one down.
void FloorAndTruncate(DecimalValue* a, int32_t floorFlag);
// The integer part rounded half away from zero.
int32_t ToUInt64(const DecimalValue* a, uint64_t* result);
int32_t ToInt64(const DecimalValue* a, int64_t* result);
// The nearest double.
double ToDouble(const DecimalValue* a);
// Digits '0'..'9' of which position stand before the decimal point; sign non-zero for negative.
// At most 29 significant digits are kept, the dropped ones rounding half to even.
int32_t FromDigits(DecimalValue* result, const char16_t* digits, int32_t count, int32_t position, int32_t sign);

// The internal calls as registered (the string form of FromDigits, and the formatting call that
// the managed formatter replaced and that writes nothing).
int32_t StringToDecimal(DecimalValue* result, TavrecString* digits, uint32_t position, int32_t sign);
int32_t DecimalToString(DecimalValue* value, int32_t digits, int32_t decimals, void* buffer, int32_t bufferSize,
                        int32_t* length, int32_t* decimalPosition);
}
}
