#pragma once
// Managed strings: creation from UTF-8 and UTF-16, the text hash, and the intern table.
// A string of n units takes 2n + 22 bytes here (header, length, units, terminating 0 unit); a size
// that overflows 32 bits throws System.OutOfMemoryException.

#include "libtavrec/vm/Object.h"

#include <string>

namespace tavrec::vm::String
{
TavrecString* FromUtf8Length(const char* bytes, size_t byteCount);
TavrecString* FromUtf8(const char* text);
TavrecString* New(const char* text);
TavrecString* FromUtf16(const char16_t* units, int32_t count);
TavrecString* NewFromUtf16(const char16_t* units, int32_t count);
// A string of count 0 units (and the terminator) for the caller to fill; negative throws.
TavrecString* NewSize(int32_t count);
inline int32_t GetLength(const TavrecString* string) { return string->length; }
inline char16_t* GetChars(TavrecString* string) { return string->chars; }
// h = 31 h + unit over the units; 0 for the empty string.
int32_t GetHash(const TavrecString* string);
uint32_t HashUnits(const char16_t* units, int32_t count);
// The text as UTF-8, up to the first 0 unit.
std::string ToUtf8(const TavrecString* string);
// The text as UTF-8 where it names something (a type, an assembly, a member): false for null and
// for text holding a 0 unit, which no name holds (cut there, it would stand for the name before it).
bool ToUtf8Name(const TavrecString* string, std::string& name);

// The one interned string of a text, made on first use and pinned for the process.
TavrecString* Intern(TavrecString* string);
TavrecString* InternChars(const char16_t* units, int32_t count);
// The interned string of the text, or null; never adds.
TavrecString* IsInterned(TavrecString* string);
}
