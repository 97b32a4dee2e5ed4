// Reads arbitrary bytes as an object with a field of every kind, over a range that ends before
// the stream does: no input may crash, allocate without bound or read past its range.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tools/ContentWriter/SampleTypes.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    // The object's range leaves out the last quarter, which stands for its neighbour.
    MemoryCacheReader cacher(data, size);
    BinaryReadTransfer transfer(0);
    CachedReader& reader = transfer.GetCachedReader();
    const size_t rangeSize = size - size / 4;
    reader.InitRead(cacher, 0, rangeSize);
    samplecontent::EveryKind object;
    object.Transfer(transfer);
    std::map<samplecontent::TransformReference, std::vector<std::string>> nested;
    transfer.Transfer(nested, "nested");
    // Reads never pass the range; only a final Align may step up to 3 bytes beyond it.
    if (reader.End() > rangeSize + 3)
        __builtin_trap();
    return 0;
}
