#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Semaphore.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>

// Helgrind knows locks but not the fences that order the ring's bytes before its cursors: these
// name the hand-over (no-ops outside valgrind).
#if __has_include(<valgrind/helgrind.h>)
#include <valgrind/helgrind.h>
#else
#define ANNOTATE_HAPPENS_BEFORE(address)
#define ANNOTATE_HAPPENS_AFTER(address)
#endif

namespace
{
// On cache lines: an item of whole lines moves between the threads' caches as few lines as it takes.
const size_t kDataAlignment = 64;

// Cursor words live in memory that may be the caller's, so they are plain words reached atomically.
uint32_t LoadShared(const uint32_t& word)
{
    return std::atomic_ref<const uint32_t>(word).load();
}

// A release store: the bytes written before it reach the other side with it.
void StoreShared(uint32_t& word, uint32_t value)
{
    std::atomic_ref<uint32_t>(word).store(value, std::memory_order_release);
}

// How far a side may go, from the other side's published pair: the whole lap when the other side
// is one lap ahead (reader) or on the same lap (writer), up to its position when they are one lap
// apart the other way round, nothing otherwise.
uint32_t WriterLimit(uint32_t size, uint32_t writerLap, uint32_t readerPos, uint32_t readerLap)
{
    if (readerLap == writerLap)
        return size;
    if (writerLap - readerLap == 1)
        return readerPos;
    return 0;
}

uint32_t ReaderLimit(uint32_t size, uint32_t readerLap, uint32_t writerPos, uint32_t writerLap)
{
    if (writerLap == readerLap)
        return writerPos;
    if (writerLap - readerLap == 1)
        return size;
    return 0;
}

void Signal(int32_t& waiting, Semaphore* semaphore)
{
    // What this side published is ordered before its look at the flag, as the other side sets the
    // flag before it looks at the published words again: one of the two sees the other. One fence
    // here, where a publish is followed by a signal, instead of full barriers at every store.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Read first: a compare-exchange takes the line from the other side even when nobody waits.
    std::atomic_ref<int32_t> flag(waiting);
    int32_t expected = 1;
    if (flag.load() == 1 && flag.compare_exchange_strong(expected, 0))
        semaphore->Signal();
}


void WaitTimed(Semaphore* semaphore, double& total)
{
    const double start = GetMachTimeSeconds();
    semaphore->WaitOrAbort();
    total += GetMachTimeSeconds() - start;
}
} // namespace

CommandRingBuffer::CommandRingBuffer() = default;

CommandRingBuffer::~CommandRingBuffer()
{
    DestroyStorage();
}

void CommandRingBuffer::CreateSynchronisation()
{
    m_Mutex = OVRIN_NEW(Mutex, kMemGfxThread)();
    m_WriterSemaphore = OVRIN_NEW(Semaphore, kMemGfxThread)();
    m_ReaderSemaphore = OVRIN_NEW(Semaphore, kMemGfxThread)();
}

void CommandRingBuffer::ZeroCursors()
{
    memset(m_ReadCursor, 0, sizeof(RingCursor));
    memset(m_WriteCursor, 0, sizeof(RingCursor));
    m_WriteCursor->limit = m_Size;
    m_ReadBoundaryPos = 0;
    m_ReadBoundaryLap = 0;
}

void CommandRingBuffer::CreateStorage(RingMode mode, uint32_t size)
{
    DestroyStorage();
    m_ReadCursor = &m_EmbeddedCursors[0].cursor;
    m_WriteCursor = &m_EmbeddedCursors[1].cursor;
    m_Mode = mode;
    if (size != 0)
        m_Buffer = static_cast<uint8_t*>(OVRIN_MALLOC_ALIGNED(kMemGfxThread, size, kDataAlignment));
    m_OwnsData = true;
    m_Size = size;
    ZeroCursors();
    if (IsSynchronised())
        CreateSynchronisation();
}

