#pragma once
// Classes declared in GeneratedForm.tav, for the tests of what the class generator gives.

#include "tests/Tavrec/GeneratedForm.tav.h"

// Pair's bodies are inline (a value type's): the generated header includes this file last.
namespace zoo::form
{
// Runs of EagerAtNew's static constructor, counted outside its statics, whose reads would run it.
inline int32_t g_EagerAtNewConstructorRuns = 0;

inline int32_t Pair::Sum()
{
    return left + right;
}
inline Pair Pair::SwapBody(Pair pair)
{
    return Pair{pair.right, pair.left};
}
}
