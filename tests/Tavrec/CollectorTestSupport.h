#pragma once
// Helpers for tests that check what a collection frees.

#include <cstring>

namespace ovrintest
{
// Overwrites the dead part of the stack, so stale copies of pointers do not keep objects alive.
__attribute__((noinline)) inline void ClearStack()
{
    volatile char buffer[16384];
    std::memset(const_cast<char*>(buffer), 0, sizeof(buffer));
}
}
