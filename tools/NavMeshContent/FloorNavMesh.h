#pragma once
// A flat walkable floor with rectangular holes, baked into an "MSET" set of square "DNAV" tiles.
// The floor is cut along every tile border and hole edge into a grid; each grid cell outside the
// holes is one quad polygon (area 0, flags 1), so neighbouring polygons share whole edges and the
// ones across a tile border meet edge to edge. Each polygon's detail mesh is the fan of its corners,
// and every tile has a bounding-volume tree.

#include <vector>

struct FloorNavMeshRect
{
    float minX, minZ, maxX, maxZ;
};

struct FloorNavMeshPlan
{
    FloorNavMeshRect floor;
    float height = 0.0f;
    // Tiles are squares of this side from the floor's minimum corner.
    float tileSize = 5.0f;
    // Walkable footprints taken out; the caller widens them by the agent's radius.
    std::vector<FloorNavMeshRect> holes;
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;
    float agentClimb = 0.4f;
};

// The set's bytes; empty when the plan is not a floor (no area, non-finite values, more than 64
// polygons in a tile or 65,536 tiles).
std::vector<unsigned char> WriteFloorNavMeshSet(const FloorNavMeshPlan& plan);
