#include "Runtime/AssetFiles/Serialize/SerializedFile.h"

#include "Runtime/AssetFiles/Serialize/StoredTypeTreeRead.h"

#include "Platform/System/CountBound.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/StableSortShort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

namespace
{
constexpr uint32_t kMetadataSizeInvalid = 0xFFFFFFFF;
constexpr int32_t kObsoleteTypeID = 1012;
constexpr int32_t kCurrentTypeID = 1011;
constexpr size_t kObjectRecordSize = 20;
constexpr size_t kLongIDObjectRecordSize = 24;

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// A value at bytes stored in the byte order kBigEndian.
template <bool kBigEndian, class T>
T DecodeInOrder(const uint8_t* bytes)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    uint8_t copy[sizeof(T)];
    std::memcpy(copy, bytes, sizeof(T));
    if constexpr (kBigEndian)
        std::reverse(copy, copy + sizeof(T));
    T value;
    std::memcpy(&value, copy, sizeof(T));
    return value;
}

// Reads the metadata block in the file's byte order; every read is bounded by the block's end and a
// number that would pass it fails the whole parse.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* data, size_t size, bool bigEndian)
        : m_Position(data), m_End(data + size), m_BigEndian(bigEndian)
    {
    }

    template <class T>
    bool Read(T& value)
    {
        const uint8_t* bytes = Take(sizeof(T));
        if (bytes == nullptr)
            return false;
        value = Decode<T>(bytes);
        return true;
    }

    // The next size bytes, a record whose fields are then decoded in place; null (failed) when
    // fewer are left.
    const uint8_t* Take(size_t size)
    {
        if (size_t(m_End - m_Position) < size)
            return m_Failed = true, nullptr;
        const uint8_t* taken = m_Position;
        m_Position += size;
        return taken;
    }
    // A value at bytes in the file's byte order.
    template <class T>
    T Decode(const uint8_t* bytes) const
    {
        return m_BigEndian ? DecodeInOrder<true, T>(bytes) : DecodeInOrder<false, T>(bytes);
    }
    bool IsBigEndian() const { return m_BigEndian; }

    // Up to the zero byte or the end of the block; the position moves past the terminator.
    void ReadString(std::string& text) { text.assign(TakeString()); }
    std::string_view TakeString()
    {
        const uint8_t* terminator = std::find(m_Position, m_End, uint8_t(0));
        const std::string_view text(reinterpret_cast<const char*>(m_Position), size_t(terminator - m_Position));
        m_Position = terminator == m_End ? m_End : terminator + 1;
        return text;
    }

    size_t BytesLeft() const { return size_t(m_End - m_Position); }
    bool Failed() const { return m_Failed; }

private:
    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_BigEndian;
    bool m_Failed = false;
};

// One record per node, depth first: depth, type, name, byte size, array mark, version, meta flags.
constexpr size_t kStoredTypeTreeNodeRecordSize = 4 + 1 + 1 + 4 + 4 + 4 + 4;

// How many children each of the next nodeCount node records opens, by a scan that moves no reader:
// each father then takes its children's room at once. Records it cannot place count nowhere; the
// read proper refuses them.
void CountStoredTypeTreeChildren(MetadataReader scan, int32_t nodeCount, std::vector<uint32_t>& children,
                                 std::vector<uint32_t>& open)
{
    children.assign(size_t(nodeCount), 0);
    open.clear();
    for (int32_t n = 0; n < nodeCount; ++n)
    {
        uint32_t depth = 0;
        if (!scan.Read(depth) || depth > open.size())
            return;
        open.resize(depth);
        if (depth > 0)
            ++children[open.back()];
        open.push_back(uint32_t(n));
        scan.TakeString(); // type
        scan.TakeString(); // name
        if (scan.Take(4 * sizeof(uint32_t)) == nullptr) // byte size, array mark, version, flags
            return;
    }
}

