#include "Runtime/Physics/MemoryStream.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstring>

namespace
{
constexpr uint32_t kGrowth = 4096;
constexpr size_t kAlignment = 16;
}

MemoryStream::MemoryStream(uint8_t* data, uint32_t size)
    : m_OwnsMemory(data == nullptr), m_ReadPosition(0), m_WritePosition(0), m_Capacity(size), m_Data(data)
{
    if (m_OwnsMemory && size != 0)
    {
        m_Data = static_cast<uint8_t*>(AllocLabelled(size, kMemFile, kAlignment, __FILE__, __LINE__));
        std::memset(m_Data, 0, size);
    }
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsMemory && m_Data != nullptr)
        FreeLabelled(m_Data, kMemFile);
}

void MemoryStream::ReadBuffer(void* buffer, uint32_t size)
{
    if (uint64_t(m_ReadPosition) + size > m_Capacity)
        return;
    std::memcpy(buffer, m_Data + m_ReadPosition, size);
    m_ReadPosition += size;
}

PhysicsKit::Stream& MemoryStream::StoreBuffer(const void* buffer, uint32_t size)
{
    if (uint64_t(m_WritePosition) + size >= m_Capacity)
    {
        const uint32_t increment = size <= kGrowth ? kGrowth : 2 * size;
        auto* grown = static_cast<uint8_t*>(AllocLabelled(size_t(m_Capacity) + increment, kMemFile, kAlignment, __FILE__, __LINE__));
        if (m_WritePosition != 0)
            std::memcpy(grown, m_Data, m_WritePosition);
        // Reads are bounded by the capacity: what was never written reads as zeros.
        std::memset(grown + m_WritePosition, 0, size_t(m_Capacity) + increment - m_WritePosition);
        if (m_OwnsMemory && m_Data != nullptr)
            FreeLabelled(m_Data, kMemFile);
        m_Data = grown;
        m_OwnsMemory = true;
        m_Capacity += increment;
    }
    if (size != 0)
        std::memcpy(m_Data + m_WritePosition, buffer, size);
    m_WritePosition += size;
    return *this;
}
