#pragma once
// What the version check's tests and benchmark serve: files written whole, and a bundle's SHA-256
// as a list entry carries it (computed here, apart from the game's own check).

#include <nettle/sha2.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace downloadfixtures
{
inline std::string Sha256Hex(const std::string& bytes)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof(digest), digest);
    std::string hex;
    for (const uint8_t byte : digest)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

// The file with its folders, replaced.
inline void Write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
}
