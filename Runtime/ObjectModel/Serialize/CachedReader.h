#pragma once
// Reads one object's bytes through a reader cacher, one locked block at a time. The current block
// is a pointer pair, so reading a value is a compare, a copy and an advance; block crossings, bulk
// reads and errors go out of line. Every block is clamped to the object's byte range: a read
// outside it, or past the stream, marks the reader corrupt, logs once per violated bound and from
// then on yields zeros.

#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/ResourceImage.h"
#include "Platform/System/CountBound.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// One block of a stream kept locked while the objects stored one after another in it are read:
// a reader that starts in it borrows it instead of locking and finding it anew for every object.
// It moves to another block only while no reader borrows it, so a borrowed block stays locked.
class HeldCacheBlock
{
public:
    HeldCacheBlock() = default;
    HeldCacheBlock(const HeldCacheBlock&) = delete;
    HeldCacheBlock& operator=(const HeldCacheBlock&) = delete;
    ~HeldCacheBlock() { Release(); }

    // Lets go of the block; no reader may borrow it then.
    void Release();
    // The stream's bytes [start, start + size) when the block holds them all; else null. They stay
    // in place until the block moves, which only a reader attached through it can make it do.
    const uint8_t* BytesAt(size_t start, size_t size) const
    {
        if (m_Index < 0 || start < m_Start)
            return nullptr;
        const size_t offset = start - m_Start;
        const size_t held = size_t(m_End - m_Begin);
        if (offset > held || size > held - offset || start + size > m_StreamLength)
            return nullptr;
        return m_Begin + offset;
    }

private:
    friend class CachedReader;

