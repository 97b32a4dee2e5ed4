/*
 * Stores a 4x4 matrix in sixteen named fields and gives indexed access, products, transforms,
 * comparison, hashing and text. A table of member pointers in column-major order maps a storage
 * index to a field, and the indexers, column and row access, and products all rest on it. Vectors
 * are treated as columns, with translation in the fourth column. Building from position, rotation
 * and scale, inverting, transposing and the projections are handed to engine calls.
 */
#pragma once
// OvrinEngine.Matrix4x4 (Matrix4x4.tav).

#include "Managed/Engine/Math/Matrix4x4.tav.h"
#include "Managed/Engine/Math/ManagedFloat.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
// The order is the contract: entry row + 4 * column must be that element's field. Row 1, column 3
// is entry 13, which is m13. Reordering entries would silently change indexing and products.
inline float Matrix4x4::*const kMatrixElements[] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};
inline constexpr const char* kBadMatrixIndex = "Invalid matrix index!";

// row + column * 4 as managed int arithmetic does it: wrapping, never undefined.
inline int32_t MatrixStorageIndex(int32_t row, int32_t column)
{
    // Only the combined index is range checked later, not row and column apart: row 4, column 0
    // gives 4, which is m01.
    return int32_t(uint32_t(row) + uint32_t(column) * 4u);
}

// Element (r, c) of m.
inline float MatrixElementAt(const Matrix4x4& m, int r, int c)
{
    return m.*kMatrixElements[r + 4 * c];
}

// An index outside 0..15, negative ones included, raises IndexOutOfRangeException.
inline float Matrix4x4::get_Item(int32_t index)
{
    return IndexedComponent(*this, kMatrixElements, index, kBadMatrixIndex);
}
inline void Matrix4x4::set_Item(int32_t index, float value)
{
    // The helper returns a reference to the field, so the assignment writes into this matrix.
    IndexedComponent(*this, kMatrixElements, index, kBadMatrixIndex) = value;
}
inline float Matrix4x4::get_Item(int32_t row, int32_t column)
{
    return get_Item(MatrixStorageIndex(row, column));
}
inline void Matrix4x4::set_Item(int32_t row, int32_t column, float value)
{
    set_Item(MatrixStorageIndex(row, column), value);
}
inline Vector4 Matrix4x4::GetColumn(int32_t i)
{
    // Reads four consecutive storage entries: column 2 is entries 8 to 11.
    return {get_Item(0, i), get_Item(1, i), get_Item(2, i), get_Item(3, i)};
}
inline Vector4 Matrix4x4::GetRow(int32_t i)
{
    // Reads entries four apart: row 2 is entries 2, 6, 10 and 14.
    return {get_Item(i, 0), get_Item(i, 1), get_Item(i, 2), get_Item(i, 3)};
}
inline void Matrix4x4::SetColumn(int32_t i, Vector4 v)
{
    set_Item(0, i, v.x);
    set_Item(1, i, v.y);
    set_Item(2, i, v.z);
    set_Item(3, i, v.w);
}
inline void Matrix4x4::SetRow(int32_t i, Vector4 v)
{
    set_Item(i, 0, v.x);
    set_Item(i, 1, v.y);
    set_Item(i, 2, v.z);
    set_Item(i, 3, v.w);
}

// Transforms a position with w taken as 1, then divides by the resulting w, as a projection needs.
// A resulting w of 2 halves each coordinate; a w of 0 is not caught and gives infinities or NaN.
inline Vector3 Matrix4x4::MultiplyPoint(Vector3 v)
{
    const float k = 1.0f / (m30 * v.x + m31 * v.y + m32 * v.z + m33);
    return {(m00 * v.x + m01 * v.y + m02 * v.z + m03) * k, (m10 * v.x + m11 * v.y + m12 * v.z + m13) * k,
            (m20 * v.x + m21 * v.y + m22 * v.z + m23) * k};
}
// Leaves out the bottom row and the division. It agrees with MultiplyPoint when the bottom row is
// 0, 0, 0, 1, as in matrices from Scale.
inline Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 v)
{
    return {m00 * v.x + m01 * v.y + m02 * v.z + m03, m10 * v.x + m11 * v.y + m12 * v.z + m13,
            m20 * v.x + m21 * v.y + m22 * v.z + m23};
}
// Ignores the fourth column, so translation has no effect on directions. The length is not
// normalized and follows the matrix's scale.
inline Vector3 Matrix4x4::MultiplyVector(Vector3 v)
{
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}
// Each element is a row of lhs times a column of rhs, so applying the product to a vector applies
// rhs first and lhs second. Swapping the operands generally changes the result.
inline Matrix4x4 Matrix4x4::op_MultiplyBody(Matrix4x4 lhs, Matrix4x4 rhs)
{
    Matrix4x4 product;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            product.*kMatrixElements[r + 4 * c] = MatrixElementAt(lhs, r, 0) * MatrixElementAt(rhs, 0, c) + MatrixElementAt(lhs, r, 1) * MatrixElementAt(rhs, 1, c) +
                                        MatrixElementAt(lhs, r, 2) * MatrixElementAt(rhs, 2, c) + MatrixElementAt(lhs, r, 3) * MatrixElementAt(rhs, 3, c);
    return product;
}
// Keeps all four components and does no division by w, unlike MultiplyPoint.
inline Vector4 Matrix4x4::op_MultiplyBody(Matrix4x4 lhs, Vector4 v)
{
    float result[4];
    for (int r = 0; r < 4; ++r)
        result[r] = MatrixElementAt(lhs, r, 0) * v.x + MatrixElementAt(lhs, r, 1) * v.y + MatrixElementAt(lhs, r, 2) * v.z + MatrixElementAt(lhs, r, 3) * v.w;
    return {result[0], result[1], result[2], result[3]};
}
// Compares column by column with Vector4's tolerant ==, so the tolerance applies to each column
// rather than to the whole matrix.
inline bool Matrix4x4::op_EqualityBody(Matrix4x4 lhs, Matrix4x4 rhs)
{
    for (int32_t i = 0; i < 4; ++i)
        if (!Vector4::op_Equality(lhs.GetColumn(i), rhs.GetColumn(i)))
            return false;
    return true;
}
inline bool Matrix4x4::op_InequalityBody(Matrix4x4 lhs, Matrix4x4 rhs)
{
    return !op_Equality(lhs, rhs);
}

