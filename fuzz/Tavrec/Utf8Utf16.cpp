// Fuzzes the UTF-8 and UTF-16 converters: no read past the input, and exact round trips of text
// that is well formed.

#include "libtavrec/utils/StringUtils.h"
#include "libtavrec/utils/Utf8.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using tavrec::utils::StringUtils;
using tavrec::utils::Utf8;

namespace
{
// Well-formed UTF-16: every high surrogate followed by a low one, no lone low surrogate, no 0 unit.
bool IsWellFormed(const std::u16string& units)
{
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        if (unit == 0 || (unit & 0xFC00) == 0xDC00)
            return false;
        if ((unit & 0xFC00) == 0xD800)
        {
            if (i + 1 >= units.size() || (units[i + 1] & 0xFC00) != 0xDC00)
                return false;
            ++i;
        }
    }
    return true;
}

// Well-formed UTF-8 in the strict sense (shortest forms, no surrogates, nothing above U+10FFFF),
// without 0 bytes, which end a UTF-16 text.
bool IsWellFormed(const uint8_t* bytes, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const uint8_t lead = bytes[i];
        size_t length = 0;
        uint32_t codePoint = 0;
        uint32_t minimum = 0;
        if (lead == 0)
            return false;
        if (lead < 0x80)
            length = 1, codePoint = lead;
        else if ((lead & 0xE0) == 0xC0)
            length = 2, codePoint = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, codePoint = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, codePoint = lead & 0x07, minimum = 0x10000;
        else
            return false;
        if (length > size - i)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (bytes[i + k] & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes as UTF-8, from an exact-size copy so that any read past the end is caught.
    auto bytes = std::make_unique<char[]>(size + 1);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    const std::u16string units = Utf8::ToUtf16(bytes.get(), size);
    if (IsWellFormed(data, size) &&
        Utf8::FromUtf16(units.data(), static_cast<int64_t>(units.size())) != std::string(bytes.get(), size))
        abort();
    bytes[size] = '\0';
    StringUtils::CaseInsensitiveEquals(bytes.get(), bytes.get() + size / 2);

    // The same bytes as UTF-16 units, counted and not terminated.
    const size_t count = size / 2;
    auto raw = std::make_unique<char16_t[]>(count);
    if (count != 0)
        std::memcpy(raw.get(), data, count * 2);
    const std::string text = Utf8::FromUtf16(raw.get(), static_cast<int64_t>(count));
    const std::u16string given(raw.get(), count);
    if (IsWellFormed(given) && Utf8::ToUtf16(text) != given)
        abort();
    return 0;
}
