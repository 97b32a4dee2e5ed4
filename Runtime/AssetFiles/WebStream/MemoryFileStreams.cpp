/*
 * Takes a body piece by piece and keeps it in memory blocks, LZMA-decoding it first for the
 * compressed kind. Write stores bytes before it raises the processed size, and AddFile lists an
 * inner file only once that size covers it. Finish reads the directory a last time and then checks
 * the CRC.
 */
#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

void CompressedFileStream::Write(const uint8_t* data, uint32_t length)
{
    if (HasError())
        return;
    if (!m_Decoder.IsActive())
    {
        if (m_ProcessedSize.load(std::memory_order_relaxed) != 0)
            return; // the decoder was released: the stream is finished or aborted
        // The first piece must hold the whole 13-byte header: a piece of 12 bytes fails the
        // stream, since nothing is kept for a second try.
        const std::string error = m_Decoder.Begin(data, length, m_LevelBodySize);
        if (!error.empty())
        {
            SetErrorText(error);
            return;
        }
        m_ExpectedSize.store(m_Decoder.ExpectedSize(), std::memory_order_release);
        data += kLzmaHeaderSize;
        length -= kLzmaHeaderSize;
    }
    const bool decoded =
        m_Decoder.Decode(data, length,
                         [this](const uint8_t* bytes, uint32_t count)
                         {
                             if (!WriteDecompressed(bytes, count))
                                 return false;
                             // Raised only after the bytes are stored, because WriteDecompressed
                             // uses the old size as its offset. With one writer, a plain load and
                             // store lose no update.
                             m_ProcessedSize.store(m_ProcessedSize.load(std::memory_order_relaxed) + count,
                                                   std::memory_order_release);
                             return true;
                         });
    // A refused store has already set its own error text, which must not be overwritten.
    if (!decoded && !HasError())
        SetErrorText("Invalid Ovrin Web File (Decompression Failure).");
}

void CompressedFileStreamMemory::AddFile(std::string name, uint32_t offset, uint32_t end)
{
    // With 1000 bytes processed, a file ending at 1000 is listed; one ending at 1001 waits for a
    // later directory read.
    if (GetProcessedSize() >= end)
        ListFile(std::move(name), offset, end, &m_Blocks);
}

bool CompressedFileStreamMemory::WriteDecompressed(const uint8_t* bytes, uint32_t count)
{
    if (!m_Blocks.IsCreated())
        m_Blocks.Create(GetExpectedSize());
    if (m_Blocks.Store(GetProcessedSize(), bytes, count))
        return true;
    SetErrorText(kOutOfMemoryErrorText);
    return false;
}

bool CompressedFileStreamMemory::RefreshDirectory(bool transient)
{
    return RefreshDirectoryFromBlocks(m_Blocks, GetProcessedSize(), transient);
}

void CompressedFileStreamMemory::Finish()
{
    // The CRC covers listed files, so the final list must come first.
    RefreshDirectory(false);
    CheckCRC();
    ReleaseDecoder();
}

void UncompressedFileStream::AddFile(std::string name, uint32_t offset, uint32_t end)
{
    if (GetProcessedSize() >= end)
        ListFile(std::move(name), offset, end, &m_Blocks);
}

void UncompressedFileStream::Write(const uint8_t* data, uint32_t length)
{
    if (m_ExceededExpectedSize || HasError())
        return;
    if (!m_Blocks.IsCreated())
        m_Blocks.Create(m_ExpectedSize);
    const uint32_t received = m_ReceivedSize.load(std::memory_order_relaxed);
    // Summed in 64 bits: 4294967295 + 2 would wrap to 1 in 32 bits and pass the check.
    const uint64_t total = uint64_t(received) + length;
    if (total > m_ExpectedSize)
    {
        ErrorString(
            FormatLogMessage("Processing more than expected, %d < %d", int(m_ExpectedSize), int(total))
                .c_str());
        // The piece is refused whole, and later writes return at once.
        m_ExceededExpectedSize = true;
        return;
    }
    if (!m_Blocks.Store(received, data, length))
    {
        SetErrorText(kOutOfMemoryErrorText);
        return;
    }
    m_ReceivedSize.store(static_cast<uint32_t>(total), std::memory_order_release);
}

bool UncompressedFileStream::RefreshDirectory(bool transient)
{
    return RefreshDirectoryFromBlocks(m_Blocks, GetProcessedSize(), transient);
}

void UncompressedFileStream::Finish()
{
    RefreshDirectory(false);
    CheckCRC();
}
