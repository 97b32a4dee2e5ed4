/*
 * Streams bytes into the partial file and swaps it in at commit. The descriptor carries the state:
 * it is negative when opening failed and once Commit has taken it, and from then on writes and
 * restarts are refused and the destructor touches nothing on the disk. Pass drains the pending
 * buffer through Write, and Commit drains the rest before it closes and renames.
 */
#include "tools/ContentWriter/PartialFileSink.h"

#include "Runtime/ObjectModel/Utilities/FileUtilities.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Pending bytes are written once there are this many: few calls, little memory held.
constexpr size_t kPassSize = size_t(1) << 20;
}

PartialFileSink::PartialFileSink(const std::string& path) : m_Path(path), m_Partial(ToAbsolutePath(path + ".partial"))
{
    // A slash at 0 means the file sits in the root folder, so there is no folder to make.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !CreateDirectoryRecursive(path.substr(0, slash)))
    {
        if (errno == EEXIST)
            errno = ENOTDIR; // the file's folder is a file
        return;
    }
    m_Descriptor = ::open(m_Partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

PartialFileSink::~PartialFileSink()
{
    if (m_Descriptor < 0)
        return;
    ::close(m_Descriptor);
    ::unlink(m_Partial.c_str());
}

bool PartialFileSink::Write(const uint8_t* bytes, size_t size)
{
    if (m_Descriptor < 0)
        return false;
    // One call may take only part of the buffer, so the loop goes on from where it stopped.
    while (size > 0)
    {
        const ssize_t written = ::write(m_Descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC; // a write that takes nothing of a non-empty buffer: the disk is full
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
        m_Passed += size_t(written);
    }
    return true;
}

bool PartialFileSink::Pass(bool all)
{
    if (!all && m_Pending.size() < kPassSize)
        return true;
    const bool written = Write(m_Pending.data(), m_Pending.size());
    m_Pending.clear();
    return written;
}

// Truncating does not move the file offset; without the seek the next write would leave a gap of
// zeros.
bool PartialFileSink::Restart()
{
    m_Pending.clear();
    m_Passed = 0;
    return m_Descriptor >= 0 && ::ftruncate(m_Descriptor, 0) == 0 && ::lseek(m_Descriptor, 0, SEEK_SET) == 0;
}

bool PartialFileSink::Commit()
{
    if (!Pass(true))
        return false;
    const int descriptor = m_Descriptor;
    // Given up before closing, so the destructor neither closes nor unlinks a second time.
    m_Descriptor = -1;
    if (::close(descriptor) != 0 || !RenamePath(m_Partial, m_Path))
    {
        const int failure = errno; // the reason, not the cleanup's
        ::unlink(m_Partial.c_str());
        errno = failure;
        return false;
    }
    return true;
}

bool WriteFileInPlace(const std::string& path, const uint8_t* bytes, size_t size)
{
    PartialFileSink file(path);
    return file.Write(bytes, size) && file.Commit();
}
