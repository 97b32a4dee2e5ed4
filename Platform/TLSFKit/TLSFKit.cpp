#include "Platform/TLSFKit/TLSFKit.h"

#include "Platform/System/SanitizerBuild.h"

#include <cstdint>
#include <cstring>

// The kit's own reads and writes of headers and links touch memory marked unaddressable for the
// caller's code: they go unchecked (every function of this file, inlined or not, as a Debug build
// inlines nothing).
#if defined(OVRIN_ADDRESS_SANITIZER)
#define TLSF_UNCHECKED __attribute__((no_sanitize("address")))
#else
#define TLSF_UNCHECKED
#endif

namespace TLSF
{
namespace
{
constexpr size_t kAlignmentLog2 = 3;
constexpr size_t kAlign = size_t(1) << kAlignmentLog2;
// Second level: each power-of-two range in 32 linear steps.
constexpr unsigned kSecondLevelLog2 = 5;
constexpr unsigned kSecondLevelCount = 1u << kSecondLevelLog2;
// Sizes below kSmallBlockSize share the first list row, in steps of kAlign.
constexpr unsigned kFirstLevelShift = kSecondLevelLog2 + kAlignmentLog2;
constexpr size_t kSmallBlockSize = size_t(1) << kFirstLevelShift;
// Blocks below 4 GiB.
constexpr unsigned kFirstLevelMax = 32;
constexpr unsigned kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1;
}

// A block: its header, then its payload. previousPhysical is kept for every block, so that a freed
// block finds its neighbour before it without a footer. A free block links its list through its
// payload's first two words.
struct Block
{
    Block* previousPhysical; // null for a pool's first block
    size_t sizeAndFlags;     // payload bytes, a multiple of kAlign; bit 0 set while free
    Block* nextFree;
    Block* previousFree;
};

namespace
{
constexpr size_t kHeaderBytes = offsetof(Block, nextFree);
// The least payload: room for the free-list links.
constexpr size_t kMinimumPayload = sizeof(Block) - kHeaderBytes;
constexpr size_t kFreeBit = 1;
constexpr size_t kLargestPayload = (size_t(1) << kFirstLevelMax) - kAlign;
}

// The record at the start of every pool, linking the pools of one control structure.
struct Pool
{
    Pool* next;
    size_t bytes;
};

struct Control
{
    uint32_t firstLevelBitmap;
    uint32_t secondLevelBitmaps[kFirstLevelCount];
    Block* lists[kFirstLevelCount][kSecondLevelCount];
    Pool* pools;
};

const size_t kControlOverhead = (sizeof(Control) + kAlign - 1) & ~(kAlign - 1);
const size_t kPoolOverhead = sizeof(Pool) + 2 * kHeaderBytes;
const size_t kBlockOverhead = kHeaderBytes;
const size_t kMaxBlockSize = kLargestPayload;
const size_t kAlignment = kAlign;

namespace
{
TLSF_UNCHECKED unsigned FindLastSet(size_t value)
{
    return unsigned(63 - __builtin_clzll(value));
}

TLSF_UNCHECKED unsigned FindFirstSet(uint32_t value)
{
    return unsigned(__builtin_ctz(value));
}

TLSF_UNCHECKED size_t SizeOf(const Block* block)
{
    return block->sizeAndFlags & ~(kAlign - 1);
}

TLSF_UNCHECKED bool IsFree(const Block* block)
{
    return (block->sizeAndFlags & kFreeBit) != 0;
}

TLSF_UNCHECKED void SetSize(Block* block, size_t size)
{
    block->sizeAndFlags = size | (block->sizeAndFlags & kFreeBit);
}

TLSF_UNCHECKED void SetFree(Block* block, bool free)
{
    block->sizeAndFlags = free ? (block->sizeAndFlags | kFreeBit) : (block->sizeAndFlags & ~kFreeBit);
}

TLSF_UNCHECKED char* PayloadOf(Block* block)
{
    return reinterpret_cast<char*>(block) + kHeaderBytes;
}

TLSF_UNCHECKED Block* BlockOf(const void* payload)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(payload)) - kHeaderBytes);
}

// The end marker, a used block of no payload, stops the walk at a pool's end.
TLSF_UNCHECKED Block* NextPhysical(Block* block)
{
    return reinterpret_cast<Block*>(PayloadOf(block) + SizeOf(block));
}

