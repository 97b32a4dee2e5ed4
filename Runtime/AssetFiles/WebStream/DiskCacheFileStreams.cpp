/*
 * Routes the body of a download, chunk by chunk, into files on disk and turns them into a cache
 * entry only at the end. Both streams hand each chunk to Distribute, which keeps one open file, a
 * running CRC and a byte count between calls, so chunks have to arrive in body order. Finish
 * compares that CRC first and calls Publish only when the stream has no error. Until Publish
 * renames the temporary folder, the data stays there, and the writer's destructor deletes whatever
 * was not moved.
 */
#include "Runtime/AssetFiles/WebStream/DiskCacheFileStreams.h"

#include "Platform/System/BackupExclusion.h"
#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"
#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"

namespace
{

constexpr char kCacheWriteErrorText[] = "Couldn't write to cache file!";

// Looked up on each use, not stored, because SelectCache can replace the cache object and a kept
// reference would dangle.
AssetBundleCache& CurrentCache()
{
    return GetAssetBundleCache().GetCurrent();
}

// The download's error is the fixed text; the log says which file.
std::string CacheWriteFailed(const std::string& path)
{
    ErrorString(("Writing the cache file " + path + " failed").c_str());
    return kCacheWriteErrorText;
}
}

DiskCacheStreamWriter::DiskCacheStreamWriter(const std::string& cacheName, int cacheVersion)
    : m_TemporaryFolder(AssetBundleCache::NewTempPath()), m_CacheName(cacheName), m_CacheVersion(cacheVersion),
      m_CRC(CRC32InitialValue())
{
    // Held locked while the download runs, so that cleaning the "Temp" folder leaves it alone.
    if (m_LockFile.Open(JoinPath(m_TemporaryFolder, AssetBundleCache::kLockFileName), kFileWrite))
        m_LockFile.Lock(kFileLockExclusive, false);
}

DiskCacheStreamWriter::~DiskCacheStreamWriter()
{
    if (m_TemporaryFolder.empty() || !IsDirectory(m_TemporaryFolder))
        return;
    m_DataFile.Close();
    m_LockFile.Close();
    DeleteFileOrDirectory(m_TemporaryFolder);
}

bool DiskCacheStreamWriter::HasRoomFor(uint32_t size)
{
    AssetBundleCache& cache = CurrentCache();
    // With a maximum of 1000 and 900 used, a size of 200 finds 100 free and goes on to MakeRoom.
    // The subtraction is signed, so use above the maximum gives a negative number, not a huge one.
    return cache.GetMaximumBytes() - cache.GetBytesUsed() >= int64_t(size) || cache.MakeRoom(size);
}

std::string DiskCacheStreamWriter::Distribute(const std::vector<FileStreamEntry>& files, uint32_t position,
                                              const uint8_t* data, uint32_t count)
{
    std::string error;
    const uint64_t chunkEnd = uint64_t(position) + count;
    for (const FileStreamEntry& entry : files)
    {
        // A chunk ending exactly at an entry's offset still passes, with length 0. This is how an
        // empty inner file gets created, as no later chunk would reach it.
        if (chunkEnd < entry.offset || position >= entry.end)
            continue;
        // A name still set belongs to a file that has not received its last byte, because
        // completion clears it.
        if (entry.name != m_CurrentFileName)
        {
            if (!m_CurrentFileName.empty())
                return kDirectoryErrorText; // inner files out of order or overlapping
            if (m_TemporaryFolder.empty() ||
                !m_DataFile.Open(JoinPath(m_TemporaryFolder, entry.name), kFileWrite))
            {
                error = kCacheWriteErrorText;
                continue;
            }
            m_CurrentFileName = entry.name;
        }
        // For a file at 100 to 250, a chunk of 100 bytes at 60 gives inFile 0, inChunk 40 and
        // length 60. The next chunk, at 160, gives inFile 60, inChunk 0 and length 90, which
        // completes the file.
        const uint32_t inFile = position > entry.offset ? position - entry.offset : 0;
        const uint32_t inChunk = entry.offset > position ? entry.offset - position : 0;
        const uint32_t length = std::min(count - inChunk, entry.end - entry.offset - inFile);
        if (length > 0 && !m_DataFile.WriteAt(inFile, data + inChunk, length))
        {
            // The file is left unfinished and the stream has failed: nothing more goes to disk.
            const std::string path = m_DataFile.GetPath();
            m_DataFile.Close();
            m_CurrentFileName.clear();
            return CacheWriteFailed(path);
        }
        m_CRC = CRC32Update(m_CRC, data + inChunk, length);
        m_BytesWritten += length;
        if (inFile + length == entry.end - entry.offset)
        {
            // A full disk often shows only here: stdio holds the tail of the file until then.
            const std::string path = m_DataFile.GetPath();
            const bool onDisk = m_DataFile.FlushToDisk();
            // Close comes first in the condition so that the file is closed even when the flush
            // failed.
            if (!m_DataFile.Close() || !onDisk)
                error = CacheWriteFailed(path);
            m_CurrentFileName.clear();
        }
    }
    return error;
}

std::string DiskCacheStreamWriter::CachedFilePath(const std::string& name) const
{
    return JoinPath(FinalFolder(), name);
}

uint32_t DiskCacheStreamWriter::GetWrittenCRC() const
{
    return CRC32Finalize(m_CRC);
}

