/*
 * Geometry for fitting a shadow projection and for bounding projected volumes on screen. A
 * frustum's eight corners come from unprojecting the clip cube, are cut to a depth slice, and then
 * feed either a bounding sphere or the convex part of the slice inside a box, extended towards the
 * light. These steps share one corner numbering: 0 to 3 on the face at clip z -1, 4 to 7 on the
 * face at z 1, with corner i + 4 across from i. The screen bounds have a path that clips polygons
 * by a plane before projecting, and an SSE path that skips clipping and declines points behind the
 * plane.
 */
#include "Runtime/Rendering/ShadowVolumeGeometry.h"

#include "Runtime/ObjectModel/Math/Intersection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <emmintrin.h>

namespace
{
// Argument order matters when a value is NaN: std::min and std::max return their first argument if
// the comparison fails, so callers that pass the running bound first keep it.
Vector3f Min3(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f Max3(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Column-major transform with perspective divide. A w within 1e-7 of zero, or NaN, gives the
// origin instead of a huge or undefined point. A negative w still divides, which mirrors points
// behind the eye, so callers that can meet such points clip first.
Vector3f Project(const Matrix4x4f& matrix, const Vector3f& v)
{
    const float* m = matrix.GetPtr();
    const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f((m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12]) / w,
                    (m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13]) / w,
                    (m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]) / w);
}

// Cofactor expansion along row 0, with column signs +, -, +, -. Doubles matter here because the
// circumsphere feeds in squared coordinates, whose large terms nearly cancel.
double Determinant4(const double m[4][4])
{
    double result = 0.0;
    for (int column = 0; column < 4; ++column)
    {
        double minor[3][3];
        for (int r = 1; r < 4; ++r)
            for (int c = 0, k = 0; c < 4; ++c)
                if (c != column)
                    minor[r - 1][k++] = m[r][c];
        const double det3 = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                            minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                            minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
        result += (column % 2 == 0 ? 1.0 : -1.0) * m[0][column] * det3;
    }
    return result;
}

// A convex polygon of the hull's working set.
struct HullPolygon
{
    // Clipping a convex polygon by one plane adds at most one point, so a quad cut by the hull's
    // six planes stays far below this.
    static constexpr int kMaxPoints = 24;
    std::array<Vector3f, kMaxPoints> points;
    uint8_t count = 0;
};
// The hull starts with 6 faces and gains at most one cap for each of the first five planes, so 11
// is the most that can be in use.
constexpr int kMaxHullPolygons = 12;

// The crossings of one clip, duplicates dropped, in order around their centre in the plane.
bool CapPolygon(const Vector3f* crossings, int count, const Plane& plane, HullPolygon& cap)
{
    // Neighbouring faces share an edge, so a cut edge reports the same crossing twice. Points
    // within 1e-6 of one another (1e-12 squared) count as one.
    cap.count = 0;
    for (int i = 0; i < count && cap.count < HullPolygon::kMaxPoints; ++i)
    {
        bool seen = false;
        for (int j = 0; j < cap.count && !seen; ++j)
            seen = SqrMagnitude(cap.points[size_t(j)] - crossings[i]) <= 1e-12f;
        if (!seen)
            cap.points[cap.count++] = crossings[i];
    }
    // Fewer than three distinct points enclose no area: the plane merely touched the solid at a
    // corner or an edge.
    if (cap.count < 3)
        return false;
    Vector3f centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < cap.count; ++i)
        centre += cap.points[size_t(i)];
    centre *= 1.0f / float(cap.count);
    const Vector3f& n = plane.normal;
    // The reference axis must not be nearly parallel to the normal, or the cross product would be
    // close to zero and could not be normalised. X serves until the normal itself leans that way,
    // then Y takes over.
    const Vector3f u = std::fabs(n.x) < 0.9f ? Normalize(Cross(n, Vector3f(1, 0, 0)))
                                             : Normalize(Cross(n, Vector3f(0, 1, 0)));
    const Vector3f v = Cross(n, u);
    // Crossings arrive in face order, not outline order. Since they form a convex outline, sorting
    // by angle about their mean puts them in sequence around it, which the clip by the next plane
    // needs in order to walk real edges.
    std::sort(cap.points.begin(), cap.points.begin() + cap.count,
              [&](const Vector3f& a, const Vector3f& b)
              {
                  return std::atan2(Dot(a - centre, v), Dot(a - centre, u)) <
                         std::atan2(Dot(b - centre, v), Dot(b - centre, u));
              });
    return true;
}
}