    CacheReaderBase* m_Cacher = nullptr;
    int64_t m_Index = -1;
    size_t m_Start = 0; // of block m_Index in the stream
    const uint8_t* m_Begin = nullptr;
    const uint8_t* m_End = nullptr;
    size_t m_BlockSize = 0;
    size_t m_StreamLength = 0;
    const uint8_t* m_Stream = nullptr; // the cacher's contiguous stream, if it is one
    int32_t m_Borrowers = 0;
};

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;
    ~CachedReader() { ReleaseCurrentBlock(); }

    // Attaches to [start, start + size) of the cacher and positions at start. With held, the start's
    // block is borrowed from it (held moves there first when nobody borrows it).
    void InitRead(CacheReaderBase& cacher, size_t start, size_t size, HeldCacheBlock* held = nullptr);
    // Releases the block; answers the absolute position reached.
    size_t End()
    {
        const size_t position = GetPosition();
        if (!IsWithinStreamAndRange(position))
            CheckBounds(position, 0);
        ReleaseCurrentBlock();
        return position;
    }

    // Moves to an absolute position; out of range marks corrupt and does not move.
    void SetPosition(size_t position);
    size_t GetPosition() const
    {
        if (m_BlockIndex < 0)
            return 0;
        return size_t(m_BlockIndex) * m_BlockSize + size_t(m_Position - m_BlockBegin);
    }
    // Bytes from the current position to the end of the object's range (0 past it).
    size_t GetBytesLeftInRange() const
    {
        const size_t position = GetPosition();
        return position < m_RangeEnd ? m_RangeEnd - position : 0;
    }

    template <class T>
    void ReadValue(T& value);
    // A run of at most one block size.
    void Read(void* destination, size_t size);
    // Copies size bytes when the current block holds them all; false, and nothing read, otherwise
    // (a corrupt reader's block holds nothing).
    bool ReadWithinBlock(void* destination, size_t size)
    {
        const uint8_t* bytes = TakeWithinBlock(size);
        if (bytes != nullptr)
            std::memcpy(destination, bytes, size);
        return bytes != nullptr;
    }
    // The next size bytes, without moving, when the current block holds them all; else null.
    const uint8_t* PeekWithinBlock(size_t size) const
    {
        return m_BlockEnd - m_Position >= ptrdiff_t(size) ? m_Position : nullptr;
    }
    // PeekWithinBlock, moving past the bytes when it finds them.
    const uint8_t* TakeWithinBlock(size_t size)
    {
        const uint8_t* bytes = PeekWithinBlock(size);
        if (bytes != nullptr)
            m_Position += size;
        return bytes;
    }
    // TakeWithinBlock, or else the bytes from a contiguous stream when they lie in its bounds (they
    // stay in place while the cacher lives); null, and nothing read, when neither holds them.
    const uint8_t* TakeInOnePiece(size_t size)
    {
        const uint8_t* bytes = TakeWithinBlock(size);
        return bytes != nullptr ? bytes : TakeFromStream(size);
    }
    void ReadByte(uint8_t* destination);
    // A run of any size; whole blocks bypass the block cache.
    void ReadBlock(void* destination, size_t size);
    void Skip(size_t size);
    // To the next multiple of 4 of the absolute position (blocks start at multiples of 4).
    void Align()
    {
        const size_t offset = size_t(m_Position - m_BlockBegin);
        m_Position = m_BlockBegin + ((offset + 3) & ~size_t(3));
    }

    // Checks [position, position + size) against the stream and the range; logs and marks corrupt
    // when it leaves either. Answers whether the reader is still sound.
    bool CheckBounds(size_t position, size_t size);
    // Whether count elements of at least minimumElementSize bytes lie in the current block from the
    // position on: then they lie in the range and the stream as well, and CheckBounds would pass.
    template <class Count>
    bool CountFitsInCurrentBlock(Count count, size_t minimumElementSize) const
    {
        return !m_Corrupt && m_Position < m_BlockEnd &&
               CountFitsInBytes(count, size_t(m_BlockEnd - m_Position), minimumElementSize);
    }
    // Whether they lie in the stream and the range, in this block or beyond it: CheckBounds would
    // pass for them. Answers without logging or marking anything.
    template <class Count>
    [[gnu::always_inline]] bool CountFitsInBounds(Count count, size_t minimumElementSize) const
    {
        if (CountFitsInCurrentBlock(count, minimumElementSize))
            return true;
        const size_t position = GetPosition();
        return IsWithinStreamAndRange(position) &&
               CountFitsInBytes(count, std::min(m_StreamLength, m_RangeEnd) - position, minimumElementSize);
    }
    bool IsCorrupt() const { return m_Corrupt; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }
    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }

    // The serialized file's three images (null where absent).
    void SetResourceImageSource(ResourceImage* const images[kResourceImageCount])
    {
        for (int i = 0; i < kResourceImageCount; ++i)
            m_Images[i] = images[i];
    }
    // A class routine marks the next array or string as stored in one of the images.
    void SetPendingResourceImage(ResourceImageKind kind);
    bool HasPendingResourceImage() const { return m_PendingRequested; }
    void ClearPendingResourceImage();
    // The pending image's bytes at [offset, offset + size); logs and answers null when nothing is
    // pending or the image does not hold them.
    const uint8_t* GetResourceImageData(size_t offset, size_t size);
    // Where a streamed field lies, without reading it.
    void AssignSourceFileName(uint32_t offset, uint32_t size, StreamedResourceLocation& location) const;

