// Curves and gradients read from arbitrary bytes, then evaluated: nothing read from data may index past the keys.

#include "tests/ObjectModel/MathTransferDoubles.h"

#include "Runtime/ObjectModel/Math/AnimationCurve.h"
#include "Runtime/ObjectModel/Math/Gradient.h"

#include <cstring>

namespace
{
// Times to evaluate at, taken from the bytes after the record.
template <class Curve>
void Exercise(Curve& curve, const std::vector<uint8_t>& bytes, size_t from)
{
    // At most 16 times are tried, and a tail shorter than four bytes is dropped: with 21 bytes and
    // from = 10, i takes 10 and 14, then stops since 18 + 4 > 21.
    for (size_t i = from; i + 4 <= bytes.size() && i < from + 64; i += 4)
    {
        float t;
        // Copied because the offset need not be aligned for a float; any bit pattern can result,
        // NaN and infinities included.
        std::memcpy(&t, bytes.data() + i, 4);
        curve.Evaluate(t);
        curve.EvaluateClamped(t);
        curve.EvaluateWithoutCache(t);
        curve.FindSegment(t);
    }
}

template <class Curve>
void ReadCurve(const std::vector<uint8_t>& bytes)
{
    Curve curve;
    mathtest::ByteReader reader(bytes);
    reader.Transfer(curve, "curve");
    Exercise(curve, bytes, reader.Position());
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The selector byte must exist before data[0] is read; a lone selector leaves an empty record.
    if (size < 1)
        return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 4)
    {
    case 0:
        ReadCurve<AnimationCurve>(bytes);
        break;
    case 1:
        ReadCurve<Vector3Curve>(bytes);
        break;
    case 2:
        ReadCurve<QuaternionCurve>(bytes);
        break;
    default:
    {
        Gradient gradient;
        mathtest::ByteReader reader(bytes);
        reader.Transfer(gradient, "gradient");
        OptimizedGradient optimized;
        OptimizedGradient::Build(gradient, optimized);
        // Fixed times, unlike the curves' input-driven ones, with -1 and 2 falling outside 0 to 1.
        for (float t : {-1.0f, 0.0f, 0.3f, 0.5f, 0.99f, 1.0f, 2.0f})
            optimized.Evaluate(t);
        break;
    }
    }
    return 0;
}
