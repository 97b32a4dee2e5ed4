/*
 * Converts rotations between quaternions, matrices, Euler angles and direction pairs, and blends
 * and measures them. The 3x3 matrix is the meeting point: a quaternion is expanded into one before
 * its Euler angles are read, and a look direction becomes a basis before it becomes a quaternion.
 * Nothing is kept between calls. Apart from the look direction, inputs are used at the length
 * given, so callers pass unit ones.
 */
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include <algorithm>

namespace
{
// The nine rotation elements of q, column-major into a matrix of the given row stride.
template <int Stride>
void WriteRotation(const Quaternionf& q, float* m)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0 + 0 * Stride] = 1.0f - 2.0f * (y * y + z * z);
    m[1 + 0 * Stride] = 2.0f * (x * y + w * z);
    m[2 + 0 * Stride] = 2.0f * (x * z - w * y);
    m[0 + 1 * Stride] = 2.0f * (x * y - w * z);
    m[1 + 1 * Stride] = 1.0f - 2.0f * (x * x + z * z);
    m[2 + 1 * Stride] = 2.0f * (y * z + w * x);
    m[0 + 2 * Stride] = 2.0f * (x * z + w * y);
    m[1 + 2 * Stride] = 2.0f * (y * z - w * x);
    m[2 + 2 * Stride] = 1.0f - 2.0f * (x * x + y * y);
}

// Wraps an angle from asin or atan2 once into [0, 2pi), with a small dead band at both ends.
float WrapEulerAngle(float angle)
{
    // Values in [-0.0001, 0) pass unchanged, so rounding noise around zero does not jump to almost
    // a full turn; -0.5 becomes about 5.783.
    if (angle < -0.0001f)
        return angle + kTwoPI;
    if (angle > 6.2830853f)
        return angle - kTwoPI;
    return angle;
}
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    WriteRotation<3>(q, out.m_Data);
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    WriteRotation<4>(q, out.m_Data);
    out[3] = out[7] = out[11] = 0.0f;
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation, trace + 1 is 4w², so a positive trace puts w above 0.5, far enough from zero
    // to divide by.
    if (trace > 0.0f)
    {
        float root = std::sqrt(trace + 1.0f);
        out.w = 0.5f * root;
        root = 0.5f / root;
        out.x = (m.Get(2, 1) - m.Get(1, 2)) * root;
        out.y = (m.Get(0, 2) - m.Get(2, 0)) * root;
        out.z = (m.Get(1, 0) - m.Get(0, 1)) * root;
    }
    else
    {
        // Here w may be near zero, so the largest diagonal element picks the divisor instead. A
        // half turn about Y has diagonal (-1, 1, -1): i is 1, root is 2 and y becomes 1.
        static const int next[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = next[i];
        int k = next[j];
        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        out[i] = 0.5f * root;
        root = 0.5f / root;
        out.w = (m.Get(k, j) - m.Get(j, k)) * root;
        out[j] = (m.Get(j, i) + m.Get(i, j)) * root;
        out[k] = (m.Get(k, i) + m.Get(i, k)) * root;
    }
    out = Normalize(out);
}

