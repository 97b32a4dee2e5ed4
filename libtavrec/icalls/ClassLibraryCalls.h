#pragma once
// The class library's internal calls: every key compiled code looks up, with its native function.

#include <span>

namespace tavrec::icalls
{
struct ClassLibraryCall
{
    const char* name;     // the exact key, full signature (two keys have no parameter list)
    const void* function; // null where the runtime has no native function for it yet
};

std::span<const ClassLibraryCall> ClassLibraryCalls();
}
