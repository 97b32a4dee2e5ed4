// Any bytes as a cache file's header and length: a header that passes describes exactly the bytes
// the file holds after it, so an upload of its record never reads past them.
#include "Runtime/Procedural/SubstanceCacheFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProceduralKit::SubstanceTextureData record;
    if (size >= kSubstanceCacheHeaderBytes && ParseSubstanceCacheHeader(data, size, record))
    {
        if (SubstanceOutputDataSize(record) != size - kSubstanceCacheHeaderBytes)
            std::abort();
        // Touch the last byte the record describes, inside the data.
        volatile uint8_t last = data[kSubstanceCacheHeaderBytes + SubstanceOutputDataSize(record) - 1];
        (void)last;
    }
    return 0;
}
