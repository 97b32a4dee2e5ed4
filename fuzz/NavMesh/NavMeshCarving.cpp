// Carving over any tile: the first byte gives up to four obstacles, eight bytes each (a position
// inside the tile's box and a little beyond, half sizes up to a quarter of the tile, a turn about y),
// and the rest is a "DNAV" tile. A tile the loader takes is carved; whatever carving writes must
// pass the validating loader with ground polygons of 3 to 6 vertices, and is then loaded and
// queried. Seeded with the peer's level re-encoded into our tiles.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/NavMesh/Carving/TileCarver.h"
#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "fuzz/NavMesh/NavMeshFuzzQueries.h"

namespace
{
constexpr size_t kObstacleBytes = 8;

float Fraction(const uint8_t* bytes)
{
    return static_cast<float>(bytes[0] | bytes[1] << 8) / 65535.0f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const int count = 1 + data[0] % 4;
    const size_t prefix = 1 + kObstacleBytes * static_cast<size_t>(count);
    if (size < prefix)
        return 0;
    const size_t tileSize = size - prefix;
    std::vector<uint32_t> words((tileSize + 3) / 4 + 1);
    unsigned char* tile = reinterpret_cast<unsigned char*>(words.data());
    std::memcpy(tile, data + prefix, tileSize);
    dtMeshTile view;
    if (!MakeCarveTileView(tile, static_cast<int>(tileSize), view))
        return 0;

    const dtMeshHeader& h = *view.header;
    std::vector<Matrix4x4f> matrices(static_cast<size_t>(count));
    std::vector<Vector3f> extents(static_cast<size_t>(count));
    std::vector<MinMaxAABB> footprints(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* o = data + 1 + kObstacleBytes * static_cast<size_t>(i);
        // Bytes 0-1 x, 2 y, 3-4 z: the box and half its size beyond each side; 5 the half sizes
        // across (up to a quarter of the tile), 6 the half height; 7 the turn.
        const Vector3f span(h.bmax[0] - h.bmin[0], h.bmax[1] - h.bmin[1], h.bmax[2] - h.bmin[2]);
        const Vector3f t(Fraction(o), o[2] / 255.0f, Fraction(o + 3));
        Vector3f position;
        for (int k = 0; k < 3; ++k)
            position[k] = h.bmin[k] - 0.5f * span[k] + 2.0f * span[k] * t[k];
        const Vector3f extent(0.25f * span.x * (o[5] / 255.0f), span.y * (o[6] / 255.0f) + 0.1f,
                              0.25f * span.z * (o[5] / 255.0f));
        const float yaw = static_cast<float>(o[7]) * (2.0f * kPI / 256.0f);
        matrices[static_cast<size_t>(i)].SetTRS(position, AxisAngleToQuaternion(Vector3f(0, 1, 0), yaw),
                                                Vector3f(1, 1, 1));
        extents[static_cast<size_t>(i)] = extent;
        footprints[static_cast<size_t>(i)] =
            ComputeCarveFootprint({matrices[static_cast<size_t>(i)], extent});
    }

    int carvedSize = 0;
    unsigned char* carved =
        CarveTile(view, count, matrices.data(), extents.data(), footprints.data(), carvedSize);
    if (carved == nullptr)
        return 0;
    dtMeshTile out;
    if (!MakeCarveTileView(carved, carvedSize, out))
        std::abort();
    for (int p = 0; p < out.header->polyCount; ++p)
    {
        const dtPoly& poly = out.polys[p];
        if (poly.getType() == DT_POLYTYPE_GROUND &&
            (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON))
            std::abort();
    }
    navfuzz::loadTileAndQuery(carved, static_cast<size_t>(carvedSize));
    dtFree(carved);
    return 0;
}
