#pragma once
// Geometric primitives of the navigation core. Positions are float[3] with y up; the "2D" forms
// work on the x,z projection.

#include <cmath>
#include <cstdint>

inline void dtVcopy(float* out, const float* v)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}
inline void dtVsub(float* out, const float* a, const float* b)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
inline void dtVadd(float* out, const float* a, const float* b)
{
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
    out[2] = a[2] + b[2];
}
// out = a + b * s
inline void dtVmad(float* out, const float* a, const float* b, float s)
{
    out[0] = a[0] + b[0] * s;
    out[1] = a[1] + b[1] * s;
    out[2] = a[2] + b[2] * s;
}
inline float dtVdot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float dtVdistSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float dtVdist(const float* a, const float* b)
{
    return std::sqrt(dtVdistSqr(a, b));
}
// Points closer than 1/16384.
inline bool dtVequal(const float* a, const float* b)
{
    return dtVdistSqr(a, b) < 1.0f / 16384.0f / 16384.0f;
}
// out = a + (b - a) * t
inline void dtVlerp(float* out, const float* a, const float* b, float t)
{
    out[0] = a[0] + (b[0] - a[0]) * t;
    out[1] = a[1] + (b[1] - a[1]) * t;
    out[2] = a[2] + (b[2] - a[2]) * t;
}
// Twice the signed x,z area of triangle abc: the funnel's side test.
inline float dtTriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}
inline float dtVdist2DSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
inline bool dtVisfinite(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
// NaN goes to the lower bound, so a clamped value is always inside [lo, hi].
inline float dtClamp(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// The smallest power of two >= v (0 for 0), and the bit position of a power of two (0 for 0 and 1).
inline uint32_t dtNextPow2(uint32_t v)
{
    if (v == 0)
        return 0;
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
inline int dtIlog2(uint32_t v)
{
    int bits = 0;
    while (v > 1)
    {
        v >>= 1;
        ++bits;
    }
    return bits;
}

void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);

// Inline, as the three below: the search finds a closest point and its height for every node it opens.
inline bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    const float ca[2] = {c[0] - a[0], c[2] - a[2]};
    const float ba[2] = {b[0] - a[0], b[2] - a[2]};
    const float pa[2] = {p[0] - a[0], p[2] - a[2]};
    const float caca = ca[0] * ca[0] + ca[1] * ca[1], caba = ca[0] * ba[0] + ca[1] * ba[1];
    const float capa = ca[0] * pa[0] + ca[1] * pa[1], baba = ba[0] * ba[0] + ba[1] * ba[1];
    const float bapa = ba[0] * pa[0] + ba[1] * pa[1];
    const float invDenom = 1.0f / (caca * baba - caba * caba);
    const float u = (baba * capa - caba * bapa) * invDenom;
    const float v = (caca * bapa - caba * capa) * invDenom;
    const float epsilon = 1e-4f;
    if (u >= -epsilon && v >= -epsilon && (u + v) <= 1.0f + epsilon)
    {
        h = a[1] + u * (c[1] - a[1]) + v * (b[1] - a[1]);
        return true;
    }
    return false;
}

inline float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0], pqz = q[2] - p[2];
    float dx = pt[0] - p[0], dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    // Only a point projecting inside the segment needs the division: past its end the clamp gives 1
    // (an infinite length still divides, to NaN or 0 as it would).
    if (d > 0.0f && t > 0.0f)
        t = t < d || d == INFINITY ? t / d : 1.0f;
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                              float& tmax, int& segMin, int& segMax);
bool dtPointInPolygon(const float* pt, const float* verts, int nverts);

inline bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool inside = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        ed[j] = dtDistancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return inside;
}

bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb);
// Direction 0-7 of the neighbour cell p lies in, 255 inside the box (or contradictory).
int dtClassifyOutsideTile(const float* p, const float* bmin, const float* bmax);
