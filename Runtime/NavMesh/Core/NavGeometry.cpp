/*
 * Answers closest-point, clipping, containment and overlap queries with plain float arithmetic,
 * allocating nothing and keeping no state between calls. The triangle query works in full 3D; the
 * others read only x and z. Segment clipping and point containment take the sign of a 2D cross
 * product per edge, so they need convex polygons wound like (0,0), (0,1), (1,1), (1,0) in x,z. The
 * overlap test compares projected intervals and works with either winding.
 */
#include "Runtime/NavMesh/Core/NavGeometry.h"

#include <cmath>

void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    dtVsub(ab, b, a);
    dtVsub(ac, c, a);
    dtVsub(ap, p, a);
    const float d1 = dtVdot(ab, ap), d2 = dtVdot(ac, ap);
    // Corners and edges are ruled out one at a time, and the face formula at the end relies on
    // that. Behind a along both edges means a is closest; a triangle collapsed to one point also
    // ends here.
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        dtVcopy(closest, a);
        return;
    }
    float bp[3];
    dtVsub(bp, p, b);
    const float d3 = dtVdot(ab, bp), d4 = dtVdot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        dtVcopy(closest, b);
        return;
    }
    // vc, vb and va are unnormalised barycentric weights of c, b and a. A weight at or below zero
    // puts p beyond the opposite edge, so the answer is a projection onto that edge.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        dtVmad(closest, a, ab, d1 / (d1 - d3));
        return;
    }
    float cp[3];
    dtVsub(cp, p, c);
    const float d5 = dtVdot(ab, cp), d6 = dtVdot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        dtVcopy(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        dtVmad(closest, a, ac, d2 / (d2 - d6));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        float bc[3];
        dtVsub(bc, c, b);
        dtVmad(closest, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }
    const float s = 1.0f / (va + vb + vc);
    float point[3];
    dtVmad(point, a, ab, vb * s);
    dtVmad(closest, point, ac, vc * s);
}

bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                              float& tmax, int& segMin, int& segMax)
{
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;
    float dir[3];
    dtVsub(dir, p1, p0);
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        float edge[3], diff[3];
        dtVsub(edge, &verts[i * 3], &verts[j * 3]);
        dtVsub(diff, p0, &verts[j * 3]);
        // The point at t is inside this edge while n - t * d >= 0, so a negative d means entering
        // and a positive d leaving. From x -1 to 3 across a square spanning 0 to 2, tmin is 0.25
        // and tmax 0.75.
        const float n = edge[2] * diff[0] - edge[0] * diff[2];
        const float d = dir[2] * edge[0] - dir[0] * edge[2];
        if (std::fabs(d) < 1e-8f)
        {
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        if (d < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else if (t < tmax)
        {
            tmax = t;
            segMax = j;
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}

bool dtPointInPolygon(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Strict comparison: a point exactly on an edge counts as inside.
        if ((vi[2] - vj[2]) * (pt[0] - vj[0]) < (vi[0] - vj[0]) * (pt[2] - vj[2]))
            return false;
    }
    return true;
}

namespace
{
void projectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < npoly; ++i)
    {
        const float d = axis[0] * poly[i * 3] + axis[2] * poly[i * 3 + 2];
        rmin = d < rmin ? d : rmin;
        rmax = d > rmax ? d : rmax;
    }
}

bool separatedOnEdgeNormals(const float* edges, int nedges, const float* polya, int npolya, const float* polyb,
                            int npolyb)
{
    // Touching polygons count as separated. The normal is not normalised, so the tolerance in
    // world units is eps divided by the edge length: 0.00001 for an edge of length 10.
    const float eps = 1e-4f;
    for (int i = 0, j = nedges - 1; i < nedges; j = i++)
    {
        const float* va = &edges[j * 3];
        const float* vb = &edges[i * 3];
        const float n[3] = {vb[2] - va[2], 0, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        projectPoly(n, polya, npolya, amin, amax);
        projectPoly(n, polyb, npolyb, bmin, bmax);
        if (amin + eps > bmax || amax - eps < bmin)
            return true;
    }
    return false;
}
} // namespace

bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    // Convex polygons are disjoint exactly when an edge normal of one of them separates them, so
    // both sets of normals are tried.
    return !separatedOnEdgeNormals(polya, npolya, polya, npolya, polyb, npolyb) &&
           !separatedOnEdgeNormals(polyb, npolyb, polya, npolya, polyb, npolyb);
}

int dtClassifyOutsideTile(const float* p, const float* bmin, const float* bmax)
{
    // The box is half open: the min edges belong to it, the max edges to the neighbour. Beyond max
    // x and below min z gives 1 + 8 = 9, direction 7.
    int outcode = 0;
    outcode |= p[0] >= bmax[0] ? 1 : 0;
    outcode |= p[2] >= bmax[2] ? 2 : 0;
    outcode |= p[0] < bmin[0] ? 4 : 0;
    outcode |= p[2] < bmin[2] ? 8 : 0;
    switch (outcode)
    {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    case 6: return 3;
    case 4: return 4;
    case 12: return 5;
    case 8: return 6;
    case 9: return 7;
    default: return 255;
    }
}
