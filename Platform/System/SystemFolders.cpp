/*
 * Builds each path from environment variables, read afresh on every call, with the executable's
 * own location as the bundle's fallback. An empty string travels up through the helpers as the
 * sign that no root was found.
 */
#include "Platform/System/SystemFolders.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>

namespace
{
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink cuts a long path silently, so a result that fills the buffer may be truncated and
    // counts as a failure.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(buffer)))
        return {};
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string UserDataRoot()
{
    std::string root = Environment("OVRIN_USER_DATA_PATH");
    if (!root.empty())
        return root;
    std::string data = Environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, as it would depend on the working directory.
    if (!data.empty() && data[0] == '/')
        return data + "/ovrin";
    std::string home = Environment("HOME");
    if (!home.empty())
        return home + "/.local/share/ovrin";
    return {};
}

std::string UserDataFolder(const char* name)
{
    std::string root = UserDataRoot();
    return root.empty() ? root : root + "/" + name;
}
}

std::string GetApplicationBundlePath()
{
    std::string bundle = Environment("OVRIN_BUNDLE_PATH");
    return bundle.empty() ? ExecutableFolder() : bundle;
}

std::string GetDocumentsDirectory()
{
    return UserDataFolder("Documents");
}

std::string GetCachesDirectory()
{
    return UserDataFolder("Caches");
}

std::string GetLibraryDirectory()
{
    return UserDataFolder("Library");
}