// The table of stored type trees: a tree count, the trees, then (path ID, tree index) pairs. A tree
// that could not drive a read refuses the whole file, with a message when report is set.
bool ParseStoredTypeTrees(MetadataReader& reader, std::vector<std::unique_ptr<TypeTreeNode>>& trees,
                          std::vector<std::pair<int32_t, uint32_t>>& links, bool report)
{
    int32_t treeCount = 0;
    if (!reader.Read(treeCount) || !CountFitsInBytes(treeCount, reader.BytesLeft(), 4))
        return false;
    // The nodes open at each depth; one buffer for every tree, as each root empties it.
    std::vector<TypeTreeNode*> open;
    std::vector<uint32_t> childCounts;
    std::vector<uint32_t> openIndexes;
    for (int32_t t = 0; t < treeCount; ++t)
    {
        int32_t nodeCount = 0;
        if (!reader.Read(nodeCount) || nodeCount < 1 || !CountFitsInBytes(nodeCount, reader.BytesLeft(), kStoredTypeTreeNodeRecordSize))
            return false;
        TypeTreeNode& root = *trees.emplace_back(std::make_unique<TypeTreeNode>());
        open.reserve(size_t(std::min(nodeCount, kMaxStoredTypeTreeDepth + 1)));
        CountStoredTypeTreeChildren(reader, nodeCount, childCounts, openIndexes);
        for (int32_t n = 0; n < nodeCount; ++n)
        {
            uint32_t depth = 0;
            reader.Read(depth);
            // The first node is the root; each other one opens under a node one level up.
            if ((n == 0) != (depth == 0) || depth > open.size() || depth > uint32_t(kMaxStoredTypeTreeDepth))
                return false;
            open.resize(depth);
            TypeTreeNode& node = depth == 0 ? root : open.back()->AddChild();
            node.m_Children.reserve(childCounts[size_t(n)]);
            reader.ReadString(node.m_Type);
            reader.ReadString(node.m_Name);
            reader.Read(node.m_ByteSize);
            reader.Read(node.m_IsArray);
            reader.Read(node.m_Version);
            if (!reader.Read(node.m_MetaFlags))
                return false;
            open.push_back(&node);
        }
        std::string why;
        if (!IsUsableStoredTypeTree(root, why))
        {
            if (report)
                ErrorStringFormat("A stored type tree is refused: %s.", why.c_str());
            return false;
        }
    }
    int32_t linkCount = 0;
    if (!reader.Read(linkCount) || !CountFitsInBytes(linkCount, reader.BytesLeft(), 8))
        return false;
    links.resize(size_t(linkCount));
    for (auto& [pathID, tree] : links)
    {
        reader.Read(pathID);
        if (!reader.Read(tree) || tree >= trees.size())
            return false;
    }
    std::sort(links.begin(), links.end());
    return true;
}

bool IsAcceptedEngineVersion(const std::string& version)
{
    const size_t lineFeed = version.find('\n');
    if (lineFeed != std::string::npos)
        return version.compare(lineFeed + 1, std::string::npos, "1") == 0;
    return version == kSerializedEngineVersion;
}

int32_t CurrentTypeID(int32_t id)
{
    return id == kObsoleteTypeID ? kCurrentTypeID : id;
}

