/*
 * Splits table text at separators and parses single cells as numbers. Integer cells are trimmed,
 * narrowed to ASCII and read as a sign and a 64-bit magnitude, which each integer type then checks
 * against its own range. Floats are trimmed the same way but parsed as double before narrowing.
 * Each TryParse function sets its value to 0 first, so a failed parse leaves 0 and returns false.
 */
#include "Game/Data/TableText.h"

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace gamedata
{
using namespace tavrec::vm;

namespace
{
bool IsWhiteSpace(char16_t unit)
{
    // Other Unicode spaces, such as U+3000, are not trimmed and so make a cell fail as non-ASCII.
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == u'\u00a0';
}

// The text without surrounding white space, as ASCII; false when another unit is left.
bool TrimmedAscii(std::u16string_view text, std::string& out)
{
    const char16_t* at = text.data();
    const char16_t* end = at + text.size();
    while (at < end && IsWhiteSpace(*at))
        ++at;
    while (end > at && IsWhiteSpace(end[-1]))
        --end;
    out.clear();
    for (; at < end; ++at)
    {
        if (*at > 0x7f)
            return false;
        out.push_back(static_cast<char>(*at));
    }
    // A cell that is empty or all white space is not a number.
    return !out.empty();
}

// A decimal integer with an optional sign; false for anything else or beyond 64 bits.
bool ParseSigned(std::string_view digits, bool& negative, uint64_t& magnitude)
{
    negative = !digits.empty() && digits[0] == '-';
    // The sign comes off first because from_chars accepts no '+', and no '-' for an unsigned type.
    // Only one is removed, so "+-5" fails the digit test.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    return error == std::errc() && end == digits.data() + digits.size();
}

// The sign and magnitude of a cell holding a decimal integer within white space.
bool ParseInteger(std::u16string_view text, bool& negative, uint64_t& magnitude)
{
    // A short cell, as numbers are, is narrowed on the stack rather than into a string of its own.
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    char narrow[32];
    // Longer cells, such as a number with many leading zeros, take the string path below with the
    // same result.
    if (text.size() <= sizeof(narrow) && std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit <= 0x7f; }))
    {
        std::copy(text.begin(), text.end(), narrow);
        return ParseSigned(std::string_view(narrow, text.size()), negative, magnitude);
    }
    std::string ascii;
    return TrimmedAscii(text, ascii) && ParseSigned(ascii, negative, magnitude);
}
}

Ref<ArrayOf<StringRef>> SplitText(StringRef text, std::initializer_list<char16_t> separators)
{
    const TavrecString* whole = NotNull(text.Get());
    auto isSeparator = [&](char16_t unit) { return std::find(separators.begin(), separators.end(), unit) != separators.end(); };
    // There is one piece more than there are separators: "a,,b" gives three, the middle one empty,
    // and an empty text gives one empty piece.
    int32_t pieces = 1;
    for (int32_t i = 0; i < whole->length; ++i)
        pieces += isSeparator(whole->chars[i]) ? 1 : 0;
    Ref<ArrayOf<StringRef>> result = ArrayOf<StringRef>::New(pieces);
    int32_t start = 0, piece = 0;
    // The loop runs one past the last unit to close the final piece; the length test comes first
    // so that no unit is read there.
    for (int32_t i = 0; i <= whole->length; ++i)
        if (i == whole->length || isSeparator(text->chars[i]))
        {
            result->Set(piece++, String::NewFromUtf16(text->chars + start, i - start));
            start = i + 1;
        }
    return result;
}

bool TryParseUInt32(std::u16string_view text, uint32_t& value)
{
    value = 0;
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ParseInteger(text, negative, magnitude))
        return false;
    // "-0" passes as 0, while "-1" is refused.
    if (magnitude > std::numeric_limits<uint32_t>::max() || (negative && magnitude != 0))
        return false;
    value = static_cast<uint32_t>(magnitude);
    return true;
}

bool TryParseInt32(std::u16string_view text, int32_t& value)
{
    value = 0;
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ParseInteger(text, negative, magnitude))
        return false;
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (magnitude > limit)
        return false;
    // The negation is done in 64 bits, because 2147483648 does not fit an int32_t.
    value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return true;
}

bool TryParseSingle(std::u16string_view text, float& value)
{
    value = 0;
    std::string ascii;
    if (!TrimmedAscii(text, ascii))
        return false;
    // These spellings are matched exactly; "infinity" or "+Infinity" fails the digit test below.
    if (ascii == "Infinity" || ascii == "-Infinity" || ascii == "NaN")
    {
        value = ascii == "NaN" ? std::numeric_limits<float>::quiet_NaN()
                               : (ascii[0] == '-' ? -1.0f : 1.0f) * std::numeric_limits<float>::infinity();
        return true;
    }
    std::string_view number = ascii;
    bool plus = number[0] == '+';
    if (plus)
        number.remove_prefix(1);
    // from_chars also takes "inf", "nan" and hexadecimal forms, which the class library does not.
    size_t mantissa = number[0] == '-' ? 1 : 0;
    // With the plus removed, "+-5" would otherwise parse as -5.
    if (plus && mantissa == 1)
        return false;
    if (mantissa >= number.size() || !(std::isdigit(static_cast<unsigned char>(number[mantissa])) || number[mantissa] == '.'))
        return false;
    double parsed = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed, std::chars_format::general);
    // Trailing text such as the "x" in "1.5x" is refused, and so is 1e39, which fits a double but
    // not a float.
    if (error != std::errc() || end != number.data() + number.size() || std::fabs(parsed) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(parsed);
    return true;
}
}
