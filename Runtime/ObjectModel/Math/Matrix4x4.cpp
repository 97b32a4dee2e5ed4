#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <algorithm>
#include <cstring>
#include <utility>

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    return CopyFrom(identity);
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::memset(m_Data, 0, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetRows3(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetIdentity();
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = a[column];
        Get(1, column) = b[column];
        Get(2, column) = c[column];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetAxesAndPosition(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                           const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &position};
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = (*columns[column])[row];
        Get(3, column) = column == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    SetIdentity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix4x4f& Matrix4x4f::CopyFrom(const Matrix4x4f& m)
{
    Matrix4x4Copy(m, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    SetTR(position, rotation);
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    return Translate(-position);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    float halfAngle = fovYDegrees * 0.5f / 360.0f * 2.0f * kPI;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[14] = 2.0f * zNear * zFar / (zNear - zFar);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float upper, float lower, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f * zNear / (right - left);
    m_Data[8] = (left + right) / (right - left);
    m_Data[5] = 2.0f * zNear / (upper - lower);
    m_Data[9] = (upper + lower) / (upper - lower);
    m_Data[10] = -(zNear + zFar) / (zFar - zNear);
    m_Data[14] = -2.0f * zFar * zNear / (zFar - zNear);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f / (right - left);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    Matrix4x4Transpose(*this, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other)
{
    Matrix4x4f product;
    MultiplyMatrices4x4(*this, other, product);
    return CopyFrom(product);
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= s.x;
        Get(row, 1) *= s.y;
        Get(row, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int row = 0; row < 4; ++row)
        Get(row, 3) += Get(row, 0) * t.x + Get(row, 1) * t.y + Get(row, 2) * t.z;
    return *this;
}

void Matrix4x4f::MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f product;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                        a.Get(row, 2) * b.Get(2, column);
            product.Get(row, column) = column == 3 ? sum + a.Get(row, 3) : sum;
        }
    }
    product.Get(3, 0) = product.Get(3, 1) = product.Get(3, 2) = 0.0f;
    product.Get(3, 3) = 1.0f;
    out.CopyFrom(product);
}

double Matrix4x4f::GetDeterminant() const
{
    // Laplace expansion along row 0 over the 2x2 minors of rows 2 and 3, all in double.
    double m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = Get(row, column);
    double s01 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    double s02 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    double s03 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    double s12 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    double s13 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    double s23 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    double c0 = m[1][1] * s23 - m[1][2] * s13 + m[1][3] * s12;
    double c1 = m[1][0] * s23 - m[1][2] * s03 + m[1][3] * s02;
    double c2 = m[1][0] * s13 - m[1][1] * s03 + m[1][3] * s01;
    double c3 = m[1][0] * s12 - m[1][1] * s02 + m[1][2] * s01;
    return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

bool Matrix4x4f::IsIdentity(float tolerance) const
{
    return ApproximatelyEqual(identity, tolerance);
}

bool Matrix4x4f::ApproximatelyEqual(const Matrix4x4f& other, float tolerance) const
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(m_Data[i] - other.m_Data[i]) < tolerance))
            return false;
    }
    return true;
}

MatrixScaleKind Matrix4x4f::GetScaleKind(float& uniformScale, float tolerance) const
{
    uniformScale = 1.0f;
    float lengths[3] = {Magnitude(GetAxisX()), Magnitude(GetAxisY()), Magnitude(GetAxisZ())};
    float minLength = std::min({lengths[0], lengths[1], lengths[2]});
    float maxLength = std::max({lengths[0], lengths[1], lengths[2]});
    double e = tolerance;
    if (minLength >= 1.0 - e && maxLength <= 1.0 + e)
        return kNoScaleKind;
    if (minLength != 0.0f && maxLength / minLength < 1.0 + e)
    {
        uniformScale = minLength;
        return kUniformScaleKind;
    }
    return kNonUniformScaleKind;
}