TLSF_UNCHECKED size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// The payload a request takes; 0 when it cannot be held at all.
TLSF_UNCHECKED size_t AdjustedSize(size_t size)
{
    if (size > kLargestPayload)
        return 0;
    const size_t adjusted = RoundUp(size, kAlign);
    return adjusted < kMinimumPayload ? kMinimumPayload : adjusted;
}

// The list a block of this size belongs in.
TLSF_UNCHECKED void ListOf(size_t size, unsigned* firstLevel, unsigned* secondLevel)
{
    if (size < kSmallBlockSize)
    {
        *firstLevel = 0;
        *secondLevel = unsigned(size / (kSmallBlockSize / kSecondLevelCount));
        return;
    }
    const unsigned last = FindLastSet(size);
    *secondLevel = unsigned(size >> (last - kSecondLevelLog2)) ^ kSecondLevelCount;
    *firstLevel = last - (kFirstLevelShift - 1);
}

// The first list whose every block holds size: the size rounded up to its list's next step, so
// that any block found there fits without a search along the list.
TLSF_UNCHECKED void SearchListOf(size_t size, unsigned* firstLevel, unsigned* secondLevel)
{
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (FindLastSet(size) - kSecondLevelLog2)) - 1;
    ListOf(size, firstLevel, secondLevel);
}

TLSF_UNCHECKED void InsertFree(Control* control, Block* block)
{
    unsigned first = 0;
    unsigned second = 0;
    ListOf(SizeOf(block), &first, &second);
    Block* head = control->lists[first][second];
    block->nextFree = head;
    block->previousFree = nullptr;
    if (head != nullptr)
        head->previousFree = block;
    control->lists[first][second] = block;
    control->firstLevelBitmap |= 1u << first;
    control->secondLevelBitmaps[first] |= 1u << second;
    SetFree(block, true);
}

TLSF_UNCHECKED void RemoveFree(Control* control, Block* block)
{
    unsigned first = 0;
    unsigned second = 0;
    ListOf(SizeOf(block), &first, &second);
    if (block->previousFree != nullptr)
        block->previousFree->nextFree = block->nextFree;
    else
        control->lists[first][second] = block->nextFree;
    if (block->nextFree != nullptr)
        block->nextFree->previousFree = block->previousFree;
    if (control->lists[first][second] == nullptr)
    {
        control->secondLevelBitmaps[first] &= ~(1u << second);
        if (control->secondLevelBitmaps[first] == 0)
            control->firstLevelBitmap &= ~(1u << first);
    }
    SetFree(block, false);
}

// A free block at least size long, taken off its list; null when there is none.
TLSF_UNCHECKED Block* TakeFreeBlock(Control* control, size_t size)
{
    unsigned first = 0;
    unsigned second = 0;
    SearchListOf(size, &first, &second);
    if (first >= kFirstLevelCount)
        return nullptr;
    uint32_t secondMap = control->secondLevelBitmaps[first] & (~0u << second);
    if (secondMap == 0)
    {
        const uint32_t firstMap = first + 1 < 32 ? control->firstLevelBitmap & (~0u << (first + 1)) : 0;
        if (firstMap == 0)
            return nullptr;
        first = FindFirstSet(firstMap);
        secondMap = control->secondLevelBitmaps[first];
    }
    Block* block = control->lists[first][FindFirstSet(secondMap)];
    RemoveFree(control, block);
    return block;
}

TLSF_UNCHECKED bool CanSplit(const Block* block, size_t size)
{
    return SizeOf(block) >= size + kHeaderBytes + kMinimumPayload;
}

// Cuts the block to size and answers the rest, a block of its own (neither free nor listed).
TLSF_UNCHECKED Block* SplitOff(Block* block, size_t size)
{
    auto* rest = reinterpret_cast<Block*>(PayloadOf(block) + size);
    rest->sizeAndFlags = SizeOf(block) - size - kHeaderBytes;
    rest->previousPhysical = block;
    NextPhysical(rest)->previousPhysical = rest;
    SetSize(block, size);
    return rest;
}

