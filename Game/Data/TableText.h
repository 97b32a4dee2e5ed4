#pragma once
// What the table readers share below the managed classes: splitting a text at separator units and
// the invariant-culture number parses of a cell (the parse never reads the process's locale).

#include "Managed/ClassLibrary/CollectionAliases.h"
#include "libtavrec/vm/Managed.h"

#include <cstdint>
#include <initializer_list>

namespace gamedata
{
// `text.Split(separators)`: every separator ends a piece, so n separators give n + 1 pieces; a
// null text raises NullReferenceException.
tavrec::vm::Ref<tavrec::vm::ArrayOf<tavrec::vm::StringRef>> SplitText(tavrec::vm::StringRef text,
                                                                     std::initializer_list<char16_t> separators);

// `uint.TryParse`, `int.TryParse`, `float.TryParse` in the invariant culture: white space around
// the text, a leading sign ("-0" is 0 for uint); float also a decimal point, an exponent, and
// "Infinity", "-Infinity", "NaN". False for null, empty, other characters or a value out of range.
bool TryParseUInt32(const TavrecString* text, uint32_t& value);
bool TryParseInt32(const TavrecString* text, int32_t& value);
bool TryParseSingle(const TavrecString* text, float& value);
}
