/*
 * Fills, transposes, multiplies and inverts 3x3 matrices stored column by column. The setters,
 * transpose and in-place product return *this so that calls chain, while the inversions return
 * whether they succeeded. Inversion borrows the 4x4 elimination and copies the upper-left block
 * back.
 */
#include "Runtime/ObjectModel/Math/Matrix3x3.h"

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <cstring>
#include <utility>

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    std::memcpy(m_Data, identity.m_Data, sizeof(m_Data));
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    std::memset(m_Data, 0, sizeof(m_Data));
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[4] = s.y;
    m_Data[8] = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromAxes(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    for (int column = 0; column < 3; ++column)
    {
        // Each vector fills a row, so multiplying by v gives its dot products with a, b and c.
        Get(0, column) = a[column];
        Get(1, column) = b[column];
        Get(2, column) = c[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float rowMajor[9];
    // The helper's output runs row by row; copied straight into m_Data it would be the transpose,
    // which turns the opposite way.
    FromToRotation(from, to, rowMajor);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Get(row, column) = rowMajor[row * 3 + column];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::MultiplyAssign(const Matrix3x3f& other)
{
    *this = *this * other;
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f wide(*this);
    // wide can be both source and result because InvertGeneral loads all 16 elements before it
    // stores any.
    bool inverted = wide.InvertGeneral(wide);
    FromMatrix4x4(wide);
    return inverted;
}

bool Matrix3x3f::InvertTranspose()
{
    // A scale of (2, 1, 1) becomes (0.5, 1, 1); a singular matrix stays all zero through the
    // transpose.
    bool inverted = Invert();
    Transpose();
    return inverted;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.Get(row, column) =
                a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
    return out;
}
