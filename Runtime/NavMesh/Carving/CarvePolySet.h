#pragma once
// CarvePolySet: the working copy of one tile's ground polygons while obstacle hulls are cut out of
// it. Vertices are welded on a grid that divides one world unit evenly, so pieces of neighbouring
// polygons cut by the same plane share their vertices and connect again. Positions are relative to
// the tile centre; area and convexity use x and z only.

#include <cstdint>
#include <vector>

#include "Runtime/ObjectModel/Math/Vector3.h"

struct dtMeshTile;

// The convex volume of one obstacle grown by the agent size: a point p is inside plane (n, d) when
// n·p + d <= 0, and inside the hull when inside every plane.
struct CarveHull
{
    static constexpr int kMaxPlanes = 12;
    int planeCount = 0;
    float planes[kMaxPlanes][4];
};

struct CarvePoly
{
    uint16_t neighbours[6]; // 1 + the polygon across edge e, 0 for none
    uint16_t vertices[6];
    uint8_t vertexCount;
    uint8_t carved; // 1 for a piece made by cutting
};
static_assert(sizeof(CarvePoly) == 26);

// A convex polygon of at most 6 points (a triangle of the subtraction or a merged piece).
struct CarvePiece
{
    Vector3f points[6];
    int count = 0;
};

// Grid coordinates are clamped to this magnitude; points farther out do not weld exactly.
constexpr float kCarveGridLimit = 1073741824.0f;

// Clipping keeps at most this many points; 6 polygon points and 12 hull planes never exceed it.
constexpr int kCarveClipCapacity = 32;

struct CarveClipResult
{
    Vector3f points[kCarveClipCapacity];
    uint8_t tags[kCarveClipCapacity]; // < 0x80: edge of the input ending here; 0x80 + k: on plane k
    int count = 0;
};

// area2(a, b, c) on x and z: positive for the polygons' winding.
float CarveArea2(const Vector3f& a, const Vector3f& b, const Vector3f& c);

class CarvePolySet
{
public:
    // Indices are 16 bits and 0xFFFF ends a weld chain.
    static constexpr int kMaxVertices = 0xFFFF;
    static constexpr int kBucketCount = 4096;

    // The grid step is 1 / trunc(1 / quantum); quantum must lie in (0, 1].
    explicit CarvePolySet(float quantum);

    void Reserve(int vertices, int polygons);
    // Welded insertion; past kMaxVertices the set is marked overflowed and 0 is returned.
    uint16_t AddVertex(const Vector3f& point);
    // Snapped insertion that always appends (so tile vertex i stays vertex i).
    void AppendVertex(const Vector3f& point);
    void AppendTilePoly(const uint16_t* vertices, int count, int32_t origin);
    void AddPiece(const CarvePiece& piece, int32_t origin);
    int GetPolyPoints(int polygon, Vector3f* points) const;
    // Cuts every polygon by the hulls in order; true when any polygon was cut.
    bool CarveByHulls(const CarveHull* hulls, int count);
    // Renumbers the vertices densely by first use, then connects polygons sharing an edge.
    void Finalize();

    Vector3f Snap(const Vector3f& point) const;
    float GetQuantum() const { return m_Quantum; }
    // True once more than kMaxVertices were needed: the set's indices are no longer meaningful.
    bool HasOverflowed() const { return m_Overflowed; }
    const std::vector<CarvePoly>& GetPolygons() const { return m_Polygons; }
    const std::vector<Vector3f>& GetVertices() const { return m_Vertices; }
    const std::vector<int32_t>& GetOrigins() const { return m_Origins; }

private:
    struct GridKey
    {
        int32_t x, y, z;
    };
    GridKey KeyOf(const Vector3f& point, Vector3f& snapped) const;
    static uint32_t BucketOf(const GridKey& key);
    uint16_t Append(const Vector3f& snapped, uint32_t bucket);
    void CompactVertices();
    void ConnectNeighbours();

    std::vector<CarvePoly> m_Polygons;
    std::vector<Vector3f> m_Vertices;
    std::vector<int32_t> m_Origins;
    std::vector<uint16_t> m_Buckets;
    std::vector<uint16_t> m_Chain;
    float m_Quantum;
    bool m_Overflowed = false;
};

// Loads the tile's vertices (relative to centre) and its ground polygons; false without a tile or
// header, or when the tile has more vertices than a set holds.
bool FillCarvePolySetFromTile(const dtMeshTile* tile, CarvePolySet& set, const float* centre);

// The part of the polygon inside the hull, possibly degenerate (one or two points when it only
// touches); empty when the polygon lies outside. Distances within quantum count as 0.
void ClipPolygonByHull(const Vector3f* points, int count, const CarveHull& hull, float quantum,
                       CarveClipResult& out);
// Triangles covering the polygon minus the clipped hole, with the polygon's winding; points made
// by the subtraction are snapped to the set's grid.
void SubtractHoleFromPolygon(const Vector3f* points, int count, const CarveClipResult& hole,
                             const CarveHull& hull, const CarvePolySet& grid,
                             std::vector<CarvePiece>& triangles);
// Merges pieces pairwise into convex polygons of at most 6 points.
void MergePieces(std::vector<CarvePiece>& pieces);
bool MergeConvexPolygons(const CarvePiece& a, const CarvePiece& b, CarvePiece& merged);