// Appends the object table's count records of recordSize bytes each at records, stored in the byte
// order kBigEndian: path ID (the low half of 64 bits with long IDs), byte start, byte size, type ID,
// class ID, destroyed mark. False at the first whose byte range leaves the object data. Answers in
// risingFromZero whether the path IDs rise from 0 or more, each once: a table written by us, usable
// as read. With producible given, appends to loadable the path ID of each record that is not
// destroyed and whose class is producible. The byte order is fixed for the loop: the table is the
// metadata's bulk.
template <bool kBigEndian>
bool DecodeObjectRecords(const uint8_t* records, size_t count, size_t recordSize, uint32_t dataOffset,
                         uint64_t objectDataBound, std::vector<SerializedObjectEntry>& objects, bool& risingFromZero,
                         const bool* producible, std::vector<int32_t>& loadable)
{
    // A long ID's low half is its first four bytes in a little-endian file, its second four in a big-endian one.
    const size_t pathOffset = kBigEndian && recordSize == kLongIDObjectRecordSize ? 4 : 0;
    const uint8_t* const fieldsOf = records + recordSize - kObjectRecordSize + 4;
    int32_t previousPathID = -1;
    risingFromZero = true;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* record = records + i * recordSize;
        const uint8_t* fields = fieldsOf + i * recordSize;
        SerializedObjectEntry entry;
        entry.pathID = int32_t(DecodeInOrder<kBigEndian, uint32_t>(record + pathOffset));
        entry.byteStart = DecodeInOrder<kBigEndian, uint32_t>(fields) + dataOffset;
        entry.byteSize = DecodeInOrder<kBigEndian, uint32_t>(fields + 4);
        entry.typeID = CurrentTypeID(DecodeInOrder<kBigEndian, int32_t>(fields + 8));
        entry.classID = int16_t(CurrentTypeID(DecodeInOrder<kBigEndian, int16_t>(fields + 12)));
        entry.isDestroyed = DecodeInOrder<kBigEndian, uint16_t>(fields + 14);
        if (int32_t(entry.byteStart) < 0 || int32_t(entry.byteSize) < 0 ||
            uint64_t(entry.byteStart) + entry.byteSize > objectDataBound)
            return false;
        risingFromZero = risingFromZero && entry.pathID > previousPathID;
        previousPathID = entry.pathID;
        objects.push_back(entry);
        if (producible != nullptr && entry.isDestroyed == 0 && entry.classID >= 0 && entry.classID < kClassCount &&
            producible[entry.classID])
            loadable.push_back(entry.pathID);
    }
    return true;
}
}

namespace
{
// Longer than the tick of any file system's modification times.
constexpr int64_t kFileTimeTick = 100'000'000;

int64_t RealTimeNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
}

SerializedFile::~SerializedFile()
{
    m_HeldBlock.Release();
    m_Cacher = nullptr;
    m_FileCacher.reset();
    m_MemoryCacher.reset();
}

void SerializedFile::BeginConsecutiveReads()
{
    if (m_ConsecutiveReads++ == 0)
        m_NamePool.emplace(kMemBaseObject);
}

void SerializedFile::EndConsecutiveReads()
{
    if (--m_ConsecutiveReads != 0)
        return;
    m_HeldBlock.Release();
    m_NamePool.reset();
}

bool SerializedFile::InitFromFile(const std::string& path, ResourceImage* const images[kResourceImageCount],
                                  size_t blockSize, size_t blockCount, uint32_t options, uint32_t startOffset,
                                  bool reportRefusal, std::optional<SerializedFileTable>* keptTable)
{
    m_ReportsRefusal = reportRefusal;
    m_FileCacher = std::make_unique<FileCacherRead>(path, blockSize, blockCount);
    m_Cacher = m_FileCacher.get();
    if (images != nullptr)
        std::copy(images, images + kResourceImageCount, m_Images);
    m_StartOffset = startOffset;
    m_Options = options | kTransferFromSerializedFile;
    m_Swapped = (options & kTransferSwapEndianness) != 0;
    if (keptTable != nullptr && keptTable->has_value())
    {
        const bool adopted = AdoptTable(**keptTable);
        keptTable->reset();
        if (adopted)
            return true;
    }
    m_TableReadAtNanoseconds = RealTimeNanoseconds();
    return ReadHeaderAndMetadata();
}

