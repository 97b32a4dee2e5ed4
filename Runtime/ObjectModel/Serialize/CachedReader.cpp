#include "Runtime/ObjectModel/Serialize/CachedReader.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
void LogPositionOutOfBounds(const std::string& path, size_t position, const char* relation, size_t bound)
{
    LogEngineMessageFormat(
        __FILE__, __LINE__, kLogMaskCorruptFile, 0,
        "The file '%s' is corrupted! Remove it and launch ovrin again!\n[Position out of bounds! %zu %s %zu]",
        path.c_str(), position, relation, bound);
}

// Apart from the check: the source name's copy is a local whose address the messages take, and in
// the fuzz build such a local gave every check, passed or not, a frame of the address sanitizer's
// own stack.
[[gnu::cold, gnu::noinline]] void LogReadOutOfBounds(const CacheReaderBase& cacher, size_t position, uint64_t end,
                                                     size_t streamLength, size_t rangeStart, size_t rangeEnd)
{
    const std::string path = cacher.GetSourceName(); // for the messages only: a copy per check costs
    if (end > streamLength)
        LogPositionOutOfBounds(path, size_t(end), ">", streamLength);
    if (end > rangeEnd)
        LogPositionOutOfBounds(path, size_t(end), ">", rangeEnd);
    if (position < rangeStart)
        LogPositionOutOfBounds(path, position, "<", rangeStart);
}
}

void HeldCacheBlock::Release()
{
    if (m_Index >= 0)
        m_Cacher->ReleaseBlock(size_t(m_Index));
    m_Index = -1;
    m_Begin = m_End = nullptr;
}

void CachedReader::InitReadOutOfHeldBlock(CacheReaderBase& cacher, size_t start, size_t size, HeldCacheBlock* held)
{
    ReleaseCurrentBlock();
    m_Cacher = &cacher;
    // A held block of this cacher already knows what the virtual calls would answer.
    const bool known = held != nullptr && held->m_Cacher == &cacher;
    m_BlockSize = known ? held->m_BlockSize : cacher.GetBlockSize();
    m_StreamLength = known ? held->m_StreamLength : cacher.GetLength();
    m_Stream = known ? held->m_Stream : cacher.GetContiguousStream();
    m_RangeStart = start;
    m_RangeEnd = start + size;
    m_Corrupt = false;
    // SetPosition(start) after locking the start's block, without dividing a second time.
    const size_t index = BlockIndexOf(start);
    if (known && held->m_Index == int64_t(index))
        LendHeldBlock(*held, index);
    else if (held == nullptr || !BorrowBlock(*held, cacher, index))
        LockBlock(index);
    // What CheckBounds(start, 0) finds, without the call: it is needed only to log a bad start.
    if (IsWithinStreamAndRange(start) || CheckBounds(start, 0))
        m_Position = m_BlockBegin + (start - index * m_BlockSize);
}

bool CachedReader::BorrowBlock(HeldCacheBlock& held, CacheReaderBase& cacher, size_t index)
{
    if (held.m_Cacher != &cacher || held.m_Index != int64_t(index))
    {
        // Another reader's current block must stay locked under it.
        if (held.m_Borrowers != 0)
            return false;
        held.Release();
        held.m_Cacher = &cacher;
        held.m_BlockSize = m_BlockSize;
        held.m_StreamLength = m_StreamLength;
        held.m_Stream = m_Stream;
        cacher.AcquireBlock(index, &held.m_Begin, &held.m_End);
        held.m_Index = int64_t(index);
        held.m_Start = index * m_BlockSize;
    }
    LendHeldBlock(held, index);
    return true;
}

void CachedReader::LockBlock(size_t index)
{
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    m_Cacher->AcquireBlock(index, &begin, &end);
    EnterBlock(index, begin, end);
}

bool CachedReader::CheckBounds(size_t position, size_t size)
{
    if (m_Corrupt)
        return false;
    // Sizes come from the data: add in 64 bits so that a huge count cannot wrap into range.
    const uint64_t end = uint64_t(position) + uint64_t(size);
    if (end <= m_StreamLength && end <= m_RangeEnd && position >= m_RangeStart)
        return true;
    // A read past its range leaves the reader corrupt: every later read fails without a message
    // and yields zeros, the in-line reads too, which the emptied block sends to the checked path.
    m_Corrupt = true;
    if (m_Position < m_BlockEnd)
        SetBlockEnd(m_Position);
    if (!IsLogEntrySeen()) // damaged data read where nobody listens (fuzzing) formats nothing
        return false;
    LogReadOutOfBounds(*m_Cacher, position, end, m_StreamLength, m_RangeStart, m_RangeEnd);
    return false;
}