Quaternionf QuaternionFromEuler(const Vector3f& radians)
{
    float hx = radians.x * 0.5f, hy = radians.y * 0.5f, hz = radians.z * 0.5f;
    float cx = std::cos(hx), sx = std::sin(hx);
    float cy = std::cos(hy), sy = std::sin(hy);
    float cz = std::cos(hz), sz = std::sin(hz);
    // qY * qX, then multiplied on the right by qZ = (0, 0, sz, cz).
    Quaternionf yx(sx * cy, cx * sy, -sx * sy, cx * cy);
    return Quaternionf(cz * yx.x + sz * yx.y, cz * yx.y - sz * yx.x, cz * yx.z + sz * yx.w, cz * yx.w - sz * yx.z);
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out)
{
    float s = m.Get(1, 2);
    if (s < 0.999f && s > -0.999f)
    {
        // Element (1, 2) is -sin x. The four elements given to atan2 carry a factor cos x,
        // positive over the range of asin, which cancels; near the poles it is too small to rely
        // on.
        out.x = WrapEulerAngle(std::asin(-s));
        out.y = WrapEulerAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        out.z = WrapEulerAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    // At the poles X and Z turn about the same axis: Z is fixed at 0 and Y takes the whole turn.
    if (s <= -0.999f)
    {
        // With X at a quarter turn, elements (0, 1) and (0, 0) are the sine and cosine of y - z;
        // at the other pole they are -sin and cos of y + z.
        out.x = kPI * 0.5f;
        out.y = WrapEulerAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
    }
    else
    {
        out.x = kPI * 1.5f;
        out.y = WrapEulerAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    }
    out.z = 0.0f;
    return false;
}

bool QuaternionToEuler(const Quaternionf& q, Vector3f& out)
{
    out = Vector3f::zero;
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return MatrixToEuler(m, out);
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    const float kLimit = 1e-5f;
    float forwardLength = Magnitude(forward);
    if (forwardLength < kLimit)
    {
        out.SetIdentity();
        return false;
    }
    Vector3f z = forward / forwardLength;
    Vector3f x = Cross(up, z);
    float xLength = Magnitude(x);
    if (xLength < kLimit)
    {
        out.SetIdentity();
        return false;
    }
    x = x / xLength;
    Vector3f y = Cross(z, x);
    // The negated test also rejects NaN, which slips through both length checks above.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 1e-6f))
        return false;
    out.SetColumn(0, x);
    out.SetColumn(1, y);
    out.SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    MatrixToQuaternion(m, out);
    return true;
}

void FromToRotation(const Vector3f& from, const Vector3f& to, float out[9])
{
    float e = Dot(from, to);
    if (static_cast<double>(e) > 0.999999)
    {
        for (int i = 0; i < 9; ++i)
            out[i] = i % 4 == 0 ? 1.0f : 0.0f;
        return;
    }
    if (static_cast<double>(e) < -0.999999)
    {
        // Opposite vectors: a half turn about any axis perpendicular to from.
        Vector3f left(0.0f, from.z, -from.y);
        // A from vector along X makes the first choice vanish, so another perpendicular is taken.
        if (SqrMagnitude(left) < 1e-6f)
            left = Vector3f(-from.z, 0.0f, from.x);
        left = Normalize(left);
        Vector3f up = Cross(left, from);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out[i * 3 + j] = -from[i] * from[j] + up[i] * up[j] - left[i] * left[j];
        return;
    }
    Vector3f v = Cross(from, to);
    // For unit inputs this equals 1 / (1 + e). The near-parallel cases must return earlier because
    // v vanishes there. Turning X into Y gives e = 0, v = (0, 0, 1) and h = 1.
    float h = (1.0f - e) / Dot(v, v);
    out[0] = e + h * v.x * v.x;
    out[1] = h * v.x * v.y - v.z;
    out[2] = h * v.x * v.z + v.y;
    out[3] = h * v.x * v.y + v.z;
    out[4] = e + h * v.y * v.y;
    out[5] = h * v.y * v.z - v.x;
    out[6] = h * v.x * v.z - v.y;
    out[7] = h * v.y * v.z + v.x;
    out[8] = e + h * v.z * v.z;
}

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        // q and -q are the same rotation, so flipping one picks the shorter arc and leaves d
        // non-negative.
        target = -b;
        d = -d;
    }
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        float sinAngle = std::sin(angle);
        return (a * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) / sinAngle;
    }
    // Close rotations: a normalised linear blend avoids dividing by a vanishing sine.
    return Normalize(a + (target - a) * t);
}

float QuaternionAngle(const Quaternionf& a, const Quaternionf& b)
{
    // The dot product is the cosine of half the angle. Its absolute value treats q and -q as
    // equal, and the cap stops rounding above 1 from giving NaN.
    return 2.0f * std::acos(std::min(std::fabs(Dot(a, b)), 1.0f));
}
