#include "libtavrec/vm/corlib/NumberText.h"

#include "libtavrec/vm/String.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavrec::vm::corlib
{
int32_t FormatInteger(int64_t value, char16_t* out)
{
    char digits[kNumberTextCapacity];
    int count = std::snprintf(digits, sizeof(digits), "%lld", static_cast<long long>(value));
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char16_t>(digits[i]);
    return count;
}

int32_t FormatFloatingPoint(double value, int significantDigits, char16_t* out)
{
    auto put = [out](int32_t at, const char* text) {
        int32_t n = 0;
        for (; text[n] != 0; ++n)
            out[at + n] = static_cast<char16_t>(text[n]);
        return at + n;
    };
    if (std::isnan(value))
        return put(0, "NaN");
    if (std::isinf(value))
        return put(0, value < 0 ? "-Infinity" : "Infinity");
    if (value == 0)
        return put(0, "0");

    // "d.dddde±x" rounded to the digit count, then the digits without trailing zeros.
    char scientific[kNumberTextCapacity + 16];
    std::snprintf(scientific, sizeof(scientific), "%.*e", significantDigits - 1, value);
    char* cursor = scientific;
    bool negative = *cursor == '-';
    if (negative)
        ++cursor;
    char digits[kNumberTextCapacity];
    int count = 0;
    for (; *cursor != 'e'; ++cursor)
        if (*cursor != '.')
            digits[count++] = *cursor;
    int exponent = std::atoi(cursor + 1);
    while (count > 1 && digits[count - 1] == '0')
        --count;

    int32_t length = 0;
    if (negative)
        out[length++] = u'-';
    if (exponent > -5 && exponent < significantDigits)
    {
        if (exponent < 0)
        {
            out[length++] = u'0';
            out[length++] = u'.';
            for (int i = -1; i > exponent; --i)
                out[length++] = u'0';
            for (int i = 0; i < count; ++i)
                out[length++] = static_cast<char16_t>(digits[i]);
            return length;
        }
        for (int i = 0; i <= exponent; ++i)
            out[length++] = static_cast<char16_t>(i < count ? digits[i] : '0');
        if (count > exponent + 1)
        {
            out[length++] = u'.';
            for (int i = exponent + 1; i < count; ++i)
                out[length++] = static_cast<char16_t>(digits[i]);
        }
        return length;
    }
    out[length++] = static_cast<char16_t>(digits[0]);
    if (count > 1)
    {
        out[length++] = u'.';
        for (int i = 1; i < count; ++i)
            out[length++] = static_cast<char16_t>(digits[i]);
    }
    char tail[16];
    std::snprintf(tail, sizeof(tail), "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return put(length, tail);
}

namespace
{
TavrecString* FromUnits(const char16_t* units, int32_t count)
{
    return String::NewFromUtf16(units, count);
}
}

TavrecString* FormatInt32(int32_t value)
{
    char16_t text[kNumberTextCapacity];
    return FromUnits(text, FormatInteger(value, text));
}

TavrecString* FormatInt64(int64_t value)
{
    char16_t text[kNumberTextCapacity];
    return FromUnits(text, FormatInteger(value, text));
}

TavrecString* FormatSingle(float value)
{
    char16_t text[kNumberTextCapacity];
    return FromUnits(text, FormatFloatingPoint(value, 7, text));
}

TavrecString* FormatDouble(double value)
{
    char16_t text[kNumberTextCapacity];
    return FromUnits(text, FormatFloatingPoint(value, 15, text));
}
}
