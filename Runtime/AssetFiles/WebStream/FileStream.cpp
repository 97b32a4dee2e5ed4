#include "Runtime/AssetFiles/WebStream/FileStream.h"

#include "Platform/System/CountBound.h"
#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/AssetFiles/WebStream/WebStreamFormat.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <functional>
#include <utility>

std::string FileStream::GetErrorText() const
{
    MutexLock lock(m_Mutex);
    return m_ErrorText;
}

bool FileStream::HasError() const
{
    MutexLock lock(m_Mutex);
    return !m_ErrorText.empty();
}

void FileStream::SetErrorText(std::string text)
{
    MutexLock lock(m_Mutex);
    m_ErrorText = std::move(text);
}

std::vector<FileStreamEntry> FileStream::GetFiles() const
{
    MutexLock lock(m_Mutex);
    return m_Files;
}

void FileStream::ClearFiles()
{
    MutexLock lock(m_Mutex);
    m_Files.clear();
    m_ListReadOverStored = 0;
}

void FileStream::ListFile(std::string name, uint32_t offset, uint32_t end, const StreamBlockTable* blocks)
{
    MutexLock lock(m_Mutex);
    m_Files.push_back(FileStreamEntry{std::move(name), end, blocks, offset});
    m_ListReadOverStored = 0;
}

bool FileStream::ParseDirectory(const uint8_t* data, uint32_t length)
{
    MutexLock lock(m_Mutex);
    m_Files.clear();
    m_ListReadOverStored = 0;
    const uint8_t* cursor = data;
    const uint8_t* end = data + length;
    uint32_t count = 0;
    // Each entry takes a name of one byte or more, its terminator, an offset and a size.
    if (!ReadBigEndianU32(cursor, end, count) || !CountFitsInBytes(count, uint64_t(end - cursor), 2 + 4 + 4))
        return false;
    // The count is bounded by the bytes above: one allocation for the list instead of one per doubling.
    m_Files.reserve(count);
    const uint64_t bodySize = GetExpectedSize();
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string name;
        uint32_t offset = 0, size = 0;
        if (!ReadCString(cursor, end, name) || !ReadBigEndianU32(cursor, end, offset) ||
            !ReadBigEndianU32(cursor, end, size))
            return false;
        if (!IsSafeInnerFileName(name))
            return false;
        // A file the body cannot hold is left out; the others are as good as without it.
        if (uint64_t(offset) + size > bodySize)
            continue;
        AddFile(std::move(name), offset, offset + size);
    }
    return true;
}

bool FileStream::ReadDirectory(const uint8_t* data, uint32_t length)
{
    if (ParseDirectory(data, length))
        return true;
    SetErrorText(kDirectoryErrorText);
    return false;
}

bool FileStream::RefreshDirectoryFromBlocks(const StreamBlockTable& blocks, uint32_t stored, bool transient)
{
    // Until a byte is published the writer may still be creating the table, so the main thread
    // does not look at it; there is nothing to list yet. The writer's final read of a table without
    // bytes fails.
    if (stored == 0)
        return transient || !blocks.IsCreated() || ReadDirectory(nullptr, 0);
    // One hold for the read and its record: the main thread's transient reads and the writer's
    // final one may overlap.
    MutexLock lock(m_Mutex);
    if (stored != m_ListReadOverStored)
    {
        m_ListReadSucceeded = ParseDirectory(blocks.FirstBlock(), std::min(stored, kFileStreamBlockSize));
        m_ListReadOverStored = stored;
    }
    if (!m_ListReadSucceeded && !transient)
        SetErrorText(kDirectoryErrorText);
    return m_ListReadSucceeded;
}

