#pragma once
// The input field's bodies work on the value as UTF-16 units: what they share to read a managed
// string, make one, and step over a surrogate pair as one character.

#include "libtavrec/vm/String.h"

#include <string>

namespace ovrinengine::ui::inputfield
{
// Null reads as the empty string.
inline std::u16string Units(const TavrecString* text)
{
    return text == nullptr ? std::u16string() : std::u16string(text->chars, static_cast<size_t>(text->length));
}

inline TavrecString* Managed(const std::u16string& units)
{
    return tavrec::vm::String::FromUtf16(units.data(), static_cast<int32_t>(units.size()));
}

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The units of the character before pos (2 for a whole pair, else 1); pos above 0.
inline int UnitsBefore(const std::u16string& text, int pos)
{
    return pos >= 2 && IsLowSurrogate(text[pos - 1]) && IsHighSurrogate(text[pos - 2]) ? 2 : 1;
}

// The units of the character at pos (2 for a whole pair, else 1); pos below the length.
inline int UnitsAt(const std::u16string& text, int pos)
{
    return pos + 1 < static_cast<int>(text.size()) && IsHighSurrogate(text[pos]) && IsLowSurrogate(text[pos + 1]) ? 2 : 1;
}

// A position that would fall between the halves of a pair moves back before the pair.
inline int NotInsidePair(const std::u16string& text, int pos)
{
    return pos > 0 && pos < static_cast<int>(text.size()) && IsLowSurrogate(text[pos]) && IsHighSurrogate(text[pos - 1]) ? pos - 1 : pos;
}
}
