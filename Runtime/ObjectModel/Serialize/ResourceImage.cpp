/*
 * Loads a file whole into one aligned allocation and hands out bounds-checked pointers into it,
 * which stay valid as long as the image lives.
 */
#include "Runtime/ObjectModel/Serialize/ResourceImage.h"

#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstring>
#include <new>

namespace
{
constexpr std::align_val_t kImageAlignment{16};
}

ResourceImage::ResourceImage(const std::string& path, bool keepPathOnly) : m_Path(path)
{
    if (keepPathOnly)
        return;
    m_Size = size_t(GetFileLength(path));
    // At least one byte is allocated, so null data means path-only, not an empty file.
    m_Data = static_cast<uint8_t*>(::operator new(m_Size > 0 ? m_Size : 1, kImageAlignment));
    File file;
    const size_t read = m_Size > 0 && file.Open(path, kFileRead, kFileFlagSilent) ? file.Read(0, m_Data, m_Size) : 0;
    if (read != m_Size)
    {
        // The unread tail is zeroed, and m_Size stays the full length.
        std::memset(m_Data + read, 0, m_Size - read);
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage()
{
    ::operator delete(m_Data, kImageAlignment);
}

const uint8_t* ResourceImage::GetRange(size_t offset, size_t size) const
{
    // Subtracting avoids overflow in offset + size: of 100 bytes, offset 90 with size 20 fails
    // because 20 > 10.
    if (m_Data == nullptr || offset > m_Size || size > m_Size - offset)
        return nullptr;
    return m_Data + offset;
}
