#pragma once
// The two-way correspondence between (file index, local ID) of stored objects and their instance
// IDs, for every object whose file identity is known, loaded or not. Instance IDs of stored objects
// are positive and even, handed out in the order identities are first asked for. While a
// preallocated range is open, one file's identities are pure arithmetic and stored nowhere.

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"
#include "Runtime/ObjectModel/Serialize/SerializedReferences.h"
#include "Runtime/ObjectModel/Utilities/SpareBlocks.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

struct FileObjectKey
{
    int32_t serializedFileIndex = -1;
    int32_t localID = 0;
    auto operator<=>(const FileObjectKey&) const = default;
};

class Remapper
{
public:
    Remapper();
    // The identity's instance ID, made now when it is new; 0 for file index -1. Inline: every
    // reference read from a file comes here.
    int32_t GetOrGenerateInstanceID(const FileObjectKey& key)
    {
        if (key.serializedFileIndex == -1)
            return 0;
        // Only the local IDs the range was opened for are arithmetic; any other (a damaged reference
        // near 2^31, a negative one) would wrap around or land on another object's ID.
        if (m_RangeFileIndex != -1 && key.serializedFileIndex == m_RangeFileIndex && key.localID >= 0 &&
            int64_t(key.localID) * kInstanceIDStep <= int64_t(m_RangeEnd) - m_RangeStart)
            return m_RangeStart + kInstanceIDStep * key.localID;
        if (const int32_t known = FindForward(key); known != 0)
            return known;
        return GenerateInstanceID(key);
    }
    // The file's dense table as GetOrGenerateInstanceID reads it (empty for a file of the open range
    // or without one), current until the tables next move.
    LocalReferenceTable DenseTableOf(int32_t fileIndex) const;
    // What GetOrGenerateInstanceID answers for each of the file's local IDs, in order (new identities
    // are made in that order), with the file's table looked up once rather than per ID. Answers how
    // many identities were made now: their IDs are above every ID handed out before.
    size_t GetOrGenerateInstanceIDs(int32_t fileIndex, const int32_t* localIDs, int32_t* instanceIDs, size_t count);
    // Sizes the file's table for local IDs up to largestLocalID at once, as count keys about to be
    // added would grow it step by step; a table larger than their growth could reach is not made.
    void ReserveLocalIDs(int32_t fileIndex, int32_t largestLocalID, size_t count);
    // False and (-1, 0) for an unknown instance ID.
    bool InstanceIDToFileObject(int32_t instanceID, FileObjectKey& key) const;
    void Remove(int32_t instanceID);
    // Forgets every identity of the file, appending their instance IDs.
    void RemoveFile(int32_t fileIndex, std::vector<int32_t>& removed);
    // The same, listing nothing.
    void RemoveFile(int32_t fileIndex);
    // Adds the instance IDs of the file's objects that are live now.
    void CollectLoadedInstanceIDsOfFile(int32_t fileIndex, std::set<int32_t>& ids) const;

    // Opens a range for the file's local IDs 0 to largestLocalID, which must be the file's highest
    // local ID (any higher one would collide with later identities); answers its start.
    int32_t OpenPreallocatedRange(int32_t fileIndex, int32_t largestLocalID);
    void ClosePreallocatedRange();
    bool IsInPreallocatedRange(int32_t instanceID) const;

    // Raises the highest assigned instance ID to at least minimum.
    void ReserveInstanceIDsUpTo(int32_t minimum);
    // Forgets every identity above highest and hands out IDs from there again; no range may be
    // open and no object may hold such an ID. What a session that loads and drops files over and
    // over uses to start each from the same IDs: ranges are given only below a limit.
    void ForgetIdentitiesAbove(int32_t highest);
    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }
    // Drops what it keeps for the file indexes first to end - 1, the highest in use; false, dropping
    // nothing, while an identity or the open range names one of them.
    bool ForgetFiles(int32_t first, int32_t end);