private:
    // The block that holds position. Block sizes are powers of two in practice: a shift then
    // serves instead of a division on every object's start.
    size_t BlockIndexOf(size_t position) const
    {
        if (m_BlockSize != 0 && (m_BlockSize & (m_BlockSize - 1)) == 0)
            return position >> __builtin_ctzll(m_BlockSize);
        return position / m_BlockSize;
    }
    // Moves to a position known to lie in the stream and the range.
    void MoveWithinBounds(size_t position);
    // The next size bytes when the stream is one run of memory and they lie within the stream and
    // the range, wherever the blocks end; the reader then stands after them. Else (or for none)
    // null, and nothing read.
    const uint8_t* TakeFromStream(size_t size);
    // InitRead when the start's block is not simply held's current block.
    void InitReadOutOfHeldBlock(CacheReaderBase& cacher, size_t start, size_t size, HeldCacheBlock* held);
    void LockBlock(size_t index);
    // Makes [begin, end) of block index the current block, clamped to the range.
    void EnterBlock(size_t index, const uint8_t* begin, const uint8_t* end)
    {
        // Clamp every block, not just the first: an object must never be served its neighbour's bytes.
        const size_t blockStart = index * m_BlockSize;
        const size_t inRange = m_RangeEnd > blockStart ? m_RangeEnd - blockStart : 0;
        if (size_t(end - begin) > inRange)
            end = begin + inRange;
        m_BlockIndex = int64_t(index);
        m_BlockBegin = begin;
        m_Position = begin;
        SetBlockEnd(end);
    }
    // Takes the start's block from held; false when held is on another block that is borrowed.
    bool BorrowBlock(HeldCacheBlock& held, CacheReaderBase& cacher, size_t index);
    // Makes held's block, which is block index, the current block.
    void LendHeldBlock(HeldCacheBlock& held, size_t index)
    {
        ++held.m_Borrowers;
        m_Lender = &held;
        EnterBlock(index, held.m_Begin, held.m_End);
    }
    // CheckBounds(position, 0) would pass: the reader is sound and position lies in the stream and the range.
    bool IsWithinStreamAndRange(size_t position) const
    {
        return !m_Corrupt && position <= m_StreamLength && position <= m_RangeEnd && position >= m_RangeStart;
    }
    void ReleaseCurrentBlock()
    {
        if (m_Lender != nullptr)
            --m_Lender->m_Borrowers;
        else if (m_BlockIndex >= 0)
            m_Cacher->ReleaseBlock(size_t(m_BlockIndex));
        m_Lender = nullptr;
        m_BlockIndex = -1;
        m_Position = m_BlockBegin = m_BlockEnd = m_ValueLimit = nullptr;
    }
    // Ends the current block at end (at or after its begin) and sets the value limit with it.
    void SetBlockEnd(const uint8_t* end)
    {
        m_BlockEnd = end;
        m_ValueLimit =
            end - m_BlockBegin >= ptrdiff_t(kLargestInlineValue) ? end - (kLargestInlineValue - 1) : m_BlockBegin;
    }

    // Values of up to this size are read in line.
    static constexpr size_t kLargestInlineValue = 8;

    const uint8_t* m_Position = nullptr;
    const uint8_t* m_BlockBegin = nullptr;
    const uint8_t* m_BlockEnd = nullptr;
    // A position before it has kLargestInlineValue bytes of the block left. Tested first, by a
    // pointer compare: the fuzzers trace integer compares, and the length compare behind it then
    // runs only in a block's last bytes. Arithmetic on a position that may be null (an empty block)
    // cannot stand in for it.
    const uint8_t* m_ValueLimit = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    int64_t m_BlockIndex = -1;
    size_t m_BlockSize = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    size_t m_StreamLength = 0; // the cacher's, fixed while it is attached
    const uint8_t* m_Stream = nullptr; // the cacher's contiguous stream, if it is one
    HeldCacheBlock* m_Lender = nullptr; // the current block is borrowed from it
    bool m_Corrupt = false;
    // Set with the mark even when the chosen image is absent, so the next array still consumes it.
    bool m_PendingRequested = false;
    ResourceImage* m_PendingImage = nullptr;
    ResourceImage* m_Images[kResourceImageCount] = {};
};

inline void CachedReader::InitRead(CacheReaderBase& cacher, size_t start, size_t size, HeldCacheBlock* held)
{
    // The usual case of a whole-file read, in line: a fresh reader whose sound start lies in the block
    // that held has locked for the previous object. Anything else takes the general path.
    if (held == nullptr || held->m_Cacher != &cacher || held->m_Index < 0 || m_BlockIndex >= 0 ||
        start - held->m_Start >= held->m_BlockSize || start > held->m_StreamLength || start + size < start)
    {
        InitReadOutOfHeldBlock(cacher, start, size, held);
        return;
    }
    m_Cacher = &cacher;
    m_BlockSize = held->m_BlockSize;
    m_StreamLength = held->m_StreamLength;
    m_Stream = held->m_Stream;
    m_RangeStart = start;
    m_RangeEnd = start + size;
    m_Corrupt = false;
    LendHeldBlock(*held, size_t(held->m_Index));
    m_Position = m_BlockBegin + (start - held->m_Start);
}

template <class T>
[[gnu::always_inline]] inline void CachedReader::ReadValue(T& value)
{
    static_assert(sizeof(T) <= kLargestInlineValue, "a value larger than the in-line limit");
    // The block ends with the object's range, so every object's last values lie past the limit:
    // they are measured in line too, and only a value the block cannot hold goes out of line.
    if (m_Position < m_ValueLimit || m_BlockEnd - m_Position >= static_cast<ptrdiff_t>(sizeof(T)))
    {
        std::memcpy(&value, m_Position, sizeof(T));
        m_Position += sizeof(T);
    }
    else
        Read(&value, sizeof(T));
}
