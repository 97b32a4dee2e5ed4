#pragma once
// 4x4 float matrix, column-major (row r, column c at index 4c + r), acting on column vectors: A * B applies B
// first. The translation of an affine matrix is at indices 12, 13, 14.

#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/Vector4.h"

#include <xmmintrin.h>

class Matrix3x3f;
struct Quaternionf;

enum MatrixScaleKind
{
    kNoScaleKind = 0,
    kUniformScaleKind = 1,
    kNonUniformScaleKind = 2,
};

class Matrix4x4f
{
public:
    Matrix4x4f() = default;
    constexpr explicit Matrix4x4f(const float* data) : m_Data()
    {
        for (int i = 0; i < 16; ++i)
            m_Data[i] = data[i];
    }
    explicit Matrix4x4f(const Matrix3x3f& m) { FromMatrix3x3(m); }

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }
    Vector3f GetAxisX() const { return Vector3f(m_Data + 0); }
    Vector3f GetAxisY() const { return Vector3f(m_Data + 4); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data + 8); }
    Vector3f GetPosition() const { return Vector3f(m_Data + 12); }
    void SetPosition(const Vector3f& p)
    {
        m_Data[12] = p.x;
        m_Data[13] = p.y;
        m_Data[14] = p.z;
    }
    Vector4f GetRow(int row) const { return Vector4f(m_Data[row], m_Data[row + 4], m_Data[row + 8], m_Data[row + 12]); }
    Vector4f GetColumn(int column) const
    {
        const float* c = m_Data + column * 4;
        return Vector4f(c[0], c[1], c[2], c[3]);
    }

    // Construction; each writes the whole matrix.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    // Rows 0 to 2 of the 3x3 block are a, b and c.
    Matrix4x4f& SetRows3(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetAxesAndPosition(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& CopyFrom(const Matrix4x4f& m);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Inverse of SetTR(position, rotation) for a unit rotation.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    // Projections for a right-handed view looking down -z into clip space [-1, 1].
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float upper, float lower, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // In-place changes.
    Matrix4x4f& Transpose();
    // this = this * other.
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& other);
    // this = this * scale(s).
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * translate(t).
    Matrix4x4f& Translate(const Vector3f& t);
    // out = a * b using rows 0 to 2 of both; out's bottom row becomes (0, 0, 0, 1). out may be a or b.
    static void MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

    // Queries.
    double GetDeterminant() const;
    bool IsIdentity(float tolerance = 1e-5f) const;
    bool ApproximatelyEqual(const Matrix4x4f& other, float tolerance) const;
    // Kind of the scale carried by columns 0 to 2; uniformScale is the scale for a uniform kind, else 1.
    MatrixScaleKind GetScaleKind(float& uniformScale, float tolerance) const;

    // Inversion; on failure out is zeroed and the result is false. out may be this.
    bool InvertGeneral(Matrix4x4f& out) const;
    bool InvertAffine(Matrix4x4f& out) const;

    // M * (p, 1), without division by w.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // Upper-left 3x3 block * d.
    Vector3f MultiplyVector3(const Vector3f& d) const
    {
        return Vector3f(m_Data[0] * d.x + m_Data[4] * d.y + m_Data[8] * d.z,
                        m_Data[1] * d.x + m_Data[5] * d.y + m_Data[9] * d.z,
                        m_Data[2] * d.x + m_Data[6] * d.y + m_Data[10] * d.z);
    }

    static const char* GetTypeString() { return "Matrix4x4f"; }
    // Written row by row as "e00", "e01", ... "e33" (row, then column).
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const names[4][4] = {{"e00", "e01", "e02", "e03"},
                                                {"e10", "e11", "e12", "e13"},
                                                {"e20", "e21", "e22", "e23"},
                                                {"e30", "e31", "e32", "e33"}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), names[row][column]);
    }

    static const Matrix4x4f identity;

    float m_Data[16];
};

inline constexpr float kIdentityMatrix4x4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
inline constexpr Matrix4x4f Matrix4x4f::identity{kIdentityMatrix4x4};

// out = a * b, column j of out being a.column0 * b[4j] + a.column1 * b[4j+1] + a.column2 * b[4j+2] +
// a.column3 * b[4j+3], accumulated in that order. Every input is loaded before any store, so out may be a or b.
inline void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    const float* pa = a.m_Data;
    const float* pb = b.m_Data;
    __m128 a0 = _mm_loadu_ps(pa), a1 = _mm_loadu_ps(pa + 4), a2 = _mm_loadu_ps(pa + 8), a3 = _mm_loadu_ps(pa + 12);
    __m128 b0 = _mm_loadu_ps(pb), b1 = _mm_loadu_ps(pb + 4), b2 = _mm_loadu_ps(pb + 8), b3 = _mm_loadu_ps(pb + 12);
    auto column = [&](__m128 bj)
    {
        __m128 r = _mm_mul_ps(a0, _mm_shuffle_ps(bj, bj, _MM_SHUFFLE(0, 0, 0, 0)));
        r = _mm_add_ps(r, _mm_mul_ps(a1, _mm_shuffle_ps(bj, bj, _MM_SHUFFLE(1, 1, 1, 1))));
        r = _mm_add_ps(r, _mm_mul_ps(a2, _mm_shuffle_ps(bj, bj, _MM_SHUFFLE(2, 2, 2, 2))));
        return _mm_add_ps(r, _mm_mul_ps(a3, _mm_shuffle_ps(bj, bj, _MM_SHUFFLE(3, 3, 3, 3))));
    };
    __m128 r0 = column(b0), r1 = column(b1), r2 = column(b2), r3 = column(b3);
    float* po = out.m_Data;
    _mm_storeu_ps(po, r0);
    _mm_storeu_ps(po + 4, r1);
    _mm_storeu_ps(po + 8, r2);
    _mm_storeu_ps(po + 12, r3);
}

inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

inline void Matrix4x4Copy(const Matrix4x4f& source, Matrix4x4f& destination)
{
    const float* s = source.m_Data;
    float* d = destination.m_Data;
    __m128 c0 = _mm_loadu_ps(s), c1 = _mm_loadu_ps(s + 4), c2 = _mm_loadu_ps(s + 8), c3 = _mm_loadu_ps(s + 12);
    _mm_storeu_ps(d, c0);
    _mm_storeu_ps(d + 4, c1);
    _mm_storeu_ps(d + 8, c2);
    _mm_storeu_ps(d + 12, c3);
}

// destination may be the source.
inline void Matrix4x4Transpose(const Matrix4x4f& source, Matrix4x4f& destination)
{
    const float* s = source.m_Data;
    float* d = destination.m_Data;
    __m128 c0 = _mm_loadu_ps(s), c1 = _mm_loadu_ps(s + 4), c2 = _mm_loadu_ps(s + 8), c3 = _mm_loadu_ps(s + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(d, c0);
    _mm_storeu_ps(d + 4, c1);
    _mm_storeu_ps(d + 8, c2);
    _mm_storeu_ps(d + 12, c3);
}
