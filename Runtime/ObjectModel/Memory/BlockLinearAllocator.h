#pragma once
// Memory handed out by advancing a cursor through a chain of blocks and given back all at once
// (remote-call arguments, per-frame terrain data). Not synchronised: one user at a time.

#include <cstddef>
#include <cstdint>

class BlockLinearAllocator
{
public:
    // Blocks are at least blockSize bytes, allocated under label.
    BlockLinearAllocator(size_t blockSize, int32_t label);
    ~BlockLinearAllocator();
    BlockLinearAllocator(const BlockLinearAllocator&) = delete;
    BlockLinearAllocator& operator=(const BlockLinearAllocator&) = delete;

    // Null only when memory is exhausted (reported by the memory manager).
    void* Allocate(size_t size, size_t alignment);
    // freeAll frees every block; otherwise the first block stays, its cursor rewound.
    void Reset(bool freeAll);

    int GetBlockCount() const;
    // Bytes used in the last block, for callers that watch their growth.
    size_t GetLastBlockUsed() const;

private:
    struct Link
    {
        Link* next;
        Link* previous;
    };
    struct Block
    {
        Link link; // first: the list walks blocks through their links
        char* start;
        char* cursor;
        size_t size;
        int32_t label;
    };
    Block* AddBlock(size_t size);
    Block* LastBlock() const;
    void FreeBlock(Block* block);

    Link m_Blocks; // sentinel of a circular list
    size_t m_BlockSize;
    int32_t m_Label;
};
