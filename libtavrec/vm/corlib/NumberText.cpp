/*
 * Turns integers and floating-point values into UTF-16 text. The plain formatters write into a
 * caller's stack buffer and return a unit count, from which the managed string is made.
 * Floating-point values first become rounded scientific text, which is split into decimal digits
 * and a power of ten; the final layout is built from those two alone. The overloads taking a
 * format parse it first, and either fall back to the plain text or lay the digits out in fixed
 * point.
 */
#include "libtavrec/vm/corlib/NumberText.h"

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavrec::vm::corlib
{
namespace
{
constexpr size_t kScientificCapacity = kNumberTextCapacity + 16;

// "d.dddde±xx" rounded to the digit count, as "%.*e" writes it but always with '.': the process
// takes the user's locale at start-up, whose decimal point may be ','.
void ScientificText(double value, int significantDigits, char (&text)[kScientificCapacity])
{
    // to_chars writes no terminator, so one char is held back for the '\0' that the later atoi on
    // the exponent relies on.
    char* end = std::to_chars(text, text + kScientificCapacity - 1, value, std::chars_format::scientific,
                              significantDigits - 1)
                    .ptr;
    *end = '\0';
}
}

// Writes no terminator: callers must use the returned count. The longest result, the minimum
// int64_t, takes 20 units and so fits kNumberTextCapacity.
int32_t FormatInteger(int64_t value, char16_t* out)
{
    // to_chars: the same digits as "%lld", without the format string's parse on every number.
    char digits[kNumberTextCapacity];
    char* end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    const auto count = static_cast<int32_t>(end - digits);
    std::copy(digits, end, out);
    return count;
}

// Chooses between plain and exponent layout from the exponent after rounding, not before. At 15
// digits 999999999999999.875 rounds to 1.00000000000000e+15, so the exponent is 15 and the text is
// "1E+15".
int32_t FormatFloatingPoint(double value, int significantDigits, char16_t* out)
{
    // Returns the index after the last unit written, which is the whole text's count both for the
    // fixed names at 0 and for the exponent tail at the end.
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
    // Also true for negative zero, which would otherwise keep its '-' in the scientific text.
    if (value == 0)
        return put(0, "0");

    // "d.dddde±x" rounded to the digit count, then the digits without trailing zeros.
    char scientific[kScientificCapacity];
    ScientificText(value, significantDigits, scientific);
    char* cursor = scientific;
    bool negative = *cursor == '-';
    if (negative)
        ++cursor;
    char digits[kNumberTextCapacity];
    int count = 0;
    // NaN and the infinities have returned by now, so the text is sure to hold the 'e' that ends
    // this loop.
    for (; *cursor != 'e'; ++cursor)
        if (*cursor != '.')
            digits[count++] = *cursor;
    int exponent = std::atoi(cursor + 1);
    // Stops at one digit so that digits[0] stays valid for the layouts below.
    while (count > 1 && digits[count - 1] == '0')
        --count;

    int32_t length = 0;
    if (negative)
        out[length++] = u'-';
    if (exponent > -5 && exponent < significantDigits)
    {
        // Below 1, the zeros after the point number one less than the exponent's magnitude:
        // 0.00015 has digits "15" and exponent -4, giving "0." then "000" then "15".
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
        // Trimmed zeros that belong to the integer part come back here: 1200 has digits "12" and
        // exponent 3, so two zeros are added.
        for (int i = 0; i <= exponent; ++i)
            out[length++] = static_cast<char16_t>(i < count ? digits[i] : '0');
        // Digits are left over only when the value has a fraction: 1234.5 has five digits and
        // exponent 3, so the last one follows the point.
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
    // At least two exponent digits, and more when needed: "E-05", "E+20", "E+100".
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

// Widening to double is exact but exposes the float's binary error; seven digits round it away
// again, so 0.1f gives "0.1" and not "0.100000001490116".
TavrecString* FormatSingle(float value)
{
    char16_t text[kNumberTextCapacity];
    return FromUnits(text, FormatFloatingPoint(value, 7, text));
}

std::string FormatSingleUtf8(float value)
{
    char16_t text[kNumberTextCapacity];
    const int32_t count = FormatFloatingPoint(value, 7, text);
    std::string narrow(static_cast<size_t>(count), '\0');
    for (int32_t i = 0; i < count; ++i)
        narrow[static_cast<size_t>(i)] = static_cast<char>(text[i]); // digits, signs, '.', 'E', the names: ASCII
    return narrow;
}

TavrecString* FormatDouble(double value)
{
    char16_t text[kNumberTextCapacity];
    return FromUnits(text, FormatFloatingPoint(value, 15, text));
}

namespace
{
// The places of an "F" format; -1 for a null or empty format, which takes the plain text.
int FixedPointPlaces(TavrecString* format)
{
    if (format == nullptr || format->length == 0)
        return -1;
    const char16_t* units = format->chars;
    // The length limit also bounds the parsed number to 99, so the accumulation below can't
    // overflow.
    if ((units[0] != u'F' && units[0] != u'f') || format->length > 3)
        Exception::Throw(Exception::CreateFormat("Format specifier was invalid."));
    if (format->length == 1)
        return 2;
    int places = 0;
    for (int32_t i = 1; i < format->length; ++i)
    {
        if (units[i] < u'0' || units[i] > u'9')
            Exception::Throw(Exception::CreateFormat("Format specifier was invalid."));
        places = places * 10 + (units[i] - u'0');
    }
    return places;
}

// Works on decimal digits instead of scaling the value, so rounding happens in two decimal steps.
// For 2.675 with 15 digits and 2 places, the first step gives 2.67500000000000 although the stored
// double lies slightly below; the second sees the 5 and gives "2.68".
TavrecString* FixedPointText(double value, int significantDigits, int places)
{
    if (std::isnan(value) || std::isinf(value))
    {
        char16_t text[kNumberTextCapacity];
        return FromUnits(text, FormatFloatingPoint(value, significantDigits, text));
    }
    // The significant digits and the exponent of the first: value = d0.d1d2... * 10^exponent.
    char scientific[kScientificCapacity];
    // The sign is left out here and decided at the end, once it is known which digits are shown.
    ScientificText(std::fabs(value), significantDigits, scientific);
    std::string digits;
    const char* cursor = scientific;
    for (; *cursor != 'e'; ++cursor)
        if (*cursor != '.')
            digits += *cursor;
    int exponent = std::atoi(cursor + 1);
    if (value == 0)
        exponent = 0;

    // Keep the digits down to the last place shown, rounding half away from zero.
    const int kept = exponent + places + 1;
    // Negative means that even the first digit lies more than one place beyond the last shown, so
    // it can't round up: 0.001 with one place gives "0.0". Zero must go to the next branch, where
    // the first digit still decides the rounding.
    if (kept < 0)
        digits.clear();
    else if (kept < static_cast<int>(digits.size()))
    {
        const bool roundUp = digits[static_cast<size_t>(kept)] >= '5';
        digits.resize(static_cast<size_t>(kept));
        if (roundUp)
        {
            // Carries through trailing nines. If the carry runs off the front, a new leading 1
            // raises the exponent: 9.99 with one place keeps "99", becomes "100" with exponent 1,
            // and prints "10.0". With nothing kept, 0.06 becomes "1" with exponent -1, and prints
            // "0.1".
            int i = kept - 1;
            for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
                digits[static_cast<size_t>(i)] = '0';
            if (i >= 0)
                ++digits[static_cast<size_t>(i)];
            else
            {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    // Maps a power of ten to its digit. Places before the first digit or after the last read as
    // '0', which supplies both the "0" in "0.50" and padding beyond the significant digits.
    auto digitAt = [&](int place) {
        const int index = exponent - place;
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(index)] : '0';
    };

    std::u16string text;
    for (int place = std::max(exponent, 0); place >= 0; --place)
        text += static_cast<char16_t>(digitAt(place));
    if (places > 0)
        text += u'.';
    for (int place = -1; place >= -places; --place)
        text += static_cast<char16_t>(digitAt(place));
    // Tests the finished text because rounding can remove the whole value: -0.001 with two places
    // gives "0.00", without a sign.
    if (value < 0 && text.find_first_of(u"123456789") != std::u16string::npos)
        text.insert(text.begin(), u'-');
    return FromUnits(text.data(), static_cast<int32_t>(text.size()));
}
}

TavrecString* FormatSingle(float value, TavrecString* format)
{
    const int places = FixedPointPlaces(format);
    return places < 0 ? FormatSingle(value) : FixedPointText(value, 7, places);
}

TavrecString* FormatDouble(double value, TavrecString* format)
{
    const int places = FixedPointPlaces(format);
    return places < 0 ? FormatDouble(value) : FixedPointText(value, 15, places);
}

TavrecString* FormatInt32(int32_t value, TavrecString* format)
{
    const int places = FixedPointPlaces(format);
    // Ten digits hold any int32_t exactly, so rounding to significant digits changes nothing here.
    return places < 0 ? FormatInt32(value) : FixedPointText(value, 10, places);
}
}
