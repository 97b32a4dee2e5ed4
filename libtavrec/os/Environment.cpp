#include "libtavrec/os/Environment.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace tavrec::os::Environment
{
namespace
{
std::mutex s_HomeLock;
std::string s_Home; // empty until "HOME" is seen set
}

std::string GetEnvironmentVariable(const std::string& name)
{
    const char* value = name.find('\0') == std::string::npos ? std::getenv(name.c_str()) : nullptr;
    return value != nullptr ? value : std::string();
}

bool SetEnvironmentVariable(const std::string& name, const std::string& value)
{
    if (name.empty() || name.find_first_of(std::string("=\0", 2)) != std::string::npos || value.find('\0') != std::string::npos)
        return false;
    return (value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1)) == 0;
}

std::vector<std::string> GetEnvironmentVariableNames()
{
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (const char* equals = std::strchr(*entry, '='))
            names.emplace_back(*entry, size_t(equals - *entry));
    return names;
}

std::string GetUserName()
{
    const std::string user = GetEnvironmentVariable("USER");
    return user.empty() ? "Unknown" : user;
}

std::string GetHomeDirectory()
{
    std::lock_guard<std::mutex> lock(s_HomeLock);
    if (s_Home.empty())
        s_Home = GetEnvironmentVariable("HOME");
    return s_Home.empty() ? "/" : s_Home;
}

std::string GetMachineName()
{
    return GetMachineName(&gethostname);
}

std::string GetMachineName(int (*query)(char* name, size_t length))
{
    // A failed query may leave anything in the buffer: the name is then empty.
    char buffer[257] = {};
    if (query(buffer, sizeof(buffer) - 1) != 0)
        return std::string();
    return std::string(buffer, strnlen(buffer, sizeof(buffer) - 1));
}

std::string GetOsVersionString()
{
    utsname name;
    if (uname(&name) != 0)
        return "0.0.0.0";
    return name.release;
}

int32_t GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int32_t(count) : 1;
}
}