void CachedReader::SetPosition(size_t position)
{
    if (CheckBounds(position, 0))
        MoveWithinBounds(position);
}

void CachedReader::MoveWithinBounds(size_t position)
{
    const size_t index = BlockIndexOf(position);
    if (int64_t(index) != m_BlockIndex)
    {
        ReleaseCurrentBlock();
        LockBlock(index);
    }
    m_Position = m_BlockBegin + (position - index * m_BlockSize);
}

const uint8_t* CachedReader::TakeFromStream(size_t size)
{
    if (m_Stream == nullptr || m_Corrupt || size == 0)
        return nullptr;
    const size_t position = GetPosition();
    // Sizes come from the data: added in 64 bits, as CheckBounds does.
    const uint64_t end = uint64_t(position) + uint64_t(size);
    if (end > m_StreamLength || end > m_RangeEnd || position < m_RangeStart)
        return nullptr;
    MoveWithinBounds(size_t(end));
    return m_Stream + position;
}

void CachedReader::Read(void* destination, size_t size)
{
    if (const uint8_t* bytes = TakeFromStream(size))
    {
        std::memcpy(destination, bytes, size);
        return;
    }
    const size_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(destination, 0, size);
        return;
    }
    // In bounds, so every block on the way holds its bytes up to the range end.
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < size)
    {
        if (m_Position >= m_BlockEnd)
            SetPosition(position + done);
        const size_t count = m_Position < m_BlockEnd ? std::min(size - done, size_t(m_BlockEnd - m_Position)) : 0;
        if (count == 0)
        {
            std::memset(out + done, 0, size - done);
            return;
        }
        std::memcpy(out + done, m_Position, count);
        m_Position += count;
        done += count;
    }
}

void CachedReader::ReadByte(uint8_t* destination)
{
    ReadValue(*destination);
}

void CachedReader::ReadBlock(void* destination, size_t size)
{
    if (size == 0)
        return;
    if (m_BlockEnd - m_Position >= ptrdiff_t(size))
    {
        std::memcpy(destination, m_Position, size);
        m_Position += size;
        return;
    }
    if (const uint8_t* bytes = TakeFromStream(size))
    {
        std::memcpy(destination, bytes, size);
        return;
    }
    size_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(destination, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t remaining = size;
    if (position % m_BlockSize != 0)
    {
        const size_t head = std::min(remaining, m_BlockSize - position % m_BlockSize);
        Read(out, head);
        out += head;
        position += head;
        remaining -= head;
    }
    const size_t wholeBlocks = (std::min(m_Cacher->GetLength(), position + remaining) - position) / m_BlockSize;
    if (wholeBlocks > 0)
    {
        m_Cacher->ReadRange(out, position, wholeBlocks * m_BlockSize);
        out += wholeBlocks * m_BlockSize;
        position += wholeBlocks * m_BlockSize;
        remaining -= wholeBlocks * m_BlockSize;
        SetPosition(position);
    }
    while (remaining > 0)
    {
        const size_t piece = std::min(remaining, m_BlockSize);
        Read(out, piece);
        out += piece;
        remaining -= piece;
    }
}

void CachedReader::Skip(size_t size)
{
    if (m_BlockEnd - m_Position >= ptrdiff_t(size))
        m_Position += size;
    else
        SetPosition(GetPosition() + size);
}

void CachedReader::SetPendingResourceImage(ResourceImageKind kind)
{
    m_PendingImage = m_Images[kind];
    m_PendingRequested = true;
}

void CachedReader::ClearPendingResourceImage()
{
    m_PendingImage = nullptr;
    m_PendingRequested = false;
}

const uint8_t* CachedReader::GetResourceImageData(size_t offset, size_t size)
{
    // The offset and size come from the data: only bytes the image really holds are handed out.
    const uint8_t* data = m_PendingImage != nullptr ? m_PendingImage->GetRange(offset, size) : nullptr;
    if (data == nullptr)
    {
        std::string message = "Resource image for '" + m_Cacher->GetSourceName() + "' couldn't be loaded!";
        ErrorString(message.c_str());
    }
    return data;
}

void CachedReader::AssignSourceFileName(uint32_t offset, uint32_t size, StreamedResourceLocation& location) const
{
    location.offset = offset;
    location.size = size;
    location.path = m_PendingImage != nullptr ? m_PendingImage->GetPath() : std::string();
}
