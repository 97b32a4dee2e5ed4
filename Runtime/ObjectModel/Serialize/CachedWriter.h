#pragma once
// Writes through a writer cacher one locked block at a time; a value that fits before the last
// bytes of the current block is a compare, a copy and an advance.

#include "Runtime/ObjectModel/Serialize/CacherWrite.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // Locks block 0 and positions at its start.
    void InitWrite(CacheWriterBase& cacher);
    // Releases the block and tells the cacher the final length; answers the cacher's success.
    bool CompleteWriting();

    template <class T>
    void WriteValue(const T& value);
    void WriteSingleByte(uint8_t value) { WriteValue(value); }
    // Any number of bytes, crossing as many blocks as needed.
    void Write(const void* source, size_t size);
    // Zero bytes up to the next multiple of 4 of the absolute position.
    void Align();

    void SetPosition(size_t position);
    size_t GetPosition() const;
    CacheWriterBase* GetCacher() const { return m_Cacher; }

private:
    void LockBlock(size_t index);

    // Values of up to this size are written in line.
    static constexpr size_t kLargestInlineValue = 8;

    uint8_t* m_Position = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    // A position before it has more than kLargestInlineValue bytes of the block left: a pointer
    // compare, which the fuzzers do not trace as they did the length compare (see CachedReader).
    uint8_t* m_ValueLimit = nullptr;
    size_t m_BlockIndex = 0;
    CacheWriterBase* m_Cacher = nullptr;
};

template <class T>
inline void CachedWriter::WriteValue(const T& value)
{
    static_assert(sizeof(T) <= kLargestInlineValue, "a value larger than the in-line limit");
    // Strictly before the end: a full block moves on at once, so the position is always inside one.
    if (m_Position < m_ValueLimit)
    {
        std::memcpy(m_Position, &value, sizeof(T));
        m_Position += sizeof(T);
    }
    else
        Write(&value, sizeof(T));
}
