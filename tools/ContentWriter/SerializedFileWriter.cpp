/*
 * Collects objects, either as finished bytes or as sources to be transferred later, and lays them
 * out as one file. Adding an object fixes its size; BuildInto orders the objects, derives their
 * starts from those sizes, has BuildMetadata write the object table, and appends everything to the
 * sink in file order. An object added in place runs the same transfer twice, first into a cache
 * writer that only counts and then into one that writes at the file's end, and both runs must give
 * one size. Build and WriteToFile wrap this path for a file held in memory.
 */
#include "tools/ContentWriter/SerializedFileWriter.h"

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
constexpr size_t kDataOffsetAlignment = 16;
constexpr size_t kObjectAlignment = 4;

// Works for any nonzero alignment, not just powers of two: 45 with 16 gives 60 / 16 * 16 = 48, and
// 48 stays 48.
size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Used for the header words, which are big-endian whatever byte order the metadata has.
void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Appends values in the metadata's byte order.
class MetadataWriter
{
public:
    MetadataWriter(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    // Writes the low width bytes of value and drops the rest, so width may be at most 8. For
    // 0x0102 and width 2 the output is 02 01, or 01 02 when big-endian. Callers cast negative
    // numbers to unsigned first.
    void Write(uint64_t value, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
        {
            const size_t byte = m_BigEndian ? width - 1 - i : i;
            m_Out.push_back(uint8_t(value >> (8 * byte)));
        }
    }
    // No length is stored: the zero byte alone ends the text, so a zero inside it would end it
    // early for a reader.
    void WriteString(const std::string& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
};

// Keeps none of a transfer's bytes, only their number: every block is the same scratch block.
class MeasuringCacheWriter : public CacheWriterBase
{
public:
    bool CompleteWriting(uint32_t size) override
    {
        m_Length = size;
        return true;
    }
    // The index is ignored, so each block overwrites the one before. That does no harm because
    // TransferInto takes the size from the writer's position, not from these bytes.
    int32_t LockCacheBlock(int32_t, uint8_t** begin, uint8_t** end) override
    {
        *begin = m_Scratch;
        *end = m_Scratch + kTransferBlockSize;
        return 1;
    }
    void UnlockCacheBlock(int32_t) override {}
    void WriteWholeBlocks(int32_t, int32_t, const uint8_t*) override {}
    int32_t GetCacheSize() const override { return kTransferBlockSize; }
    std::string GetPathName() const override { return "MeasuringStream"; }
    int32_t GetFileLength() const override { return static_cast<int32_t>(m_Length); }

private:
    uint8_t m_Scratch[kTransferBlockSize];
    uint32_t m_Length = 0;
};

// Writes a transfer's bytes into the file being built from its end on, as a buffer of their own
// would hold them (bytes a block was grown by and nothing wrote are zeros). The build reserves the
// object's measured size and a block more, so growing the file moves nothing.
class AppendingCacheWriter : public CacheWriterBase
{
public:
    // Block 0 begins where the file ends at this moment, so nothing else may append to the file
    // until the transfer is complete.
    explicit AppendingCacheWriter(std::vector<uint8_t>& file) : m_File(file), m_Base(file.size()) {}

    bool CompleteWriting(uint32_t size) override
    {
        // Cuts off the unused rest of the last block: an object of 300 bytes grew the file by two
        // blocks, 512 bytes, and this leaves 300 of them.
        m_File.resize(m_Base + size);
        m_Length = size;
        return true;
    }
    int32_t LockCacheBlock(int32_t index, uint8_t** begin, uint8_t** end) override
    {
        const size_t blockBegin = m_Base + size_t(index) * kTransferBlockSize;
        // Grows the file only when the block reaches past its end, so locking a block again keeps
        // the bytes already in it.
        if (m_File.size() < blockBegin + kTransferBlockSize)
            m_File.resize(blockBegin + kTransferBlockSize, 0);
        *begin = m_File.data() + blockBegin;
        *end = *begin + kTransferBlockSize;
        return 1;
    }
    void UnlockCacheBlock(int32_t) override {}
    void WriteWholeBlocks(int32_t first, int32_t count, const uint8_t* source) override
    {
        const size_t begin = m_Base + size_t(first) * kTransferBlockSize;
        const size_t end = begin + size_t(count) * kTransferBlockSize;
        // Fills any gap before the first block; without this the subtraction below could wrap
        // around.
        if (m_File.size() < begin)
            m_File.resize(begin, 0);
        // The blocks may lie partly inside the file already. With m_Base 100, first 1 and count 2
        // they span 356 to 868; if the file ends at 612, 256 bytes are overwritten in place and
        // the other 256 are appended.
        const size_t inPlace = std::min(m_File.size(), end) - begin;
        std::memcpy(m_File.data() + begin, source, inPlace);
        m_File.insert(m_File.end(), source + inPlace, source + (end - begin));
    }
    int32_t GetCacheSize() const override { return kTransferBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    int32_t GetFileLength() const override { return static_cast<int32_t>(m_Length); }

private:
    std::vector<uint8_t>& m_File;
    size_t m_Base;
    uint32_t m_Length = 0;
};

// The object's write transfer into the cacher (as WriteObjectToBuffer runs it); the bytes written.
size_t TransferInto(Object& object, uint32_t options, CacheWriterBase& cacher)
{
    BinaryWriteTransfer transfer(options, -2, 0);
    CachedWriter& writer = transfer.GetCachedWriter();
    // The writer needs its cacher before the object transfers anything.
    writer.InitWrite(cacher);
    object.VirtualTransfer(transfer);
    const size_t position = writer.GetPosition();
    // SIZE_MAX stands for failure. No real size equals it, so BuildInto's comparison with the
    // measured size fails too.
    if (!writer.CompleteWriting())
        return SIZE_MAX;
    return position;
}
}

void SerializedFileWriter::AddEngineObject(int64_t pathID, Object& object, uint32_t options)
{
    // The bytes are taken now, so later changes to the object do not reach the file.
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(object, bytes, options);
    AddObjectBytes(pathID, int16_t(object.GetClassID()), std::move(bytes));
}

void SerializedFileWriter::AddEngineObjectInPlace(int64_t pathID, Object& object, uint32_t options)
{
    MeasuringCacheWriter measure;
    WrittenObject written;
    written.pathID = pathID;
    written.typeID = object.GetClassID();
    written.classID = int16_t(object.GetClassID());
    // Only the pointer is kept, so the object must outlive every later build. A source that is not
    // null also tells Size and BuildInto to use the measured size and the transfer instead of
    // bytes.
    written.source = &object;
    written.options = options;
    written.measuredSize = TransferInto(object, options, measure);
    m_Objects.push_back(std::move(written));
}

void SerializedFileWriter::AddStoredTypeTree(int64_t pathID, const TypeTreeNode& tree)
{
    auto same = std::find_if(m_StoredTrees.begin(), m_StoredTrees.end(), [&](const TypeTreeNode& stored) { return IsTypeTreeEqual(stored, tree); });
    if (same == m_StoredTrees.end())
        same = m_StoredTrees.insert(m_StoredTrees.end(), tree);
    // An index is stored because an iterator or pointer would not survive the vector growing.
    // Adding trees A, B and A again records 0, 1 and 0.
    m_StoredTreeOfObject.emplace_back(int32_t(pathID), uint32_t(same - m_StoredTrees.begin()));
}

void SerializedFileWriter::AddEngineObjectWithTypeTree(int64_t pathID, Object& object, uint32_t options)
{
    AddEngineObject(pathID, object, options);
    TypeTreeNode tree;
    // The tree is generated with the options the bytes were written with, so that the two describe
    // the same layout.
    GenerateObjectTypeTree(object, tree, options);
    AddStoredTypeTree(pathID, tree);
}

void SerializedFileWriter::AddObjectBytes(int64_t pathID, int16_t classID, std::vector<uint8_t> bytes)
{
    WrittenObject object;
    object.pathID = pathID;
    object.typeID = classID;
    object.classID = classID;
    // source stays null, which makes these bytes the object's data and their count its size.
    object.bytes = std::move(bytes);
    m_Objects.push_back(std::move(object));
}

// starts runs parallel to objects. The starts can be final before the metadata exists because none
// depends on its length: they count from the data offset, or from a file start where the metadata
// comes last. The version tests decide which fields exist at all, so a reader must apply the same
// ones.
std::vector<uint8_t> SerializedFileWriter::BuildMetadata(const std::vector<const WrittenObject*>& objects,
                                                         const std::vector<uint32_t>& starts) const
{
    const uint32_t version = m_Layout.version;
    std::vector<uint8_t> out;
    MetadataWriter writer(out, m_Layout.bigEndian);
    if (version >= 7)
        writer.WriteString(m_Layout.engineVersion);
    if (version >= 8)
        writer.Write(uint32_t(m_Layout.targetPlatform), 4);
    writer.Write(m_Layout.typeTreeCount, 4);
    if (version >= 7)
        writer.Write(m_Layout.longIDs ? 1 : 0, 4);
    writer.Write(objects.size(), 4);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const WrittenObject& object = *objects[i];
        // Without long IDs only the low 32 bits are stored. A table row takes 20 bytes then, and
        // 24 with them.
        writer.Write(uint64_t(object.pathID), m_Layout.longIDs ? 8 : 4);
        writer.Write(starts[i], 4);
        writer.Write(object.Size(), 4);
        writer.Write(uint32_t(object.typeID), 4);
        writer.Write(uint16_t(object.classID), 2);
        writer.Write(object.isDestroyed, 2);
    }
    writer.Write(m_Externals.size(), 4);
    for (const WrittenExternal& external : m_Externals)
    {
        if (version >= 6)
            writer.WriteString("");
        // Below version 5 an external has neither GUID nor type.
        if (version >= 5)
        {
            for (uint32_t word : external.guid)
                writer.Write(word, 4);
            writer.Write(uint32_t(external.type), 4);
        }
        writer.WriteString(external.pathName);
    }
    if (version >= 5)
        writer.WriteString("");
    // The section is left out whole, tag included, when no tree was stored.
    if (!m_StoredTrees.empty())
    {
        writer.Write(kStoredTypeTreesTag, 4);
        writer.Write(m_StoredTrees.size(), 4);
        for (const TypeTreeNode& tree : m_StoredTrees)
        {
            std::vector<std::pair<const TypeTreeNode*, uint32_t>> nodes;
            // Flattens the tree with each parent ahead of its children; the depths are enough to
            // rebuild it. A root with children a and c, where a has a child b, gives depths 0, 1,
            // 2, 1. The lambda calls itself, which is why it sits in a named std::function
            // captured by reference.
            std::function<void(const TypeTreeNode&, uint32_t)> collect = [&](const TypeTreeNode& node, uint32_t depth) {
                nodes.emplace_back(&node, depth);
                for (const TypeTreeNode& child : node.m_Children)
                    collect(child, depth + 1);
            };
            collect(tree, 0);
            writer.Write(nodes.size(), 4);
            for (const auto& [node, depth] : nodes)
            {
                writer.Write(depth, 4);
                writer.WriteString(node->m_Type);
                writer.WriteString(node->m_Name);
                writer.Write(uint32_t(node->m_ByteSize), 4);
                writer.Write(uint32_t(node->m_IsArray), 4);
                writer.Write(uint32_t(node->m_Version), 4);
                writer.Write(node->m_MetaFlags, 4);
            }
        }
        writer.Write(m_StoredTreeOfObject.size(), 4);
        // Each pair links a path ID to the index of its tree in the list just written.
        for (const auto& [pathID, tree] : m_StoredTreeOfObject)
        {
            writer.Write(uint32_t(pathID), 4);
            writer.Write(tree, 4);
        }
    }
    return out;
}

std::vector<uint8_t> SerializedFileWriter::Build() const
{
    MemoryFileSink sink;
    bool sinkFailed = false;
    if (!BuildInto(sink, sinkFailed))
        return {};
    return sink.TakeBytes();
}

bool SerializedFileWriter::BuildInto(SerializedFileSink& sink, bool& sinkFailed) const
{
    // The objects in file order by reference: their bytes are copied once, into the file.
    std::vector<const WrittenObject*> objects;
    objects.reserve(m_Objects.size());
    for (const WrittenObject& object : m_Objects)
        objects.push_back(&object);
    // Compares the low 32 bits as signed numbers, so -1 comes before 1. The sort is stable:
    // objects with equal keys stay in the order they were added.
    if (!m_Layout.keepObjectOrder)
        std::stable_sort(objects.begin(), objects.end(),
                         [](const WrittenObject* a, const WrittenObject* b) { return int32_t(a->pathID) < int32_t(b->pathID); });

    // Object starts relative to the data offset (version 9) or to the file start (older layouts,
    // whose objects follow the header and whose metadata closes the file).
    const bool currentLayout = m_Layout.version >= kSerializedFormatVersion;
    std::vector<uint32_t> starts;
    size_t position = currentLayout ? 0 : kSerializedHeaderSize;
    for (const WrittenObject* object : objects)
    {
        // Only the starts are aligned, not the end. In the current layout, sizes 5 and 3 give
        // starts 0 and 8 and a dataSize of 11.
        position = RoundUp(position, kObjectAlignment);
        starts.push_back(uint32_t(position));
        position += object->Size();
    }
    const size_t dataSize = position;
    // Built before any byte goes out, because the header ahead of it states its size and the
    // file's.
    const std::vector<uint8_t> metadata = BuildMetadata(objects, starts);

    sinkFailed = false;
    // Pass may empty this buffer, so file positions come from sink.Position() and never from
    // file.size().
    std::vector<uint8_t>& file = sink.Pending();
    // Zeros up to the file position (none past it: an object that wrote more than it measured
    // already makes this no file).
    const auto padTo = [&](size_t at) {
        if (at > sink.Position())
            file.resize(file.size() + (at - sink.Position()), 0);
    };
    bool sizesHeld = true;
    // Each object appended after the zeros up to its start (dataStart: where starts count from).
    // Appending, not clearing the whole file and copying over it: the files hold megabytes of
    // textures, and each cleared byte was a byte touched twice.
    const auto appendObjects = [&](size_t dataStart) {
        for (size_t i = 0; i < objects.size() && !sinkFailed; ++i)
        {
            // Must come before the AppendingCacheWriter is made, since that takes the file's end
            // as the object's start.
            padTo(dataStart + starts[i]);
            const WrittenObject& object = *objects[i];
            if (object.source == nullptr)
                file.insert(file.end(), object.bytes.begin(), object.bytes.end());
            else
            {
                // Grown by doubling: a reserve of exactly what each object needs moved the whole
                // pending buffer every few objects.
                const size_t needed = file.size() + object.measuredSize + kTransferBlockSize;
                if (needed > file.capacity())
                    file.reserve(std::max(needed, 2 * file.capacity()));
                AppendingCacheWriter into(file);
                // The transfer stands left of the &&, so it still runs for every object after an
                // earlier one missed its size.
                sizesHeld = TransferInto(*object.source, object.options, into) == object.measuredSize && sizesHeld;
            }
            // Called between objects only: a transfer in progress holds positions inside the
            // pending buffer.
            sinkFailed = !sink.Pass(false);
        }
        padTo(dataStart + dataSize);
    };
    if (currentLayout)
    {
        // Header and metadata of 90 bytes together put the data at 96.
        const size_t dataOffset = RoundUp(kSerializedHeaderSize + metadata.size(), kDataOffsetAlignment);
        const size_t fileSize = dataOffset + dataSize;
        sink.Expect(fileSize);
        AppendBigEndian32(file, uint32_t(metadata.size()));
        AppendBigEndian32(file, uint32_t(fileSize));
        AppendBigEndian32(file, m_Layout.version);
        AppendBigEndian32(file, uint32_t(dataOffset));
        file.push_back(m_Layout.bigEndian ? 1 : 0);
        // The four words and the byte order flag take 17 bytes; zeros fill the rest of the header.
        padTo(kSerializedHeaderSize);
        file.insert(file.end(), metadata.begin(), metadata.end());
        padTo(dataOffset);
        appendObjects(dataOffset);
    }
    else
    {
        // The extra byte is the byte order flag, which this layout stores right before the
        // metadata and counts as part of it.
        const size_t metadataSize = metadata.size() + 1;
        const size_t fileSize = dataSize + metadataSize;
        sink.Expect(fileSize);
        AppendBigEndian32(file, uint32_t(metadataSize));
        AppendBigEndian32(file, uint32_t(fileSize));
        AppendBigEndian32(file, m_Layout.version);
        AppendBigEndian32(file, 0);
        // The starts already include the header, hence 0. The first padTo inside therefore also
        // fills the header after its four words, even when there are no objects.
        appendObjects(0);
        file.push_back(m_Layout.bigEndian ? 1 : 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
    }
    // The last Pass forces out whatever is pending and is skipped once the sink has failed. A size
    // mismatch leaves sinkFailed false, which lets the caller tell the two failures apart.
    if (sinkFailed || !sink.Pass(true))
    {
        sinkFailed = true;
        return false;
    }
    if (!sizesHeld)
    {
        // The object table's sizes and starts are not those of the bytes: no file rather than a
        // file its reader would misread.
        ErrorString("Error while writing serialized data: an object wrote another size than it measured.");
        return false;
    }
    return true;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    return WriteBufferToFile(bytes.data(), bytes.size(), path);
}
