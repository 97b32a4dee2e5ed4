#include "tests/Support/TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <filesystem>
#include <stdexcept>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

bool OverwriteFile(const std::string& path, const void* bytes, size_t size)
{
    // Written over and then cut to size, never emptied first: emptying a file with data not yet
    // on disk makes some file systems flush it at close.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    bool written = true;
    for (size_t done = 0; written && done < size;)
    {
        const ssize_t now = pwrite(file, static_cast<const char*>(bytes) + done, size - done, off_t(done));
        written = now > 0 || (now < 0 && errno == EINTR);
        done += now > 0 ? size_t(now) : 0;
    }
    written = written && ftruncate(file, off_t(size)) == 0;
    return close(file) == 0 && written;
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

std::string KeepGLDriverLoaded()
{
    static const char* const kDriver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    std::error_code error;
    if (std::filesystem::exists(kDriver, error))
        return std::string("LD_PRELOAD=") + kDriver + " ";
    return "ASAN_OPTIONS=detect_leaks=0 ";
}

TracedChild TraceTestInAChild(const TemporaryFolder& folder, const std::string& test, const std::string& childMode,
                              const std::string& traceName, const std::string& environment)
{
    const std::string trace = folder.File(traceName + ".trace");
    TracedChild run;
    run.output = RunCommandOutput(environment + " OVRIN_TRACE_CHILD=" + childMode + " OVRIN_USER_DATA_PATH=" +
                                  folder.Path() + " apitrace trace --api egl -o " + trace + " /proc/" +
                                  std::to_string(getpid()) + "/exe --gtest_filter=" + test);
    run.dump = RunCommandOutput("apitrace dump " + trace);
    return run;
}
}
