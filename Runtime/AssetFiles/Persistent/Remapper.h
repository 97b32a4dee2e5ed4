#pragma once
// The two-way correspondence between (file index, local ID) of stored objects and their instance
// IDs, for every object whose file identity is known, loaded or not. Instance IDs of stored objects
// are positive and even, handed out in the order identities are first asked for. While a
// preallocated range is open, one file's identities are pure arithmetic and stored nowhere.

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <set>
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
    // The identity's instance ID, made now when it is new; 0 for file index -1.
    int32_t GetOrGenerateInstanceID(const FileObjectKey& key);
    // Makes room for count more identities, so that a file's worth of them is added without regrowth.
    void Reserve(size_t count);
    // False and (-1, 0) for an unknown instance ID.
    bool InstanceIDToFileObject(int32_t instanceID, FileObjectKey& key) const;
    void Remove(int32_t instanceID);
    // Forgets every identity of the file, appending their instance IDs.
    void RemoveFile(int32_t fileIndex, std::vector<int32_t>& removed);
    // Adds the instance IDs of the file's objects that are live now.
    void CollectLoadedInstanceIDsOfFile(int32_t fileIndex, std::set<int32_t>& ids) const;

    // Opens a range for the file's local IDs 0 to largestLocalID, which must be the file's highest
    // local ID (any higher one would collide with later identities); answers its start.
    int32_t OpenPreallocatedRange(int32_t fileIndex, int32_t largestLocalID);
    void ClosePreallocatedRange();
    bool IsInPreallocatedRange(int32_t instanceID) const;

    // Raises the highest assigned instance ID to at least minimum.
    void ReserveInstanceIDsUpTo(int32_t minimum);
    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }

private:
    // Open-addressing maps: one lookup per reference read, and no allocation per identity. The
    // forward key packs (file index, local ID).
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
    google::dense_hash_map<uint64_t, int32_t, PackedKeyHash> m_Forward;
    google::dense_hash_map<int32_t, FileObjectKey, InstanceIDHash> m_Reverse;
    int32_t m_HighestInstanceID = 0;
    int32_t m_RangeStart = 0;
    int32_t m_RangeEnd = 0;
    int32_t m_RangeFileIndex = -1;
};