bool Matrix4x4f::InvertGeneral(Matrix4x4f& out) const
{
    // Gauss-Jordan on the rows of [M | I]; swaps move row pointers only.
    float work[4][8];
    float* rows[4];
    for (int row = 0; row < 4; ++row)
    {
        rows[row] = work[row];
        for (int column = 0; column < 4; ++column)
        {
            work[row][column] = Get(row, column);
            work[row][column + 4] = row == column ? 1.0f : 0.0f;
        }
    }

    for (int k = 0; k < 3; ++k)
    {
        for (int lower = 3; lower > k; --lower)
        {
            if (std::fabs(rows[lower][k]) > std::fabs(rows[lower - 1][k]))
                std::swap(rows[lower], rows[lower - 1]);
        }
        const float* pivot = rows[k];
        if (pivot[k] == 0.0f)
        {
            out.SetZero();
            return false;
        }
        float factors[4];
        for (int row = k + 1; row < 4; ++row)
            factors[row] = rows[row][k] / pivot[k];
        for (int column = k + 1; column < 4; ++column)
        {
            for (int row = k + 1; row < 4; ++row)
                rows[row][column] -= factors[row] * pivot[column];
        }
        for (int column = 4; column < 8; ++column)
        {
            float s = pivot[column];
            if (s == 0.0f)
                continue;
            for (int row = k + 1; row < 4; ++row)
                rows[row][column] -= factors[row] * s;
        }
    }
    if (rows[3][3] == 0.0f)
    {
        out.SetZero();
        return false;
    }

    for (int row = 3; row >= 0; --row)
    {
        float* r = rows[row];
        for (int below = 3; below > row; --below)
        {
            for (int column = 4; column < 8; ++column)
                r[column] -= rows[below][column] * r[below];
        }
        float s = 1.0f / r[row];
        for (int column = 4; column < 8; ++column)
            r[column] *= s;
    }

    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.Get(row, column) = rows[row][column + 4];
    return true;
}

bool Matrix4x4f::InvertAffine(Matrix4x4f& out) const
{
    const Matrix4x4f& m = *this;
    // Positive and negative products summed apart keep the determinant's cancellation in one place.
    float positive = 0.0f, negative = 0.0f;
    auto accumulate = [&](float product)
    {
        if (product >= 0.0f)
            positive += product;
        else
            negative += product;
    };
    accumulate(m.Get(0, 0) * m.Get(1, 1) * m.Get(2, 2));
    accumulate(m.Get(1, 0) * m.Get(2, 1) * m.Get(0, 2));
    accumulate(m.Get(2, 0) * m.Get(0, 1) * m.Get(1, 2));
    accumulate(-(m.Get(2, 0) * m.Get(1, 1) * m.Get(0, 2)));
    accumulate(-(m.Get(1, 0) * m.Get(0, 1) * m.Get(2, 2)));
    accumulate(-(m.Get(0, 0) * m.Get(2, 1) * m.Get(1, 2)));
    float det = positive + negative;
    float detSquared = det * det;
    if (static_cast<double>(detSquared) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    Matrix4x4f inverse;
    inverse.Get(0, 0) = (m.Get(1, 1) * m.Get(2, 2) - m.Get(2, 1) * m.Get(1, 2)) / det;
    inverse.Get(1, 0) = -(m.Get(1, 0) * m.Get(2, 2) - m.Get(2, 0) * m.Get(1, 2)) / det;
    inverse.Get(2, 0) = (m.Get(1, 0) * m.Get(2, 1) - m.Get(2, 0) * m.Get(1, 1)) / det;
    inverse.Get(0, 1) = -(m.Get(0, 1) * m.Get(2, 2) - m.Get(2, 1) * m.Get(0, 2)) / det;
    inverse.Get(1, 1) = (m.Get(0, 0) * m.Get(2, 2) - m.Get(2, 0) * m.Get(0, 2)) / det;
    inverse.Get(2, 1) = -(m.Get(0, 0) * m.Get(2, 1) - m.Get(2, 0) * m.Get(0, 1)) / det;
    inverse.Get(0, 2) = (m.Get(0, 1) * m.Get(1, 2) - m.Get(1, 1) * m.Get(0, 2)) / det;
    inverse.Get(1, 2) = -(m.Get(0, 0) * m.Get(1, 2) - m.Get(1, 0) * m.Get(0, 2)) / det;
    inverse.Get(2, 2) = (m.Get(0, 0) * m.Get(1, 1) - m.Get(1, 0) * m.Get(0, 1)) / det;
    Vector3f translation = inverse.MultiplyVector3(m.GetPosition());
    inverse.SetPosition(-translation);
    inverse.Get(3, 0) = inverse.Get(3, 1) = inverse.Get(3, 2) = 0.0f;
    inverse.Get(3, 3) = 1.0f;
    out.CopyFrom(inverse);
    return true;
}
