#include "libtavrec/os/Random.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace tavrec::os
{
namespace
{
constexpr const char* kDefaultSource = "/dev/urandom";

std::mutex s_SourceMutex;
std::string s_SourcePath = kDefaultSource; // guarded by s_SourceMutex
std::atomic<int> s_Descriptor{-1};
}

bool Cryptography::OpenRandom()
{
    std::lock_guard<std::mutex> lock(s_SourceMutex);
    if (s_Descriptor.load() >= 0)
        return true;
    int descriptor;
    do
        descriptor = open(s_SourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    s_Descriptor.store(descriptor);
    return descriptor >= 0;
}

intptr_t Cryptography::GetRandomHandle()
{
    const int descriptor = s_Descriptor.load();
    // Descriptor 0 would read as "no source": hand out descriptor + 1.
    return descriptor >= 0 ? intptr_t(descriptor) + 1 : 0;
}

bool Cryptography::FillRandom(intptr_t handle, size_t count, uint8_t* buffer)
{
    const int descriptor = s_Descriptor.load();
    if (descriptor < 0 || handle != intptr_t(descriptor) + 1)
        return false;
    size_t filled = 0;
    while (filled < count)
    {
        const ssize_t got = read(descriptor, buffer + filled, count - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // an error, or the end of a source that should never end
        filled += size_t(got);
    }
    return true;
}

intptr_t Cryptography::ReleaseRandom(intptr_t handle)
{
    return handle;
}

void Cryptography::UseRandomSource(const char* path)
{
    std::lock_guard<std::mutex> lock(s_SourceMutex);
    if (const int old = s_Descriptor.exchange(-1); old >= 0)
        close(old);
    s_SourcePath = path != nullptr ? path : kDefaultSource;
}
}
