#pragma once
// One opened serialized file: the big-endian header, the metadata (engine version, target
// platform, object table, external references) and the objects' byte ranges, read over a reader
// cacher of a file on disk or of blocks in memory.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/CopiedSpanCacher.h"
#include "Runtime/ObjectModel/Serialize/ResourceImage.h"
#include "Runtime/ObjectModel/Serialize/StoredFormReader.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/ConstantString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The engine version and target platform every file must carry.
constexpr const char* kSerializedEngineVersion = "4.6.3p4";
constexpr int32_t kSerializedTargetPlatform = 9;
constexpr uint32_t kSerializedFormatVersion = 9;
constexpr size_t kSerializedHeaderSize = 20;
// Blocks of a serialized file held in memory.
constexpr size_t kSerializedMemoryBlockSize = 102400;
// Blocks of the file cache of a serialized file on disk.
constexpr size_t kSerializedFileBlockSize = 7168;

struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    uint8_t endianness = 0;
};

// Opens the table of type trees the objects were written with, an addition after the metadata's
// last field that readers without it never look at.
constexpr uint32_t kStoredTypeTreesTag = 0x45455254; // "TREE"

// An object's stored bytes and the tree they were written with.
struct StoredObjectData
{
    const TypeTreeNode& tree;
    const uint8_t* bytes;
    size_t size;
    // Stream position of bytes[0].
    size_t start;
    uint32_t options;
};
// Objects whose layout depends on their stored data (a behaviour's script decides its fields) are
// shown the stored data first, so that their current type tree is the one to convert into.
using StoredLayoutPreparer = void (*)(Object& object, const StoredObjectData& stored);
void SetStoredLayoutPreparer(int classID, StoredLayoutPreparer preparer);

struct SerializedObjectEntry
{
    int32_t pathID = 0;
    // Already increased by the data offset.
    uint32_t byteStart = 0;
    uint32_t byteSize = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    uint16_t isDestroyed = 0;
};

struct SerializedFileExternal
{
    std::string pathName;
    int32_t type = 0;
    // Four 32-bit words, in the file's word order after any byte swap.
    uint32_t guid[4] = {};
};

// What opening a file on disk reads and decodes (its header and metadata), kept once the file
// closes so that the same file opened again, unchanged, is not read and decoded again.
struct SerializedFileTable
{
    FileIdentity identity;
    // When the table was read (real time, nanoseconds): a table read in the same clock tick as the
    // file's last modification is not kept, as a rewrite in that tick would leave the same time.
    int64_t readAtNanoseconds = 0;
    // The open's own options and start, which the decode depends on.
    uint32_t options = 0;
    uint32_t startOffset = 0;
    SerializedFileHeader header;
    std::string engineVersion;
    int32_t targetPlatform = -2;
    bool swapped = false;
    std::vector<SerializedObjectEntry> objects;
    std::vector<SerializedFileExternal> externals;
    std::vector<std::unique_ptr<TypeTreeNode>> storedTypeTrees;
    std::vector<std::pair<int32_t, uint32_t>> storedTypeTreeOfObject;
};

class SerializedFile
{
public:
    SerializedFile() = default;
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens a file on disk and reads its header and metadata; false when it is not a readable file.
    // Without reportRefusal it says nothing of why it refuses: for a file whose refusal was said.
    // A kept table (see TakeTable) is taken instead of reading the metadata when it was read from
    // this very file, unchanged since (same device, inode, size and modification time), with the
    // same options and start; otherwise it is dropped and the file read.
    bool InitFromFile(const std::string& path, ResourceImage* const images[kResourceImageCount], size_t blockSize,
                      size_t blockCount, uint32_t options, uint32_t startOffset, bool reportRefusal = true,
                      std::optional<SerializedFileTable>* keptTable = nullptr);
    // The same over blocks of 102,400 bytes in memory (not owned); messages name such a file "none".
    bool InitFromMemory(const std::string& path, uint8_t* const* blocks, size_t totalSize, uint32_t startOffset,
                        uint32_t options);

    // The path ID is in the table and not destroyed.
    bool IsAvailable(int32_t pathID) const;
    // Ask only after IsAvailable.
    int16_t GetClassIDOfObject(int32_t pathID) const;
    // The path ID of the last record, 0 for an empty table.
    int32_t GetHighestPathID() const;
    // Marks the ID destroyed, adding a destroyed record at its sorted place when it is absent;
    // answers whether it was there.
    bool MarkObjectDestroyed(int32_t pathID);
    void AddExternal(const SerializedFileExternal& external);

    // Every record that is not destroyed and whose class can be produced, in table order.
    void CollectLoadableObjects(std::vector<int32_t>& pathIDs) const;
    // Asked before opening: the table's decode lists the loadable records as it goes, for a file
    // about to be read whole. The list is held until taken.
    void ListLoadableObjectsAtOpen() { m_ListsLoadable = true; }
    // CollectLoadableObjects into pathIDs, replacing what it held: the list made while the table
    // was decoded is handed over when nothing has changed its answer since, sparing a second pass
    // over the table.
    void TakeLoadableObjects(std::vector<int32_t>& pathIDs);

