#pragma once
// Streams that keep the uncompressed body in memory blocks: CompressedFileStream decodes an
// "OvrinWeb" body as it arrives (its memory variant stores what it decodes), UncompressedFileStream
// stores an "OvrinRaw" body. Each lists an inner file once all its bytes are stored.

#include "Runtime/AssetFiles/WebStream/FileStream.h"
#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"

#include <atomic>

class CompressedFileStream : public FileStream
{
public:
    void Finish() override { ReleaseDecoder(); }
    void Abort() override { ReleaseDecoder(); }
    // Decodes the next compressed bytes; the first write must hold the whole 13-byte LZMA header.
    void Write(const uint8_t* data, uint32_t length) override;
    uint32_t GetExpectedSize() const override { return m_ExpectedSize.load(std::memory_order_acquire); }
    uint32_t GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }

    // The body size the stream header's levels promise (0: none): it bounds the LZMA header's size.
    void SetLevelBodySize(uint32_t size) { m_LevelBodySize = size; }
    void ReleaseDecoder() { m_Decoder.Release(); }

protected:
    // Stores the next decoded bytes at body position GetProcessedSize(); false when they cannot be kept.
    virtual bool WriteDecompressed(const uint8_t* bytes, uint32_t count) = 0;

private:
    LzmaChunkDecoder m_Decoder;
    uint32_t m_LevelBodySize = 0;
    std::atomic<uint32_t> m_ExpectedSize{0};
    std::atomic<uint32_t> m_ProcessedSize{0};
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    void AddFile(std::string name, uint32_t offset, uint32_t end) override;
    // Final directory read, CRC check, then the decoder goes.
    void Finish() override;
    FileStreamKind GetKind() const override { return kCompressedMemory; }
    // Re-reads the directory over the stored bytes; see FileStream::RefreshDirectoryFromBlocks.
    bool RefreshDirectory(bool transient);

protected:
    bool WriteDecompressed(const uint8_t* bytes, uint32_t count) override;

private:
    StreamBlockTable m_Blocks;
};

class UncompressedFileStream : public FileStream
{
public:
    void AddFile(std::string name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    void Abort() override {}
    // Stores the next body bytes; bytes beyond the expected size are refused, with everything after them.
    void Write(const uint8_t* data, uint32_t length) override;
    FileStreamKind GetKind() const override { return kUncompressedMemory; }
    uint32_t GetExpectedSize() const override { return m_ExpectedSize; }
    uint32_t GetProcessedSize() const override { return m_ReceivedSize.load(std::memory_order_acquire); }

    // Set once, before the first write.
    void SetExpectedSize(uint32_t size) { m_ExpectedSize = size; }
    bool RefreshDirectory(bool transient);

protected:
    // For writers that keep the bytes elsewhere: the received size grows after they are stored.
    void AddReceivedSize(uint32_t count)
    {
        m_ReceivedSize.store(GetProcessedSize() + count, std::memory_order_release);
    }

private:
    uint32_t m_ExpectedSize = 0;
    std::atomic<uint32_t> m_ReceivedSize{0};
    StreamBlockTable m_Blocks;
};

inline constexpr char kOutOfMemoryErrorText[] = "Invalid Ovrin Web File (Out of memory for the body).";
