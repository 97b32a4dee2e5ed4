// Opens arbitrary bytes as a serialized file held in memory and reads every object it lists with a
// class routine of every field kind: no input may crash, hang or allocate without bound.

#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tools/ContentWriter/SampleTypes.h"

#include <cstdint>
#include <vector>

static int DropConsoleOutput(int, const char*, va_list)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DropConsoleOutput);
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < bytes.size(); start += kSerializedMemoryBlockSize)
        blocks.push_back(bytes.data() + start);

    // Skipping the engine-version check lets more inputs reach the object reads.
    SerializedFile file;
    if (!file.InitFromMemory("fuzz", blocks.data(), bytes.size(), 0, kTransferHideLoadedObjects))
        return 0;
    for (const SerializedObjectEntry& entry : file.GetObjects())
    {
        samplecontent::EveryKind object;
        file.ReadObjectData(entry.pathID, entry.classID, "EveryKind", 0,
                            [&](BinaryReadTransfer& transfer) { object.Transfer(transfer); });
    }
    file.IsAvailable(1);
    // A path ID one past the highest is never listed; the highest itself may be INT32_MAX.
    const int32_t highest = file.GetHighestPathID();
    if (highest < INT32_MAX)
        file.MarkObjectDestroyed(highest + 1);
    return 0;
}
