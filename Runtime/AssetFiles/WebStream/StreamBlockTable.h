#pragma once
// The uncompressed body of a memory stream in fixed 102,400-byte blocks. The table of block
// pointers is sized once from the expected body size; the blocks themselves are allocated as bytes
// arrive, so a header that promises far more than is sent costs nothing. The last block holds only
// what the expected size leaves for it: a small body takes a small block. Blocks never move, so
// bytes once stored stay valid until the table is destroyed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr uint32_t kFileStreamBlockSize = 102400;

class StreamBlockTable
{
public:
    StreamBlockTable() = default;
    ~StreamBlockTable();
    StreamBlockTable(const StreamBlockTable&) = delete;
    StreamBlockTable& operator=(const StreamBlockTable&) = delete;

    // Sizes the table for a body of expectedSize bytes: expectedSize / 102,400 + 1 blocks.
    void Create(uint32_t expectedSize);
    bool IsCreated() const { return m_BlockCount != 0; }
    size_t BlockCount() const { return m_BlockCount; }

    // Copies count bytes to body position onwards, allocating the blocks they reach. False (with the
    // console message) when a block cannot be allocated, or when the bytes lie beyond the expected size.
    bool Store(uint32_t position, const uint8_t* data, uint32_t count);

    // Copies body bytes [position, position + count) out; the caller guarantees they are stored.
    void Read(uint32_t position, void* destination, uint32_t count) const;

    // Calls visit(pointer, count) for each stored piece of [begin, end), block by block.
    template <typename Visit> void VisitRange(uint32_t begin, uint32_t end, Visit&& visit) const;

    // The block pointers, for readers over the blocks (null entries for blocks not stored yet).
    uint8_t* const* Blocks() const { return m_Blocks; }
    // The first block, null until a byte was stored.
    const uint8_t* FirstBlock() const { return m_BlockCount == 0 ? nullptr : m_Blocks[0]; }

    // Test seam: the allocation of one block (null means out of memory). Null restores the default.
    using BlockAllocator = uint8_t* (*)(size_t size);
    static void SetBlockAllocatorForTests(BlockAllocator allocator);

private:
    // The bytes block index holds: all but the last are full.
    uint32_t BlockSize(size_t index) const;

    // The block pointers: in the table itself for a body of up to two blocks (every short body),
    // which then takes no allocation of its own, else in m_ManyBlocks.
    static constexpr size_t kFewBlocks = 2;
    uint8_t** m_Blocks = nullptr;
    size_t m_BlockCount = 0;
    uint8_t* m_FewBlocks[kFewBlocks] = {};
    std::vector<uint8_t*> m_ManyBlocks;
    uint32_t m_ExpectedSize = 0;
};

template <typename Visit> void StreamBlockTable::VisitRange(uint32_t begin, uint32_t end, Visit&& visit) const
{
    while (begin < end)
    {
        const uint32_t inBlock = begin % kFileStreamBlockSize;
        const uint32_t count = std::min(kFileStreamBlockSize - inBlock, end - begin);
        visit(m_Blocks[begin / kFileStreamBlockSize] + inBlock, count);
        begin += count;
    }
}
