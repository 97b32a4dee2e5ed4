#include "bench/Tavrec/NativeShapes.h"

#include <cstdlib>
#include <new>

namespace
{
void* GlibcAllocate(size_t size)
{
    void* memory = std::malloc(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

struct NativeSquare : NativeShape
{
    int32_t Area(int32_t scale) override { return sides * scale * 2; }
};

struct NativeMeasuredSquare : NativeMeasured
{
    int32_t Perimeter(int32_t scale) override { return sides * 4 + scale; }
    int32_t sides = 4;
};
}

void* NativeShape::operator new(size_t size)
{
    return GlibcAllocate(size);
}

void NativeShape::operator delete(void* memory)
{
    std::free(memory);
}

NativeShape::~NativeShape() = default;

int32_t NativeShape::Area(int32_t scale)
{
    return sides * scale;
}

void* NativeMeasured::operator new(size_t size)
{
    return GlibcAllocate(size);
}

void NativeMeasured::operator delete(void* memory)
{
    std::free(memory);
}

NativeMeasured::~NativeMeasured() = default;

NativeShape* NewNativeSquare()
{
    return new NativeSquare();
}

NativeMeasured* NewNativeMeasuredSquare()
{
    return new NativeMeasuredSquare();
}
