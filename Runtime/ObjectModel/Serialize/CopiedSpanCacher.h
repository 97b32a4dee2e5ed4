#pragma once

#include "Runtime/ObjectModel/Serialize/CacherRead.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One span of another cacher's stream, copied out when made: a reader of the span then holds no
// block of the source while it reads, so that loads its reads start meanwhile find the source's
// bounded cache free. Blocks, positions, length and name are the source's; blocks beyond the span
// and direct reads come from the source itself.
class CopiedSpanCacher : public CacheReaderBase
{
public:
    CopiedSpanCacher(CacheReaderBase& source, size_t position, size_t size);

    void ReadRange(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) override;
    void ReleaseBlock(size_t index) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetSourceName() const override { return m_Source.GetSourceName(); }
    size_t GetLength() const override { return m_Source.GetLength(); }

private:
    bool HoldsBlock(size_t index) const { return index >= m_FirstBlock && index * m_BlockSize < m_End; }

    CacheReaderBase& m_Source;
    size_t m_BlockSize;
    size_t m_FirstBlock; // the span's first block, which m_Bytes starts with
    size_t m_End;        // the span's end in the stream
    // From the first block's start to the span's end; bytes before the span are zero.
    std::vector<uint8_t> m_Bytes;
};