std::string DiskCacheStreamWriter::FinalFolder() const
{
    const AssetBundleCache& cache = CurrentCache();
    return cache.GetEntryPath(AssetBundleCache::CacheNameFromURL(m_CacheName, m_CacheVersion), false);
}

std::string DiskCacheStreamWriter::RemoveCachedCopy()
{
    const std::string final = FinalFolder();
    if (IsDirectory(final) && !DeleteFileOrDirectory(final))
        return "Couldn't remove existing cached file.";
    return {};
}

std::string DiskCacheStreamWriter::Publish(const std::vector<FileStreamEntry>& files)
{
    AssetBundleCache& cache = CurrentCache();
    cache.GetEntryPath("", true);
    std::vector<std::string> names;
    for (const FileStreamEntry& entry : files)
        names.push_back(entry.name);
    // The record is written before the move, so the entry folder never appears under its final
    // name without it.
    const uint32_t infoSize = AssetBundleCache::TouchInfoFile(m_TemporaryFolder, names);
    if (infoSize == 0)
        return "Couldn't write cache header file.";
    m_BytesWritten += infoSize;

    // The older copy goes only after the record is written, and before the rename that needs its
    // place.
    const std::string error = RemoveCachedCopy();
    if (!error.empty())
        return error;
    // The lock marks a folder still being written, so it must not travel into the published entry.
    m_LockFile.Close();
    DeleteFileOrDirectory(JoinPath(m_TemporaryFolder, AssetBundleCache::kLockFileName));
    const std::string final = FinalFolder();
    if (!AssetBundleCache::RenameFolder(m_TemporaryFolder, final))
        return "Couldn't move cache data into place.";
    for (const std::string& name : names)
        SetExcludedFromBackup(JoinPath(final, name));
    LogPrintf("%s cached to %s\n", m_CacheName.c_str(), final.c_str());
    // The size counts the inner files' bytes plus the record, not the whole body.
    cache.AddEntry(final, m_BytesWritten);
    return {};
}

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& cacheName, int cacheVersion)
    : m_Writer(cacheName, cacheVersion)
{
}

void CompressedFileStreamDiskCache::AddFile(std::string name, uint32_t offset, uint32_t end)
{
    // No block table is given because the bytes go to disk; CheckCRC skips such entries, so Finish
    // compares the writer's CRC instead.
    ListFile(std::move(name), offset, end, nullptr);
}

bool CompressedFileStreamDiskCache::WriteDecompressed(const uint8_t* bytes, uint32_t count)
{
    const uint32_t position = GetProcessedSize();
    if (position == 0)
    {
        // Room is checked for the whole expected size before the first file is opened, so a full
        // cache fails early.
        if (!DiskCacheStreamWriter::HasRoomFor(GetExpectedSize()))
        {
            SetErrorText(kCacheFullErrorText);
            return false;
        }
        ReadDirectory(bytes, count);
    }
    // Decoded bytes beyond the expected size are dropped: at position 900 of 1000, a count of 200
    // becomes 100.
    count = std::min(count, GetExpectedSize() - position);
    const std::string error = m_Writer.Distribute(GetFiles(), position, bytes, count);
    if (!error.empty())
        SetErrorText(error);
    return !HasError();
}

void CompressedFileStreamDiskCache::Finish()
{
    CompareCRC(m_Writer.GetWrittenCRC());
    if (!HasError())
    {
        const std::string error = m_Writer.Publish(GetFiles());
        if (!error.empty())
            SetErrorText(error);
    }
    // Reached on success and on failure alike.
    ReleaseDecoder();
}

void CompressedFileStreamDiskCache::Abort()
{
    const std::string error = m_Writer.RemoveCachedCopy();
    if (!error.empty())
        SetErrorText(error);
    CompressedFileStream::Abort();
}

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& cacheName,
                                                                 int cacheVersion)
    : m_Writer(cacheName, cacheVersion)
{
}

void UncompressedFileStreamDiskCache::AddFile(std::string name, uint32_t offset, uint32_t end)
{
    ListFile(std::move(name), offset, end, nullptr);
}

void UncompressedFileStreamDiskCache::Write(const uint8_t* data, uint32_t length)
{
    const uint32_t position = GetProcessedSize();
    if (length == 0 || position > GetExpectedSize() || HasError())
        return;
    // The first chunk has to hold the complete directory: a failed read sets the error text, and
    // later calls then return at once.
    if (!m_DirectoryRead && ReadDirectory(data, length))
    {
        if (!DiskCacheStreamWriter::HasRoomFor(GetExpectedSize()))
        {
            SetErrorText(kCacheFullErrorText);
            return;
        }
        m_DirectoryRead = true;
    }
    const std::string error = m_Writer.Distribute(GetFiles(), position, data, length);
    if (!error.empty())
        SetErrorText(error);
    AddReceivedSize(length);
}

void UncompressedFileStreamDiskCache::Finish()
{
    CompareCRC(m_Writer.GetWrittenCRC());
    if (HasError())
        return;
    const std::string error = m_Writer.Publish(GetFiles());
    if (!error.empty())
        SetErrorText(error);
}

void UncompressedFileStreamDiskCache::Abort()
{
    // Only the published copy is removed here; the temporary folder stays until the writer is
    // destroyed.
    const std::string error = m_Writer.RemoveCachedCopy();
    if (!error.empty())
        SetErrorText(error);
}
