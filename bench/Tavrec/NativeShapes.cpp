#include "bench/Tavrec/NativeShapes.h"

namespace
{
struct NativeSquare : NativeShape
{
    int32_t Area(int32_t scale) override { return sides * scale * 2; }
};
}

NativeShape::~NativeShape() = default;

int32_t NativeShape::Area(int32_t scale)
{
    return sides * scale;
}

NativeShape* NewNativeSquare()
{
    return new NativeSquare();
}
