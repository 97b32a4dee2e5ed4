#pragma once
// TileCarver: cuts carving obstacles, grown by the agent size, out of the loaded mesh's tiles. A
// tile is never edited in place: whenever something changes over it, new data is built from the
// asset's baked tile (cut by every obstacle still over it) and swapped in, so a tile the last
// obstacle left is back to its baked form. The current tile stays until its replacement is in.
// Main thread only, inside the navigation manager's frame.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/NavMesh/Carving/CarvePolySet.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/ObjectModel/Math/AABB.h"

class dtNavMesh;
struct dtMeshTile;

struct CarveObstacleRecord
{
    CarveShape shape;
    MinMaxAABB footprint; // empty until the shape is read: overlaps no tile
    NavMeshObstacle* owner;
};

// Tiles wider than this would give a zero weld step; carving refuses them.
constexpr float kMaxCarvedTileWidth = 16384.0f;

class TileCarver
{
public:
    TileCarver() = default;
    // Owners still registered forget their carving index.
    ~TileCarver();
    TileCarver(const TileCarver&) = delete;
    TileCarver& operator=(const TileCarver&) = delete;

    // handle becomes the record's index; the record's shape is read at the next update.
    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    // The last record takes the freed place (its owner's index follows); handle becomes -1.
    void RemoveObstacle(int& handle);

    // The frame's carving on the mesh of the scene's NavMesh asset; true when a tile changed (replaced,
    // or emptied by a swap that ran out of memory).
    bool Update();
    // The same on a given mesh and the "MSET" set it was built from.
    bool Update(dtNavMesh& mesh, const unsigned char* set, size_t setSize);

    const std::vector<CarveObstacleRecord>& GetRecords() const { return m_Records; }
    // Slots whose last replacement failed: tried again at every update until one succeeds.
    const std::vector<int>& GetFailedSlots() const { return m_FailedSlots; }

private:
    bool TilePass(dtNavMesh& mesh, const unsigned char* set, size_t setSize, const std::vector<int>& changed);
    bool ReplaceTile(dtNavMesh& mesh, int slot, const unsigned char* set, size_t setSize,
                     const std::vector<int>& obstacles);
    void NoteFailedSlot(int slot, bool failed);

    std::vector<CarveObstacleRecord> m_Records;
    std::vector<MinMaxAABB> m_VacatedFootprints;
    std::vector<int> m_FailedSlots;
    const dtNavMesh* m_Mesh = nullptr; // the failed slots' mesh
};

// The world box of the shape's local box (half sizes = extents) transformed by its matrix.
MinMaxAABB ComputeCarveFootprint(const CarveShape& shape);
// The tile's box grown by the agent radius at min x, min z, max x, max y and max z.
MinMaxAABB ComputeCarveTileBox(const dtMeshTile& tile);
// Strict overlap on all three axes (touching boxes do not overlap); empty boxes overlap nothing.
bool CarveBoxesOverlap(const MinMaxAABB& a, const MinMaxAABB& b);
// The order in which obstacles cut a tile: by position x, then z, then y, the larger box first.
bool CompareCarveObstacles(const CarveObstacleRecord& a, const CarveObstacleRecord& b);
// The obstacle's hull relative to the tile centre, for an agent of walkable radius and height;
// false (no hull) when an axis of its matrix is shorter than 0.0001.
bool BuildCarveHull(const CarveShape& shape, const MinMaxAABB& footprint, const float* centre, float radius,
                    float height, CarveHull& hull);
// Carves the tile by the obstacles in the given order: new tile data (owned by the caller, in
// navigation memory) and its size, or null when nothing was cut or carving failed (logged).
unsigned char* CarveTile(const dtMeshTile& tile, int count, const Matrix4x4f* matrices,
                         const Vector3f* extents, const MinMaxAABB* footprints, int& size);
// A view of tile data that is not in a mesh (sections only, no links); false when the data fails
// the validating loader's checks.
bool MakeCarveTileView(unsigned char* data, int size, dtMeshTile& view);
