#include "Runtime/GfxDevice/GLES/ProgramBinaryCache.h"

#include "Platform/System/MD5.h"
#include "Platform/System/ReplaceFile.h"
#include "Runtime/ObjectModel/Utilities/ApplicationFolders.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

namespace
{
std::string s_Folder;
}

bool InitGLESProgramBinaryCache(const std::string& rendererString)
{
    if (rendererString.find("Immersion") != std::string::npos || rendererString.find("GC1000") != std::string::npos)
        return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats < 1)
        return false;
    s_Folder = GetTemporaryCachePath() + "/OvrinShaderCache/";
    if (!IsDirectory(s_Folder))
        CreateDirectoryRecursive(s_Folder);
    return true;
}

const std::string& GetProgramBinaryCacheFolder()
{
    return s_Folder;
}

std::string ProgramBinaryCacheFilePath(const std::string& vertex, const std::string& fragment)
{
    // The vertex length first: moving text from one stage to the other changes the name.
    std::string key = std::to_string(vertex.size()) + ":" + vertex + fragment;
    uint8_t digest[16];
    ComputeMD5Digest(key.data(), key.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    for (uint8_t byte : digest)
    {
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    return s_Folder + name;
}

bool ParseProgramBinaryCacheFile(const uint8_t* data, size_t size, uint32_t& format, const uint8_t*& binary,
                                 size_t& binaryLength)
{
    // A file too short for its format word would make the binary's length underflow.
    if (data == nullptr || size <= 4)
        return false;
    format = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
             static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    binary = data + 4;
    binaryLength = size - 4;
    return true;
}

bool ReadProgramBinaryCacheFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    // A linked program's binary is some kilobytes, a large one a few megabytes: a file past this
    // is no binary of ours (or a device), and the program is built from its source instead.
    constexpr size_t kProgramBinaryFileLimit = 64u << 20;
    std::string text;
    if (ReadFileContents(path, text, kProgramBinaryFileLimit) != FileReadResult::Read)
        return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

bool WriteProgramBinaryCacheFile(const std::string& path, uint32_t format, const void* binary, size_t length)
{
    std::vector<uint8_t> bytes(4 + length);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(format >> (8 * i));
    if (length > 0)
        std::memcpy(bytes.data() + 4, binary, length);
    // Replaced whole: a cut binary would be handed to the driver on the next start.
    return ReplaceFileContents(path, bytes.data(), bytes.size());
}

bool LoadProgramBinaryFromCache(unsigned program, const std::string& path)
{
    std::vector<uint8_t> bytes;
    return ReadProgramBinaryCacheFile(path, bytes) && LoadProgramBinaryFromBytes(program, bytes);
}

bool LoadProgramBinaryFromBytes(unsigned program, const std::vector<uint8_t>& bytes)
{
    uint32_t format = 0;
    const uint8_t* binary = nullptr;
    size_t length = 0;
    if (!ParseProgramBinaryCacheFile(bytes.data(), bytes.size(), format, binary, length))
        return false;
    glProgramBinary(program, format, binary, static_cast<GLsizei>(length));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A driver that rejects the binary leaves an error behind; the caller compiles instead.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return linked == GL_TRUE;
}

void StoreProgramBinaryInCache(unsigned program, const std::string& path)
{
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0)
        return;
    WriteProgramBinaryCacheFile(path, format, binary.data(), static_cast<size_t>(written));
}
