#pragma once
// A second assembly of our own, declared in AtlasAssembly.tav, and what its bodies record for the
// tests.

#include "libtavrec/vm/corlib/CoreLibrary.h"
#include "tests/Tavrec/AtlasAssembly.tav.h"

#include <atomic>
#include <thread>
#include <vector>

namespace atlas
{
// The C++ name the tests give the class Inner nested in Outer.
using OuterInner = Outer::Inner;

extern std::atomic<int32_t> g_TaggedAttributeGenerations;
extern std::vector<const TavrecMethod*> g_ProbeTrace;
extern const TavrecMethod* g_ProbeFrames[3]; // levels 0, -1 and 1 as Probe asked for them
extern bool g_ProbeFound[3];
// What ResolveNames found for "Atlas.Outer" and "System.Int32", and the executing image it saw.
extern const TavrecType* g_Resolved[2];
extern const TavrecImage* g_ResolvedExecutingImage;
// The thread OnUnhandled last ran on.
extern std::atomic<std::thread::id> g_UnhandledHandlerThread;
}

// Vector2's bodies are inline (a value type's): the generated header includes this file last.
namespace atlas
{
inline void Vector2::CtorBody(int32_t first, int32_t second)
{
    x = first;
    y = second;
}
}
