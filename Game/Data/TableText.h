#pragma once
// What the table readers share below the managed classes: splitting a text at separator units and
// the invariant-culture number parses of a cell (the parse never reads the process's locale).

#include "Managed/ClassLibrary/CollectionAliases.h"
#include "libtavrec/vm/Managed.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace gamedata
{
// `text.Split(separators)`: every separator ends a piece, so n separators give n + 1 pieces; a
// null text raises NullReferenceException.
tavrec::vm::Ref<tavrec::vm::ArrayOf<tavrec::vm::StringRef>> SplitText(tavrec::vm::StringRef text,
                                                                     std::initializer_list<char16_t> separators);

// `uint.TryParse`, `int.TryParse`, `float.TryParse` in the invariant culture: white space around
// the text, a leading sign ("-0" is 0 for uint); float also a decimal point, an exponent, and
// "Infinity", "-Infinity", "NaN". False for empty text, other characters or a value out of range.
bool TryParseUInt32(std::u16string_view text, uint32_t& value);
bool TryParseInt32(std::u16string_view text, int32_t& value);
bool TryParseSingle(std::u16string_view text, float& value);

// The units of a string (a null one is empty).
inline std::u16string_view ViewOf(tavrec::vm::StringRef text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text->chars, static_cast<size_t>(text->length));
}
}
