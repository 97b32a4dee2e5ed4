/*
 * Serves a stream as fixed-size blocks from a file with a bounded block cache, from an array of
 * memory blocks or from a single buffer. Callers pair each AcquireBlock with a ReleaseBlock and
 * use the pointers only in between. A file miss passes from FindBlock through eviction and
 * ReadBlockFromFile into the map, while the file's ReadRange bypasses that cache. Bytes the source
 * cannot give come out as zeros.
 */
#include "Runtime/ObjectModel/Serialize/CacherRead.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr std::align_val_t kFileBlockAlignment{16};

// The extent of block index of a stream of the given length: [index * blockSize, + length).
size_t BlockExtent(size_t index, size_t blockSize, size_t streamLength)
{
    size_t start = index * blockSize;
    // A 1,000-byte stream in blocks of 256 gives 232 bytes for block 3 and none for block 4.
    // Testing start first keeps the subtraction from wrapping.
    return start >= streamLength ? 0 : std::min(blockSize, streamLength - start);
}
}

const uint8_t* CacheReaderBase::GetAddressOfMemory() const
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void ReadThroughBlocks(CacheReaderBase& cacher, void* destination, size_t position, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t blockSize = cacher.GetBlockSize();
    while (size > 0)
    {
        const size_t index = position / blockSize;
        const size_t offset = position - index * blockSize;
        const size_t wanted = std::min(size, blockSize - offset);
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        cacher.AcquireBlock(index, &begin, &end);
        // The block may end before the offset. In a 300-byte stream with 256-byte blocks, 20 bytes
        // from position 290 start at offset 34 of a 44-byte block: 10 are copied and 10 zeroed.
        const size_t available = size_t(end - begin) > offset ? size_t(end - begin) - offset : 0;
        const size_t copied = std::min(wanted, available);
        if (copied > 0)
            std::memcpy(out, begin + offset, copied);
        std::memset(out + copied, 0, wanted - copied);
        cacher.ReleaseBlock(index);
        // Advancing by wanted, not by copied, lets the loop finish past the end of the stream,
        // where blocks are empty.
        out += wanted;
        position += wanted;
        size -= wanted;
    }
}

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, size_t maximumBlocks)
    : m_BlockSize(blockSize), m_MaximumBlocks(maximumBlocks), m_Path(ToAbsolutePath(path))
{
    if (!m_File.Open(m_Path, kFileRead, kFileFlagSilent))
    {
        // A size of zero makes each block empty, so AcquireBlock does not try to read the unopened
        // file.
        m_FileSize = 0;
        ErrorString(FormatLogMessage("Could not open file %s for read", m_Path.c_str()).c_str());
        return;
    }
    // The opened file's own size: no second open, and anything but a regular file serves nothing.
    m_Identity = m_File.GetIdentity();
    m_FileSize = m_Identity.size < 0 ? 0 : size_t(m_Identity.size);
}

FileCacherRead::~FileCacherRead()
{
    // Blocks are freed whatever their lock count, so readers must have let go of them by now.
    for (auto& entry : m_Blocks)
        ::operator delete(entry.second.data, kFileBlockAlignment);
    m_Blocks.clear();
    m_LastFound = m_Blocks.end();
    if (m_SpareBlock != nullptr)
        ::operator delete(m_SpareBlock, kFileBlockAlignment);
    if (m_File.IsOpen())
        m_File.Close();
}

size_t FileCacherRead::BlockLength(size_t index) const
{
    return BlockExtent(index, m_BlockSize, m_FileSize);
}

FileCacherRead::BlockMap::iterator FileCacherRead::FindBlock(size_t index)
{
    // A map iterator survives insertions and the erasure of other entries, so the remembered one
    // needs a reset only when its own block is evicted. A miss leaves it at the end, which must be
    // tested before it is dereferenced.
    if (m_LastFound == m_Blocks.end() || m_LastFound->first != index)
        m_LastFound = m_Blocks.find(index);
    return m_LastFound;
}

void FileCacherRead::AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end)
{
    auto found = FindBlock(index);
    if (found == m_Blocks.end())
    {
        // When all cached blocks are locked nothing can be evicted, and the map grows past its
        // maximum until ReleaseBlock trims it.
        if (m_Blocks.size() >= m_MaximumBlocks)
            EvictLeastRecentlyUsed();
        CacheBlock block;
        block.data = m_SpareBlock != nullptr ? m_SpareBlock
                                             : static_cast<uint8_t*>(::operator new(m_BlockSize, kFileBlockAlignment));
        // The new entry owns this memory now; a pointer left here would hand the same bytes to a
        // second block.
        m_SpareBlock = nullptr;
        const size_t length = BlockLength(index);
        const size_t read = length > 0 ? ReadBlockFromFile(index, block.data, length) : 0;
        // A file that shrank under us must not expose the block's old contents.
        std::memset(block.data + read, 0, m_BlockSize - read);
        found = m_LastFound = m_Blocks.emplace(index, block).first;
    }
    CacheBlock& block = found->second;
    block.lastUse = ++m_UseCounter;
    // Eviction passes over locked blocks, which keeps the pointers given out below valid.
    ++block.lockCount;
    *begin = block.data;
    *end = block.data + BlockLength(index);
}

