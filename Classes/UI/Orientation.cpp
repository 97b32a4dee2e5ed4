/*
 * Turns orientation numbers into bit masks and 2x2 rotations, using pure functions without shared
 * state.
 */
#include "Classes/UI/Orientation.h"

#include <cmath>

int EngineOrientationFromInterface(int orientation)
{
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

int EngineOrientationAndMask(int orientation, int* mask)
{
    const int engine = EngineOrientationFromInterface(orientation);
    // Orientation 3 gives 1 << 2 = 4 here, while InterfaceOrientationMask(3) gives 8; the two
    // kinds of mask must not be mixed.
    if (mask != nullptr)
        *mask = 1 << (engine - 1);
    return engine;
}

int InterfaceOrientationMask(int orientation)
{
    return 1 << orientation;
}

Transform2D RotationForOrientation(int orientation)
{
    float angle = 0.0f;
    if (orientation == 2)
        angle = static_cast<float>(M_PI);
    else if (orientation == 3)
        angle = static_cast<float>(M_PI / 2);
    else if (orientation == 4)
        angle = static_cast<float>(-M_PI / 2);
    else
        return {1.0f, 0.0f, 0.0f, 1.0f};
    // Exact zeros and ones for quarter turns keep bounds computations exact.
    const float cosine = std::round(std::cos(angle)), sine = std::round(std::sin(angle));
    return {cosine, sine, -sine, cosine};
}

Transform2D Concatenate(const Transform2D& first, const Transform2D& then)
{
    // Product for row vectors, so first acts before then; swapping the arguments changes the
    // result in general.
    return {first.a * then.a + first.b * then.c, first.a * then.b + first.b * then.d, first.c * then.a + first.d * then.c,
            first.c * then.b + first.d * then.d};
}

Transform2D Invert(const Transform2D& t)
{
    // Must not be zero. For the rotations built above it is 1.
    const float determinant = t.a * t.d - t.b * t.c;
    return {t.d / determinant, -t.b / determinant, -t.c / determinant, t.a / determinant};
}

Transform2D RelativeRotation(int from, int to)
{
    // From 3 to 4: the inverse {0, -1, 1, 0} combined with {0, -1, 1, 0} gives {-1, 0, 0, -1},
    // half a turn.
    return Concatenate(Invert(RotationForOrientation(from)), RotationForOrientation(to));
}