bool CommandRingBuffer::CreateShared(RingMode mode, uint32_t totalSize, void* memory)
{
    DestroyStorage();
    if (memory == nullptr || totalSize <= kSharedHeaderSize)
    {
        ErrorStringFormat("Shared command buffer of %u bytes has no room for data", totalSize);
        return false;
    }
    uint8_t* bytes = static_cast<uint8_t*>(memory);
    m_Mode = mode;
    m_ReadCursor = reinterpret_cast<RingCursor*>(bytes);
    m_WriteCursor = reinterpret_cast<RingCursor*>(bytes + sizeof(RingCursor));
    m_Buffer = bytes + kSharedHeaderSize;
    m_Size = totalSize - kSharedHeaderSize;
    m_OwnsData = false;
    ZeroCursors();
    // A shared buffer fills and empties like a threaded one, so it blocks and wakes the same way.
    if (IsSynchronised())
        CreateSynchronisation();
    return true;
}

void CommandRingBuffer::InitOverMemory(const void* memory, uint32_t size)
{
    DestroyStorage();
    m_Mode = kRingUnsynchronised;
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(memory));
    m_Size = size;
    m_OwnsData = false;
    m_ReadCursor = &m_EmbeddedCursors[0].cursor;
    m_WriteCursor = &m_EmbeddedCursors[1].cursor;
    ZeroCursors();
    m_ReadCursor->limit = size;
}

void CommandRingBuffer::ResetCursors()
{
    if (m_ReadCursor != nullptr)
        ZeroCursors();
}

void CommandRingBuffer::DestroyStorage()
{
    if (m_Buffer == nullptr && m_ReadCursor == nullptr)
        return;
    if (m_OwnsData && m_Buffer != nullptr)
        OVRIN_FREE(kMemGfxThread, m_Buffer);
    if (m_Mutex != nullptr)
    {
        OVRIN_DELETE(m_Mutex, kMemGfxThread);
        OVRIN_DELETE(m_WriterSemaphore, kMemGfxThread);
        OVRIN_DELETE(m_ReaderSemaphore, kMemGfxThread);
    }
    m_Mode = kRingUnsynchronised;
    m_Buffer = nullptr;
    m_Size = 0;
    m_GrowBlock = kDefaultGrowBlock;
    m_ReadCursor = nullptr;
    m_WriteCursor = nullptr;
    memset(m_EmbeddedCursors, 0, sizeof(m_EmbeddedCursors));
    m_Mutex = nullptr;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterWaiting = 0;
    m_ReaderWaiting = 0;
    m_ReaderWaitSeconds = 0.0;
    m_WriterWaitSeconds = 0.0;
    m_OwnsData = false;
    m_ReadBoundaryPos = 0;
    m_ReadBoundaryLap = 0;
    m_StopDiscarding.store(false);
}

uint32_t CommandRingBuffer::CurrentSize() const
{
    if (m_Mode == kRingGrowable)
        return m_WriteCursor != nullptr ? m_WriteCursor->pos : 0;
    return m_Size;
}

void CommandRingBuffer::Publish(RingCursor& cursor, uint32_t pos, uint32_t lap)
{
    ANNOTATE_HAPPENS_BEFORE(&cursor);
    if (cursor.publishedLap == lap || m_Mutex == nullptr)
    {
        StoreShared(cursor.publishedPos, pos);
        StoreShared(cursor.publishedLap, lap);
    }
    else
    {
        // The other side reads the pair under the mutex: a new lap and its position change together.
        MutexLock lock(*m_Mutex);
        StoreShared(cursor.publishedPos, pos);
        StoreShared(cursor.publishedLap, lap);
    }
}

void* CommandRingBuffer::TakeWriteItemPastLimit(uint64_t start, uint64_t end)
{
    if (!HandleWriteOverflow(start, end))
        return nullptr;
    m_WriteCursor->pos = static_cast<uint32_t>(end);
    return m_Buffer + start;
}

const void* CommandRingBuffer::TakeReadItemPastLimit(uint64_t start, uint64_t end)
{
    if (!HandleReadOverflow(start, end))
        return nullptr;
    m_ReadCursor->pos = static_cast<uint32_t>(end);
    return m_Buffer + start;
}

void CommandRingBuffer::WriteSubmitData()
{
    Publish(*m_WriteCursor, m_WriteCursor->pos, m_WriteCursor->lap);
    SignalReader();
}

void CommandRingBuffer::SignalReader()
{
    if (m_ReaderSemaphore != nullptr)
        Signal(m_ReaderWaiting, m_ReaderSemaphore);
}

void CommandRingBuffer::SignalWriter()
{
    if (m_WriterSemaphore != nullptr)
        Signal(m_WriterWaiting, m_WriterSemaphore);
}

