#pragma once
// What a class-library call the runtime does not implement resolves to: a function of its own that
// raises System.NotSupportedException naming the call, so that no call site calls through null.

#include <cstddef>

namespace tavrec::icalls
{
// The function for the call at index in ClassLibraryCalls(); null past the table's end.
const void* NotBuiltCallFunction(size_t index);
}
