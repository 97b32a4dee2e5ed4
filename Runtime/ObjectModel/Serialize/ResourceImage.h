#pragma once
// A serialized file's side data ("resG", "res", "resS"), loaded whole, into which streamed array
// fields point instead of holding their bytes.

#include <cstddef>
#include <cstdint>
#include <string>

// Which of a file's three images a streamed field refers to, in the order the files are looked for.
enum ResourceImageKind
{
    kResourceImageGPU = 0,
    kResourceImageDefault = 1,
    kResourceImageStreamed = 2,
    kResourceImageCount = 3,
};

class ResourceImage
{
public:
    // Reads the whole file, or with keepPathOnly only remembers where it is.
    ResourceImage(const std::string& path, bool keepPathOnly);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }
    // The bytes [offset, offset + size) when the image holds them, else null.
    const uint8_t* GetRange(size_t offset, size_t size) const;

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    std::string m_Path;
};

// Where a streamed field's data lies, for fields that remember it instead of reading it.
struct StreamedResourceLocation
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;
};
