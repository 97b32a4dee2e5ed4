#pragma once
// Stand-in for the engine's file layer (Runtime/ObjectModel/Utilities/File*) until it lands on
// main; delete this file then and use File, GetFileLength and ToAbsolutePath.

#include <cstddef>
#include <string>

class ShimFile
{
public:
    ShimFile() = default;
    ~ShimFile() { Close(); }
    ShimFile(const ShimFile&) = delete;
    ShimFile& operator=(const ShimFile&) = delete;

    bool OpenForRead(const std::string& path);
    // Bytes read at position (fewer at the end of the file, 0 when not open).
    size_t Read(size_t position, void* destination, size_t size);
    void Close();
    bool IsOpen() const { return m_Descriptor >= 0; }

private:
    int m_Descriptor = -1;
};

size_t ShimGetFileLength(const std::string& path);
std::string ShimToAbsolutePath(const std::string& path);