private:
    // Forward: a file's local IDs from 0 up to about twice its identities index a dense table, read
    // in file order while loading; other keys (negative, far apart, files past kDenseFiles) sit in
    // an open-addressing map keyed by (file index, local ID) packed. A key below its file's table
    // size is never in the map. Reverse: instance IDs are handed out upwards in steps of 2, so
    // pages of consecutive IDs hold their keys, freed when their last identity goes.
    struct FileIdentities
    {
        std::vector<int32_t> byLocalID; // instance ID, 0 for none
        size_t denseCount = 0;
        size_t hashedCount = 0; // the file's keys in m_Forward
    };
    static constexpr int32_t kInstanceIDStep = 2;
    static constexpr int32_t kDenseFiles = 1 << 16;
    static constexpr size_t kDenseSlack = 4096;
    static constexpr size_t kClearedInPlaceBuckets = 1024;
    static constexpr size_t kSpareDenseTables = 4;
    static constexpr size_t kLargestSpareDenseTable = 2 * kDenseSlack;
    static constexpr int kPageShift = 12;
    static constexpr size_t kPageSlots = size_t(1) << kPageShift;
    struct ReversePage
    {
        FileObjectKey keys[kPageSlots]; // file index -1 where no identity is
        size_t live = 0;
        size_t top = 0; // one past the highest slot ever set
    };
    struct PackedKeyHash
    {
        size_t operator()(uint64_t key) const
        {
            return IntegerHash32(uint32_t(key >> 32) * 0x9E3779B1u ^ IntegerHash32(uint32_t(key)));
        }
    };
    static uint64_t Pack(const FileObjectKey& key)
    {
        return (uint64_t(uint32_t(key.serializedFileIndex)) << 32) | uint32_t(key.localID);
    }
    static FileObjectKey Unpack(uint64_t packed) { return {int32_t(uint32_t(packed >> 32)), int32_t(uint32_t(packed))}; }
    FileIdentities* FileOf(int32_t fileIndex, bool create);
    // The key's dense slot, growing the file's table when the key is close enough to its others
    // (grow); null when the key belongs in m_Forward.
    int32_t* DenseSlot(const FileObjectKey& key, bool grow);
    void GrowDense(FileIdentities& identities, int32_t fileIndex, size_t size);
    // Leaves the table empty, keeping its storage for the next file's table when it is small.
    void ReleaseDenseTable(std::vector<int32_t>& table);
    int32_t FindForward(const FileObjectKey& key) const
    {
        if (key.serializedFileIndex >= 0 && key.serializedFileIndex < kDenseFiles)
        {
            if (size_t(key.serializedFileIndex) >= m_Files.size())
                return 0;
            const FileIdentities& identities = m_Files[size_t(key.serializedFileIndex)];
            if (key.localID >= 0 && size_t(key.localID) < identities.byLocalID.size())
                return identities.byLocalID[size_t(key.localID)];
            if (identities.hashedCount == 0)
                return 0;
        }
        auto found = m_Forward.find(Pack(key));
        return found != m_Forward.end() ? found->second : 0;
    }
    // GetOrGenerateInstanceIDs from first on, as far as the keys lie in the file's dense table and
    // IDs are left; answers where it stopped and adds the identities made to made.
    size_t MapDenseRun(int32_t fileIndex, FileIdentities& identities, const int32_t* localIDs, int32_t* instanceIDs,
                       size_t first, size_t count, size_t& made);
    // A new identity's instance ID, the next one up.
    int32_t GenerateInstanceID(const FileObjectKey& key);
    bool HasInstanceIDsLeft() const { return m_HighestInstanceID <= INT32_MAX - kInstanceIDStep; }
    // The next instance ID, for a key whose empty slot of the file's table is given; IDs must be left.
    int32_t GenerateIntoDenseSlot(const FileObjectKey& key, FileIdentities& identities, int32_t& slot);
    void EraseForward(const FileObjectKey& key);
    // After erasures from m_Forward, which had sizeBefore entries.
    void DropErasedForwardBuckets(size_t sizeBefore);
    FileObjectKey* ReverseSlot(int32_t instanceID) const;
    void SetReverse(int32_t instanceID, const FileObjectKey& key);
    ReversePage& MakeReversePage(size_t page);
    void EraseReverse(int32_t instanceID);
    // Appends the file's (local ID, instance ID) pairs in no particular order.
    void CollectFile(int32_t fileIndex, std::vector<std::pair<int32_t, int32_t>>& identities) const;
    // Appends to removed unless it is null.
    void RemoveFileListing(int32_t fileIndex, std::vector<int32_t>* removed);

    std::vector<FileIdentities> m_Files; // by file index
    google::dense_hash_map<uint64_t, int32_t, PackedKeyHash> m_Forward;
    size_t m_ForwardErasedSinceCopy = 0; // file erasures since its last copy: about its marked buckets
    std::vector<std::unique_ptr<ReversePage>> m_ReversePages; // by instance ID / 2 / kPageSlots
    std::set<size_t> m_HeldReversePages; // indexes of the non-null entries
    // Emptied pages, every key free: a file's identities made and forgotten over and over (a level
    // loaded and dropped again) would otherwise make and free their pages each time.
    SpareBlocks<std::unique_ptr<ReversePage>, 4> m_SpareReversePages;
    int32_t m_HighestInstanceID = 0;
    int32_t m_RangeStart = 0;
    int32_t m_RangeEnd = 0;
    int32_t m_RangeFileIndex = -1;
    // Raised whenever a dense table may move or be released, or the range opens or closes: what a
    // table handed out by DenseTableOf holds no longer answers then.
    uint64_t m_DenseTableMoves = 0;
    // Emptied files' dense tables: the files a level names, given indexes and forgotten again with
    // each load, made and freed a table each time.
    std::vector<std::vector<int32_t>> m_SpareDenseTables;
    // RemoveFileListing's pairs: a file loaded and dropped over and over made and freed them each time.
    std::vector<std::pair<int32_t, int32_t>> m_RemovedPairs;
};
