// One "DNAV" tile from any bytes, and a copy of it one cell east so that its border and off-mesh
// links run against itself: loaded, queried, removed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/NavMesh/NavMeshFuzzQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // Tiles are used in place and must be 4-byte aligned; the copy is exactly `size` bytes long.
    std::vector<uint32_t> words((size + 3) / 4);
    unsigned char* tile = reinterpret_cast<unsigned char*>(words.data());
    if (size > 0)
        std::memcpy(tile, data, size);
    std::vector<unsigned char> exact(tile, tile + size);
    unsigned char* blob = exact.empty() ? nullptr : exact.data();
    if (reinterpret_cast<uintptr_t>(blob) % 4 != 0)
        blob = tile;

    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params = {};
    params.tileWidth = 10;
    params.tileHeight = 10;
    params.maxTiles = 4;
    params.maxPolys = 1 << 16;
    dtTileRef ref = 0;
    if (dtStatusSucceed(mesh->init(&params, 4)) &&
        dtStatusSucceed(mesh->addTile(blob, static_cast<int>(size), 0, 0, &ref)))
    {
        std::vector<uint32_t> east(words);
        int32_t x;
        std::memcpy(&x, tile + 8, 4);
        x = static_cast<int32_t>(static_cast<uint32_t>(x) + 1);
        std::memcpy(reinterpret_cast<unsigned char*>(east.data()) + 8, &x, 4);
        mesh->addTile(reinterpret_cast<unsigned char*>(east.data()), static_cast<int>(size), 0, 0, nullptr);
        navfuzz::runQueries(*mesh);
        mesh->removeTile(ref, nullptr, nullptr);
        navfuzz::runQueries(*mesh);
    }
    dtFreeNavMesh(mesh);
    return 0;
}
