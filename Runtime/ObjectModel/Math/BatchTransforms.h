#pragma once
// Batch forms of the math layer: arrays of points, directions and matrices, and whole interleaved vertex streams
// written into packed batch buffers. Raw pointers, counts and byte strides; nothing allocates.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"

#include <cstddef>

// Each element is read completely before it is written, so out may equal in. count <= 0 does nothing.
void TransformPointsArray(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);
void TransformDirectionsArray(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);
void TransformPointsStrided(const Matrix4x4f& matrix, const void* in, size_t inStride, void* out, size_t outStride,
                            int count);
void TransformDirectionsStrided(const Matrix4x4f& matrix, const void* in, size_t inStride, void* out,
                                size_t outStride, int count);

// out[i] = a[i] * b[i]. count <= 0 does nothing.
void MultiplyMatrixArrayPairwise4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = m * (a[i] * b[i]); a[i] is read completely before out[i] is written, so out may be a (skinning writes
// the skin matrices over the bone matrices). count <= 0 does nothing.
void MultiplyMatrixArray4x4(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                            int count);

// Walks the source vertices from sourceBegin to sourceEnd (one stride apart) and writes packed vertices: the
// position transformed as a point; for the PN and PNT groups the normal (the 12 bytes after the position)
// transformed by the 3x3 block, not renormalised; 0 to 20 bytes copied from extraStream; for PNT the tangent from
// tangentStream with xyz transformed and w copied. The extra and tangent streams advance by the same stride.
// Nothing is written when sourceBegin is not below sourceEnd.
using TransformVertexStreamsFunction = void (*)(const void* sourceBegin, const void* sourceEnd,
                                                const void* extraStream, const Matrix4x4f& matrix,
                                                void* destination, int sourceStride, const void* tangentStream);

enum VertexStreamGroup
{
    kVertexStreamPosition = 0,
    kVertexStreamPositionNormal = 1,
    kVertexStreamPositionNormalTangent = 2,
};
inline constexpr int kVertexStreamTransformCount = 18;
// Slot group * 6 + copied bytes / 4, for 0, 4, 8, 12, 16 or 20 copied bytes.
extern const TransformVertexStreamsFunction VertexStreamTransformTable[kVertexStreamTransformCount];

inline TransformVertexStreamsFunction GetVertexStreamTransform(VertexStreamGroup group, int copiedBytes)
{
    return VertexStreamTransformTable[group * 6 + copiedBytes / 4];
}
// Bytes of one destination vertex of a slot.
inline constexpr int GetVertexStreamDestinationStride(VertexStreamGroup group, int copiedBytes)
{
    return 12 + (group >= kVertexStreamPositionNormal ? 12 : 0) + copiedBytes +
           (group == kVertexStreamPositionNormalTangent ? 16 : 0);
}