bool CommandRingBuffer::HandleWriteOverflow(uint64_t& start, uint64_t& end)
{
    RingCursor& cursor = *m_WriteCursor;
    if (m_Mode == kRingGrowable)
    {
        // Alignment padding past the old end can leave the item beyond size plus its length.
        const uint64_t grown = std::max(uint64_t(m_Size) + std::max<uint64_t>(end - start, m_GrowBlock), end);
        if (grown > UINT32_MAX)
        {
            ErrorStringFormat("Command buffer cannot grow past %u bytes", m_Size);
            return false;
        }
        m_Buffer = static_cast<uint8_t*>(ReallocLabelled(m_Buffer, static_cast<size_t>(grown), kDataAlignment,
                                                         kMemGfxThread, kAllocateOptionNone, __FILE__, __LINE__));
        m_Size = static_cast<uint32_t>(grown);
        cursor.limit = m_Size;
        return true;
    }
    if (!IsSynchronised())
    {
        ErrorStringFormat("Command buffer item of %llu bytes passes its end (%u bytes)",
                          static_cast<unsigned long long>(end - start), m_Size);
        return false;
    }
    if (end - start > m_Size)
    {
        // It could never fit and would wait for ever; large payloads go through WriteData.
        ErrorStringFormat("Command buffer item of %llu bytes exceeds its capacity of %u bytes",
                          static_cast<unsigned long long>(end - start), m_Size);
        return false;
    }

    m_Mutex->Lock();
    // What the reader may take if this writer blocks: everything before this item, on the lap it
    // was written in (published as the next lap, it would put a reader two laps behind).
    const uint32_t filledPos = cursor.pos;
    const uint32_t filledLap = cursor.lap;
    if (end > m_Size)
    {
        end -= start;
        start = 0;
        cursor.pos = 0;
        cursor.lap += 1;
    }
    const RingCursor& reader = *m_ReadCursor;
    for (;;)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const uint32_t readerPos = LoadShared(reader.publishedPos);
        const uint32_t readerLap = LoadShared(reader.publishedLap);
        ANNOTATE_HAPPENS_AFTER(&reader);
        cursor.limit = WriterLimit(m_Size, cursor.lap, readerPos, readerLap);
        if (end <= cursor.limit)
            break;
        // Everything before this item is filled: publish it, so that a reader waiting for it
        // cannot be what this writer waits for.
        if (filledPos != cursor.publishedPos || filledLap != cursor.publishedLap)
            Publish(cursor, filledPos, filledLap);
        std::atomic_ref<int32_t>(m_WriterWaiting).fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        if (LoadShared(reader.publishedPos) != readerPos || LoadShared(reader.publishedLap) != readerLap)
            SignalWriter();
        SignalReader();
        WaitTimed(m_WriterSemaphore, m_WriterWaitSeconds);
        m_Mutex->Lock();
    }
    m_Mutex->Unlock();
    return true;
}

void CommandRingBuffer::ReadReleaseSegment()
{
    MarkReadBoundary();
    Publish(*m_ReadCursor, m_ReadCursor->pos, m_ReadCursor->lap);
    SignalWriter();
}

bool CommandRingBuffer::HandleReadOverflow(uint64_t& start, uint64_t& end)
{
    RingCursor& cursor = *m_ReadCursor;
    if (!IsSynchronised())
    {
        // A recording is read only as far as it was written, a view only to its end.
        const uint32_t limit = m_Mode == kRingGrowable ? m_WriteCursor->pos : m_Size;
        if (end <= limit)
        {
            cursor.limit = limit;
            return true;
        }
        ErrorStringFormat("Command stream read of %llu bytes passes its end (%u bytes)",
                          static_cast<unsigned long long>(end - start), limit);
        return false;
    }
    if (end - start > m_Size)
    {
        ErrorStringFormat("Command stream read of %llu bytes exceeds its capacity of %u bytes",
                          static_cast<unsigned long long>(end - start), m_Size);
        return false;
    }

    m_Mutex->Lock();
    if (end > m_Size)
    {
        // The skipped tail is free: when every item before it is finished with, so is the lap.
        const bool lapFinished = m_ReadBoundaryPos == cursor.pos && m_ReadBoundaryLap == cursor.lap;
        end -= start;
        start = 0;
        cursor.pos = 0;
        cursor.lap += 1;
        if (lapFinished)
            MarkReadBoundary();
    }
    const RingCursor& writer = *m_WriteCursor;
    for (;;)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const uint32_t writerPos = LoadShared(writer.publishedPos);
        const uint32_t writerLap = LoadShared(writer.publishedLap);
        ANNOTATE_HAPPENS_AFTER(&writer);
        cursor.limit = ReaderLimit(m_Size, cursor.lap, writerPos, writerLap);
        if (end <= cursor.limit)
            break;
        // Items before the boundary are finished with: hand their room back before blocking.
        if (m_ReadBoundaryPos != cursor.publishedPos || m_ReadBoundaryLap != cursor.publishedLap)
            Publish(cursor, m_ReadBoundaryPos, m_ReadBoundaryLap);
        std::atomic_ref<int32_t>(m_ReaderWaiting).fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        if (LoadShared(writer.publishedPos) != writerPos || LoadShared(writer.publishedLap) != writerLap)
            SignalReader();
        SignalWriter();
        WaitTimed(m_ReaderSemaphore, m_ReaderWaitSeconds);
        m_Mutex->Lock();
    }
    m_Mutex->Unlock();
    return true;
}

