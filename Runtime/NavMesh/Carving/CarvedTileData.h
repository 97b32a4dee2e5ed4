#pragma once
// Writes a finished CarvePolySet back as a "DNAV" tile: cut polygons get fresh records, border
// portals and fan detail triangles, uncut ones keep their detail data, the tile's off-mesh
// connections are carried over and the header is the old one with new counts (no tree).

struct dtMeshTile;
class CarvePolySet;

// A tile holds at most this many polygons after carving; more is refused with an error.
constexpr int kMaxCarvedPolygons = 4096;

// The new blob (navigation memory, zero-filled, owned by the caller) and its size, or null with
// size 0 when the set has too many polygons or memory is exhausted. centre is the tile centre the
// set's positions are relative to.
unsigned char* BuildCarvedTileData(int& size, const CarvePolySet& set, const dtMeshTile& tile,
                                   const float* centre);
