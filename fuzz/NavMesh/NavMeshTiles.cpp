// One "DNAV" tile from any bytes, loaded beside a copy of itself, queried and removed.

#include "fuzz/NavMesh/NavMeshFuzzQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size <= 1 << 20)
        navfuzz::loadTileAndQuery(data, size);
    return 0;
}
