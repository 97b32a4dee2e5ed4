// Opens arbitrary bytes as a serialized file held in memory and reads every object it lists with a
// class routine of every field kind, those whose type tree the file stores also converted from
// that tree: no input may crash, hang or allocate without bound.

#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "Runtime/AssetFiles/Serialize/StoredTypeTreeRead.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tools/ContentWriter/SampleTypes.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <cstdint>
#include <vector>

// The object's bytes converted from its stored tree into the layout of a class of every field
// kind, then read.
static void ReadConvertedFromStoredTree(SerializedFile& file, const SerializedObjectEntry& entry, const TypeTreeNode& storedTree)
{
    static samplecontent::EveryKind defaults;
    static const std::vector<uint8_t> currentBytes = WriteTransferBytes(defaults);
    static const TypeTreeNode currentTree = [] {
        TypeTreeNode tree;
        GenerateTypeTree(defaults, tree);
        return tree;
    }();
    // Kept across objects and inputs, so that each read reuses their room.
    static std::vector<uint8_t> stored;
    static std::vector<uint8_t> converted;
    static std::string error;
    stored.clear();
    size_t start = 0;
    file.ReadObjectData(entry.pathID, entry.classID, "EveryKind", 0, [&](BinaryReadTransfer& transfer) {
        CachedReader& reader = transfer.GetCachedReader();
        start = reader.GetPosition();
        stored.resize(reader.GetBytesLeftInRange());
        reader.ReadBlock(stored.data(), stored.size());
    });
    const TypeTreeNode* field = nullptr;
    size_t offset = 0;
    // The file checked its trees as it opened.
    FindUsableStoredField(storedTree, stored.data(), stored.size(), start, "m_Name", field, offset);
    if (!ConvertUsableToCurrentLayout(storedTree, stored.data(), stored.size(), start, currentTree, currentBytes, converted, error))
        return;
    samplecontent::EveryKind object;
    MemoryCacheReader cacher(converted.data(), converted.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, converted.size());
    object.Transfer(transfer);
    transfer.GetCachedReader().End();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    // The input's own bytes are the blocks: a memory file is only read, and libFuzzer reports an
    // input whose bytes the target changed.
    uint8_t* const bytes = const_cast<uint8_t*>(data);
    static std::vector<uint8_t*> blocks;
    blocks.clear();
    for (size_t start = 0; start < size; start += kSerializedMemoryBlockSize)
        blocks.push_back(bytes + start);

    // Skipping the engine-version check lets more inputs reach the object reads.
    SerializedFile file;
    if (!file.InitFromMemory("fuzz", blocks.data(), size, 0, kTransferHideLoadedObjects))
        return 0;
    for (const SerializedObjectEntry& entry : file.GetObjects())
    {
        samplecontent::EveryKind object;
        file.ReadObjectData(entry.pathID, entry.classID, "EveryKind", 0,
                            [&](BinaryReadTransfer& transfer) { object.Transfer(transfer); });
        if (const TypeTreeNode* storedTree = file.GetStoredTypeTree(entry.pathID))
            ReadConvertedFromStoredTree(file, entry, *storedTree);
    }
    file.IsAvailable(1);
    // A path ID one past the highest is never listed; the highest itself may be INT32_MAX.
    const int32_t highest = file.GetHighestPathID();
    if (highest < INT32_MAX)
        file.MarkObjectDestroyed(highest + 1);
    return 0;
}
