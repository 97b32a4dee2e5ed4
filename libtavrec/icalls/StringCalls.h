#pragma once
// The native routines behind System.String's internal calls: allocation, splitting on a set of
// separator units, and the intern table. Every other string operation is managed code.

#include <cstdint>

struct TavrecArray;
struct TavrecString;

namespace tavrec::icalls::StringCalls
{
// Every native String constructor: compiled code creates strings through String.CreateString.
[[noreturn]] void RedirectToCreateString();
TavrecString* InternalAllocateStr(int32_t length);
// options bit 0: drop empty pieces. At most count pieces; the last keeps the rest of the text.
TavrecArray* InternalSplit(TavrecString* text, TavrecArray* separators, int32_t count, int32_t options);
TavrecString* InternalIntern(TavrecString* text);
TavrecString* InternalIsInterned(TavrecString* text);
}
