#pragma once
// The byte stream through which one writer thread hands device commands to one reader thread.
// Both sides take items with the same alignment rule from the same sizes, so item boundaries agree
// without framing. The data area is a ring: an item that does not fit before the end starts the
// next lap at offset 0 on both sides. A side that catches up with the other blocks until the other
// publishes. The same record is also a growable unsynchronised recording buffer and a read-only
// view over finished data.
//
// Rule for both sides: an item is filled (writer) or finished with (reader, up to the last
// MarkReadBoundary) before the next item is taken, because a side about to block publishes what it
// has so far, so that two blocked sides can never wait on each other's unpublished progress.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Mutex;
class Semaphore;

enum RingMode : int32_t
{
    kRingThreaded = 0,       // owned, fixed size, mutex and two semaphores
    kRingUnsynchronised = 1, // not owned, never overflows (a view over finished data)
    kRingGrowable = 2,       // owned, grows, never wraps, one thread
    kRingShared = 3,         // cursors and data in caller memory, synchronised as Threaded
};

struct RingCursor
{
    uint32_t pos;          // first byte not yet used by this side
    uint32_t limit;        // how far this side may go without consulting the other
    uint32_t lap;          // times this side has wrapped to offset 0
    uint32_t publishedPos; // what the other side may rely on
    uint32_t publishedLap;
};
static_assert(sizeof(RingCursor) == 20, "shared memory holds two cursor blocks of five words");

class CommandRingBuffer
{
public:
    static constexpr uint32_t kDefaultGrowBlock = 8192;
    static constexpr uint32_t kSharedHeaderSize = 2 * sizeof(RingCursor);
    static constexpr uint32_t kChunkMarker = 1234;
    static constexpr uint32_t kDataChunkSize = 4096;
    static constexpr uint32_t kItemAlignment = 4;
    // What one chunk of a WriteData block takes: the chunk and its marker, and before the first
    // chunk the block's length word.
    static constexpr uint32_t kLargestChunkItem = kDataChunkSize + 2 * sizeof(uint32_t);

    CommandRingBuffer();
    ~CommandRingBuffer();
    CommandRingBuffer(const CommandRingBuffer&) = delete;
    CommandRingBuffer& operator=(const CommandRingBuffer&) = delete;

    // size 0 (the Growable form) allocates nothing until the first item.
    void CreateStorage(RingMode mode, uint32_t size);
    // memory holds the read cursor, the write cursor and then the data area; it is never freed.
    // False (and nothing set up) when totalSize leaves no data area.
    bool CreateShared(RingMode mode, uint32_t totalSize, void* memory);
    // A read-only view of finished data: every item up to size can be read, none beyond.
    void InitOverMemory(const void* memory, uint32_t size);
    void ResetCursors();
    void DestroyStorage();

    // Bytes recorded so far for a Growable buffer; the capacity otherwise.
    uint32_t CurrentSize() const;
    void* GetBuffer() const { return m_Buffer; }
    RingMode GetMode() const { return m_Mode; }

    // Writer side. Null when the item is refused: one that can never fit a fixed-size buffer
    // (send such payloads with WriteData), or one past the end of an unsynchronised buffer.
    // Inline, as the device's command writers and readers take an item per command: only a full
    // lap or a side catching up with the other leaves for the out-of-line path.
    void* GetWriteDataPointer(uint32_t length, uint32_t alignment)
    {
        RingCursor& cursor = *m_WriteCursor;
        const uint64_t start = AlignUp(cursor.pos, alignment);
        const uint64_t end = start + length;
        if (end > cursor.limit) [[unlikely]]
            return TakeWriteItemPastLimit(start, end);
        cursor.pos = static_cast<uint32_t>(end);
        return m_Buffer + start;
    }
    void WriteSubmitData();
    // A block of any length as length word, then per chunk the bytes padded to alignment and the
    // marker, each chunk published on its own so the reader can drain it while the next is written.
    bool WriteData(const void* data, uint32_t length, uint32_t alignment = kItemAlignment,
                   uint32_t chunkSize = kDataChunkSize);
    template <class T> bool WriteValue(const T& value)
    {
        void* item = GetWriteDataPointer(sizeof(T), kItemAlignment);
        if (item == nullptr)
            return false;
        memcpy(item, &value, sizeof(T));
        return true;
    }
    void SignalReader();

