#pragma once
// The C++ peers of the managed shapes: bases whose virtual call sites see no derived class, so the
// compiler cannot turn them into direct (or guessed direct) calls. The objects live on glibc's heap,
// as new and delete of a class over malloc and free would put them.

#include "bench/Support/GlibcAllocator.h"

#include <cstdint>

struct NativeShape : GlibcHeapObject
{
    virtual ~NativeShape();
    virtual int32_t Area(int32_t scale);
    int32_t sides = 4;
};

// An abstract base, as C++ code writes an interface.
struct NativeMeasured : GlibcHeapObject
{
    virtual ~NativeMeasured();
    virtual int32_t Perimeter(int32_t scale) = 0;
};

// A square, whose classes live only in NativeShapes.cpp.
NativeShape* NewNativeSquare();
NativeMeasured* NewNativeMeasuredSquare();

// The peer of one small managed object (Small32): 32 bytes, a managed object's two header words and
// its fields, zeroed by its constructor, on glibc's heap.
struct NativeSmall32 : GlibcHeapObject
{
    int64_t words[4] = {};
};
static_assert(sizeof(NativeSmall32) == 32);

// Makes count of them one at a time with new, each escaping before its delete, as code that makes
// a short-lived object on the heap writes it (here, out of the caller's sight, so nothing is elided).
void NewAndDeleteSmallObjects(int32_t count);
