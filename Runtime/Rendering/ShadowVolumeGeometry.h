#pragma once
// The small geometry that light culling and the shadow code build their volumes from: a clip
// cube's corners, depth slices of them and their bounding sphere, the circumsphere of four points,
// a spot light's pyramid, the part of a slice that can shadow it within a box, and the clip-space
// bounds of clipped polygons. Corners go (-,-,-), (+,-,-), (+,+,-), (-,+,-), then the far four in
// the same order; a box is (min, max).

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>
#include <xmmintrin.h>

// The cube (+-1, +-1, +-1) through the matrix with the perspective divide; a corner whose w is
// (nearly) 0 is the origin.
void FrustumCornersFromMatrix(const Matrix4x4f& clipToSpace, Vector3f out[8]);
// The near face at fraction a of each side edge, the far face at b.
void FrustumSliceCorners(const Vector3f corners[8], float a, float b, Vector3f out[8]);
// A sphere through the slice: on the far or near diagonal when that holds the other two corners,
// else the circumsphere of corners 0, 3, 5 and 7.
void FrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& centre, float& radius);
// The sphere through four points. Points (nearly) in one plane have none: their bounding box's
// sphere stands in.
void CircumsphereOfFourPoints(const Vector3f points[4], Vector3f& centre, float& radius);
// The apex and four base corners of a spot light's pyramid.
void SpotLightPyramid(float range, float cotangent, const Matrix4x4f& lightToWorld, Vector3f out[5]);
// Appends the slice clipped to the box and each of its points moved toward the light to the box's
// boundary: where casters that shadow the slice can be. Nothing when the slice misses the box.
void ComputeFocusedShadowHull(const Vector3f corners[8], const Vector3f& lightDirection,
                              const Vector3f& boxMin, const Vector3f& boxMax, std::vector<Vector3f>& out);
// Grows the box (min, max) by the points of the polygons, clipped by the plane and projected by the
// matrix; x and y end clamped to [-1, 1].
void ProjectedBoundsOfClippedPolygons(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                      const Plane& plane, const Matrix4x4f& matrix, Vector3f& boxMin,
                                      Vector3f& boxMax);
// What ProjectedBoundsOfClippedPolygons finds in x and y for polygons that lie wholly in front of
// its plane, from their points alone, four at a time: nothing is clipped, and each lane computes in
// the scalar order of operations, so the bounds are the same. A query answers false, its box
// untouched, when a point lies behind the plane or has a w of (nearly) 0: those polygons need the
// clipping.
class InFrontProjector
{
public:
    InFrontProjector(const Plane& plane, const Matrix4x4f& matrix);
    bool GrowByPoints(const Vector3f* points, int count, Vector3f& boxMin, Vector3f& boxMax) const;
    // Four cubes, centre +- extent, one to a lane, whose corners are projected side by side: no
    // cube waits for another's divisions. Bit i of the answer tells that cube i needed no clipping;
    // only then are boxMin[i] and boxMax[i] written, with the bounds grown from empty.
    struct Cubes
    {
        float x[4], y[4], z[4], extent[4];
    };
    int ProjectCubes(const Cubes& cubes, Vector3f boxMin[4], Vector3f boxMax[4]) const;

private:
    struct Lanes;
    bool Grow(const Lanes& lanes, int groups, Vector3f& boxMin, Vector3f& boxMax) const;

    __m128 m_Plane[4];
    __m128 m_Rows[3][4]; // x, y and w: the matrix's coefficients of x, y, z and 1
};
