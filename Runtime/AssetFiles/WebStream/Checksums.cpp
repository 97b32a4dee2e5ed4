#include "Runtime/AssetFiles/WebStream/Checksums.h"

#include <nettle/sha1.h>

#include <array>
#include <bit>
#include <cstring>

namespace
{
// Slicing by 8: table[0] is the classic byte table, table[k] advances a byte through k more zero bytes.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

CrcTables BuildCrcTables()
{
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t k = 1; k < tables.size(); ++k)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}

const CrcTables& Tables()
{
    static const CrcTables tables = BuildCrcTables();
    return tables;
}
}

uint32_t CRC32Update(uint32_t crc, const void* data, size_t count)
{
    const CrcTables& t = Tables();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (count >= 8)
    {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 4);
        if constexpr (std::endian::native == std::endian::big)
        {
            low = __builtin_bswap32(low);
            high = __builtin_bswap32(high);
        }
        low ^= crc;
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
        p += 8;
        count -= 8;
    }
    while (count-- > 0)
        crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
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