inline Matrix4x4 Matrix4x4::ScaleBody(Vector3 v)
{
    // Starting from zero clears the off-diagonal elements, which are not set below.
    Matrix4x4 m = get_zero();
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    // Leaves w unchanged, so a scale matrix does not disturb MultiplyPoint's division.
    m.m33 = 1.0f;
    return m;
}
inline Matrix4x4 Matrix4x4::get_zero()
{
    return {};
}
inline Matrix4x4 Matrix4x4::get_identity()
{
    // A scale of 1 on each axis puts 1 on the whole diagonal, m33 included.
    return Scale(Vector3{1.0f, 1.0f, 1.0f});
}
inline Matrix4x4 Matrix4x4::TRSBody(Vector3 pos, Quaternion q, Vector3 s)
{
    return INTERNAL_CALL_TRS(pos, q, s);
}
inline Matrix4x4 Matrix4x4::INTERNAL_CALL_TRSBody(Vector3& pos, Quaternion& q, Vector3& s)
{
    // The engine call takes addresses and returns the finished matrix by value.
    return Calls::INTERNAL_CALL_TRS::Call(&pos, &q, &s);
}
inline void Matrix4x4::SetTRS(Vector3 pos, Quaternion q, Vector3 s)
{
    *this = TRS(pos, q, s);
}
inline Matrix4x4 Matrix4x4::InverseBody(Matrix4x4 m)
{
    return INTERNAL_CALL_Inverse(m);
}
inline Matrix4x4 Matrix4x4::INTERNAL_CALL_InverseBody(Matrix4x4& m)
{
    return Calls::INTERNAL_CALL_Inverse::Call(&m);
}
// The receiver goes to the binding by reference, which only reads it: no copy to pass.
inline Matrix4x4 Matrix4x4::get_inverse()
{
    return INTERNAL_CALL_Inverse(*this);
}
inline bool Matrix4x4::InvertBody(Matrix4x4 inMatrix, Matrix4x4& dest)
{
    // The source is a copy of its own here, so dest may be the same matrix the caller passed in.
    // Success is reported by the return value.
    return INTERNAL_CALL_Invert(inMatrix, dest);
}
inline bool Matrix4x4::INTERNAL_CALL_InvertBody(Matrix4x4& inMatrix, Matrix4x4& dest)
{
    return Calls::INTERNAL_CALL_Invert::Call(&inMatrix, &dest);
}
inline Matrix4x4 Matrix4x4::TransposeBody(Matrix4x4 m)
{
    return INTERNAL_CALL_Transpose(m);
}
inline Matrix4x4 Matrix4x4::INTERNAL_CALL_TransposeBody(Matrix4x4& m)
{
    return Calls::INTERNAL_CALL_Transpose::Call(&m);
}
inline Matrix4x4 Matrix4x4::get_transpose()
{
    // Returns a new matrix and leaves this one as it was.
    return Transpose(*this);
}
inline bool Matrix4x4::get_isIdentity()
{
    return Calls::get_isIdentity::Call(this);
}
inline Matrix4x4 Matrix4x4::OrthoBody(float left, float right, float bottom, float top, float zNear, float zFar)
{
    return Calls::Ortho::Call(left, right, bottom, top, zNear, zFar);
}
inline Matrix4x4 Matrix4x4::PerspectiveBody(float fov, float aspect, float zNear, float zFar)
{
    return Calls::Perspective::Call(fov, aspect, zNear, zFar);
}

// Folds the four column hashes with different shifts, so that equal columns do not simply cancel
// out. If each hash were 8, the result would be 8 ^ 32 ^ 2 ^ 4 = 46. The right shifts keep the
// sign.
inline int32_t Matrix4x4::GetHashCodeBody()
{
    int32_t hashes[4];
    for (int32_t i = 0; i < 4; ++i)
        hashes[i] = GetColumn(i).GetHashCodeBody();
    return hashes[0] ^ ShiftLeft(hashes[1], 2) ^ (hashes[2] >> 2) ^ (hashes[3] >> 1);
}
inline bool Matrix4x4::EqualsBody(TavrecObjectHeader* other)
{
    const Matrix4x4* that = Unboxed<Matrix4x4>(other);
    if (that == nullptr)
        return false;
    for (int32_t i = 0; i < 4; ++i)
    {
        // GetColumn is not const, hence the cast; it only reads the boxed matrix. The column is
        // then boxed because Vector4's Equals takes an object.
        Vector4 theirs = const_cast<Matrix4x4*>(that)->GetColumn(i);
        if (!GetColumn(i).EqualsBody(tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<Vector4>(), &theirs)))
            return false;
    }
    return true;
}
inline TavrecString* Matrix4x4::ToStringBody()
{
    // The arguments run row by row, unlike the column-major storage, so the text reads as the
    // matrix is written. The last row ends in a newline too.
    return FormatSingles("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                         "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                         m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}
inline StringRef Matrix4x4::ToString(StringRef format)
{
    return FormatSinglesEach("{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n",
                             format, m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}
}
