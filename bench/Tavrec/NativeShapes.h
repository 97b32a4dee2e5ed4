#pragma once
// The C++ peer of the managed shapes: a base whose virtual call sites see no derived class, so the
// compiler cannot turn them into direct (or guessed direct) calls.

#include <cstdint>

struct NativeShape
{
    virtual ~NativeShape();
    virtual int32_t Area(int32_t scale);
    int32_t sides = 4;
};

// A square, whose class lives only in NativeShapes.cpp.
NativeShape* NewNativeSquare();
