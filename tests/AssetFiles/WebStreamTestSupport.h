#pragma once
// Shared content of the stream tests: inner files made from a seed, and reading an inner file back.

#include "Platform/System/BackupExclusion.h"
#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/AssetFiles/WebStream/FileStream.h"
#include "tests/Support/TestSupport.h"
#include "tools/StreamWriter/StreamWriter.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace webstreamtest
{
using streamwriter::Bytes;

// Compressible but not trivial bytes.
inline Bytes MakeBytes(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    std::mt19937 random(seed);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((random() % 16) + (i / 997) % 64);
    return bytes;
}

inline std::vector<streamwriter::InnerFile> MakeFiles(std::initializer_list<size_t> sizes)
{
    std::vector<streamwriter::InnerFile> files;
    uint32_t seed = 1;
    for (size_t size : sizes)
        files.push_back({"CAB-file" + std::to_string(seed), MakeBytes(size, seed)}), ++seed;
    return files;
}

inline Bytes ReadEntry(const FileStreamEntry& entry)
{
    Bytes bytes(entry.end - entry.offset);
    entry.blocks->Read(entry.offset, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The CRC a stream of these inner files must match.
inline uint32_t CrcOfFiles(const std::vector<streamwriter::InnerFile>& files)
{
    uint32_t crc = CRC32InitialValue();
    for (const streamwriter::InnerFile& file : files)
        crc = CRC32Update(crc, file.bytes.data(), file.bytes.size());
    return CRC32Finalize(crc);
}

inline bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

// Whether the file system of the test folders stores extended attributes at all.
inline bool FileSystemKeepsBackupMarks()
{
    ovrintest::TemporaryFolder folder;
    const std::string probe = folder.File("probe");
    return WriteFile(probe, {1}) && SetExcludedFromBackup(probe) && IsExcludedFromBackup(probe);
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool RunCommand(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}
}
