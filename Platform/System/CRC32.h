#pragma once
// CRC-32, the reflected ISO-HDLC form (polynomial 0x04C11DB7, as zip, PNG and zlib use), through
// zlib: the one function behind every CRC this tree computes (name hashes, package and download
// checksums).

#include <cstddef>
#include <cstdint>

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
// The finalized CRC of count bytes.
inline uint32_t CRC32Of(const void* data, size_t count)
{
    return CRC32Finalize(CRC32Update(CRC32InitialValue(), data, count));
}
// Finalized CRC of A followed by B, from the finalized CRCs of A and B and B's length.
uint32_t CRC32Concatenate(uint32_t crcA, uint32_t crcB, uint32_t lengthB);
// Finalized CRC of bytes [begin, end) of a sequence, from the finalized CRCs of its prefixes up to
// begin and up to end: the CRC is linear, so the prefix to begin, carried over the span, cancels.
uint32_t CRC32OfSpan(uint32_t prefixToBegin, uint32_t prefixToEnd, uint32_t spanLength);
