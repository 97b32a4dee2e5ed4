/*
 * Hands a text that begins with a scheme to the installed opener or, when none is set, to xdg-open
 * in a child process.
 */
#include "Platform/Web/URLOpener.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
std::mutex s_Mutex;
URLOpener s_Opener;

bool OpenWithDesktop(const std::string& url)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        return false;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    // xdg-open hands the URL on and returns at once.
    int status = 0;
    // The wait starts again when a signal interrupts it. It also reaps the child, which would
    // otherwise stay behind as a zombie.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}

bool HasURLScheme(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 1; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool OpenPlatformURL(const std::string& url)
{
    if (!HasURLScheme(url))
        return false;
    // The opener is copied under the lock and called after its release, so an opener that itself
    // calls SetURLOpener does not deadlock on s_Mutex.
    URLOpener opener;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        opener = s_Opener;
    }
    return opener ? opener(url) : OpenWithDesktop(url);
}

void SetURLOpener(URLOpener opener)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Opener = std::move(opener);
}
