#pragma once
// The allocators of animation's blob records. Blobs are never freed record by record: a chained
// allocator bumps through blocks of the engine's "Animation" memory and frees them all at once, an
// in-place allocator bumps through a buffer its caller owns, and the engine allocator serves
// records that are freed one by one. None locks: one thread at a time per allocator.

#include "Runtime/ObjectModel/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace corvalt::memory
{
class Allocator
{
public:
    virtual ~Allocator() = default;
    // At least size bytes at a multiple of alignment (a power of two, at most 16), or null.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Null is ignored.
    virtual void Deallocate(void* pointer) = 0;
};

// count default-constructed Ts at their own alignment; null when the allocator is full.
template <class T>
T* NewRecords(Allocator& allocator, size_t count = 1)
{
    void* memory = allocator.Allocate(sizeof(T) * count, alignof(T));
    if (memory == nullptr)
        return nullptr;
    T* first = static_cast<T*>(memory);
    for (size_t i = 0; i < count; ++i)
        new (first + i) T();
    return first;
}

// Engine memory under one label.
class CorvaltAllocator final : public Allocator
{
public:
    explicit CorvaltAllocator(int32_t label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

private:
    int32_t m_Label;
};

class ChainedAllocator final : public Allocator
{
public:
    static constexpr size_t kDefaultBlockSize = 4096;

    explicit ChainedAllocator(size_t defaultBlockSize = kDefaultBlockSize) : m_DefaultBlockSize(defaultBlockSize) {}
    ~ChainedAllocator() override { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Bumps through the current block. A request needs alignment - 1 bytes of slack even when the
    // position is aligned; one that does not fit starts a block of max(default, size) and abandons
    // what was left of the current one.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // Starts a block for a whole blob of known size (exactly size on an empty chain), so that the
    // records allocated next lie together. Size 0, or a failed allocation, changes nothing.
    void Reserve(size_t size);
    // Frees every block.
    void Reset();

    size_t GetBlockCount() const;
    // Capacity of block index in chain order; 0 past the end.
    size_t GetBlockCapacity(size_t index) const;
    // Bytes taken from the engine: capacities plus block overheads.
    size_t GetTotalBlockBytes() const;
    const uint8_t* GetCurrentPosition() const { return m_Position; }

private:
    // Header of each block; the usable data begins at the first 16-byte boundary after it.
    struct Block
    {
        Block* next;
        uint8_t* data;
        size_t capacity;
    };
    static constexpr size_t kBlockOverhead = sizeof(Block) + 15;

    Block* AppendBlock(size_t capacity);

    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    uint8_t* m_Position = nullptr;
    size_t m_DefaultBlockSize;
};

// Bumps through a buffer of the caller's; a request that does not fit answers null and changes nothing.
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size)
        : m_Position(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    size_t GetUsedBytes() const { return size_t(m_Position - m_Start); }

private:
    uint8_t* m_Position;
    uint8_t* m_Start;
    size_t m_Size;
};

// p rounded up to a multiple of alignment (a power of two).
inline uintptr_t AlignAddress(uintptr_t p, size_t alignment)
{
    return (p + (alignment - 1)) & ~uintptr_t(alignment - 1);
}
} // namespace corvalt::memory
