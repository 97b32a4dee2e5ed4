#pragma once
// Writer cachers: a CachedWriter fills their fixed-size blocks and reports the final length. One
// growable byte buffer, and a list of 256-byte blocks that object cloning reads back in place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // The total number of bytes written; true on success.
    virtual bool Finish(size_t length) = 0;
    virtual void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t index) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual size_t GetLength() const = 0;
    // Logs and answers null: memory writers keep no single address for their data.
    virtual uint8_t* GetAddressOfMemory();
};

// Writes into a byte buffer it does not own; the buffer grows by doubling.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheWriter(std::vector<uint8_t>& target);

    // Sets the buffer's size to the length and its capacity to the same.
    bool Finish(size_t length) override;
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    size_t GetLength() const override { return m_Target.size(); }

    int32_t GetLockCount() const { return m_LockCount; }

private:
    std::vector<uint8_t>& m_Target;
    int32_t m_LockCount = 0;
};

// Keeps the bytes in 256-byte blocks that stay where they are, so that a MemoryCacherReadBlocks
// over GetBlocks() reads them back without a copy. Writing again reuses the blocks.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    BlockMemoryCacheWriter();
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Fixes the length and keeps length / 256 + 1 blocks.
    bool Finish(size_t length) override;
    // Never drops blocks: a lock only adds the ones missing up to index.
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kBlockSize; }
    std::string GetSourceName() const override { return "MemoryStream"; }
    size_t GetLength() const override { return m_Length; }

    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void ResizeBlocks(size_t count);

    size_t m_Length = 0;
    int32_t m_LockCount = 0;
    std::vector<uint8_t*> m_Blocks;
};