// Unprojects the clip cube's corners. Each face runs (-,-), (+,-), (+,+), (-,+) in x and y, so
// corner 6 is (+,+) at z 1. The quad table of the hull and the corner picks of the bounding sphere
// depend on this order.
void FrustumCornersFromMatrix(const Matrix4x4f& clipToSpace, Vector3f out[8])
{
    for (int corner = 0; corner < 8; ++corner)
    {
        const float x = (corner == 1 || corner == 2 || corner == 5 || corner == 6) ? 1.0f : -1.0f;
        const float y = (corner % 4 == 2 || corner % 4 == 3) ? 1.0f : -1.0f;
        const float z = corner < 4 ? -1.0f : 1.0f;
        out[corner] = Project(clipToSpace, Vector3f(x, y, z));
    }
}

// Cuts the frustum between fractions a and b along its four long edges, keeping the corner order.
// An edge from depth 1 to 101 gives 26 at fraction 0.25. The output must not be the input array:
// out[i] is written before corners[i] is read for the far side.
void FrustumSliceCorners(const Vector3f corners[8], float a, float b, Vector3f out[8])
{
    // Weighted so that fractions 0 and 1 give the corners exactly.
    for (int i = 0; i < 4; ++i)
    {
        out[i] = corners[i] * (1.0f - a) + corners[i + 4] * a;
        out[i + 4] = corners[i] * (1.0f - b) + corners[i + 4] * b;
    }
}

// A sphere through p satisfies |p|² = 2c·p + k with k = r² - |c|², which is linear in c and k.
// Four points give four equations, solved by Cramer's rule. For (0,0,0), (2,0,0), (0,2,0) and
// (0,0,2) the result is centre (1,1,1), k = 0 and radius √3.
void CircumsphereOfFourPoints(const Vector3f points[4], Vector3f& centre, float& radius)
{
    double rows[4][4], squares[4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& p = points[i];
        squares[i] = double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z;
        rows[i][0] = p.x;
        rows[i][1] = p.y;
        rows[i][2] = p.z;
        rows[i][3] = 1.0;
    }
    const double a = Determinant4(rows);
    // The determinant is a volume: compare it with the cube of the points' spread.
    double spread = 0.0;
    // Scaling by the cube of the spread makes the flatness test independent of the slice's size:
    // with a spread of 10 the determinant must exceed 0.001.
    for (int i = 1; i < 4; ++i)
        spread = std::max(spread, double(Magnitude(points[i] - points[0])));
    // Nearly coplanar or coincident points have no stable circumsphere, and dividing by the
    // determinant would blow up. The sphere around their bounding box still holds all four. The
    // negated comparison also sends a NaN determinant here.
    if (!(std::fabs(a) > 1e-6 * spread * spread * spread))
    {
        Vector3f low = points[0], high = points[0];
        for (int i = 1; i < 4; ++i)
        {
            low = Min3(low, points[i]);
            high = Max3(high, points[i]);
        }
        centre = (low + high) * 0.5f;
        radius = Magnitude(high - low) * 0.5f;
        return;
    }
    double coordinates[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        double replaced[4][4];
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c)
                replaced[i][c] = c == axis ? squares[i] : rows[i][c];
        // The system's unknown is twice the centre's coordinate, hence the 2 in the divisor; k
        // below is solved for directly and has none.
        coordinates[axis] = Determinant4(replaced) / (2.0 * a);
    }
    double lifted[4][4];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            lifted[i][c] = c == 3 ? squares[i] : rows[i][c];
    const double k = Determinant4(lifted) / a;
    centre = Vector3f(float(coordinates[0]), float(coordinates[1]), float(coordinates[2]));
    const double r2 = coordinates[0] * coordinates[0] + coordinates[1] * coordinates[1] +
                      coordinates[2] * coordinates[2] + k;
    // Rounding can push a tiny squared radius below zero, which would make the root NaN.
    radius = float(std::sqrt(std::max(r2, 0.0)));
}

