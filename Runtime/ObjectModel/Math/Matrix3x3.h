#pragma once
// 3x3 float matrix, column-major (row r, column c at index 3c + r), acting on column vectors.

#include "Runtime/ObjectModel/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    Matrix3x3f() = default;
    constexpr explicit Matrix3x3f(const float* data) : m_Data()
    {
        for (int i = 0; i < 9; ++i)
            m_Data[i] = data[i];
    }
    explicit Matrix3x3f(const Matrix4x4f& m) { FromMatrix4x4(m); }

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }
    Vector3f GetColumn(int column) const { return Vector3f(m_Data + column * 3); }
    void SetColumn(int column, const Vector3f& v)
    {
        m_Data[column * 3] = v.x;
        m_Data[column * 3 + 1] = v.y;
        m_Data[column * 3 + 2] = v.z;
    }

    // Upper-left 3x3 block of m.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& s);
    // Rows are a, b and c.
    Matrix3x3f& SetFromAxes(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Rotation turning the unit vector from into the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    Matrix3x3f& Transpose();
    // this = this * other.
    Matrix3x3f& MultiplyAssign(const Matrix3x3f& other);

    // Widened to 4x4 and inverted there; false (and this zeroed) when singular.
    bool Invert();
    // Invert then transpose: the matrix that carries normals.
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    static const Matrix3x3f identity;

    float m_Data[9];
};

inline constexpr float kIdentityMatrix3x3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr Matrix3x3f Matrix3x3f::identity{kIdentityMatrix3x3};

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);