bool SerializedFile::AdoptTable(SerializedFileTable& table)
{
    // The identity of the file this open holds, not of the path: a file replaced under the path
    // between the check and the open cannot pass.
    const FileIdentity& identity = m_FileCacher->GetIdentity();
    if (identity.size < 0 || identity != table.identity || table.options != m_Options ||
        table.startOffset != m_StartOffset)
        return false;
    // An exchange: the table is left with what the file held, which is how TakeTable hands the
    // file's own table over.
    std::swap(m_TableReadAtNanoseconds, table.readAtNanoseconds);
    std::swap(m_Header, table.header);
    m_EngineVersion.swap(table.engineVersion);
    std::swap(m_TargetPlatform, table.targetPlatform);
    std::swap(m_Swapped, table.swapped);
    m_Objects.swap(table.objects);
    m_Externals.swap(table.externals);
    m_StoredTypeTrees.swap(table.storedTypeTrees);
    m_StoredTypeTreeOfObject.swap(table.storedTypeTreeOfObject);
    return true;
}

std::optional<SerializedFileTable> SerializedFile::TakeTable()
{
    const FileIdentity identity = m_FileCacher != nullptr ? m_FileCacher->GetIdentity() : FileIdentity{};
    const int64_t modifiedAt = identity.modifiedSeconds * 1000000000 + identity.modifiedNanoseconds;
    if (identity.size < 0 || m_Modified || m_ExternalAdded || modifiedAt + kFileTimeTick >= m_TableReadAtNanoseconds)
        return std::nullopt;
    DropLoadableList();
    SerializedFileTable table;
    table.identity = identity;
    table.options = m_Options;
    table.startOffset = m_StartOffset;
    AdoptTable(table);
    return table;
}

bool SerializedFile::InitFromMemory(const std::string&, uint8_t* const* blocks, size_t totalSize, uint32_t startOffset,
                                    uint32_t options)
{
    m_MemoryFile = true;
    m_Cacher = &m_MemoryCacher.emplace(blocks, totalSize, kSerializedMemoryBlockSize);
    m_StartOffset = startOffset;
    m_Options = options | kTransferFromSerializedFile;
    m_Swapped = (options & kTransferSwapEndianness) != 0;
    return ReadHeaderAndMetadata();
}

bool SerializedFile::ReadHeaderAndMetadata()
{
    const uint64_t streamLength = m_Cacher->GetLength();
    // The header must lie in the stream wherever the file starts in it.
    if (streamLength < uint64_t(m_StartOffset) + kSerializedHeaderSize)
        return RefuseShortFile(streamLength, uint64_t(m_StartOffset) + kSerializedHeaderSize);
    uint8_t raw[kSerializedHeaderSize];
    ReadThroughBlocks(*m_Cacher, raw, m_StartOffset, sizeof raw);
    SerializedFileHeader& header = m_Header;
    header.metadataSize = ReadBigEndian32(raw);
    header.fileSize = ReadBigEndian32(raw + 4);
    header.version = ReadBigEndian32(raw + 8);
    header.dataOffset = ReadBigEndian32(raw + 12);
    header.endianness = raw[16];

    if (header.metadataSize == kMetadataSizeInvalid || header.version == 1 || header.version > kSerializedFormatVersion)
        return false;

    const uint64_t fileEnd = uint64_t(m_StartOffset) + header.fileSize;
    uint64_t metadataStart;
    uint64_t metadataSize;
    uint64_t objectDataBound;
    uint32_t dataOffset;
    if (header.version == kSerializedFormatVersion)
    {
        if (fileEnd > streamLength)
            return RefuseShortFile(streamLength, fileEnd);
        if (header.dataOffset > header.fileSize)
            return false;
        metadataStart = m_StartOffset + kSerializedHeaderSize;
        metadataSize = header.metadataSize;
        objectDataBound = header.fileSize;
        dataOffset = header.dataOffset;
    }
    else
    {
        if (fileEnd > streamLength)
            return RefuseShortFile(streamLength, fileEnd);
        if (header.metadataSize == 0 || header.metadataSize > header.fileSize)
            return false;
        const uint64_t blockStart = fileEnd - header.metadataSize;
        ReadThroughBlocks(*m_Cacher, &header.endianness, size_t(blockStart), 1);
        metadataStart = blockStart + 1;
        metadataSize = header.metadataSize - 1;
        objectDataBound = header.fileSize - header.metadataSize;
        dataOffset = 0;
        header.dataOffset = 0;
    }
    if (header.endianness > 1)
        return false;
    m_Swapped = header.endianness != 0;
    if (metadataStart + metadataSize > streamLength)
        return RefuseShortFile(streamLength, metadataStart + metadataSize);

    // One read past the block cache: the metadata is read once, and a table of many objects
    // spans many blocks. The read writes every byte, so the buffer is not cleared first.
    const size_t metadataBytes = static_cast<size_t>(metadataSize);
    const std::unique_ptr<uint8_t[]> metadata = std::make_unique_for_overwrite<uint8_t[]>(metadataBytes);
    m_Cacher->ReadRange(metadata.get(), size_t(metadataStart), metadataBytes);
    if (!ParseMetadata(metadata.get(), metadataBytes, dataOffset, objectDataBound))
    {
        if (m_ReportsRefusal)
            ErrorStringFormat("Failed to read file '%s' because it is corrupted.", m_Cacher->GetSourceName().c_str());
        return false;
    }
    return true;
}