namespace
{
// True when the files held in blocks come in body order without overlapping (a normal bundle):
// reading each one in turn then reads every byte once.
bool ListedFilesAreInBodyOrder(const std::vector<FileStreamEntry>& files)
{
    uint32_t previousEnd = 0;
    for (const FileStreamEntry& entry : files)
    {
        if (entry.blocks == nullptr)
            continue;
        if (entry.offset < previousEnd)
            return false;
        previousEnd = entry.end;
    }
    return true;
}

uint32_t CRCOfListedFilesInBodyOrder(const std::vector<FileStreamEntry>& files)
{
    uint32_t crc = CRC32InitialValue();
    for (const FileStreamEntry& entry : files)
    {
        if (entry.blocks == nullptr)
            continue;
        entry.blocks->VisitRange(entry.offset, entry.end,
                                 [&crc](const uint8_t* bytes, uint32_t count)
                                 { crc = CRC32Update(crc, bytes, count); });
    }
    return CRC32Finalize(crc);
}

// Where a listed file starts or ends in one block table, with the finalized CRC of the table's
// bytes from its first such position up to this one.
struct ListedFileBoundary
{
    const StreamBlockTable* blocks = nullptr;
    uint32_t position = 0;
    uint32_t prefixCRC = 0;
};

bool BoundaryComesBefore(const ListedFileBoundary& a, const ListedFileBoundary& b)
{
    if (a.blocks != b.blocks)
        return std::less<const StreamBlockTable*>()(a.blocks, b.blocks);
    return a.position < b.position;
}

// Files out of order or overlapping, as a hostile directory may list them (one long range thousands
// of times): one pass over each table notes the CRC up to every boundary, each file's CRC follows
// from those at its two ends, and the files' CRCs are chained in directory order. The work is the
// body once plus a logarithmic step per file, however often a range is listed.
uint32_t CRCOfListedFilesFromBoundaries(const std::vector<FileStreamEntry>& files)
{
    std::vector<ListedFileBoundary> boundaries;
    boundaries.reserve(2 * files.size());
    for (const FileStreamEntry& entry : files)
    {
        if (entry.blocks == nullptr)
            continue;
        boundaries.push_back({entry.blocks, entry.offset});
        boundaries.push_back({entry.blocks, entry.end});
    }
    std::sort(boundaries.begin(), boundaries.end(), BoundaryComesBefore);
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end(),
                                 [](const ListedFileBoundary& a, const ListedFileBoundary& b)
                                 { return a.blocks == b.blocks && a.position == b.position; }),
                     boundaries.end());
    uint32_t running = CRC32InitialValue();
    for (size_t i = 0; i < boundaries.size(); ++i)
    {
        ListedFileBoundary& boundary = boundaries[i];
        if (i == 0 || boundaries[i - 1].blocks != boundary.blocks)
            running = CRC32InitialValue();
        else
            boundary.blocks->VisitRange(boundaries[i - 1].position, boundary.position,
                                        [&running](const uint8_t* bytes, uint32_t count)
                                        { running = CRC32Update(running, bytes, count); });
        boundary.prefixCRC = CRC32Finalize(running);
    }
    const auto prefixCRCAt = [&boundaries](const StreamBlockTable* blocks, uint32_t position)
    {
        return std::lower_bound(boundaries.begin(), boundaries.end(), ListedFileBoundary{blocks, position},
                                BoundaryComesBefore)
            ->prefixCRC;
    };
    uint32_t crc = CRC32Finalize(CRC32InitialValue());
    for (const FileStreamEntry& entry : files)
    {
        if (entry.blocks == nullptr)
            continue;
        const uint32_t length = entry.end - entry.offset;
        const uint32_t fileCRC = CRC32OfSpan(prefixCRCAt(entry.blocks, entry.offset),
                                             prefixCRCAt(entry.blocks, entry.end), length);
        crc = CRC32Concatenate(crc, fileCRC, length);
    }
    return crc;
}
}

void FileStream::CheckCRC()
{
    if (m_ExpectedCRC == 0)
        return;
    uint32_t crc = 0;
    {
        // Over the list itself, not a copy of every name: only this stream's writer changes it.
        MutexLock lock(m_Mutex);
        crc = ListedFilesAreInBodyOrder(m_Files) ? CRCOfListedFilesInBodyOrder(m_Files)
                                                 : CRCOfListedFilesFromBoundaries(m_Files);
    }
    CompareCRC(crc);
}

void FileStream::CompareCRC(uint32_t calculated)
{
    if (m_ExpectedCRC != 0 && calculated != m_ExpectedCRC)
        SetErrorText(FormatLogMessage(
            "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
            m_ExpectedCRC, calculated));
}
