/*
 * Builds unit and perpendicular vectors for inputs where a plain division by the length could
 * overflow or meet zero. NormalizeRobust returns its scale in two parts, which
 * NormalizeRobustWithInverseLength combines into one factor. OrthoNormalizeAxes turns to
 * OrthoNormalVector when b has almost nothing left beside a.
 */
#include "Runtime/ObjectModel/Math/Vector3.h"

Vector3f NormalizeRobust(const Vector3f& v, float& invScale, float& divisor)
{
    Vector3f a = v;
    for (int i = 0; i < 3; ++i)
    {
        if (-1e-5f < a[i] && a[i] < 1e-5f)
            a[i] = 0.0f;
    }
    // Ties go to the earlier axis: a later one wins only when strictly larger.
    int largest = 0;
    float largestMagnitude = std::fabs(a.x);
    if (std::fabs(a.y) > largestMagnitude)
    {
        largest = 1;
        largestMagnitude = std::fabs(a.y);
    }
    if (std::fabs(a.z) > largestMagnitude)
    {
        largest = 2;
        largestMagnitude = std::fabs(a.z);
    }
    if (largestMagnitude <= 0.0f)
    {
        invScale = 0.0f;
        divisor = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }
    int other1 = (largest + 1) % 3;
    int other2 = (largest + 2) % 3;
    // For (3, 0, -4) the divisor is 4 and the ratios are 0.75 and 0, so length is 1 / sqrt(1.5625)
    // = 0.8. The result is (0.6, 0, -0.8), and 0.8 / 4 = 0.2 is the inverse of the true length 5.
    float b1 = a[other1] / largestMagnitude;
    float b2 = a[other2] / largestMagnitude;
    // Dividing by the largest component first keeps the squares in range; the root is taken in double.
    float length = static_cast<float>(1.0 / std::sqrt(static_cast<double>(b1 * b1 + b2 * b2 + 1.0f)));
    Vector3f result;
    result[other1] = b1 * length;
    result[other2] = b2 * length;
    result[largest] = a[largest] < 0.0f ? -length : length;
    invScale = length;
    divisor = largestMagnitude;
    return result;
}

Vector3f NormalizeRobustWithInverseLength(const Vector3f& v, float& invLength)
{
    float invScale, divisor;
    Vector3f result = NormalizeRobust(v, invScale, divisor);
    invLength = invScale / divisor;
    return result;
}

void OrthoNormalizeAxes(Vector3f& a, Vector3f& b)
{
    float lengthA = Magnitude(a);
    a = lengthA > 1e-5f ? a / lengthA : Vector3f(1.0f, 0.0f, 0.0f);
    // Needs a at unit length already, so that the dot product is b's extent along a: with a = (1,
    // 0, 0), b = (3, 4, 0) becomes (0, 4, 0).
    b = b - a * Dot(a, b);
    float lengthB = Magnitude(b);
    b = lengthB < 1e-5f ? OrthoNormalVector(a) : b / lengthB;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    // The bound is 1 / sqrt(2). For a unit n, either branch then divides by a length of at least
    // about 0.707, never near zero.
    if (std::fabs(n.z) > 0.70710677f)
    {
        float length = std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z / length, n.y / length);
    }
    float length = std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y / length, n.x / length, 0.0f);
}
