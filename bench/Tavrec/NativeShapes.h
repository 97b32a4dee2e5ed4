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