// Prefers a sphere whose diameter joins two corners, as it is the smallest that can hold both, and
// falls back to the circumsphere when another tested corner sticks out. Testing a few corners
// stands for all eight when the slice is symmetric about its axis.
void FrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& centre, float& radius)
{
    auto onDiameter = [&](int from, int to, int first, int second)
    {
        const Vector3f middle = (corners[from] + corners[to]) * 0.5f;
        const float r2 = SqrMagnitude(corners[to] - corners[from]) * 0.25f;
        if (SqrMagnitude(corners[first] - middle) > r2 || SqrMagnitude(corners[second] - middle) > r2)
            return false;
        centre = middle;
        radius = std::sqrt(r2);
        return true;
    };
    // Corners 5 and 7 are the far face's diagonal. In a wide, shallow slice the sphere on it
    // already reaches the near corners, so the larger circumsphere is not needed.
    if (onDiameter(5, 7, 0, 3) || onDiameter(0, 3, 5, 7))
        return;
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    CircumsphereOfFourPoints(points, centre, radius);
}

void SpotLightPyramid(float range, float cotangent, const Matrix4x4f& lightToWorld, Vector3f out[5])
{
    const Vector3f x = lightToWorld.GetAxisX(), y = lightToWorld.GetAxisY(), z = lightToWorld.GetAxisZ();
    const Vector3f p = lightToWorld.GetPosition();
    // Half the base's side at full range: range 10 with cotangent 2 gives 5. The cotangent must
    // not be zero.
    const float e = range / cotangent;
    // Apex first, then the base corners in order around the square.
    out[0] = p;
    out[1] = p + z * range - x * e - y * e;
    out[2] = p + z * range + x * e - y * e;
    out[3] = p + z * range + x * e + y * e;
    out[4] = p + z * range - x * e + y * e;
}