// Absorbs next, a physical neighbour already off its list, into block.
TLSF_UNCHECKED void Absorb(Block* block, Block* next)
{
    SetSize(block, SizeOf(block) + kHeaderBytes + SizeOf(next));
    NextPhysical(block)->previousPhysical = block;
}

// Merges a block about to be listed as free with its free neighbours; answers the merged block.
TLSF_UNCHECKED Block* MergeWithFreeNeighbours(Control* control, Block* block)
{
    Block* previous = block->previousPhysical;
    if (previous != nullptr && IsFree(previous))
    {
        RemoveFree(control, previous);
        Absorb(previous, block);
        block = previous;
    }
    Block* next = NextPhysical(block);
    if (IsFree(next))
    {
        RemoveFree(control, next);
        Absorb(block, next);
    }
    return block;
}

// Gives the part of a used block beyond size back to the free lists.
TLSF_UNCHECKED void TrimUsed(Control* control, Block* block, size_t size)
{
    if (!CanSplit(block, size))
        return;
    Block* rest = SplitOff(block, size);
    InsertFree(control, MergeWithFreeNeighbours(control, rest));
}

// The payload of a block taken for use; under the sanitizer only the requested bytes are open.
TLSF_UNCHECKED void* HandOut(Control* control, Block* block, size_t adjusted, size_t requested)
{
    TrimUsed(control, block, adjusted);
    void* payload = PayloadOf(block);
    MarkAddressable(payload, requested);
    return payload;
}

TLSF_UNCHECKED bool IsAligned(const void* memory)
{
    return (reinterpret_cast<uintptr_t>(memory) & (kAlign - 1)) == 0;
}
}

TLSF_UNCHECKED Handle Create(void* memory, size_t bytes)
{
    if (memory == nullptr || !IsAligned(memory) || bytes < kControlOverhead)
        return nullptr;
    auto* control = static_cast<Control*>(memory);
    std::memset(static_cast<void*>(control), 0, sizeof(Control));
    MarkUnaddressable(memory, kControlOverhead);
    if (!AddPool(control, static_cast<char*>(memory) + kControlOverhead, bytes - kControlOverhead))
    {
        MarkAddressable(memory, kControlOverhead);
        return nullptr;
    }
    return control;
}

TLSF_UNCHECKED bool AddPool(Handle control, void* memory, size_t bytes)
{
    if (control == nullptr || memory == nullptr || !IsAligned(memory))
        return false;
    bytes &= ~(kAlign - 1);
    if (bytes < kPoolOverhead + kMinimumPayload || bytes - kPoolOverhead > kLargestPayload)
        return false;
    auto* pool = static_cast<Pool*>(memory);
    pool->bytes = bytes;
    pool->next = control->pools;
    control->pools = pool;
    auto* block = reinterpret_cast<Block*>(pool + 1);
    block->previousPhysical = nullptr;
    block->sizeAndFlags = bytes - kPoolOverhead;
    Block* end = NextPhysical(block);
    end->previousPhysical = block;
    end->sizeAndFlags = 0;
    InsertFree(control, block);
    MarkUnaddressable(memory, bytes);
    return true;
}

TLSF_UNCHECKED void Destroy(Handle control)
{
    if (control == nullptr)
        return;
    // The owner may hand the memory to code that checks every access.
    for (Pool* pool = control->pools; pool != nullptr;)
    {
        Pool* next = pool->next;
        MarkAddressable(pool, pool->bytes);
        pool = next;
    }
    MarkAddressable(control, kControlOverhead);
}

TLSF_UNCHECKED void* Malloc(Handle control, size_t size)
{
    const size_t adjusted = AdjustedSize(size);
    if (adjusted == 0)
        return nullptr;
    Block* block = TakeFreeBlock(control, adjusted);
    if (block == nullptr)
        return nullptr;
    return HandOut(control, block, adjusted, size);
}