    // Reader side. Null when the item cannot exist: past the end of a view, or larger than the
    // capacity; the stream is then unusable.
    const void* GetReadDataPointer(uint32_t length, uint32_t alignment)
    {
        RingCursor& cursor = *m_ReadCursor;
        const uint64_t start = AlignUp(cursor.pos, alignment);
        const uint64_t end = start + length;
        if (end > cursor.limit) [[unlikely]]
            return TakeReadItemPastLimit(start, end);
        cursor.pos = static_cast<uint32_t>(end);
        return m_Buffer + start;
    }
    void ReadReleaseSegment();
    // Reads a block written by WriteData into destination (null discards it). False when the block
    // is not what the stream should hold there (length word or a marker differs, an item missing).
    bool ReadData(void* destination, uint32_t length, uint32_t alignment = kItemAlignment,
                  uint32_t chunkSize = kDataChunkSize);
    template <class T> bool ReadValue(T& value)
    {
        const void* item = GetReadDataPointer(sizeof(T), kItemAlignment);
        if (item == nullptr)
            return false;
        memcpy(&value, item, sizeof(T));
        return true;
    }
    // Items taken before this point are no longer used: a reader about to block may publish them.
    void MarkReadBoundary()
    {
        m_ReadBoundaryPos = m_ReadCursor->pos;
        m_ReadBoundaryLap = m_ReadCursor->lap;
    }
    // For a reader that can no longer read the stream as items but must not leave the writer
    // blocked: hands back everything the writer has published, waiting while there is nothing new.
    // False once StopDiscarding was called (or for a buffer without a second thread).
    bool DiscardPublished();
    // Ends the reader's DiscardPublished from another thread.
    void StopDiscarding();
    void SignalWriter();

    // Seconds each side has spent blocked; each total is read and reset by its own side.
    double GetReaderWaitSeconds() const { return m_ReaderWaitSeconds; }
    void ResetReaderWaitSeconds() { m_ReaderWaitSeconds = 0.0; }
    double GetWriterWaitSeconds() const { return m_WriterWaitSeconds; }
    void ResetWriterWaitSeconds() { m_WriterWaitSeconds = 0.0; }

    const RingCursor& ReadCursor() const { return *m_ReadCursor; }
    const RingCursor& WriteCursor() const { return *m_WriteCursor; }

    static uint64_t AlignUp(uint64_t value, uint32_t alignment)
    {
        if (alignment <= 1)
            return value;
        return (value + alignment - 1) / alignment * alignment;
    }

private:
    void* TakeWriteItemPastLimit(uint64_t start, uint64_t end);
    const void* TakeReadItemPastLimit(uint64_t start, uint64_t end);
    bool IsSynchronised() const { return m_Mode == kRingThreaded || m_Mode == kRingShared; }
    void CreateSynchronisation();
    void ZeroCursors();
    bool HandleWriteOverflow(uint64_t& start, uint64_t& end);
    bool HandleReadOverflow(uint64_t& start, uint64_t& end);
    void Publish(RingCursor& cursor, uint32_t pos, uint32_t lap);

    RingMode m_Mode = kRingUnsynchronised;
    uint8_t* m_Buffer = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_GrowBlock = kDefaultGrowBlock;
    RingCursor* m_ReadCursor = nullptr;
    RingCursor* m_WriteCursor = nullptr;
    // Each side writes its own cursor at every item: on one cache line the two sides would take
    // the line from each other at every item.
    struct alignas(64) SideCursor
    {
        RingCursor cursor;
    };
    SideCursor m_EmbeddedCursors[2] = {};
    Mutex* m_Mutex = nullptr;
    Semaphore* m_WriterSemaphore = nullptr;
    Semaphore* m_ReaderSemaphore = nullptr;
    int32_t m_WriterWaiting = 0;
    int32_t m_ReaderWaiting = 0;
    std::atomic<bool> m_StopDiscarding{false};
    double m_ReaderWaitSeconds = 0.0;
    double m_WriterWaitSeconds = 0.0;
    bool m_OwnsData = false;
    // The reader's position as of its last MarkReadBoundary (or release).
    uint32_t m_ReadBoundaryPos = 0;
    uint32_t m_ReadBoundaryLap = 0;
};