// Clips the slice's faces by the box's planes one after another, closing each cut with a cap so
// that the solid stays whole, then adds for each remaining point the place where a ray towards the
// light leaves the box. Points are appended to out, with repeats where faces share corners, so the
// result suits bounds rather than a mesh. If nothing of the slice is inside the box, out is left
// as it was.
void ComputeFocusedShadowHull(const Vector3f corners[8], const Vector3f& lightDirection,
                              const Vector3f& boxMin, const Vector3f& boxMax, std::vector<Vector3f>& out)
{
    // The normals point into the box, so a positive plane value means inside: with boxMin.y = 2
    // the first plane gives +3 for y = 5.
    const Plane planes[6] = {Plane(Vector3f(0, 1, 0), -boxMin.y), Plane(Vector3f(0, -1, 0), boxMax.y),
                             Plane(Vector3f(1, 0, 0), -boxMin.x), Plane(Vector3f(-1, 0, 0), boxMax.x),
                             Plane(Vector3f(0, 0, 1), -boxMin.z), Plane(Vector3f(0, 0, -1), boxMax.z)};
    // Faces at clip z -1, z 1, x -1, x 1, y -1 and y 1, each listed around its outline.
    static const uint8_t kQuads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                         {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    // Each plane reads one buffer and writes the other, so a polygon is not overwritten while it
    // is being clipped.
    std::array<HullPolygon, kMaxHullPolygons> buffers[2];
    int counts[2] = {6, 0};
    for (int q = 0; q < 6; ++q)
    {
        buffers[0][size_t(q)].count = 4;
        for (int i = 0; i < 4; ++i)
            buffers[0][size_t(q)].points[size_t(i)] = corners[kQuads[q][i]];
    }
    int current = 0;
    for (int k = 0; k < 6; ++k)
    {
        const int next = 1 - current;
        counts[next] = 0;
        // Gathered over all polygons of this plane, as the cap's outline takes its edges from many
        // faces.
        Vector3f crossings[kMaxHullPolygons * 2 + 2]; // two per convex polygon
        uint8_t crossingCount = 0;
        for (int p = 0; p < counts[current]; ++p)
        {
            const HullPolygon& polygon = buffers[current][size_t(p)];
            HullPolygon& clipped = buffers[next][size_t(counts[next])];
            uint8_t kept = 0;
            Vector3f output[HullPolygon::kMaxPoints + 1];
            // One point fewer than the capacity leaves room for the point a cut may add.
            const int count = std::min<int>(polygon.count, HullPolygon::kMaxPoints - 1);
            // A polygon wholly outside leaves counts[next] alone, so the following one reuses its
            // slot.
            if (!ClipPolygonByPlane(count, polygon.points.data(), planes[k], kept, output, crossingCount,
                                    crossings))
                continue;
            clipped.count = uint8_t(std::min<int>(kept, HullPolygon::kMaxPoints));
            std::copy(output, output + clipped.count, clipped.points.begin());
            ++counts[next];
        }
        if (counts[next] == 0)
            return;
        // The last plane needs no cap: its corners are crossings that the clipped neighbours
        // already contain, and no later plane will cut it. Earlier caps are needed, since when the
        // box lies inside the slice they are what remains.
        if (k < 5 && counts[next] < kMaxHullPolygons)
            if (CapPolygon(crossings, crossingCount, planes[k], buffers[next][size_t(counts[next])]))
                ++counts[next];
        current = next;
    }
    size_t total = 0;
    for (int p = 0; p < counts[current]; ++p)
        total += buffers[current][size_t(p)].count;
    // Each point yields at most two entries, itself and its extension towards the light.
    out.reserve(out.size() + total * 2);
    const float low[3] = {boxMin.x, boxMin.y, boxMin.z}, high[3] = {boxMax.x, boxMax.y, boxMax.z};
    const float direction[3] = {lightDirection.x, lightDirection.y, lightDirection.z};
    for (int p = 0; p < counts[current]; ++p)
    {
        const HullPolygon& polygon = buffers[current][size_t(p)];
        for (int i = 0; i < polygon.count; ++i)
        {
            const Vector3f& point = polygon.points[size_t(i)];
            out.push_back(point);
            // The ray point - direction * t, t >= 0, through the box's slabs.
            const float at[3] = {point.x, point.y, point.z};
            // Intersects the ray's intervals within the three slabs. With direction (0,-1,0), a
            // point at y = 2 and a box from y 0 to 10, the y slab spans t -2 to 8, so t1 = 8 and
            // the added point is at y = 10.
            float t0 = 0.0f, t1 = 1e30f;
            bool hits = true;
            for (int axis = 0; axis < 3 && hits; ++axis)
            {
                // A ray parallel to a slab cannot enter or leave it: it either stays inside
                // throughout or misses the box, and dividing by the component would be
                // meaningless.
                if (std::fabs(direction[axis]) <= 1e-10f)
                {
                    hits = at[axis] >= low[axis] && at[axis] <= high[axis];
                    continue;
                }
                float enter = (at[axis] - high[axis]) / direction[axis],
                      leave = (at[axis] - low[axis]) / direction[axis];
                // The sign of the direction decides which side is met first.
                if (enter > leave)
                    std::swap(enter, leave);
                t0 = std::max(t0, enter);
                t1 = std::min(t1, leave);
                hits = t0 <= t1;
            }
            if (!hits)
                continue;
            // The exit point extends the hull to the box's side facing the light, so that casters
            // between there and the receiver are covered. A point already on that side has t1 = 0
            // and is simply repeated.
            if (t1 >= 0.0f)
                out.push_back(point - lightDirection * t1);
            else if (t0 >= 0.0f)
                out.push_back(point - lightDirection * t0);
        }
    }
}

// Grows the box by the projection of each polygon's part in front of the plane, so the caller must
// start it empty or with earlier bounds. Polygons lie packed one after another in vertices, with
// their lengths in vertexCounts.
void ProjectedBoundsOfClippedPolygons(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                      const Plane& plane, const Matrix4x4f& matrix, Vector3f& boxMin,
                                      Vector3f& boxMax)
{
    Vector3f clipped[HullPolygon::kMaxPoints + 1], crossings[8];
    for (int polygon = 0; polygon < polygonCount; ++polygon)
    {
        const int count = std::min<int>(vertexCounts[polygon], HullPolygon::kMaxPoints);
        uint8_t kept = 0, newCount = 0;
        ClipPolygonByPlane(count, vertices, plane, kept, clipped, newCount, crossings);
        // Steps by the stored length, not the capped one, to land on the next polygon's first
        // point.
        vertices += vertexCounts[polygon];
        for (int i = 0; i < kept; ++i)
        {
            const Vector3f projected = Project(matrix, clipped[i]);
            boxMin = Min3(boxMin, projected);
            boxMax = Max3(boxMax, projected);
        }
    }
    // Limits x and y to the clip square and leaves z alone. A shape wholly off to the right, say
    // 1.5 to 2, ends with minimum 1.5 above maximum 1, and a box still empty from infinities stays
    // inverted too.
    boxMin.x = std::max(boxMin.x, -1.0f);
    boxMin.y = std::max(boxMin.y, -1.0f);
    boxMax.x = std::min(boxMax.x, 1.0f);
    boxMax.y = std::min(boxMax.y, 1.0f);
}

// Up to two groups of four points; a group's x and y may be the other's, with only z differing.
struct InFrontProjector::Lanes
{
    // Indexed by group; lane i of x, y and z together make one point.
    __m128 x[2], y[2], z[2];
};

// Spreads each coefficient over four lanes ahead of time. The matrix's z row is left out because
// the bounds cover x and y alone, so m_Rows[2] holds the w row, matrix row 3.
InFrontProjector::InFrontProjector(const Plane& plane, const Matrix4x4f& matrix)
{
    const float* m = matrix.GetPtr();
    const float planeTerms[4] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.distance};
    const int rows[3] = {0, 1, 3};
    for (int k = 0; k < 4; ++k)
    {
        m_Plane[k] = _mm_set1_ps(planeTerms[k]);
        for (int r = 0; r < 3; ++r)
            m_Rows[r][k] = _mm_set1_ps(m[rows[r] + 4 * k]);
    }
}

