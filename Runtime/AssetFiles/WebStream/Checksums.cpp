/*
 * Hashes a byte range with Nettle's SHA-1 in one pass and spells the 20-byte digest as text.
 */
#include "Runtime/AssetFiles/WebStream/Checksums.h"

#include <nettle/sha1.h>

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
        // High nibble first: byte 0x3A gives '3' and then 'a'.
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0xF];
    }
}
