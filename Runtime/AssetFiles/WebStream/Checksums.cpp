#include "Runtime/AssetFiles/WebStream/Checksums.h"

#include <nettle/sha1.h>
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

void ComputeSHA1HexString(std::string& out, const void* data, size_t count)
{
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, count, static_cast<const uint8_t*>(data));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);

    static const char kHex[] = "0123456789abcdef";
    out.resize(2 * SHA1_DIGEST_SIZE);
    for (size_t i = 0; i < SHA1_DIGEST_SIZE; ++i)
    {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0xF];
    }
}
