#pragma once
// Helpers shared by the serialization tests: byte patterns, files, transfers over memory.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace serializetest
{
// Bytes 0, 1, 2 ... wrapping at 251 so that block boundaries do not line up with the pattern.
inline std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed = 0)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i + seed) % 251);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes one field through the binary write transfer into a fresh buffer.
template <class T>
std::vector<uint8_t> WriteField(T& value, uint32_t options = 0)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(options);
    transfer.GetCachedWriter().InitWrite(cacher);
    transfer.Transfer(value, "value");
    transfer.Align();
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Reads one field back from bytes; answers the end position the reader reached.
template <class T>
size_t ReadField(const std::vector<uint8_t>& bytes, T& value, uint32_t options = 0)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(options);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    transfer.Transfer(value, "value");
    transfer.Align();
    return transfer.GetCachedReader().End();
}

// Installs a reference translation made of two functions for the scope, then restores the one before.
class ScopedReferenceTranslation : public SerializedReferenceTranslation
{
public:
    using ToLocation = std::function<void(int32_t instanceID, int32_t& fileID, int32_t& pathID)>;
    using ToInstanceID = std::function<int32_t(int32_t fileID, int32_t pathID)>;

    ScopedReferenceTranslation(ToLocation toLocation, ToInstanceID toInstanceID)
        : m_ToLocation(std::move(toLocation)), m_ToInstanceID(std::move(toInstanceID))
    {
        m_Previous = SetSerializedReferenceTranslation(this);
    }
    ~ScopedReferenceTranslation() override { SetSerializedReferenceTranslation(m_Previous); }
    void InstanceIDToLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        m_ToLocation(instanceID, fileID, pathID);
    }
    int32_t LocationToInstanceID(int32_t fileID, int32_t pathID) override { return m_ToInstanceID(fileID, pathID); }

private:
    ToLocation m_ToLocation;
    ToInstanceID m_ToInstanceID;
    SerializedReferenceTranslation* m_Previous;
};

// An in-memory reader cacher with any block size that records what its users ask of it.
class RecordingCacher : public CacheReaderBase
{
public:
    RecordingCacher(std::vector<uint8_t> bytes, size_t blockSize) : m_Bytes(std::move(bytes)), m_BlockSize(blockSize) {}

    void ReadRange(void* destination, size_t position, size_t size) override
    {
        directReads.push_back({position, size});
        std::copy(m_Bytes.begin() + long(position), m_Bytes.begin() + long(position + size), static_cast<uint8_t*>(destination));
    }
    void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) override
    {
        acquired.push_back(index);
        const size_t start = std::min(index * m_BlockSize, m_Bytes.size());
        *begin = m_Bytes.data() + start;
        *end = m_Bytes.data() + std::min(start + m_BlockSize, m_Bytes.size());
        ++locks;
    }
    void ReleaseBlock(size_t index) override
    {
        released.push_back(index);
        --locks;
    }
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return "recording"; }
    size_t GetLength() const override { return m_Bytes.size(); }

    struct Range
    {
        size_t position;
        size_t size;
        bool operator==(const Range&) const = default;
    };
    std::vector<size_t> acquired;
    std::vector<size_t> released;
    std::vector<Range> directReads;
    int locks = 0;

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_BlockSize;
};
}
