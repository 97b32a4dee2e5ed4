// Opens arbitrary bytes as a serialized file that stores its objects' type trees and reads every
// object whose tree it stores into a class of every field kind, converted from that tree: no tree
// or data may crash, hang or allocate out of proportion to the input.

#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "Runtime/AssetFiles/Serialize/StoredTypeTreeRead.h"
#include "Runtime/AssetFiles/Serialize/TypeTreeBuilder.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tools/ContentWriter/SampleTypes.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <cstdint>
#include <vector>

// Each object passes through three stages: its raw bytes are captured, rewritten from the stored
// tree into the layout of a tree generated from a default EveryKind, and only then read by that
// class's Transfer. The default object, its bytes and its tree are built once per process, while
// the buffers are made anew, so no stored or converted bytes carry over between objects. Objects
// without a stored tree are passed over.
static int DropStoredTreeOutput(int, const char*, va_list)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DropStoredTreeOutput);
    static samplecontent::EveryKind defaults;
    static const std::vector<uint8_t> currentBytes = WriteTransferBytes(defaults);
    static const TypeTreeNode currentTree = [] {
        TypeTreeNode tree;
        GenerateTypeTree(defaults, tree);
        return tree;
    }();

    // The blocks point into this copy, which is declared before the file and so is destroyed after
    // it.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t*> blocks;
    // The last block may be short, so the byte count goes to InitFromMemory along with the
    // pointers; an empty input gives no blocks.
    for (size_t start = 0; start < bytes.size(); start += kSerializedMemoryBlockSize)
        blocks.push_back(bytes.data() + start);
    SerializedFile file;
    if (!file.InitFromMemory("fuzz", blocks.data(), bytes.size(), 0, kTransferHideLoadedObjects))
        return 0;
    for (const SerializedObjectEntry& entry : file.GetObjects())
    {
        const TypeTreeNode* storedTree = file.GetStoredTypeTree(entry.pathID);
        if (storedTree == nullptr)
            continue;
        std::vector<uint8_t> stored;
        size_t start = 0;
        file.ReadObjectData(entry.pathID, entry.classID, "EveryKind", 0, [&](BinaryReadTransfer& transfer) {
            CachedReader& reader = transfer.GetCachedReader();
            // Taken before ReadBlock moves the reader on, because the lookup and the conversion
            // both need the position the bytes began at.
            start = reader.GetPosition();
            stored.resize(reader.GetBytesLeftInRange());
            reader.ReadBlock(stored.data(), stored.size());
        });
        const TypeTreeNode* field = nullptr;
        size_t offset = 0;
        // What it finds is not used: the lookup is run for its own walk over the tree and bytes.
        FindStoredField(*storedTree, stored.data(), stored.size(), start, "m_Name", field, offset);
        std::vector<uint8_t> converted;
        std::string error;
        // A refused conversion is an accepted outcome and ends this object only.
        if (!ConvertToCurrentLayout(*storedTree, stored.data(), stored.size(), start, currentTree, currentBytes, converted, error))
            continue;
        samplecontent::EveryKind object;
        MemoryCacheReader cacher(converted.data(), converted.size());
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cacher, 0, converted.size());
        object.Transfer(transfer);
        transfer.GetCachedReader().End();
    }
    return 0;
}
