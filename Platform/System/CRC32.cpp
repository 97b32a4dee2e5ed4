#include "Platform/System/CRC32.h"

#include <zlib.h>

// zlib keeps the finalized value between calls; ours keeps the running register. zlib answers its
// initial value for a null buffer, so an empty piece must not reach it.
uint32_t CRC32Update(uint32_t crc, const void* data, size_t count)
{
    if (count == 0)
        return crc;
    return static_cast<uint32_t>(~crc32_z(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(data), count));
}

uint32_t CRC32Concatenate(uint32_t crcA, uint32_t crcB, uint32_t lengthB)
{
    return static_cast<uint32_t>(crc32_combine(crcA, crcB, static_cast<z_off_t>(lengthB)));
}

uint32_t CRC32OfSpan(uint32_t prefixToBegin, uint32_t prefixToEnd, uint32_t spanLength)
{
    return CRC32Concatenate(prefixToBegin, 0, spanLength) ^ prefixToEnd;
}
