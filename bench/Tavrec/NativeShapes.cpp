#include "bench/Tavrec/NativeShapes.h"

#include <benchmark/benchmark.h>

namespace
{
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

NativeShape::~NativeShape() = default;

int32_t NativeShape::Area(int32_t scale)
{
    return sides * scale;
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

void NewAndDeleteSmallObjects(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        NativeSmall32* made = new NativeSmall32();
        benchmark::DoNotOptimize(made);
        delete made;
    }
}
