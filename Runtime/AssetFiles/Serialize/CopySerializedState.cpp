#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

namespace
{
constexpr int kAfterLoadCopied = 4;
// Written straight into the caller's empty buffer, an object's bytes would grow it a block at a
// time: an allocation and a copy at every doubling and one more to fit. They go into a buffer the
// thread keeps instead, up to this capacity, and are copied out once at their exact size.
constexpr size_t kLargestKeptWriteBuffer = 64 * 1024;
}

void WriteObjectToBuffer(Object& object, std::vector<uint8_t>& buffer, uint32_t options)
{
    thread_local std::vector<uint8_t> t_Kept;
    thread_local bool t_KeptInUse = false;
    // A transfer that writes another object meanwhile writes that one into a buffer of its own.
    std::vector<uint8_t> own;
    const bool useKept = !t_KeptInUse;
    std::vector<uint8_t>& written = useKept ? t_Kept : own;
    t_KeptInUse = true;
    MemoryCacheWriter cacher(written, true);
    BinaryWriteTransfer transfer(options, -2, 0);
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.InitWrite(cacher);
    object.VirtualTransfer(transfer);
    const size_t position = writer.GetPosition();
    const bool completed = writer.CompleteWriting();
    std::vector<uint8_t>().swap(buffer);
    buffer.assign(written.begin(), written.end());
    if (useKept)
    {
        t_KeptInUse = false;
        if (written.capacity() > kLargestKeptWriteBuffer)
            std::vector<uint8_t>().swap(written);
        else
            written.clear();
    }
    if (!completed || position != buffer.size())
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