bool SerializedFile::RefuseShortFile(uint64_t length, uint64_t needed)
{
    // needed exceeds length, so it is never 0.
    m_ShortFileLength = length;
    m_ShortFileNeeded = needed;
    return false;
}

std::string SerializedFile::GetRefusal() const
{
    if (!IsCutShort())
        return {};
    return FormatLogMessage("The file '%s' is cut short: it holds %llu bytes where its header needs %llu.",
                            m_Cacher->GetSourceName().c_str(), static_cast<unsigned long long>(m_ShortFileLength),
                            static_cast<unsigned long long>(m_ShortFileNeeded));
}

bool SerializedFile::ParseMetadata(const uint8_t* metadata, size_t size, uint32_t dataOffset, uint64_t objectDataBound)
{
    const uint32_t version = m_Header.version;
    MetadataReader reader(metadata, size, m_Swapped);
    if (version >= 7)
        reader.ReadString(m_EngineVersion);
    if (version >= 8)
    {
        if (!reader.Read(m_TargetPlatform))
            return false;
        if (m_TargetPlatform != kSerializedTargetPlatform)
        {
            if (m_ReportsRefusal)
                ErrorStringFormat(
                    "The file can not be loaded because it was created for another build target that is not "
                    "compatible with this platform.\nPlease make sure to build asset bundles using the build "
                    "target platform that it is used by.\nFile's Build target is: %d\n",
                    m_TargetPlatform);
            return false;
        }
    }

    uint32_t typeTreeCount = 0;
    if (!reader.Read(typeTreeCount))
        return false;
    if (typeTreeCount != 0 && m_ReportsRefusal)
        ErrorString("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");

    uint32_t longIDs = 0;
    if (version >= 7 && !reader.Read(longIDs))
        return false;
    int32_t objectCount = 0;
    if (!reader.Read(objectCount))
        return false;
    // The count comes from the file: it must fit in the bytes that are there before we reserve.
    const size_t recordSize = longIDs != 0 ? kLongIDObjectRecordSize : kObjectRecordSize;
    if (!CountFitsInBytes(objectCount, reader.BytesLeft(), recordSize))
        return false;
    m_Objects.reserve(size_t(objectCount));
    const uint8_t* records = reader.Take(size_t(objectCount) * recordSize);
    if (m_ListsLoadable && records != nullptr)
    {
        m_ProducibleAtDecode = ProducibleClasses();
        m_LoadableAtDecode.reserve(size_t(objectCount));
        m_LoadableListed = true;
    }
    const bool* producible = m_LoadableListed ? m_ProducibleAtDecode.data() : nullptr;
    bool risingFromZero = true;
    const bool decoded =
        records != nullptr &&
        (reader.IsBigEndian()
             ? DecodeObjectRecords<true>(records, size_t(objectCount), recordSize, dataOffset, objectDataBound,
                                         m_Objects, risingFromZero, producible, m_LoadableAtDecode)
             : DecodeObjectRecords<false>(records, size_t(objectCount), recordSize, dataOffset, objectDataBound,
                                          m_Objects, risingFromZero, producible, m_LoadableAtDecode));
    if (!decoded)
        return false;
    if (!risingFromZero)
        KeepObjectTableUsable();

    if (typeTreeCount == 0 && !m_Objects.empty() && (m_Options & kTransferHideLoadedObjects) == 0 &&
        !IsAcceptedEngineVersion(m_EngineVersion))
    {
        if (m_ReportsRefusal)
            ErrorStringFormat(
                "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                m_Cacher->GetSourceName().c_str(), kSerializedEngineVersion, m_EngineVersion.c_str());
        return false;
    }

    int32_t externalCount = 0;
    if (!reader.Read(externalCount))
        return false;
    // Each record takes at least its terminators (and GUID and type from version 5 on).
    const size_t minimumExternalSize = version >= 6 ? 22 : version >= 5 ? 21 : 1;
    if (!CountFitsInBytes(externalCount, reader.BytesLeft(), minimumExternalSize))
        return false;
    m_Externals.resize(size_t(externalCount));
    for (SerializedFileExternal& external : m_Externals)
    {
        if (version >= 6)
        {
            std::string ignored;
            reader.ReadString(ignored);
        }
        if (version >= 5)
        {
            for (uint32_t& word : external.guid)
                reader.Read(word);
            reader.Read(external.type);
        }
        reader.ReadString(external.pathName);
    }
    if (version >= 5)
    {
        std::string ignored;
        reader.ReadString(ignored);
    }
    uint32_t tag = 0;
    if (reader.BytesLeft() >= 4 && reader.Read(tag) && tag == kStoredTypeTreesTag &&
        !ParseStoredTypeTrees(reader, m_StoredTypeTrees, m_StoredTypeTreeOfObject, m_ReportsRefusal))
        return false;
    return !reader.Failed();
}

void SerializedFile::KeepObjectTableUsable()
{
    // The list holds the records as read, before any is dropped or moved.
    DropLoadableList();
    // Lookups search the table by path ID; one written by us is sorted, with each ID once.
    auto byPathID = [](const SerializedObjectEntry& a, const SerializedObjectEntry& b) { return a.pathID < b.pathID; };
    // Damaged small files are the common case: their tables are sorted without a buffer.
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(), byPathID))
        StableSortShort(m_Objects.begin(), m_Objects.end(), byPathID);
    const size_t listed = m_Objects.size();
    // Instance IDs are made from path IDs: a negative one would take another object's ID, and a
    // second entry of one ID would be read into the object of the first.
    std::erase_if(m_Objects, [](const SerializedObjectEntry& entry) { return entry.pathID < 0; });
    m_Objects.erase(std::unique(m_Objects.begin(), m_Objects.end(),
                                [](const SerializedObjectEntry& a, const SerializedObjectEntry& b)
                                { return a.pathID == b.pathID; }),
                    m_Objects.end());
    if (m_Objects.size() != listed)
        WarningStringFormat(
            "The file '%s' is damaged: skipped %d objects listed with a negative path ID or listed twice.",
            m_Cacher->GetSourceName().c_str(), int(listed - m_Objects.size()));
}

