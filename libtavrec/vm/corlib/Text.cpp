/*
 * Joins strings, formats numbers as text and implements the string builder. The builder writes
 * into a managed string used as its buffer: the length of _str is the capacity, and _length is the
 * part in use. The Append overloads end in the one taking units and a count, which reserves room,
 * copies and drops the cached result. ToStringBody makes a string from the used part and keeps it
 * until the next append.
 */
#include "libtavrec/vm/corlib/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tavrec::vm::corlib
{
// Measures first and copies second, so the result is allocated once at its final size. A null part
// counts as empty.
TavrecString* Concat(std::initializer_list<TavrecString*> parts)
{
    // Summed in 64 bits so that the limit check sees the true total; an int32_t sum could overflow
    // before it.
    int64_t total = 0;
    for (TavrecString* part : parts)
        total += part != nullptr ? part->length : 0;
    if (total > std::numeric_limits<int32_t>::max())
        Exception::ThrowOutOfMemory();
    TavrecString* result = String::NewSize(static_cast<int32_t>(total));
    char16_t* out = result->chars;
    for (TavrecString* part : parts)
        if (part != nullptr)
        {
            std::memcpy(out, part->chars, sizeof(char16_t) * static_cast<size_t>(part->length));
            out += part->length;
        }
    return result;
}

int32_t FormatInteger(int64_t value, char16_t* out)
{
    char digits[kNumberTextCapacity];
    int count = std::snprintf(digits, sizeof(digits), "%lld", static_cast<long long>(value));
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char16_t>(digits[i]);
    return count;
}

// Rounds to scientific text, then lays the digits out again. With 7 digits, 100000 has digit "1"
// and exponent 5 and prints in full, while 10000000 has exponent 7, no longer below the digit
// count, and prints as "1E+07".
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
    // Catches both zeros, so negative zero loses its sign here.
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
    // Drops the zeros that the fixed precision added: -0.25 arrives as "-2.500000e-01" and keeps
    // only "25".
    while (count > 1 && digits[count - 1] == '0')
        --count;

    int32_t length = 0;
    if (negative)
        out[length++] = u'-';
    if (exponent > -5 && exponent < significantDigits)
    {
        // The leading "0." and the zeros after it are not among the digits, so they are written
        // separately: exponent -1 adds no further zero, exponent -4 adds three.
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
        // Runs to the units place even when the digits end earlier, filling with '0'.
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

// A capacity of 0 means the default of 16 units. _length is not reset here.
void StringBuilder::Ctor(int32_t capacity)
{
    if (capacity < 0)
        Exception::Throw(Exception::CreateArgument("capacity", "Capacity must be positive."));
    _maxCapacity = std::numeric_limits<int32_t>::max();
    _str = String::NewSize(capacity > 0 ? capacity : 16);
}

// Ensures room for count more units after _length; it may replace _str, so a pointer into its
// characters must be taken after this call.
void StringBuilder::Reserve(int32_t count)
{
    // Covers a builder whose constructor has not run. It must come before the limit check, since
    // Ctor also sets _maxCapacity.
    if (_str == nullptr)
        Ctor(0);
    int64_t needed = int64_t{_length} + count;
    if (needed > _maxCapacity)
        Exception::Throw(Exception::CreateArgument(nullptr, "Capacity exceeds maximum capacity."));
    if (needed <= _str->length)
        return;
    // At least doubles, so repeated small appends copy rarely: a full 16-unit buffer that needs 17
    // grows to 32, while one that needs 50 grows to 50. The cap at _maxCapacity can't fall below
    // needed, which was checked above.
    int64_t capacity = std::max<int64_t>(needed, int64_t{_str->length} * 2);
    TavrecString* grown = String::NewSize(static_cast<int32_t>(std::min<int64_t>(capacity, _maxCapacity)));
    std::memcpy(grown->chars, _str->chars, sizeof(char16_t) * static_cast<size_t>(_length));
    _str = grown;
}

StringBuilder* StringBuilder::Append(const char16_t* units, int32_t count)
{
    Reserve(count);
    std::memcpy(_str->chars + _length, units, sizeof(char16_t) * static_cast<size_t>(count));
    _length += count;
    // The cached string no longer matches the contents; keeping it would make ToStringBody return
    // the old text.
    _cached_str = nullptr;
    return this;
}

// Null appends nothing and leaves the buffer and the cached string as they were.
StringBuilder* StringBuilder::Append(TavrecString* text)
{
    return text != nullptr ? Append(text->chars, text->length) : this;
}

StringBuilder* StringBuilder::Append(char16_t unit)
{
    return Append(&unit, 1);
}

StringBuilder* StringBuilder::Append(int32_t value)
{
    // The 64-bit cast selects the int64_t overload; without it this method would call itself.
    return Append(int64_t{value});
}

StringBuilder* StringBuilder::Append(int64_t value)
{
    char16_t text[kNumberTextCapacity];
    return Append(text, FormatInteger(value, text));
}

StringBuilder* StringBuilder::Append(float value)
{
    char16_t text[kNumberTextCapacity];
    return Append(text, FormatFloatingPoint(value, 7, text));
}

StringBuilder* StringBuilder::Append(double value)
{
    char16_t text[kNumberTextCapacity];
    return Append(text, FormatFloatingPoint(value, 15, text));
}

// Repeated calls without an append between them return the same object. Only the first _length
// units are taken, so spare capacity never shows, and an empty builder doesn't read _str, which
// may still be null.
TavrecString* StringBuilder::ToStringBody()
{
    if (_cached_str == nullptr)
        _cached_str = _length > 0 ? String::NewFromUtf16(_str->chars, _length) : String::NewSize(0);
    return _cached_str;
}
}
