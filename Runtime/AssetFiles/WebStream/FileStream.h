#pragma once
// The body of a downloaded stream as it arrives, and the list of its inner files that are complete.
// One writer (the download's worker thread) calls Write, Finish and Abort; the main thread reads the
// sizes and the file list while it writes.

#include "Runtime/AssetFiles/WebStream/StreamBlockTable.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

enum FileStreamKind
{
    kCompressedMemory = 0,
    kCompressedDiskCache = 1,
    kUncompressedMemory = 2,
    kUncompressedDiskCache = 3,
};

inline constexpr char kDirectoryErrorText[] = "Invalid Ovrin Web File (Can't read Directory).";

// One inner file: bytes [offset, end) of the uncompressed body, held in blocks (null for a stream
// that keeps no blocks in memory).
struct FileStreamEntry
{
    std::string name;
    uint32_t end = 0;
    const StreamBlockTable* blocks = nullptr;
    uint32_t offset = 0;
};

class FileStream
{
public:
    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Offered each inner file by ReadDirectory; the stream decides whether to list it yet.
    virtual void AddFile(std::string name, uint32_t offset, uint32_t end) = 0;
    virtual ~FileStream() = default;
    // Called once after the last body byte was written and the length check passed.
    virtual void Finish() = 0;
    // Called when the stream fails or the download is abandoned.
    virtual void Abort() = 0;
    // The next bytes of the body as they come in the file (compressed for "OvrinWeb").
    virtual void Write(const uint8_t* data, uint32_t length) = 0;
    virtual FileStreamKind GetKind() const = 0;
    // Uncompressed body bytes expected in all, and stored so far (safe from any thread).
    virtual uint32_t GetExpectedSize() const = 0;
    virtual uint32_t GetProcessedSize() const = 0;
    // Where a stream that keeps no blocks stored the inner file once it finished; empty otherwise.
    virtual std::string GetCachedFilePath(const std::string&) const { return {}; }

    // Reads the directory at the start of the uncompressed body and offers each inner file to AddFile.
    // Entries that do not lie within the expected body are left out; an unsafe name fails the read.
    // On failure sets the directory error text; files offered before it stay listed.
    bool ReadDirectory(const uint8_t* data, uint32_t length);
    // Compares the CRC-32 of the listed inner files held in blocks with the expected CRC.
    void CheckCRC();

    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    // True when bytes beyond the expected size were offered; the length check then fails.
    bool HasExceededExpectedSize() const { return m_ExceededExpectedSize; }

    std::string GetErrorText() const;
    bool HasError() const;
    // A copy of the listed inner files, in directory order.
    std::vector<FileStreamEntry> GetFiles() const;
    // Hands each listed inner file to visit, in directory order, without copying the list; visit
    // runs under the stream's lock and must not call back into the stream.
    template <typename Visit> void ForEachFile(Visit&& visit) const
    {
        MutexLock lock(m_Mutex);
        for (const FileStreamEntry& entry : m_Files)
            visit(entry);
    }

protected:
    // By value: a formatted message moves in without a copy.
    void SetErrorText(std::string text);
    // Sets the mismatch error when a CRC is expected and the calculated one differs.
    void CompareCRC(uint32_t calculated);
    void ClearFiles();
    void ListFile(std::string name, uint32_t offset, uint32_t end, const StreamBlockTable* blocks);
    // Parses the directory without touching the error text.
    bool ParseDirectory(const uint8_t* data, uint32_t length);
    // Re-reads the directory from the first block over min(stored, 102,400) bytes. In transient
    // mode (while bytes still arrive) a failure is not an error; in final mode it is. Over as many
    // stored bytes as the last read from blocks, the list and its outcome are that read's.
    bool RefreshDirectoryFromBlocks(const StreamBlockTable& blocks, uint32_t stored, bool transient);

    bool m_ExceededExpectedSize = false;

private:
    std::vector<FileStreamEntry> m_Files;
    mutable Mutex m_Mutex; // guards the file list, the error text and what the list was read over
    // The stored size the list was last read from blocks over (0: not since it changed otherwise),
    // and whether that read succeeded. Stored bytes never change, so a read over as many again
    // (the final read after the last transient one) would give the same list.
    uint32_t m_ListReadOverStored = 0;
    bool m_ListReadSucceeded = false;
    std::string m_ErrorText;
    uint32_t m_ExpectedCRC = 0;
};
