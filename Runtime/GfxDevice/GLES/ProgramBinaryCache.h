#pragma once
// Linked GLSL programs kept as files under "<temporary cache>/OvrinShaderCache/", so that the next
// creation of the same program loads the driver's binary instead of compiling. A file is the
// binary format (uint32, little-endian) followed by the binary. Every failure falls back to
// compiling, silently.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether the cache can be used with the current context, and prepares its folder. False for the
// renderers known to misbehave, without the binary entry points, or without a binary format.
bool InitGLESProgramBinaryCache(const std::string& rendererString);
const std::string& GetProgramBinaryCacheFolder();

// The cache file of a program: the folder and 32 hexadecimal digits that tell the texts apart.
std::string ProgramBinaryCacheFilePath(const std::string& vertex, const std::string& fragment);

// Splits a cache file's bytes. False for a file with no binary after its format (under 5 bytes).
bool ParseProgramBinaryCacheFile(const uint8_t* data, size_t size, uint32_t& format, const uint8_t*& binary,
                                 size_t& binaryLength);
// The whole file, or false when it cannot be read (a folder, a device, one past any binary's size).
bool ReadProgramBinaryCacheFile(const std::string& path, std::vector<uint8_t>& bytes);
bool WriteProgramBinaryCacheFile(const std::string& path, uint32_t format, const void* binary, size_t length);

// Gives the program the cached binary; true when it then links. The attribute locations must be
// bound first.
bool LoadProgramBinaryFromCache(unsigned program, const std::string& path);
// The same with a cache file already read.
bool LoadProgramBinaryFromBytes(unsigned program, const std::vector<uint8_t>& bytes);
// Writes a linked program's binary to its file; nothing when the file cannot be written.
void StoreProgramBinaryInCache(unsigned program, const std::string& path);
