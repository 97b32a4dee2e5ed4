#pragma once
// Checksums of downloaded content: CRC-32 (the reflected ISO-HDLC form of zlib and PNG) over a
// stream's inner files, and SHA-1 as lowercase hex for names of cache entries.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint32_t CRC32InitialValue()
{
    return 0xFFFFFFFFu;
}
// Continues a running CRC (start with CRC32InitialValue) over count bytes.
uint32_t CRC32Update(uint32_t crc, const void* data, size_t count);
inline constexpr uint32_t CRC32Finalize(uint32_t crc)
{
    return ~crc;
}
// Finalized CRC of A followed by B, from the finalized CRCs of A and B and B's length.
uint32_t CRC32Concatenate(uint32_t crcA, uint32_t crcB, uint32_t lengthB);
// Finalized CRC of bytes [begin, end) of a sequence, from the finalized CRCs of its prefixes up to
// begin and up to end: the CRC is linear, so the prefix to begin, carried over the span, cancels.
uint32_t CRC32OfSpan(uint32_t prefixToBegin, uint32_t prefixToEnd, uint32_t spanLength);

// 40 lowercase hex digits, two per digest byte in digest order.
void ComputeSHA1HexString(std::string& out, const void* data, size_t count);
