/*
 * Serves temporary allocations from one contiguous block by moving a top pointer, with a header
 * before each entry that links it to the one below. Entries may be released out of order: one
 * below the top is only marked, and its space returns once those above it are gone. Requests that
 * do not fit go to the overflow allocator, and their peak decides how far FrameMaintenance
 * enlarges the block while nothing is live. The TLS wrapper forwards to the calling thread's own
 * stack, so a thread must run ThreadInitialize before it can allocate.
 */
#include "Runtime/ObjectModel/Memory/StackAllocator.h"

#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const size_t kEntryHeaderSize = 2 * sizeof(void*);
const size_t kGrowthStep = 1024 * 1024;

// Works for alignments that are not powers of two, but zero would divide by zero. Rounding 100 to
// 16 leaves remainder 4, so 12 is added to give 112.
uintptr_t RoundUp(uintptr_t value, size_t alignment)
{
    const uintptr_t remainder = value % alignment;
    return remainder == 0 ? value : value + (alignment - remainder);
}

// Each thread's own stack allocator; plain thread-local storage, which needs no set-up.
thread_local StackAllocator* t_CurrentStackAllocator = nullptr;
std::atomic<int> g_TLSAllocatorInstances{0};
}

StackAllocator::StackAllocator(size_t blockSize, const char* name) : BaseAllocator(name)
{
    // Without a block the size stays 0 and InBlock rejects every pointer, so all requests take the
    // overflow path.
    m_Block = static_cast<char*>(LowLevelMalloc(blockSize));
    m_BlockSize = m_Block != nullptr ? blockSize : 0;
    SetReserved(m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    LowLevelFree(m_Block);
}

// The header ends exactly where the caller's pointer begins, whatever the alignment, so it is
// found without knowing the padding. Only valid for pointers handed out from the block.
StackAllocator::EntryHeader* StackAllocator::HeaderOf(const void* pointer)
{
    return reinterpret_cast<EntryHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) -
                                          kEntryHeaderSize);
}

bool StackAllocator::InBlock(const void* pointer) const
{
    const char* address = static_cast<const char*>(pointer);
    return m_Block != nullptr && address >= m_Block && address < m_Block + m_BlockSize;
}

bool StackAllocator::HoldsInBlock(const void* pointer) const
{
    // A null top means no entry is live, so no address is held. Otherwise this is a range test,
    // which also accepts addresses inside entries already marked released.
    return pointer != nullptr && (pointer == m_Top || (m_Top != nullptr && InBlock(pointer)));
}

bool StackAllocator::Holds(const void* pointer)
{
    if (HoldsInBlock(pointer))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return pointer != nullptr && overflow != nullptr && overflow->Contains(pointer);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return EngineMemoryManager::Instance().AllocatorForLabel(kMemTempOverflow);
}

void StackAllocator::AddOverflow(size_t bytes)
{
    m_OverflowBytes += bytes;
    if (m_OverflowBytes > m_PeakOverflowBytes)
        m_PeakOverflowBytes = m_OverflowBytes;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    const size_t headerRoom = RoundUp(kEntryHeaderSize, alignment);
    // The next entry starts where the top one's bytes end. With 16-byte headers and alignment, a
    // block at 0x1000 gives a 100-byte entry at 0x1010; it ends at 0x1074, so the next header room
    // starts at 0x1080 and its pointer is 0x1090.
    const char* start = m_Top != nullptr ? m_Top + (HeaderOf(m_Top)->sizeAndReleased >> 1) : m_Block;
    const uintptr_t aligned = RoundUp(reinterpret_cast<uintptr_t>(start), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    // The tests run in this order so that no unsigned subtraction wraps; a huge size simply fails
    // the last one.
    if (m_Block != nullptr && aligned < end && end - aligned >= headerRoom &&
        end - aligned - headerRoom >= size)
    {
        char* pointer = reinterpret_cast<char*>(aligned + headerRoom);
        EntryHeader* header = HeaderOf(pointer);
        header->previousTop = m_Top;
        // Bit 0 is the released flag and the size sits above it: 100 is stored as 200, and as 201
        // once released.
        header->sizeAndReleased = size << 1;
        m_Top = pointer;
        // Alignment padding is left out of the overhead, so Deallocate can subtract the same fixed
        // amount.
        AddRequested(size, kEntryHeaderSize);
        return pointer;
    }
    BaseAllocator* overflow = OverflowAllocator();
    if (overflow == nullptr)
        return nullptr;
    void* pointer = overflow->Allocate(size, RoundMemoryAlignment(alignment));
    if (pointer != nullptr)
        AddOverflow(overflow->GetPtrSize(pointer));
    return pointer;
}

void StackAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (!InBlock(pointer))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (overflow == nullptr)
            return;
        m_OverflowBytes -= overflow->GetPtrSize(pointer);
        overflow->Deallocate(pointer);
        return;
    }
    EntryHeader* header = HeaderOf(pointer);
    RemoveRequested(header->sizeAndReleased >> 1, kEntryHeaderSize);
    if (pointer != m_Top)
    {
        // Entries above still occupy the block, so the top cannot move down yet.
        header->sizeAndReleased |= 1;
        return;
    }
    m_Top = header->previousTop;
    // Skips entries released earlier. With A, B, C stacked, releasing B only marks it; releasing C
    // then drops the top past B to A.
    while (m_Top != nullptr && (HeaderOf(m_Top)->sizeAndReleased & 1) != 0)
        m_Top = HeaderOf(m_Top)->previousTop;
}

void* StackAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (!InBlock(pointer))
    {
        BaseAllocator* overflow = OverflowAllocator();
        if (overflow == nullptr)
            return nullptr;
        const size_t oldSize = overflow->GetPtrSize(pointer);
        void* moved = overflow->Reallocate(pointer, size, RoundMemoryAlignment(alignment));
        if (moved != nullptr)
        {
            // The new size is added before the old one is taken off, so the peak counts both
            // together.
            AddOverflow(overflow->GetPtrSize(moved));
            m_OverflowBytes -= oldSize;
        }
        return moved;
    }
    EntryHeader* header = HeaderOf(pointer);
    const size_t oldSize = header->sizeAndReleased >> 1;
    const bool isTop = pointer == m_Top;
    const bool aligned = reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
    // The top entry can grow in place into the free space above it; a lower one can only keep its
    // size or shrink, as another entry follows it.
    if (aligned && (isTop || size <= oldSize))
    {
        const size_t room = isTop ? static_cast<size_t>(m_Block + m_BlockSize - (m_Top + oldSize)) : 0;
        if (size <= oldSize + room)
        {
            // The header stays where it is, so only the size changes in the accounts, with no
            // overhead.
            header->sizeAndReleased = (size << 1) | (header->sizeAndReleased & 1);
            RemoveRequested(oldSize, 0);
            AddRequested(size, 0);
            return pointer;
        }
    }
    return MoveToNewBlock(pointer, oldSize, size, alignment);
}

bool StackAllocator::Contains(const void* pointer)
{
    return Holds(pointer);
}

size_t StackAllocator::GetPtrSize(const void* pointer) const
{
    return HeaderOf(pointer)->sizeAndReleased >> 1;
}

// Doubles up to 2 MiB, then adds 1 MiB at a time until the old block and the peak overflow fit
// together. A need of 5 MiB goes 2, 3, 4, 5.
size_t StackAllocator::GrownBlockSize(size_t peakOverflow, size_t blockSize)
{
    size_t size = 1;
    while (size < peakOverflow + blockSize)
        size = size <= kGrowthStep ? size * 2 : size + kGrowthStep;
    return size;
}

void StackAllocator::FrameMaintenance(bool)
{
    // The block can be replaced only while no entry points into it and no overflow is outstanding,
    // and only if something overflowed since the last growth.
    if (m_Top != nullptr || m_OverflowBytes != 0 || m_PeakOverflowBytes == 0)
        return;
    const size_t size = GrownBlockSize(m_PeakOverflowBytes, m_BlockSize);
    char* block = static_cast<char*>(LowLevelMalloc(size));
    if (block == nullptr)
        return; // keep the old block; the next idle frame tries again
    m_OverflowBytes = 0;
    m_PeakOverflowBytes = 0;
    LowLevelFree(m_Block);
    m_Block = block;
    m_BlockSize = size;
    SetReserved(size);
}

bool StackAllocator::Resize(size_t size)
{
    char* block = static_cast<char*>(LowLevelRealloc(m_Block, size));
    if (block == nullptr)
        return false;
    m_Block = block;
    m_BlockSize = size;
    // The top and the header links are absolute addresses that a moved block would invalidate, so
    // the stack restarts empty. Callers must not keep entries across a resize.
    m_Top = nullptr;
    SetReserved(size);
    return true;
}

