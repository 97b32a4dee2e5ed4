#pragma once
// The growable-buffer writer cacher; the interface and the block writer are the object model's
// (BlockMemoryCacheWriter.h).

#include "Runtime/ObjectModel/GameObjects/BlockMemoryCacheWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes into a byte buffer it does not own; the buffer grows by doubling.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr int32_t kBlockSize = 256;

    // With keepCapacity the buffer keeps the capacity it grew to when the writing completes.
    explicit MemoryCacheWriter(std::vector<uint8_t>& target, bool keepCapacity = false);

    // Sets the buffer's size to the length and, unless it keeps its capacity, its capacity to the same.
    bool CompleteWriting(uint32_t size) override;
    int32_t LockCacheBlock(int32_t index, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    // Grows the buffer as the locks would, copying the bytes in without zeroing them first.
    void WriteWholeBlocks(int32_t first, int32_t count, const uint8_t* source) override;
    int32_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    int32_t GetFileLength() const override { return static_cast<int32_t>(m_Target.size()); }

    int32_t GetLockCount() const { return m_LockCount; }

private:
    std::vector<uint8_t>& m_Target;
    int32_t m_LockCount = 0;
    bool m_KeepCapacity = false;
};
