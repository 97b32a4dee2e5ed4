#pragma once
// Animation names states, parameters, tags, binding paths and skeleton nodes by the CRC-32 of their
// bytes (the reflected form of zlib, one table for the whole engine). Paths are hashed on the CRC
// register, before its final complement, so that a child's path hash continues its parent's.

#include <cstdint>
#include <string_view>

// The register of the empty path.
inline constexpr uint32_t kEmptyPathHashRegister = 0xFFFFFFFFu;

// The hash of one name is Animator::StringToHash (defined with these).

// The register after feeding "/" and then the name's bytes; a first component (register
// kEmptyPathHashRegister) gets no separator.
uint32_t AppendPathHashCRC32(uint32_t pathRegister, std::string_view name);
// The hash of a path whose register this is.
inline constexpr uint32_t PathHashOfRegister(uint32_t pathRegister)
{
    return ~pathRegister;
}
