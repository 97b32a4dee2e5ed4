#pragma once
// MemoryStream: the byte stream all cooked physics data passes through. It grows by at least 4,096
// bytes at a time (twice a store larger than that) and reads stop at its capacity: a read past it
// leaves the destination as it was.

#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cstdint>

class MemoryStream final : public PhysicsKit::Stream
{
public:
    // Over caller data (not owned, only read), or a block of its own of size bytes.
    MemoryStream(uint8_t* data, uint32_t size);
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    void ReadBuffer(void* buffer, uint32_t size) override;
    PhysicsKit::Stream& StoreBuffer(const void* buffer, uint32_t size) override;

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetWritePosition() const { return m_WritePosition; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    void Rewind() { m_ReadPosition = 0; }
    const uint8_t* GetData() const { return m_Data; }

private:
    bool m_OwnsMemory;
    uint32_t m_ReadPosition;
    uint32_t m_WritePosition;
    uint32_t m_Capacity;
    uint8_t* m_Data;
};
