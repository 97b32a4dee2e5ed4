#pragma once
// Unit quaternions (vector part x, y, z first, scalar w last) and the rotation conversions of the math layer.
// Euler angles are radians composed as Ry(y) * Rx(x) * Rz(z): Z is applied first, then X, then Y.

#include "Runtime/ObjectModel/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr bool kTransfersItsBytes = true; // x, y, z, w in memory order
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    static const Quaternionf identity;

    float x;
    float y;
    float z;
    float w;
};

static_assert(sizeof(Quaternionf) == 4 * sizeof(float));

inline constexpr Quaternionf Quaternionf::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Hamilton product: the rotation b followed by the rotation a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator-(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, -q.w); }
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(SqrMagnitude(q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// q normalised, or the identity when its length is under 1e-5.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float squared = SqrMagnitude(q);
    // A unit length would divide by exactly 1 and give q itself: most stored rotations (the
    // identity and the axis-aligned ones) skip the root and the divisions.
    if (squared == 1.0f)
        return q;
    const float length = std::sqrt(squared);
    return length < 1e-5f ? Quaternionf::identity : q / length;
}
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q) / SqrMagnitude(q); }
// The rotation of angle radians about the unit vector axis.
inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}
// v rotated by the unit quaternion q (the matrix of q applied to v).
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

// Rotation matrix of q, which is not normalised first. The 4x4 form has no translation.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
// Quaternion of a 3x3 rotation matrix, normalised.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out);

// qY * qX * qZ of the half angles; not normalised.
Quaternionf QuaternionFromEuler(const Vector3f& radians);
// Angles in [0, 2pi) of the rotation; false at the poles, where z is 0 and y carries the whole turn.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out);
bool QuaternionToEuler(const Quaternionf& q, Vector3f& out);

// Orthonormal basis with column 2 along forward and column 1 towards up. False when forward or up x forward is
// shorter than 1e-5 (out set to identity) or when the basis is not orthonormal (out untouched).
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
// LookRotationToMatrix then MatrixToQuaternion; out untouched on failure.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);
// Rotation turning the unit vector from into the unit vector to, written row-major (row r, column c at 3r + c).
void FromToRotation(const Vector3f& from, const Vector3f& to, float out[9]);

// Spherical interpolation along the shorter arc; t is not clamped.
Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t);
// Angle in radians between two unit rotations.
float QuaternionAngle(const Quaternionf& a, const Quaternionf& b);
