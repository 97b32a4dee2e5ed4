#pragma once
// Reader cachers: they hand out one stream's data in fixed-size blocks that a CachedReader locks,
// reads through raw pointers and unlocks. A file on disk (with a bounded least-recently-used block
// cache), a stream held in memory as equal blocks, and one byte buffer.

#include "Runtime/ObjectModel/Utilities/File.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies bytes at an absolute position without going through the block cache. Every byte of
    // the destination is written: those past the stream's end (or a failed read) are zero.
    virtual void ReadRange(void* destination, size_t position, size_t size) = 0;
    // Locks a block and gives its data; a block at or past the end of the stream is empty.
    virtual void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t index) = 0;
    virtual size_t GetBlockSize() const = 0;
    // Names the stream in messages.
    virtual std::string GetSourceName() const = 0;
    virtual size_t GetLength() const = 0;
    // The whole stream in memory; logs and answers null where there is none.
    virtual const uint8_t* GetAddressOfMemory() const;
    // The whole stream as one run of memory, block i at i × the block size, in place while the
    // cacher lives: a reader may then copy a run across blocks at once. Null where blocks lie apart.
    virtual const uint8_t* GetContiguousStream() const { return nullptr; }
};

// Copies [position, position + size) block by block through any reader cacher. Bytes that no block
// holds (past the end of the stream) come out as zeros.
void ReadThroughBlocks(CacheReaderBase& cacher, void* destination, size_t position, size_t size);

// A file on disk. Serialized files use blocks of 7,168 bytes.
class FileCacherRead : public CacheReaderBase
{
public:
    // Opens the file; one that cannot be opened logs and serves no data.
    FileCacherRead(const std::string& path, size_t blockSize, size_t maximumBlocks);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void ReadRange(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) override;
    void ReleaseBlock(size_t index) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return m_Path; }
    size_t GetLength() const override { return m_FileSize; }
    // The opened file's identity (a size of -1 when it could not be opened).
    const FileIdentity& GetIdentity() const { return m_Identity; }

    size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(size_t index) const { return m_Blocks.count(index) != 0; }

private:
    struct CacheBlock
    {
        uint8_t* data = nullptr;
        int32_t lockCount = 0;
        uint32_t lastUse = 0;
    };

    using BlockMap = std::map<size_t, CacheBlock>;
    // Objects read one after another lock the same block: the last one found is tried first.
    BlockMap::iterator FindBlock(size_t index);
    void EvictLeastRecentlyUsed();
    size_t BlockLength(size_t index) const;
    // Copies the block's bytes from the file into data; answers how many the file gave.
    size_t ReadBlockFromFile(size_t index, uint8_t* data, size_t length);

    BlockMap m_Blocks;
    BlockMap::iterator m_LastFound = m_Blocks.end();
    // Blocks missed one after another are read from the file in runs that double up to a limit,
    // so reading a file front to back costs one system call per run instead of per block; a
    // miss out of sequence reads its one block from the file.
    std::vector<uint8_t> m_ReadAhead;
    size_t m_ReadAheadFirst = 0;   // block index of the run's first byte
    size_t m_ReadAheadBytes = 0;   // bytes of the run the file gave
    size_t m_ReadAheadBlocks = 0;  // the current run length
    size_t m_LastMissedBlock = SIZE_MAX;
    uint8_t* m_SpareBlock = nullptr; // an evicted block's memory, for the next miss
    size_t m_BlockSize;
    size_t m_MaximumBlocks;
    size_t m_FileSize;
    FileIdentity m_Identity;
    uint32_t m_UseCounter = 0;
    std::string m_Path;
    File m_File;
};

// A stream already in memory as an array of equal blocks (serialized files inside bundles use
// 102,400 bytes). Owns nothing.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t* const* blocks, size_t totalSize, size_t blockSize);

    void ReadRange(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) override;
    void ReleaseBlock(size_t) override {}
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return "none"; }
    size_t GetLength() const override { return m_TotalSize; }
    const uint8_t* GetAddressOfMemory() const override;

private:
    uint8_t* const* m_Blocks;
    size_t m_TotalSize;
    size_t m_BlockSize;
};

// One byte buffer, served in blocks of 256. Owns nothing.
class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;

    MemoryCacheReader(const uint8_t* data, size_t size);

    void ReadRange(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    size_t GetLength() const override { return m_Size; }
    const uint8_t* GetAddressOfMemory() const override { return m_Data; }
    const uint8_t* GetContiguousStream() const override { return m_Data; }

    int32_t GetLockCount() const { return m_LockCount; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    int32_t m_LockCount = 0;
};
