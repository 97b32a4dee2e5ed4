#pragma once
// Checksums of downloaded content: CRC-32 over a stream's inner files (the system layer's), and
// SHA-1 as lowercase hex for names of cache entries.

#include "Platform/System/CRC32.h"

#include <cstddef>
#include <cstdint>
#include <string>

// 40 lowercase hex digits, two per digest byte in digest order.
void ComputeSHA1HexString(std::string& out, const void* data, size_t count);