void FileCacherRead::ReleaseBlock(size_t index)
{
    auto found = FindBlock(index);
    if (found == m_Blocks.end())
        return;
    // An unlocked block stays cached for the next reader. Only a map over its maximum loses one
    // here: the least recently used unlocked block, not necessarily this one.
    if (--found->second.lockCount == 0 && m_Blocks.size() > m_MaximumBlocks)
        EvictLeastRecentlyUsed();
}

void FileCacherRead::EvictLeastRecentlyUsed()
{
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
    {
        if (it->second.lockCount == 0 && (victim == m_Blocks.end() || it->second.lastUse < victim->second.lastUse))
            victim = it;
    }
    if (victim == m_Blocks.end())
        return;
    if (m_SpareBlock == nullptr)
        m_SpareBlock = victim->second.data;
    else
        ::operator delete(victim->second.data, kFileBlockAlignment);
    // Erasing invalidates this iterator, so it is reset first; when ReleaseBlock calls, the victim
    // can be the very block it just looked up.
    if (victim == m_LastFound)
        m_LastFound = m_Blocks.end();
    m_Blocks.erase(victim);
}

size_t FileCacherRead::ReadBlockFromFile(size_t index, uint8_t* data, size_t length)
{
    constexpr size_t kLongestRun = 32;
    // The run serves only the next block in sequence: any other miss reads the file anew.
    const bool next = m_LastMissedBlock != SIZE_MAX && index == m_LastMissedBlock + 1;
    // Without the SIZE_MAX test above, adding one would wrap to 0 and a first miss of block 0
    // would pass for a sequential one.
    m_LastMissedBlock = index;
    if (!next)
    {
        m_ReadAheadBlocks = 0;
        return m_File.Read(int64_t(index * m_BlockSize), data, length);
    }
    if (m_ReadAheadBlocks == 0 || index >= m_ReadAheadFirst + m_ReadAheadBlocks)
    {
        // Misses of blocks 0, 1, 2 and onwards read block 0 alone, then runs of 2 (blocks 1 and
        // 2), 4 (3 to 6), 8 (7 to 14) and so on up to 32.
        m_ReadAheadBlocks = std::min(std::max<size_t>(2 * m_ReadAheadBlocks, 2), kLongestRun);
        const size_t start = index * m_BlockSize;
        // The subtraction cannot wrap: AcquireBlock calls this only for a block with bytes in the
        // file, so start lies before its end.
        const size_t bytes = std::min(m_ReadAheadBlocks * m_BlockSize, m_FileSize - start);
        m_ReadAhead.resize(bytes);
        m_ReadAheadFirst = index;
        m_ReadAheadBytes = m_File.Read(int64_t(start), m_ReadAhead.data(), bytes);
    }
    const size_t offset = (index - m_ReadAheadFirst) * m_BlockSize;
    // The file may have given less than the run asked for; a block beyond those bytes gets 0, and
    // AcquireBlock zeroes what is missing.
    const size_t read = m_ReadAheadBytes > offset ? std::min(length, m_ReadAheadBytes - offset) : 0;
    std::memcpy(data, m_ReadAhead.data() + offset, read);
    return read;
}

void FileCacherRead::ReadRange(void* destination, size_t position, size_t size)
{
    // Comparing by subtraction avoids the overflow that position + size could have. A bad range is
    // logged, then still read as far as the file goes.
    if (position > m_FileSize || m_FileSize - position < size)
        LogEngineMessage("m_FileSize - position < size", 0, __FILE__, __LINE__, kLogMaskCriticalError);
    // An empty range may come with no destination at all (an empty buffer's data).
    if (size == 0)
        return;
    const size_t read = m_File.IsOpen() ? m_File.Read(int64_t(position), destination, size) : 0;
    std::memset(static_cast<uint8_t*>(destination) + read, 0, size - read);
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blocks, size_t totalSize, size_t blockSize)
    : m_Blocks(blocks), m_TotalSize(totalSize), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end)
{
    // Blocks past the end of the stream may not exist in the array at all.
    static const uint8_t s_NoData[kTransferAlignment] = {};
    const size_t length = BlockExtent(index, m_BlockSize, m_TotalSize);
    *begin = length > 0 ? m_Blocks[index] : s_NoData;
    *end = *begin + length;
}

// The blocks may lie apart in memory, so a range is gathered one block at a time.
void MemoryCacherReadBlocks::ReadRange(void* destination, size_t position, size_t size)
{
    ReadThroughBlocks(*this, destination, position, size);
}

const uint8_t* MemoryCacherReadBlocks::GetAddressOfMemory() const
{
    return m_Blocks != nullptr && m_TotalSize > 0 ? m_Blocks[0] : nullptr;
}

MemoryCacheReader::MemoryCacheReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size)
{
}

void MemoryCacheReader::AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end)
{
    const size_t length = BlockExtent(index, kBlockSize, m_Size);
    *begin = length > 0 ? m_Data + index * kBlockSize : m_Data + m_Size;
    *end = *begin + length;
    // One count covers all blocks, empty ones included, so it returns to zero only when each
    // acquire has had its release.
    ++m_LockCount;
}

void MemoryCacheReader::ReadRange(void* destination, size_t position, size_t size)
{
    // In a 10-byte buffer, 8 bytes from position 6 give 4 copied and 4 zeroed; a position past the
    // end copies none.
    const size_t available = position < m_Size ? std::min(size, m_Size - position) : 0;
    if (available > 0)
        std::memcpy(destination, m_Data + position, available);
    if (size > available)
        std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
}
