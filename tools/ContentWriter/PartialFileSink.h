#pragma once
// A file written beside its place ("<path>.partial") and renamed over it once whole, so that a
// reader never sees half a file and a write that fails leaves the earlier file as it was. Not
// flushed to the disk: a build's output is written again at will, as a copy's would be.

#include "tools/ContentWriter/SerializedFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

class PartialFileSink : public SerializedFileSink
{
public:
    // Makes the file's folder when missing; IsOpen tells whether the file could be made. A call that
    // fails leaves errno saying why.
    explicit PartialFileSink(const std::string& path);
    // Removes the partial file unless it was committed.
    ~PartialFileSink() override;
    PartialFileSink(const PartialFileSink&) = delete;
    PartialFileSink& operator=(const PartialFileSink&) = delete;

    bool IsOpen() const { return m_Descriptor >= 0; }
    const std::string& Path() const { return m_Path; }
    // Writes the bytes after those passed (not through Pending()).
    bool Write(const uint8_t* bytes, size_t size);
    bool Pass(bool all) override;
    bool Restart() override;
    // Writes what is pending, closes the file and renames it into place.
    bool Commit();

private:
    std::string m_Path;
    std::string m_Partial; // absolute, as the file layer resolves a path
    int m_Descriptor = -1;
};

// The bytes as the file at the path, through a partial file.
bool WriteFileInPlace(const std::string& path, const uint8_t* bytes, size_t size);