// Projects four points per group and merges them into the box. If a single point is behind the
// plane or has a w too close to zero, it returns false with the box untouched, since such a shape
// has to be clipped before its bounds mean anything.
bool InFrontProjector::Grow(const Lanes& lanes, int groups, Vector3f& boxMin, Vector3f& boxMax) const
{
    // a·x + b·y + c·z + d in the scalar order: ((a·x + b·y) + c·z) + d.
    auto affine = [](const __m128* terms, __m128 x, __m128 y, __m128 z)
    {
        return _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(terms[0], x), _mm_mul_ps(terms[1], y)), _mm_mul_ps(terms[2], z)),
            terms[3]);
    };
    // Clears the sign bit, giving the absolute value.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 tiny = _mm_set1_ps(1e-7f);
    __m128 low[2] = {_mm_set1_ps(boxMin.x), _mm_set1_ps(boxMin.y)};
    __m128 high[2] = {_mm_set1_ps(boxMax.x), _mm_set1_ps(boxMax.y)};
    int usable = 0xf;
    for (int g = 0; g < groups; ++g)
    {
        const __m128 x = lanes.x[g], y = lanes.y[g], z = lanes.z[g];
        const __m128 w = affine(m_Rows[2], x, y, z);
        // One bit per lane, combined over the groups. Comparisons with NaN are false, so a NaN
        // point also clears its bit.
        usable &= _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(affine(m_Plane, x, y, z), _mm_setzero_ps()),
                                             _mm_cmpgt_ps(_mm_and_ps(w, absMask), tiny)));
        for (int axis = 0; axis < 2; ++axis)
        {
            // The division runs before usability is known; infinities or NaN from a bad w are
            // dropped by the early return below.
            const __m128 projected = _mm_div_ps(affine(m_Rows[axis], x, y, z), w);
            // min(p, box) keeps the box on a tie or NaN, as std::min(box, p) does.
            low[axis] = _mm_min_ps(projected, low[axis]);
            high[axis] = _mm_max_ps(projected, high[axis]);
        }
    }
    if (usable != 0xf)
        return false;
    float result[2][2];
    for (int axis = 0; axis < 2; ++axis)
    {
        // Folds four lanes into one: lanes 2 and 3 against 0 and 1, then lane 1 against lane 0.
        // For (3,1,4,0) the minimum goes to (3,0), then 0.
        __m128 l = _mm_min_ps(low[axis], _mm_movehl_ps(low[axis], low[axis]));
        __m128 h = _mm_max_ps(high[axis], _mm_movehl_ps(high[axis], high[axis]));
        l = _mm_min_ss(l, _mm_shuffle_ps(l, l, 1));
        h = _mm_max_ss(h, _mm_shuffle_ps(h, h, 1));
        result[0][axis] = _mm_cvtss_f32(l);
        result[1][axis] = _mm_cvtss_f32(h);
    }
    boxMin.x = std::max(result[0][0], -1.0f);
    boxMin.y = std::max(result[0][1], -1.0f);
    boxMax.x = std::min(result[1][0], 1.0f);
    boxMax.y = std::min(result[1][1], 1.0f);
    return true;
}

