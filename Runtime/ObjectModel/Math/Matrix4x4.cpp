#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <emmintrin.h>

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

namespace
{
// One row of the augmented matrix [M | I]: the matrix half and the identity half, four lanes each.
struct AugmentedRow
{
    __m128 left;
    __m128 right;
};

// Lane k of v in every lane.
template <int k> __m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k));
}

__m128 AbsoluteLanes(__m128 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
}

// Exchanges a and b in the lanes where mask is set (bit for bit, NaNs too).
void SwapLanes(__m128 mask, __m128& a, __m128& b)
{
    const __m128 difference = _mm_and_ps(mask, _mm_xor_ps(a, b));
    a = _mm_xor_ps(a, difference);
    b = _mm_xor_ps(b, difference);
}

// Lane k of each of the rows below k, in lanes k + 1 to 3: the elimination's quotients of a column
// are then one division, lane for lane the same as one per row.
// (Column 2 has one row below it, whose element is broadcast.)
template <int k> __m128 ColumnBelow(const AugmentedRow (&rows)[4])
{
    static_assert(k == 0 || k == 1);
    if constexpr (k == 0) // element 0 of rows 0 (unused), 1, 2, 3
        return _mm_movelh_ps(_mm_unpacklo_ps(rows[0].left, rows[1].left), _mm_unpacklo_ps(rows[2].left, rows[3].left));
    else // element 1 of rows 2 and 3 in lanes 2 and 3 (lanes 0 and 1 unused)
        return _mm_unpacklo_ps(rows[2].left, rows[3].left);
}

// Pivoting and elimination of column k: false when the pivot is exactly 0.
template <int k> bool EliminateColumn(AugmentedRow (&rows)[4])
{
    // Rows swap in place of pointers, without a branch: for arbitrary matrices whether a pair swaps
    // is a coin toss. A NaN compares false and swaps nothing, as the scalar test does.
    for (int lower = 3; lower > k; --lower)
    {
        AugmentedRow& below = rows[lower];
        AugmentedRow& above = rows[lower - 1];
        const __m128 swap = Broadcast<k>(_mm_cmpgt_ps(AbsoluteLanes(below.left), AbsoluteLanes(above.left)));
        SwapLanes(swap, below.left, above.left);
        SwapLanes(swap, below.right, above.right);
    }
    const AugmentedRow pivot = rows[k];
    const __m128 pivotValue = Broadcast<k>(pivot.left);
    if (_mm_cvtss_f32(pivotValue) == 0.0f)
        return false;
    __m128 quotients;
    if constexpr (k == 0)
        quotients = _mm_div_ps(ColumnBelow<0>(rows), pivotValue); // lanes 1, 2, 3: rows 1, 2, 3
    else if constexpr (k == 1)
        quotients = _mm_div_ps(ColumnBelow<1>(rows), pivotValue); // lanes 2, 3: rows 2, 3
    else
        quotients = _mm_div_ps(Broadcast<2>(rows[3].left), pivotValue); // every lane: row 3
    // The identity half skips a column where the pivot row holds exactly 0 (a NaN or infinite
    // factor times 0 would otherwise reach it): the product is masked to +0, and x - +0 is x.
    const __m128 used = _mm_cmpneq_ps(pivot.right, _mm_setzero_ps());
    auto eliminate = [&](AugmentedRow& row, __m128 factor)
    {
        // All four lanes of the matrix half: those in columns up to k are never read again.
        row.left = _mm_sub_ps(row.left, _mm_mul_ps(factor, pivot.left));
        row.right = _mm_sub_ps(row.right, _mm_and_ps(used, _mm_mul_ps(factor, pivot.right)));
    };
    if constexpr (k == 0)
    {
        eliminate(rows[1], Broadcast<1>(quotients));
        eliminate(rows[2], Broadcast<2>(quotients));
        eliminate(rows[3], Broadcast<3>(quotients));
    }
    else if constexpr (k == 1)
    {
        eliminate(rows[2], Broadcast<2>(quotients));
        eliminate(rows[3], Broadcast<3>(quotients));
    }
    else
        eliminate(rows[3], quotients);
    return true;
}

// Back substitution of row `row` by the finished row `below`.
template <int below> void SubtractBelow(AugmentedRow& row, const AugmentedRow& finished)
{
    row.right = _mm_sub_ps(row.right, _mm_mul_ps(finished.right, Broadcast<below>(row.left)));
}
template <int k> void ScaleByPivot(AugmentedRow& row, __m128 reciprocals)
{
    row.right = _mm_mul_ps(row.right, Broadcast<k>(reciprocals));
}
}

bool Matrix4x4f::InvertGeneral(Matrix4x4f& out) const
{
    // Gauss-Jordan on the rows of [M | I], each row half in one register: the same operations on
    // each element as one float at a time, so the same results (NaNs aside, whose sign may differ).
    __m128 r0 = _mm_loadu_ps(m_Data), r1 = _mm_loadu_ps(m_Data + 4), r2 = _mm_loadu_ps(m_Data + 8),
           r3 = _mm_loadu_ps(m_Data + 12);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3); // columns stored, rows wanted
    AugmentedRow rows[4] = {{r0, _mm_setr_ps(1, 0, 0, 0)},
                            {r1, _mm_setr_ps(0, 1, 0, 0)},
                            {r2, _mm_setr_ps(0, 0, 1, 0)},
                            {r3, _mm_setr_ps(0, 0, 0, 1)}};
    if (!EliminateColumn<0>(rows) || !EliminateColumn<1>(rows) || !EliminateColumn<2>(rows) ||
        _mm_cvtss_f32(Broadcast<3>(rows[3].left)) == 0.0f)
    {
        out.SetZero();
        return false;
    }

    // The pivots' reciprocals in one division: lane k holds row k's.
    const __m128 low = _mm_unpacklo_ps(rows[0].left, rows[1].left);  // r0[0], r1[0], r0[1], r1[1]
    const __m128 high = _mm_unpackhi_ps(rows[2].left, rows[3].left); // r2[2], r3[2], r2[3], r3[3]
    const __m128 reciprocals = _mm_div_ps(_mm_set1_ps(1.0f), _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 0, 3, 0)));

    // From the last row up, each row less the finished rows below it, then scaled by its pivot's
    // reciprocal.
    ScaleByPivot<3>(rows[3], reciprocals);
    SubtractBelow<3>(rows[2], rows[3]);
    ScaleByPivot<2>(rows[2], reciprocals);
    SubtractBelow<3>(rows[1], rows[3]);
    SubtractBelow<2>(rows[1], rows[2]);
    ScaleByPivot<1>(rows[1], reciprocals);
    SubtractBelow<3>(rows[0], rows[3]);
    SubtractBelow<2>(rows[0], rows[2]);
    SubtractBelow<1>(rows[0], rows[1]);
    ScaleByPivot<0>(rows[0], reciprocals);

    r0 = rows[0].right, r1 = rows[1].right, r2 = rows[2].right, r3 = rows[3].right;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(out.m_Data, r0);
    _mm_storeu_ps(out.m_Data + 4, r1);
    _mm_storeu_ps(out.m_Data + 8, r2);
    _mm_storeu_ps(out.m_Data + 12, r3);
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
