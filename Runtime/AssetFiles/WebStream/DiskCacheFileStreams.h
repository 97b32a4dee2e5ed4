#pragma once
// Streams that write a download's inner files into the download cache instead of memory: the files
// go one by one into a new temporary folder of the cache, which gets its "__info" record and moves
// into place under the entry name when the stream completes. They keep no blocks: the CRC of the
// inner files is computed as their bytes are written, and a mismatch fails the download before
// anything is published. They list every inner file at once.

#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"
#include "Runtime/ObjectModel/Utilities/File.h"

#include <string>
#include <vector>

// The part both disk-cache streams share: the temporary folder and how a chunk of the body is
// spread over the cache files of the inner files it touches.
class DiskCacheStreamWriter
{
public:
    DiskCacheStreamWriter(const std::string& cacheName, int cacheVersion);
    // Removes the temporary folder when publishing did not move it.
    ~DiskCacheStreamWriter();
    DiskCacheStreamWriter(const DiskCacheStreamWriter&) = delete;
    DiskCacheStreamWriter& operator=(const DiskCacheStreamWriter&) = delete;

    // Whether the cache has room for size bytes, making room when needed.
    static bool HasRoomFor(uint32_t size);
    // Writes the count bytes at body position into the cache files of the listed inner files, each
    // byte at its final position; bytes outside every inner file go nowhere. Answers an error text.
    std::string Distribute(const std::vector<FileStreamEntry>& files, uint32_t position, const uint8_t* data,
                           uint32_t count);
    // Records the entry and moves the folder into place; answers an error text.
    std::string Publish(const std::vector<FileStreamEntry>& files);
    // The path of an inner file in the published entry folder.
    std::string CachedFilePath(const std::string& name) const;
    // The CRC-32 of the inner files' bytes written so far, in directory order.
    uint32_t GetWrittenCRC() const;
    // Removes an older cached copy of the same name and version; answers an error text.
    std::string RemoveCachedCopy();
    const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }

private:
    std::string FinalFolder() const;

    File m_DataFile;
    File m_LockFile;
    std::string m_CurrentFileName;
    std::string m_TemporaryFolder;
    std::string m_CacheName;
    int m_CacheVersion;
    uint32_t m_BytesWritten = 0;
    uint32_t m_CRC;
};

inline constexpr char kCacheFullErrorText[] = "Not enough space in cache to write file.";

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& cacheName, int cacheVersion);
    void AddFile(std::string name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    void Abort() override;
    FileStreamKind GetKind() const override { return kCompressedDiskCache; }
    std::string GetCachedFilePath(const std::string& name) const override { return m_Writer.CachedFilePath(name); }
    const std::string& GetTemporaryFolder() const { return m_Writer.GetTemporaryFolder(); }

protected:
    bool WriteDecompressed(const uint8_t* bytes, uint32_t count) override;

private:
    DiskCacheStreamWriter m_Writer;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& cacheName, int cacheVersion);
    void AddFile(std::string name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    void Abort() override;
    // Writes the next raw bytes straight to the cache files.
    void Write(const uint8_t* data, uint32_t length) override;
    FileStreamKind GetKind() const override { return kUncompressedDiskCache; }
    std::string GetCachedFilePath(const std::string& name) const override { return m_Writer.CachedFilePath(name); }
    const std::string& GetTemporaryFolder() const { return m_Writer.GetTemporaryFolder(); }

private:
    DiskCacheStreamWriter m_Writer;
    bool m_DirectoryRead = false;
};
