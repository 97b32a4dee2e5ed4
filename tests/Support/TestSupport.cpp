#include "tests/Support/TestSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>

namespace ovrintest
{
TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_Path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    // Without this the first write past the limit would end the process.
    m_PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    m_PreviousLimit = limit.rlim_cur;
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_PreviousLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_PreviousHandler);
}

std::string SourceDir()
{
    const char* dir = std::getenv("OVRIN_SOURCE_DIR");
    return dir != nullptr ? dir : OVRIN_SOURCE_DIR_FALLBACK;
}

std::string RunCommandOutput(const std::string& command, int* exitStatus)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
    {
        if (exitStatus != nullptr)
            *exitStatus = -1;
        return "";
    }
    std::string output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    int status = pclose(pipe);
    if (exitStatus != nullptr)
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

EnvironmentVariableScope::EnvironmentVariableScope(const char* name, const char* value)
    : m_Name(name)
{
    const char* old = std::getenv(name);
    m_HadValue = old != nullptr;
    m_OldValue = old != nullptr ? old : "";
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvironmentVariableScope::~EnvironmentVariableScope()
{
    Restore();
}

void EnvironmentVariableScope::Restore()
{
    if (m_HadValue)
        setenv(m_Name.c_str(), m_OldValue.c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}

TimeZoneScope::TimeZoneScope(const char* zone)
    : m_Variable("TZ", zone)
{
    tzset();
}

TimeZoneScope::~TimeZoneScope()
{
    m_Variable.Restore();
    tzset();
}
}
