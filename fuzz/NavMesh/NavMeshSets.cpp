// An "MSET" set from any bytes: loaded, queried, each baked tile restored, queried again.

#include <cstddef>
#include <cstdint>

#include "fuzz/NavMesh/NavMeshFuzzQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    dtNavMesh* mesh = dtAllocNavMesh();
    const int setSize = static_cast<int>(size);
    if (dtStatusSucceed(mesh->initFromSet(data, setSize)))
    {
        navfuzz::runQueries(*mesh);
        for (int i = 0; i < mesh->getMaxTiles() && i < 8; ++i)
            mesh->restoreTile(data, setSize, i);
        navfuzz::runQueries(*mesh);
    }
    dtFreeNavMesh(mesh);
    return 0;
}
