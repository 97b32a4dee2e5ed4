#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"

#include "Runtime/AssetFiles/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
constexpr int kAfterLoadCopied = 4;
}

void WriteObjectToBuffer(Object& object, std::vector<uint8_t>& buffer, uint32_t options)
{
    std::vector<uint8_t>().swap(buffer);
    MemoryCacheWriter cacher(buffer);
    BinaryWriteTransfer transfer(options, -2, 0);
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.InitWrite(cacher);
    object.VirtualTransfer(transfer);
    const size_t position = writer.GetPosition();
    if (!writer.CompleteWriting() || position != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromBuffer(Object& object, const std::vector<uint8_t>& buffer, uint32_t options)
{
    ReadObjectFromBuffer(object, buffer.data(), buffer.size(), options);
}

void ReadObjectFromBuffer(Object& object, const uint8_t* data, size_t size, uint32_t options)
{
    MemoryCacheReader cacher(data, size);
    BinaryReadTransfer transfer(options);
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(cacher, 0, size);
    object.VirtualTransfer(transfer);
    if (reader.End() > size)
        ErrorString("Error while reading serialized data.");
}

void CopyObjectSerializedState(Object& source, Object& destination)
{
    const char* mismatch = "Source and Destination Types do not match";
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString(mismatch);
        return;
    }
    if (source.IsScriptBehaviour())
    {
        TypeTreeNode sourceTree;
        TypeTreeNode destinationTree;
        GenerateObjectTypeTree(source, sourceTree, kTransferObjectCopy);
        GenerateObjectTypeTree(destination, destinationTree, kTransferObjectCopy);
        if (!IsTypeTreeEqual(sourceTree, destinationTree))
        {
            ErrorString(mismatch);
            return;
        }
    }
    std::vector<uint8_t> buffer;
    WriteObjectToBuffer(source, buffer, kTransferObjectCopy);
    ReadObjectFromBuffer(destination, buffer, kTransferObjectCopy);
    destination.AfterLoad(kAfterLoadCopied);
}