    // Reads the object stored under pathID into object, producing it first (from the record's class,
    // with the instance ID and creation mode) when object is null. Runs the object's read transfer,
    // then (unless the object is read off the main thread, or the caller repairs it itself with
    // others read with it) CheckConsistency, so that loaded values are repaired before anyone wakes
    // the object.
    // Big-endian data is not read. Clears *pendingRead (when given) once the data is in. Does
    // nothing for an absent or destroyed ID.
    void ReadObject(int32_t pathID, int32_t instanceID, ObjectCreationMode mode, bool persistent, bool* pendingRead,
                    Object*& object, bool repair = true);

    // The translation's table of this file's own references (see LocalReferenceTable), for reads
    // made with this file as the active one; empty (the default), every reference is translated.
    void SetLocalReferences(const LocalReferenceTable& table) { m_LocalReferences = table; }
    const LocalReferenceTable& GetLocalReferences() const { return m_LocalReferences; }

    // Between these two, reads of objects stored one after another keep the block they share locked
    // instead of locking it for each, and their names are carved from shared chunks; they nest.
    void BeginConsecutiveReads();
    void EndConsecutiveReads();

    // Runs read (a callable taking BinaryReadTransfer&) over the object's byte range and logs when it
    // consumes another number of bytes than the record holds. Answers false, doing nothing, for an
    // absent or destroyed ID; big-endian data is never read (false as well).
    template <class Read>
    bool ReadObjectData(int32_t pathID, int16_t classID, const char* className, uint32_t extraOptions, Read&& read);

    // For a file on disk whose table is as read (no record marked destroyed, no external added):
    // the table, moved out, to open the file with again; the file reads nothing afterwards.
    std::optional<SerializedFileTable> TakeTable();

