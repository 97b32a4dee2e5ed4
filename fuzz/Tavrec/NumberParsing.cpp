// Fuzzes number parsing: the C-locale double parser, decimal digit strings and decimal arithmetic
// on arbitrary words. Parsed doubles round-trip through their shortest exact text; decimal results
// keep their scale in range; comparison is antisymmetric.

#include "libtavrec/icalls/Decimal.h"
#include "libtavrec/icalls/NumberParsing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace tavrec::icalls;

namespace
{
void CheckDouble(const uint8_t* data, size_t size)
{
    // The input has no terminating 0, so the text is copied up to its first 0 byte or its end, and
    // c_str() adds one.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    double value = 0;
    // A NaN's sign and payload need not survive being printed, and the check below compares bits.
    if (!DoubleParseImpl(reinterpret_cast<const uint8_t*>(text.c_str()), &value) || std::isnan(value))
        return;
    char again[64];
    // 17 significant digits identify every finite double: 0.1 prints as 0.10000000000000001 and
    // reads back to the same bits. Comparing bytes also tells -0 from 0, which == would not.
    std::snprintf(again, sizeof again, "%.17g", value);
    double reparsed = 0;
    if (!ParseDoubleInCLocale(again, &reparsed) || std::memcmp(&reparsed, &value, sizeof value) != 0)
        std::abort();
}

void CheckScale(const DecimalValue& value)
{
    // The scale is bits 16 to 23 of flags.
    if (((value.flags >> 16) & 0xFF) > 28)
        std::abort();
}

void CheckDecimal(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // Digit strings: the first byte is the decimal position, the second the sign.
    std::u16string units;
    // Ten of every sixteen byte values become digits (0xF3 gives '3'); the others stay as they are
    // (0x4B stays 'K'), so non-digits are tried too.
    for (size_t i = 2; i < size; ++i)
        units.push_back(char16_t(data[i] % 16 < 10 ? u'0' + data[i] % 16 : data[i]));
    DecimalValue parsed{};
    if (Decimal::FromDigits(&parsed, units.data(), int32_t(units.size()), int8_t(data[0]), data[1] & 1) == kDecimalOk)
        CheckScale(parsed);

    if (size < 32)
        return;
    DecimalValue a, b;
    std::memcpy(&a, data, sizeof a);
    std::memcpy(&b, data + 16, sizeof b);
    const int32_t order = Decimal::Compare(&a, &b);
    // Arbitrary words can hold a scale up to 255; antisymmetry is required only when both scales
    // are at most 28.
    if (((a.flags >> 16) & 0xFF) <= 28 && ((b.flags >> 16) & 0xFF) <= 28 && order != -Decimal::Compare(&b, &a))
        std::abort();
    DecimalValue result = a;
    if (Decimal::Increment(&result, &b) == kDecimalOk)
        CheckScale(result);
    // Increment and Multiply overwrite their first operand, so result starts from a again.
    result = a;
    if (Decimal::Multiply(&result, &b) == kDecimalOk)
        CheckScale(result);
    if (Decimal::Divide(&result, &a, &b) == kDecimalOk)
        CheckScale(result);
    // From here on results are not compared; the calls only have to run without a crash or
    // sanitizer report.
    Decimal::IntegerDivide(&result, &a, &b);
    result = a;
    Decimal::SetExponent(&result, int8_t(data[1]));
    result = a;
    Decimal::FloorAndTruncate(&result, data[2] & 1);
    int64_t signed64;
    uint64_t unsigned64;
    Decimal::ToInt64(&a, &signed64);
    Decimal::ToUInt64(&a, &unsigned64);
    Decimal::ToDouble(&a);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckDouble(data, size);
    CheckDecimal(data, size);
    return 0;
}