const SerializedObjectEntry* SerializedFile::GuessObject(int32_t pathID) const
{
    // Path IDs are unique and mostly 1, 2, 3, ...: an entry usually stands as far from the first
    // as its ID is, and a whole-file read then walks the table instead of searching it each time.
    if (m_Objects.empty())
        return nullptr;
    const int64_t guess = int64_t(pathID) - m_Objects.front().pathID;
    return guess >= 0 && guess < int64_t(m_Objects.size()) && m_Objects[size_t(guess)].pathID == pathID
               ? &m_Objects[size_t(guess)]
               : nullptr;
}

std::vector<SerializedObjectEntry>::const_iterator SerializedFile::LowerBound(int32_t pathID) const
{
    if (const SerializedObjectEntry* guessed = GuessObject(pathID))
        return m_Objects.begin() + (guessed - m_Objects.data());
    return std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                            [](const SerializedObjectEntry& entry, int32_t id) { return entry.pathID < id; });
}

const SerializedObjectEntry* SerializedFile::FindObject(int32_t pathID) const
{
    if (const SerializedObjectEntry* guessed = GuessObject(pathID))
        return guessed;
    auto found = LowerBound(pathID);
    return found != m_Objects.end() && found->pathID == pathID ? &*found : nullptr;
}

bool SerializedFile::IsAvailable(int32_t pathID) const
{
    const SerializedObjectEntry* entry = FindObject(pathID);
    return entry != nullptr && entry->isDestroyed == 0;
}

