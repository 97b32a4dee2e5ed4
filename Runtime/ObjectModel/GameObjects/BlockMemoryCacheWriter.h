#pragma once
// Writer cachers: the serialization writer (CachedWriter) asks one for fixed-size blocks, fills
// them and reports the final length. BlockMemoryCacheWriter keeps the bytes in 256-byte blocks that
// stay where they are, so that object cloning reads them back in place through a block reader of
// the same block size (MemoryCacherReadBlocks over GetBlocks and GetFileLength). The serialized-file
// machinery's MemoryCacheWriter (one growable buffer) shares the interface.

#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // The total number of bytes written; true on success.
    virtual bool CompleteWriting(uint32_t size) = 0;
    // Makes block index writable and answers the lock count after the lock.
    virtual int32_t LockCacheBlock(int32_t index, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t index) = 0;
    // Fills count whole blocks from first on with source's bytes, as locking, filling and unlocking
    // each in turn does (which this default does); cachers override it to copy in one step.
    virtual void WriteWholeBlocks(int32_t first, int32_t count, const uint8_t* source);
    // The block size.
    virtual int32_t GetCacheSize() const = 0;
    // A name for messages.
    virtual std::string GetPathName() const = 0;
    // The length fixed by the last CompleteWriting.
    virtual int32_t GetFileLength() const = 0;
    // Logs and answers null: memory writers keep no single address for their data.
    virtual uint8_t* GetAddressOfMemory();
};

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr int32_t kBlockSize = 256;

    // Blocks are allocated under label (cloning passes kMemTempAlloc); the block list itself is
    // accounted to kMemFile.
    explicit BlockMemoryCacheWriter(int32_t label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Fixes the length and keeps size / 256 + 1 blocks (a multiple of 256 keeps an empty last one).
    bool CompleteWriting(uint32_t size) override;
    // Never drops blocks: a lock only adds the ones missing up to index. Contents are not cleared.
    int32_t LockCacheBlock(int32_t index, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    void WriteWholeBlocks(int32_t first, int32_t count, const uint8_t* source) override;
    int32_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    int32_t GetFileLength() const override { return m_FileLength; }

    uint8_t* const* GetBlocks() const { return m_Blocks.Data(); }
    uint32_t GetBlockCount() const { return m_Blocks.Size(); }
    int32_t GetLockCount() const { return m_LockCount; }
    int32_t GetMemoryLabel() const { return m_Label; }

private:
    void ResizeBlocks(uint32_t count);

    int32_t m_FileLength = 0;
    int32_t m_LockCount = 0;
    int32_t m_Label;
    DynamicArray<uint8_t*> m_Blocks;
};