// Takes one to eight points, as Lanes holds two groups. Other counts return false, just as points
// behind the plane do, and leave the box unchanged.
bool InFrontProjector::GrowByPoints(const Vector3f* points, int count, Vector3f& boxMin,
                                    Vector3f& boxMax) const
{
    if (count <= 0 || count > 8)
        return false;
    Lanes lanes;
    const int groups = (count + 3) / 4;
    for (int g = 0; g < groups; ++g)
    {
        // A group short of four repeats its last point, which changes no bound.
        const Vector3f* p[4];
        // With five points the second group reads index 4 four times.
        for (int i = 0; i < 4; ++i)
            p[i] = &points[std::min(g * 4 + i, count - 1)];
        lanes.x[g] = _mm_setr_ps(p[0]->x, p[1]->x, p[2]->x, p[3]->x);
        lanes.y[g] = _mm_setr_ps(p[0]->y, p[1]->y, p[2]->y, p[3]->y);
        lanes.z[g] = _mm_setr_ps(p[0]->z, p[1]->z, p[2]->z, p[3]->z);
    }
    return Grow(lanes, groups, boxMin, boxMax);
}

// Handles four cubes at once, one per lane, and returns a mask with bit i set when cube i is
// wholly in front. For those cubes it overwrites x and y of the bounds instead of growing them;
// the boxes of the others keep their old contents, so the caller must check the mask.
int InFrontProjector::ProjectCubes(const Cubes& cubes, Vector3f boxMin[4], Vector3f boxMax[4]) const
{
    // Corner i is centre + (±extent, ±extent, ±extent), bit 0 of i the sign of x, bit 1 of y, bit 2 of z.
    // Each lane computes in the order Grow does for one cube, its reduction of the two groups of
    // four corners included, so that every bound is the same.
    const __m128 e = _mm_loadu_ps(cubes.extent);
    // Flipping the sign bit negates the extent.
    const __m128 minusE = _mm_xor_ps(e, _mm_set1_ps(-0.0f));
    const __m128 centre[3] = {_mm_loadu_ps(cubes.x), _mm_loadu_ps(cubes.y), _mm_loadu_ps(cubes.z)};
    __m128 sides[3][2]; // per axis the minus and the plus side
    for (int axis = 0; axis < 3; ++axis)
    {
        sides[axis][0] = _mm_add_ps(centre[axis], minusE);
        sides[axis][1] = _mm_add_ps(centre[axis], e);
    }
    // Per matrix row (x, y, w) and the plane: the terms of each side of each axis.
    const __m128* rows[4] = {m_Rows[0], m_Rows[1], m_Rows[2], m_Plane};
    // Corners share their sides, so 24 products (4 rows, 3 axes, 2 sides) replace the 96 that
    // eight separate corners would take.
    __m128 terms[4][3][2];
    for (int r = 0; r < 4; ++r)
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
                terms[r][axis][side] = _mm_mul_ps(rows[r][axis], sides[axis][side]);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 tiny = _mm_set1_ps(1e-7f);
    // All bits set in each lane, so that one failing corner clears that cube's lane for good.
    __m128 usable = _mm_castsi128_ps(_mm_set1_epi32(-1));
    // Per axis and per corner of a group of four, the cubes' bounds, from empty as Grow's callers start.
    const float inf = std::numeric_limits<float>::infinity();
    __m128 low[2][4], high[2][4];
    for (int axis = 0; axis < 2; ++axis)
        for (int slot = 0; slot < 4; ++slot)
        {
            low[axis][slot] = _mm_set1_ps(inf);
            high[axis][slot] = _mm_set1_ps(-inf);
        }
#pragma GCC unroll 8
    // Unrolled, so that the bounds stay in registers.
    for (int corner = 0; corner < 8; ++corner)
    {
        // Corner 5 is binary 101: plus x, minus y, plus z.
        const int sx = corner & 1, sy = (corner >> 1) & 1, sz = corner >> 2;
        __m128 value[4];
        for (int r = 0; r < 4; ++r)
            value[r] = _mm_add_ps(_mm_add_ps(_mm_add_ps(terms[r][0][sx], terms[r][1][sy]), terms[r][2][sz]),
                                  rows[r][3]);
        const __m128 w = value[2];
        usable = _mm_and_ps(usable, _mm_and_ps(_mm_cmpge_ps(value[3], _mm_setzero_ps()),
                                               _mm_cmpgt_ps(_mm_and_ps(w, absMask), tiny)));
        for (int axis = 0; axis < 2; ++axis)
        {
            const __m128 projected = _mm_div_ps(value[axis], w);
            // Corners c and c + 4 share a slot, as they share a lane in Grow's two groups; corner
            // 5 goes to slot 1.
            low[axis][corner & 3] = _mm_min_ps(projected, low[axis][corner & 3]);
            high[axis][corner & 3] = _mm_max_ps(projected, high[axis][corner & 3]);
        }
    }
    const int mask = _mm_movemask_ps(usable);
    float result[2][2][4]; // low and high, per axis, per cube
    for (int axis = 0; axis < 2; ++axis)
    {
        const __m128* l = low[axis];
        const __m128* h = high[axis];
        // Pairs 0 with 2 and 1 with 3 first, matching Grow's fold; another pairing could settle
        // ties or NaN differently.
        _mm_storeu_ps(result[0][axis], _mm_min_ps(_mm_min_ps(l[0], l[2]), _mm_min_ps(l[1], l[3])));
        _mm_storeu_ps(result[1][axis], _mm_max_ps(_mm_max_ps(h[0], h[2]), _mm_max_ps(h[1], h[3])));
    }
    for (int cube = 0; cube < 4; ++cube)
        if ((mask & (1 << cube)) != 0)
        {
            boxMin[cube].x = std::max(result[0][0][cube], -1.0f);
            boxMin[cube].y = std::max(result[0][1][cube], -1.0f);
            boxMax[cube].x = std::min(result[1][0][cube], 1.0f);
            boxMax[cube].y = std::min(result[1][1][cube], 1.0f);
        }
    return mask;
}