int16_t SerializedFile::GetClassIDOfObject(int32_t pathID) const
{
    const SerializedObjectEntry* entry = FindObject(pathID);
    return entry != nullptr ? entry->classID : int16_t(0);
}

int32_t SerializedFile::GetHighestPathID() const
{
    return m_Objects.empty() ? 0 : m_Objects.back().pathID;
}

bool SerializedFile::MarkObjectDestroyed(int32_t pathID)
{
    m_Modified = true;
    DropLoadableList();
    auto found = m_Objects.begin() + (LowerBound(pathID) - m_Objects.cbegin());
    if (found != m_Objects.end() && found->pathID == pathID)
    {
        found->isDestroyed = 1;
        return true;
    }
    SerializedObjectEntry destroyed;
    destroyed.pathID = pathID;
    destroyed.isDestroyed = 1;
    m_Objects.insert(found, destroyed);
    return false;
}

SerializedFile::ClassFlags SerializedFile::ProducibleClasses()
{
    ClassFlags producible;
    for (int classID = 0; classID < kClassCount; ++classID)
    {
        const ClassRecord* record = Object::FindClassRecord(classID);
        producible[size_t(classID)] = record != nullptr && record->factory != nullptr;
    }
    return producible;
}

void SerializedFile::DropLoadableList()
{
    m_LoadableListed = false;
    m_LoadableAtDecode = std::vector<int32_t>();
}

void SerializedFile::TakeLoadableObjects(std::vector<int32_t>& pathIDs)
{
    pathIDs.clear();
    // A class registered or dropped since the decode changes which records are loadable.
    if (m_LoadableListed && ProducibleClasses() == m_ProducibleAtDecode)
        pathIDs.swap(m_LoadableAtDecode);
    else
        CollectLoadableObjects(pathIDs);
    DropLoadableList();
}

void SerializedFile::CollectLoadableObjects(std::vector<int32_t>& pathIDs) const
{
    // Most entries are loadable: one allocation instead of one per doubling.
    pathIDs.reserve(pathIDs.size() + m_Objects.size());
    // The registry is asked once per class, not once per record: a table holds many of each.
    const ClassFlags producible = ProducibleClasses();
    for (const SerializedObjectEntry& entry : m_Objects)
    {
        if (entry.isDestroyed == 0 && entry.classID >= 0 && entry.classID < kClassCount &&
            producible[size_t(entry.classID)])
            pathIDs.push_back(entry.pathID);
    }
}