TLSF_UNCHECKED void* Memalign(Handle control, size_t alignment, size_t size)
{
    if (alignment <= kAlign)
        return Malloc(control, size);
    if (alignment > kLargestPayload || (alignment & (alignment - 1)) != 0)
        return nullptr;
    const size_t adjusted = AdjustedSize(size);
    // Room to move the payload to the alignment and leave a block of its own before it.
    const size_t gapRoom = alignment + kHeaderBytes + kMinimumPayload;
    if (adjusted == 0 || adjusted > kLargestPayload - gapRoom)
        return nullptr;
    Block* block = TakeFreeBlock(control, adjusted + gapRoom);
    if (block == nullptr)
        return nullptr;
    const auto payload = reinterpret_cast<uintptr_t>(PayloadOf(block));
    uintptr_t aligned = RoundUp(payload, alignment);
    // A gap too small for a block of its own moves on by whole steps.
    while (aligned != payload && aligned - payload < kHeaderBytes + kMinimumPayload)
        aligned += alignment;
    if (aligned != payload)
    {
        Block* lead = block;
        block = SplitOff(lead, aligned - payload - kHeaderBytes);
        InsertFree(control, MergeWithFreeNeighbours(control, lead));
    }
    return HandOut(control, block, adjusted, size);
}

TLSF_UNCHECKED void Free(Handle control, void* pointer)
{
    if (pointer == nullptr)
        return;
    Block* block = BlockOf(pointer);
    MarkUnaddressable(pointer, SizeOf(block));
    InsertFree(control, MergeWithFreeNeighbours(control, block));
}

TLSF_UNCHECKED void* Realloc(Handle control, void* pointer, size_t size)
{
    if (pointer == nullptr)
        return Malloc(control, size);
    const size_t adjusted = AdjustedSize(size);
    if (adjusted == 0)
        return nullptr;
    Block* block = BlockOf(pointer);
    const size_t current = SizeOf(block);
    Block* next = NextPhysical(block);
    const size_t withNext = IsFree(next) ? current + kHeaderBytes + SizeOf(next) : current;
    if (adjusted > withNext)
    {
        void* moved = Malloc(control, size);
        if (moved == nullptr)
            return nullptr;
        // The whole old payload may be read: the caller's bytes are somewhere in it.
        MarkAddressable(pointer, current);
        std::memcpy(moved, pointer, current < size ? current : size);
        Free(control, pointer);
        return moved;
    }
    if (adjusted > current)
    {
        RemoveFree(control, next);
        Absorb(block, next);
    }
    MarkUnaddressable(pointer, SizeOf(block));
    return HandOut(control, block, adjusted, size);
}

TLSF_UNCHECKED size_t BlockSize(const void* pointer)
{
    return pointer != nullptr ? SizeOf(BlockOf(pointer)) : 0;
}

TLSF_UNCHECKED int Check(Handle control)
{
    int faults = 0;
    for (unsigned first = 0; first < kFirstLevelCount; ++first)
    {
        const bool firstSet = (control->firstLevelBitmap & (1u << first)) != 0;
        faults += firstSet != (control->secondLevelBitmaps[first] != 0);
        for (unsigned second = 0; second < kSecondLevelCount; ++second)
        {
            Block* head = control->lists[first][second];
            faults += ((control->secondLevelBitmaps[first] & (1u << second)) != 0) != (head != nullptr);
            for (Block* block = head; block != nullptr; block = block->nextFree)
            {
                unsigned listFirst = 0;
                unsigned listSecond = 0;
                ListOf(SizeOf(block), &listFirst, &listSecond);
                faults += !IsFree(block) || listFirst != first || listSecond != second;
                faults += block->nextFree != nullptr && block->nextFree->previousFree != block;
            }
        }
    }
    for (Pool* pool = control->pools; pool != nullptr; pool = pool->next)
    {
        Block* previous = nullptr;
        for (auto* block = reinterpret_cast<Block*>(pool + 1);; block = NextPhysical(block))
        {
            faults += block->previousPhysical != previous;
            // Free neighbours are always merged.
            faults += previous != nullptr && IsFree(previous) && IsFree(block);
            if (SizeOf(block) == 0)
            {
                faults += reinterpret_cast<char*>(block) + kHeaderBytes !=
                          reinterpret_cast<char*>(pool) + pool->bytes;
                break;
            }
            previous = block;
        }
    }
    return faults;
}

TLSF_UNCHECKED void Walk(Handle control, Walker walker, void* user)
{
    for (Pool* pool = control->pools; pool != nullptr; pool = pool->next)
        for (auto* block = reinterpret_cast<Block*>(pool + 1); SizeOf(block) != 0;
             block = NextPhysical(block))
            walker(PayloadOf(block), SizeOf(block), !IsFree(block), user);
}
}