bool CommandRingBuffer::DiscardPublished()
{
    if (!IsSynchronised())
        return false;
    RingCursor& cursor = *m_ReadCursor;
    const RingCursor& writer = *m_WriteCursor;
    m_Mutex->Lock();
    for (;;)
    {
        if (m_StopDiscarding.load())
        {
            m_Mutex->Unlock();
            return false;
        }
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const uint32_t writerPos = LoadShared(writer.publishedPos);
        const uint32_t writerLap = LoadShared(writer.publishedLap);
        ANNOTATE_HAPPENS_AFTER(&writer);
        // The reader follows the writer's lap and claims all of it, so that the writer never waits
        // on it, even for an item of the whole capacity; limit keeps the writer position last seen.
        if (writerPos != cursor.limit || writerLap != cursor.lap || cursor.pos != m_Size)
        {
            cursor.pos = m_Size;
            cursor.lap = writerLap;
            cursor.limit = writerPos;
            m_Mutex->Unlock();
            ReadReleaseSegment();
            return true;
        }
        // Announced before the last look, as a blocking read does, so neither a publish nor a stop
        // can slip between the look and the wait.
        std::atomic_ref<int32_t>(m_ReaderWaiting).fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        if (LoadShared(writer.publishedPos) != writerPos || LoadShared(writer.publishedLap) != writerLap ||
            m_StopDiscarding.load())
            SignalReader();
        SignalWriter();
        WaitTimed(m_ReaderSemaphore, m_ReaderWaitSeconds);
        m_Mutex->Lock();
    }
}

void CommandRingBuffer::StopDiscarding()
{
    m_StopDiscarding.store(true);
    SignalReader();
}

bool CommandRingBuffer::WriteData(const void* data, uint32_t length, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0 || !WriteValue(length))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t offset = 0; offset < length; offset += chunkSize)
    {
        const uint32_t count = std::min(length - offset, chunkSize);
        void* chunk = GetWriteDataPointer(static_cast<uint32_t>(AlignUp(count, alignment)), alignment);
        if (chunk == nullptr)
            return false;
        memcpy(chunk, bytes + offset, count);
        if (!WriteValue(kChunkMarker))
            return false;
        WriteSubmitData();
        if (length - offset <= chunkSize)
            break;
    }
    WriteSubmitData();
    return true;
}

bool CommandRingBuffer::ReadData(void* destination, uint32_t length, uint32_t alignment, uint32_t chunkSize)
{
    uint32_t written = 0;
    if (chunkSize == 0 || !ReadValue(written) || written != length)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    for (uint32_t offset = 0; offset < length; offset += chunkSize)
    {
        const uint32_t count = std::min(length - offset, chunkSize);
        const void* chunk = GetReadDataPointer(static_cast<uint32_t>(AlignUp(count, alignment)), alignment);
        if (chunk == nullptr)
            return false;
        if (bytes != nullptr)
            memcpy(bytes + offset, chunk, count);
        uint32_t marker = 0;
        if (!ReadValue(marker) || marker != kChunkMarker)
            return false;
        ReadReleaseSegment();
        if (length - offset <= chunkSize)
            break;
    }
    return true;
}