void SerializedFile::ReadObject(int32_t pathID, int32_t instanceID, ObjectCreationMode mode, bool persistent,
                                bool* pendingRead, Object*& object, bool repair)
{
    const SerializedObjectEntry* entry = FindObject(pathID);
    if (entry == nullptr || entry->isDestroyed != 0)
        return;
    const bool made = object == nullptr;
    if (made)
    {
        object = Object::CreateByClassID(entry->classID, instanceID, kMemBaseObject, mode);
        if (object == nullptr)
        {
            ErrorStringFormat("Could not produce class with ID %d", int(entry->classID));
            return;
        }
    }
    object->SetPersistentFlag(persistent);
    const uint32_t extraOptions = mode == kCreateObjectFromNonMainThread ? uint32_t(kTransferObjectNotRegistered) : 0u;
    const bool read = !m_Swapped;
    const TypeTreeNode* storedTree = read ? GetStoredTypeTree(pathID) : nullptr;
    if (storedTree != nullptr)
        ReadObjectThroughTypeTree(*entry, *storedTree, *object, extraOptions);
    else if (read && !(made && ReadStoredFormInPlace(*entry, *object, extraOptions)))
        ReadEntryData(*entry, entry->classID, nullptr, extraOptions,
                      [&](BinaryReadTransfer& transfer) { object->VirtualTransfer(transfer); });
    if (read)
    {
        // Repairs may reach other objects: those read on the loading path are repaired when the
        // main thread integrates them.
        if (mode != kCreateObjectFromNonMainThread && repair)
            object->CheckConsistency();
        if (pendingRead != nullptr)
            *pendingRead = false;
    }
    if ((m_Options & kTransferHideLoadedObjects) != 0)
        object->SetHideFlags(kHideInHierarchy | kHideInInspector | kDontSave | kNotEditable);
}

CacheReaderBase& SerializedFile::EntrySource(const SerializedObjectEntry& entry, std::optional<CopiedSpanCacher>& copy)
{
    // Consecutive reads hold their block throughout; a cacher in memory has no cache to spare.
    if (entry.classID != kMonoBehaviourClassID || m_ConsecutiveReads > 0 || m_FileCacher == nullptr ||
        m_Cacher != m_FileCacher.get())
        return *m_Cacher;
    copy.emplace(*m_Cacher, size_t(m_StartOffset) + entry.byteStart, entry.byteSize);
    return *copy;
}

bool SerializedFile::ReadStoredFormInPlace(const SerializedObjectEntry& entry, Object& object, uint32_t extraOptions)
{
    // Only where the class's transfer would read the file's own form (no copy's options) through the
    // block held for consecutive reads: the object's bytes lie there whole and nothing moves the
    // block meanwhile.
    const bool inPlace = m_ConsecutiveReads > 0 && (m_Options & kTransferObjectCopy) == 0;
    const StoredFormRead readForm = inPlace ? FindStoredFormRead(entry.classID) : nullptr;
    if (readForm == nullptr)
        return false;
    const size_t start = size_t(m_StartOffset) + entry.byteStart;
    const uint8_t* bytes = m_HeldBlock.BytesAt(start, entry.byteSize);
    if (bytes == nullptr)
        return false;
    StoredFormReader reader(bytes, entry.byteSize, start, m_LocalReferences, m_NamePool ? &*m_NamePool : nullptr,
                            m_Options | kTransferFileReferences | extraOptions);
    return readForm(object, reader);
}

void SerializedFile::AddExternal(const SerializedFileExternal& external)
{
    m_Externals.push_back(external);
    m_ExternalAdded = true;
}

void SerializedFile::LogReadSizeMismatch(int16_t classID, const char* className, size_t read, uint32_t expected) const
{
    if (classID == kMonoBehaviourClassID)
        ErrorStringFormat(
            "A script behaviour has a different serialization layout when loading. (Read %d bytes but "
            "expected %d bytes)\nDid you #ifdef OVRIN_EDITOR a section of your serialized properties in "
            "any of your scripts?",
            int(read), int(expected));
    else
        ErrorStringFormat(
            "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
            className != nullptr ? className : Object::ClassIDToName(classID).c_str(), int(read),
            int(expected));
}