TLSAllocator<StackAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // The current-stack pointer is shared by the whole program, not held per instance. A second
    // instance is reported but still constructed.
    if (g_TLSAllocatorInstances.fetch_add(1) != 0)
        LogEngineMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0,
                         "", 18, kLogModeError);
}

TLSAllocator<StackAllocator>::~TLSAllocator()
{
    g_TLSAllocatorInstances.fetch_sub(1);
}

StackAllocator* TLSAllocator<StackAllocator>::Current()
{
    return t_CurrentStackAllocator;
}

void* TLSAllocator<StackAllocator>::Allocate(size_t size, size_t alignment)
{
    StackAllocator* current = Current();
    return current != nullptr ? current->Allocate(size, alignment) : nullptr;
}

void* TLSAllocator<StackAllocator>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    StackAllocator* current = Current();
    // A null pointer passes through as a fresh allocation; one the stack does not hold is refused
    // before its header is read.
    if (current == nullptr || (pointer != nullptr && !current->Holds(pointer)))
        return nullptr;
    return current->Reallocate(pointer, size, alignment);
}

void TLSAllocator<StackAllocator>::Deallocate(void* pointer)
{
    if (StackAllocator* current = Current())
        current->Deallocate(pointer);
}

bool TLSAllocator<StackAllocator>::TryDeallocate(void* pointer)
{
    StackAllocator* current = Current();
    // Deallocate treats whatever lies outside the block as overflow memory, so ownership has to be
    // settled first. Null is not held and answers false.
    if (current == nullptr || !current->Holds(pointer))
        return false;
    current->Deallocate(pointer);
    return true;
}

bool TLSAllocator<StackAllocator>::Contains(const void* pointer)
{
    StackAllocator* current = Current();
    return current != nullptr && current->Contains(pointer);
}

size_t TLSAllocator<StackAllocator>::GetPtrSize(const void* pointer) const
{
    StackAllocator* current = Current();
    return current != nullptr ? current->GetPtrSize(pointer) : 0;
}

template <class Read> size_t TLSAllocator<StackAllocator>::SumOverSlots(Read read) const
{
    size_t total = 0;
    for (const std::atomic<StackAllocator*>& slot : m_Slots)
        if (StackAllocator* allocator = slot.load())
            total += read(*allocator);
    return total;
}

size_t TLSAllocator<StackAllocator>::GetAllocatedMemorySize() const
{
    return SumOverSlots([](const StackAllocator& allocator) { return allocator.GetAllocatedMemorySize(); });
}

size_t TLSAllocator<StackAllocator>::GetAllocatorSizeTotalUsed() const
{
    return SumOverSlots([](const StackAllocator& allocator)
                        { return allocator.GetAllocatorSizeTotalUsed(); });
}

size_t TLSAllocator<StackAllocator>::GetReservedMemorySize() const
{
    return SumOverSlots([](const StackAllocator& allocator) { return allocator.GetReservedMemorySize(); });
}

void TLSAllocator<StackAllocator>::ThreadInitialize(BaseAllocator* allocator)
{
    StackAllocator* stack = static_cast<StackAllocator*>(allocator);
    t_CurrentStackAllocator = stack;
    for (std::atomic<StackAllocator*>& slot : m_Slots)
    {
        // Reset for each slot, because a failed exchange overwrites it with the slot's occupant.
        // The exchange keeps two starting threads from claiming the same slot.
        StackAllocator* expected = nullptr;
        if (slot.compare_exchange_strong(expected, stack))
            return;
    }
    // All slots taken: still bound, only not listed in the sums.
}

// Unbinds the stack and clears its slot before destroying it, so neither still refers to it
// afterwards. The stack object is freed here too, so it must have been allocated under
// kMemManager.
void TLSAllocator<StackAllocator>::ThreadCleanup()
{
    StackAllocator* stack = t_CurrentStackAllocator;
    t_CurrentStackAllocator = nullptr;
    if (stack == nullptr)
        return;
    for (std::atomic<StackAllocator*>& slot : m_Slots)
    {
        StackAllocator* expected = stack;
        if (slot.compare_exchange_strong(expected, nullptr))
            break;
    }
    stack->~StackAllocator();
    FreeLabelled(stack, kMemManager);
}
