/*
 * Reads files through POSIX descriptors. Each read names its own position, so calls share no seek
 * state, and the two path helpers need no open file.
 */
#include "Runtime/AssetFiles/Serialize/FileShim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

bool ShimFile::OpenForRead(const std::string& path)
{
    Close();
    do
        m_Descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (m_Descriptor < 0 && errno == EINTR);
    return m_Descriptor >= 0;
}

size_t ShimFile::Read(size_t position, void* destination, size_t size)
{
    size_t done = 0;
    // A single pread may deliver less than asked, so the loop resumes at done; end of file or an
    // error other than an interruption ends it with the bytes so far.
    while (m_Descriptor >= 0 && done < size)
    {
        ssize_t count = ::pread(m_Descriptor, static_cast<char*>(destination) + done, size - done, off_t(position + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += size_t(count);
    }
    return done;
}

void ShimFile::Close()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
    m_Descriptor = -1;
}

size_t ShimGetFileLength(const std::string& path)
{
    struct stat info;
    // A missing path, a directory and an empty file all give 0.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return size_t(info.st_size);
}

std::string ShimToAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::error_code error;
    return (std::filesystem::current_path(error) / path).string();
}
