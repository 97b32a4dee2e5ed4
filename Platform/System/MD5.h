#pragma once
// MD5 digests (RFC 1321) through nettle.

#include <cstddef>
#include <cstdint>

void ComputeMD5Digest(const void* data, size_t length, uint8_t digest[16]);