    const SerializedFileHeader& GetHeader() const { return m_Header; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    const std::vector<SerializedObjectEntry>& GetObjects() const { return m_Objects; }
    // Opening failed because the file is shorter than its header says.
    bool IsCutShort() const { return m_ShortFileNeeded != 0; }
    // Why opening failed when the file is cut short (naming it and what was short); empty otherwise.
    // Made when asked: most refusals are never shown.
    std::string GetRefusal() const;
    const std::vector<SerializedFileExternal>& GetExternals() const { return m_Externals; }
    // The type tree the object was written with, when the file stores one; null otherwise. A file
    // opens only when IsUsableStoredTypeTree accepts each of its trees.
    const TypeTreeNode* GetStoredTypeTree(int32_t pathID) const
    {
        // Asked for every object read: most files store no trees, and the search is then spared.
        return m_StoredTypeTreeOfObject.empty() ? nullptr : FindStoredTypeTree(pathID);
    }
    uint32_t GetOptions() const { return m_Options; }
    uint32_t GetStartOffset() const { return m_StartOffset; }
    bool IsSwapped() const { return m_Swapped; }
    bool IsModified() const { return m_Modified; }
    bool IsMemoryFile() const { return m_MemoryFile; }
    bool ShouldKeepOpen() const { return m_KeepOpen; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

private:
    using ClassFlags = std::array<bool, kClassCount>;
    // Whether each class can be produced (its registry record has a factory).
    static ClassFlags ProducibleClasses();
    // The loadable list made with the table no longer answers.
    void DropLoadableList();

    bool ReadHeaderAndMetadata();
    // Takes the kept table when it describes the open file as it is now; false, taking nothing, otherwise.
    bool AdoptTable(SerializedFileTable& table);
    bool ParseMetadata(const uint8_t* metadata, size_t size, uint32_t dataOffset, uint64_t objectDataBound);
    // Records why the file was refused: it is shorter than its header says. Answers false.
    bool RefuseShortFile(uint64_t length, uint64_t needed);
    // Sorts the object table and drops the entries no object can be read for.
    void KeepObjectTableUsable();
    // The first entry of the table, sorted by path ID, at or after pathID.
    std::vector<SerializedObjectEntry>::const_iterator LowerBound(int32_t pathID) const;
    // The entry of pathID where a table of IDs rising by one would hold it; null when it is not there.
    const SerializedObjectEntry* GuessObject(int32_t pathID) const;
    const TypeTreeNode* FindStoredTypeTree(int32_t pathID) const;
    const SerializedObjectEntry* FindObject(int32_t pathID) const;
    // A null className stands for the class ID's registered name.
    void LogReadSizeMismatch(int16_t classID, const char* className, size_t read, uint32_t expected) const;
    // Reads an object just made for the entry from its stored form where the block held for
    // consecutive reads holds it and its class reads that form itself (see StoredFormReader); false,
    // and the object unchanged, otherwise: the transfer reads it then.
    bool ReadStoredFormInPlace(const SerializedObjectEntry& entry, Object& object, uint32_t extraOptions);
    // A behaviour read by itself has its reference fields load the objects they name while its
    // bytes are read: from the file's cache, readers further out would keep the cache's blocks
    // locked, and every such load would read its block from the file again. Its bytes are read from
    // a copy (made in copy); anything else from the cacher itself.
    CacheReaderBase& EntrySource(const SerializedObjectEntry& entry, std::optional<CopiedSpanCacher>& copy);
    // ReadObjectData for an entry already found (and neither destroyed nor swapped).
    template <class Read>
    void ReadEntryData(const SerializedObjectEntry& entry, int16_t classID, const char* className,
                       uint32_t extraOptions, Read&& read);
    // Reads an object whose stored tree differs from its class's tree through the conversion to the
    // class's layout; the plain read when they are equal.
    void ReadObjectThroughTypeTree(const SerializedObjectEntry& entry, const TypeTreeNode& storedTree, Object& object,
                                   uint32_t extraOptions);

    uint32_t m_StartOffset = 0;
    std::vector<SerializedObjectEntry> m_Objects;
    // The loadable records' path IDs listed at the table's decode, and the classes then producible;
    // held while m_LoadableListed.
    std::vector<int32_t> m_LoadableAtDecode;
    ClassFlags m_ProducibleAtDecode = {};
    bool m_ListsLoadable = false;
    bool m_LoadableListed = false;
    // The stream length and the length the header needs when the file is cut short; 0 otherwise.
    uint64_t m_ShortFileLength = 0;
    uint64_t m_ShortFileNeeded = 0;
    bool m_Swapped = false;
    // Messages of the header and metadata read are logged (see InitFromFile).
    bool m_ReportsRefusal = true;
    bool m_Modified = false;
    bool m_ExternalAdded = false;
    int64_t m_TableReadAtNanoseconds = 0;
    bool m_MemoryFile = false;
    bool m_KeepOpen = false;
    uint32_t m_Options = 0;
    int32_t m_TargetPlatform = -2;
    // Looked up by index (an added record may move the others).
    std::vector<SerializedFileExternal> m_Externals;
    // Each tree in a block of its own: nodes point at their fathers, so a tree never moves once
    // added. Most files store none, and an empty vector takes no memory.
    std::vector<std::unique_ptr<TypeTreeNode>> m_StoredTypeTrees;
    // (path ID, index into m_StoredTypeTrees), by path ID.
    std::vector<std::pair<int32_t, uint32_t>> m_StoredTypeTreeOfObject;
    // A file on disk has its cacher made; a stream in memory has it in place, as every level
    // and bundle file read from memory would otherwise make one and free it again.
    std::unique_ptr<FileCacherRead> m_FileCacher;
    std::optional<MemoryCacherReadBlocks> m_MemoryCacher;
    CacheReaderBase* m_Cacher = nullptr; // one of the two
    // Locked in m_Cacher while consecutive reads are on.
    HeldCacheBlock m_HeldBlock;
    int32_t m_ConsecutiveReads = 0;
    // Open while consecutive reads are on.
    std::optional<ConstantStringPool> m_NamePool;
    LocalReferenceTable m_LocalReferences;
    ResourceImage* m_Images[kResourceImageCount] = {};
    SerializedFileHeader m_Header;
    std::string m_EngineVersion;
};

// Consecutive reads of one file for the scope's lifetime.
class ConsecutiveReadsScope
{
public:
    explicit ConsecutiveReadsScope(SerializedFile& file) : m_File(file) { m_File.BeginConsecutiveReads(); }
    ~ConsecutiveReadsScope() { m_File.EndConsecutiveReads(); }
    ConsecutiveReadsScope(const ConsecutiveReadsScope&) = delete;
    ConsecutiveReadsScope& operator=(const ConsecutiveReadsScope&) = delete;

private:
    SerializedFile& m_File;
};

template <class Read>
bool SerializedFile::ReadObjectData(int32_t pathID, int16_t classID, const char* className, uint32_t extraOptions,
                                    Read&& read)
{
    const SerializedObjectEntry* entry = FindObject(pathID);
    if (entry == nullptr || entry->isDestroyed != 0 || m_Swapped)
        return false;
    ReadEntryData(*entry, classID, className, extraOptions, read);
    return true;
}

template <class Read>
void SerializedFile::ReadEntryData(const SerializedObjectEntry& entry, int16_t classID, const char* className,
                                   uint32_t extraOptions, Read&& read)
{
    const size_t start = size_t(m_StartOffset) + entry.byteStart;
    std::optional<CopiedSpanCacher> copy; // outlives the transfer's reader
    CacheReaderBase& source = EntrySource(entry, copy);
    BinaryReadTransfer transfer(m_Options | kTransferFileReferences | extraOptions);
    transfer.SetLocalReferences(m_LocalReferences);
    transfer.SetNamePool(m_NamePool ? &*m_NamePool : nullptr);
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(source, start, entry.byteSize, m_ConsecutiveReads > 0 ? &m_HeldBlock : nullptr);
    reader.SetResourceImageSource(m_Images);
    read(transfer);
    const size_t bytesRead = reader.End() - start;
    if (bytesRead != entry.byteSize)
        LogReadSizeMismatch(classID, className, bytesRead, entry.byteSize);
}
