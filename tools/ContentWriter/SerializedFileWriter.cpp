#include "tools/ContentWriter/SerializedFileWriter.h"

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/File.h"

#include <algorithm>
#include <functional>

namespace
{
constexpr size_t kDataOffsetAlignment = 16;
constexpr size_t kObjectAlignment = 4;

size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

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

    void Write(uint64_t value, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
        {
            const size_t byte = m_BigEndian ? width - 1 - i : i;
            m_Out.push_back(uint8_t(value >> (8 * byte)));
        }
    }
    void WriteString(const std::string& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
};
}

void SerializedFileWriter::AddEngineObject(int64_t pathID, Object& object, uint32_t options)
{
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(object, bytes, options);
    AddObjectBytes(pathID, int16_t(object.GetClassID()), std::move(bytes));
}

void SerializedFileWriter::AddStoredTypeTree(int64_t pathID, const TypeTreeNode& tree)
{
    auto same = std::find_if(m_StoredTrees.begin(), m_StoredTrees.end(), [&](const TypeTreeNode& stored) { return IsTypeTreeEqual(stored, tree); });
    if (same == m_StoredTrees.end())
        same = m_StoredTrees.insert(m_StoredTrees.end(), tree);
    m_StoredTreeOfObject.emplace_back(int32_t(pathID), uint32_t(same - m_StoredTrees.begin()));
}

void SerializedFileWriter::AddEngineObjectWithTypeTree(int64_t pathID, Object& object, uint32_t options)
{
    AddEngineObject(pathID, object, options);
    TypeTreeNode tree;
    GenerateObjectTypeTree(object, tree, options);
    AddStoredTypeTree(pathID, tree);
}

void SerializedFileWriter::AddObjectBytes(int64_t pathID, int16_t classID, std::vector<uint8_t> bytes)
{
    WrittenObject object;
    object.pathID = pathID;
    object.typeID = classID;
    object.classID = classID;
    object.bytes = std::move(bytes);
    m_Objects.push_back(std::move(object));
}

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
        writer.Write(uint64_t(object.pathID), m_Layout.longIDs ? 8 : 4);
        writer.Write(starts[i], 4);
        writer.Write(object.bytes.size(), 4);
        writer.Write(uint32_t(object.typeID), 4);
        writer.Write(uint16_t(object.classID), 2);
        writer.Write(object.isDestroyed, 2);
    }
    writer.Write(m_Externals.size(), 4);
    for (const WrittenExternal& external : m_Externals)
    {
        if (version >= 6)
            writer.WriteString("");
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
    if (!m_StoredTrees.empty())
    {
        writer.Write(kStoredTypeTreesTag, 4);
        writer.Write(m_StoredTrees.size(), 4);
        for (const TypeTreeNode& tree : m_StoredTrees)
        {
            std::vector<std::pair<const TypeTreeNode*, uint32_t>> nodes;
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
    // The objects in file order by reference: their bytes are copied once, into the file.
    std::vector<const WrittenObject*> objects;
    objects.reserve(m_Objects.size());
    for (const WrittenObject& object : m_Objects)
        objects.push_back(&object);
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
        position = RoundUp(position, kObjectAlignment);
        starts.push_back(uint32_t(position));
        position += object->bytes.size();
    }
    const size_t dataSize = position;
    const std::vector<uint8_t> metadata = BuildMetadata(objects, starts);

    std::vector<uint8_t> file;
    // Each object appended after the zeros up to its start (dataStart: where starts count from).
    // Appending, not clearing the whole file and copying over it: the files hold megabytes of
    // textures, and each cleared byte was a byte touched twice.
    const auto appendObjects = [&](size_t dataStart) {
        for (size_t i = 0; i < objects.size(); ++i)
        {
            file.resize(dataStart + starts[i], 0);
            file.insert(file.end(), objects[i]->bytes.begin(), objects[i]->bytes.end());
        }
        file.resize(dataStart + dataSize, 0);
    };
    if (currentLayout)
    {
        const size_t dataOffset = RoundUp(kSerializedHeaderSize + metadata.size(), kDataOffsetAlignment);
        const size_t fileSize = dataOffset + dataSize;
        file.reserve(fileSize);
        AppendBigEndian32(file, uint32_t(metadata.size()));
        AppendBigEndian32(file, uint32_t(fileSize));
        AppendBigEndian32(file, m_Layout.version);
        AppendBigEndian32(file, uint32_t(dataOffset));
        file.push_back(m_Layout.bigEndian ? 1 : 0);
        file.resize(kSerializedHeaderSize, 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        file.resize(dataOffset, 0);
        appendObjects(dataOffset);
    }
    else
    {
        const size_t metadataSize = metadata.size() + 1;
        const size_t fileSize = dataSize + metadataSize;
        file.reserve(fileSize);
        AppendBigEndian32(file, uint32_t(metadataSize));
        AppendBigEndian32(file, uint32_t(fileSize));
        AppendBigEndian32(file, m_Layout.version);
        AppendBigEndian32(file, 0);
        appendObjects(0);
        file.push_back(m_Layout.bigEndian ? 1 : 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
    }
    return file;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    return WriteBufferToFile(bytes.data(), bytes.size(), path);
}
