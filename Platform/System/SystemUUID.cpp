/*
 * Fills the buffer from getrandom, tops up whatever is left from std::random_device, then stamps
 * the version and variant over the random bits.
 */
#include "Platform/System/SystemUUID.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sys/random.h>

void GenerateSystemUUID(uint8_t bytes[16])
{
    size_t filled = 0;
    while (filled < 16)
    {
        ssize_t got = getrandom(bytes + filled, 16 - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
        else if (got < 0 && errno != EINTR)
            break;
    }
    // Kernels without the call still have the library's source.
    std::random_device device;
    for (; filled < 16; filled += 4)
    {
        uint32_t word = device();
        std::memcpy(bytes + filled, &word, 16 - filled < 4 ? 16 - filled : 4);
    }
    // Only the high four bits change: 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
}
