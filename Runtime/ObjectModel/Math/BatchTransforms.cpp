/*
 * Applies one matrix to runs of points, directions or whole interleaved vertices, and multiplies
 * arrays of matrices. The array and strided functions share TransformStrided, tightly packed
 * arrays being the case where both strides are the size of Vector3f. Vertex streams go through
 * instances of TransformVertexStreams, one per layout, reached through VertexStreamTransformTable,
 * so the layout is chosen once per call and not per vertex.
 */
#include "Runtime/ObjectModel/Math/BatchTransforms.h"

#include <cstdint>
#include <cstring>

namespace
{
// Vertex data is interleaved at arbitrary byte offsets, so every access goes through memcpy.
inline Vector3f LoadVector3(const void* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void StoreVector3(void* p, const Vector3f& v)
{
    std::memcpy(p, &v, sizeof(v));
}

// IsPoint selects at compile time whether the matrix is applied to a point or to a direction.
// Working in place needs outStride no larger than inStride: with 12 in and 16 out, writing element
// 1 at bytes 16 to 27 would destroy the start of element 2 at byte 24 before it is read.
template <bool IsPoint>
void TransformStrided(const Matrix4x4f& matrix, const void* in, size_t inStride, void* out, size_t outStride,
                      int count)
{
    const uint8_t* source = static_cast<const uint8_t*>(in);
    uint8_t* destination = static_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        Vector3f v = LoadVector3(source);
        StoreVector3(destination, IsPoint ? matrix.MultiplyPoint3(v) : matrix.MultiplyVector3(v));
    }
}

template <VertexStreamGroup Group, int CopiedBytes>
void TransformVertexStreams(const void* sourceBegin, const void* sourceEnd, const void* extraStream,
                            const Matrix4x4f& matrix, void* destination, int sourceStride, const void* tangentStream)
{
    // A local copy, so the byte stores through out cannot change the matrix during the loop.
    const Matrix4x4f m = matrix;
    const uint8_t* source = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* extra = static_cast<const uint8_t*>(extraStream);
    const uint8_t* tangent = static_cast<const uint8_t*>(tangentStream);
    uint8_t* out = static_cast<uint8_t*>(destination);
    // sourceStride must be positive or the loop never reaches end. A partial stride at the end
    // still counts as a vertex: 100 bytes at stride 32 give four.
    for (; source < end; source += sourceStride)
    {
        // The address may lie past the buffer, so it is formed as an integer; a prefetch is only a
        // hint and does not fault.
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(source) + 512));
        StoreVector3(out, m.MultiplyPoint3(LoadVector3(source)));
        out += 12;
        if constexpr (Group != kVertexStreamPosition)
        {
            StoreVector3(out, m.MultiplyVector3(LoadVector3(source + 12)));
            out += 12;
        }
        if constexpr (CopiedBytes > 0)
        {
            std::memcpy(out, extra, CopiedBytes);
            out += CopiedBytes;
            // The extra bytes are interleaved too, so the step is the source stride, not
            // CopiedBytes. With CopiedBytes 0 the pointer is never read.
            extra += sourceStride;
        }
        if constexpr (Group == kVertexStreamPositionNormalTangent)
        {
            StoreVector3(out, m.MultiplyVector3(LoadVector3(tangent)));
            std::memcpy(out + 12, tangent + 12, 4);
            out += 16;
            tangent += sourceStride;
        }
    }
}

}

void TransformPointsArray(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count)
{
    TransformStrided<true>(matrix, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformDirectionsArray(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count)
{
    TransformStrided<false>(matrix, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPointsStrided(const Matrix4x4f& matrix, const void* in, size_t inStride, void* out, size_t outStride,
                            int count)
{
    TransformStrided<true>(matrix, in, inStride, out, outStride, count);
}

void TransformDirectionsStrided(const Matrix4x4f& matrix, const void* in, size_t inStride, void* out,
                                size_t outStride, int count)
{
    TransformStrided<false>(matrix, in, inStride, out, outStride, count);
}

void MultiplyMatrixArrayPairwise4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4(a[i], b[i], out[i]);
}

void MultiplyMatrixArray4x4(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                            int count)
{
    // m may refer to an element of out; without the copy, writing that element would change the
    // factor for the rest.
    const Matrix4x4f left = m;
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f product;
        MultiplyMatrices4x4(a[i], b[i], product);
        MultiplyMatrices4x4(left, product, out[i]);
    }
}

// Order must match the slot formula: position and normal with 8 copied bytes is 1 * 6 + 8 / 4 = 8,
// the ninth entry.
const TransformVertexStreamsFunction VertexStreamTransformTable[kVertexStreamTransformCount] = {
    TransformVertexStreams<kVertexStreamPosition, 0>,
    TransformVertexStreams<kVertexStreamPosition, 4>,
    TransformVertexStreams<kVertexStreamPosition, 8>,
    TransformVertexStreams<kVertexStreamPosition, 12>,
    TransformVertexStreams<kVertexStreamPosition, 16>,
    TransformVertexStreams<kVertexStreamPosition, 20>,
    TransformVertexStreams<kVertexStreamPositionNormal, 0>,
    TransformVertexStreams<kVertexStreamPositionNormal, 4>,
    TransformVertexStreams<kVertexStreamPositionNormal, 8>,
    TransformVertexStreams<kVertexStreamPositionNormal, 12>,
    TransformVertexStreams<kVertexStreamPositionNormal, 16>,
    TransformVertexStreams<kVertexStreamPositionNormal, 20>,
    TransformVertexStreams<kVertexStreamPositionNormalTangent, 0>,
    TransformVertexStreams<kVertexStreamPositionNormalTangent, 4>,
    TransformVertexStreams<kVertexStreamPositionNormalTangent, 8>,
    TransformVertexStreams<kVertexStreamPositionNormalTangent, 12>,
    TransformVertexStreams<kVertexStreamPositionNormalTangent, 16>,
    TransformVertexStreams<kVertexStreamPositionNormalTangent, 20>,
};
