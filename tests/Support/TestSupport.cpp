/*
 * Gives tests temporary folders, files that are hard to read, child processes and scopes that
 * change process-wide state and put it back. The scopes cover the file size limit, environment
 * variables, time zone and numeric locale; they act on the whole process, so nested ones must end
 * in reverse order. Temporary folders are listed with the process that made them, which lets a
 * forked child clean up its own when it ends without destructors. Commands run through
 * RunCommandOutput, which the locale and tracing helpers build on.
 */
#include "tests/Support/TestSupport.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <fstream>
#include <stdexcept>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ovrintest
{
namespace
{
// The folders live now, each with the process that made it: a forked child holds its parent's
// too, which are not its own to remove.
std::mutex s_LiveFoldersLock;
// Callers hold s_LiveFoldersLock while they use the map.
std::map<std::string, pid_t>& LiveFolders()
{
    static std::map<std::string, pid_t> folders;
    return folders;
}
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp replaces the X characters in place, so the string holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_Path = pattern;
    std::lock_guard<std::mutex> lock(s_LiveFoldersLock);
    LiveFolders().emplace(m_Path, getpid());
}

TemporaryFolder::~TemporaryFolder()
{
    {
        std::lock_guard<std::mutex> lock(s_LiveFoldersLock);
        LiveFolders().erase(m_Path);
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

// _Exit runs no destructors or exit handlers and need not flush streams, so the output and the
// folders are dealt with here first.
void EndChildProcess(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    {
        std::lock_guard<std::mutex> lock(s_LiveFoldersLock);
        // If process 100 made A and its child 101 made B, the child removes B and leaves A to its
        // parent.
        for (const auto& [path, maker] : LiveFolders())
            if (maker == getpid())
            {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
    }
    std::_Exit(exitCode);
}

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    // Without this the first write past the limit would end the process.
    m_PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    // Just the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again.
    m_PreviousLimit = limit.rlim_cur;
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    // The limit goes back before the signal handler, so no write meets the lowered limit with the
    // signal active again.
    limit.rlim_cur = m_PreviousLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_PreviousHandler);
}

std::string SourceDir()
{
    // The environment variable, when set, wins over the path built into the program.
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
        // A write may be partial: after 3 of 10 bytes the next one starts at offset 3. An
        // interrupted call is repeated, while a result of zero or another error ends the loop as a
        // failure.
        const ssize_t now = pwrite(file, static_cast<const char*>(bytes) + done, size - done, off_t(done));
        written = now > 0 || (now < 0 && errno == EINTR);
        done += now > 0 ? size_t(now) : 0;
    }
    // Cuts off what remains of a longer old file; skipped when a write failed.
    written = written && ftruncate(file, off_t(size)) == 0;
    // close comes first in the condition, so the file is closed after a failed write as well.
    return close(file) == 0 && written;
}

const char* NameOf(UnreadableFile kind)
{
    switch (kind)
    {
    case UnreadableFile::Folder:
        return "folder";
    case UnreadableFile::EndlessDevice:
        return "endless device";
    case UnreadableFile::Oversized:
        return "oversized file";
    }
    return "?";
}

bool PutUnreadableFile(UnreadableFile kind, const std::string& path, const std::string& head, uint64_t length)
{
    std::error_code error;
    switch (kind)
    {
    case UnreadableFile::Folder:
        // The inner folder keeps the path from being an empty directory, which a plain remove
        // could delete. The result is false if both folders exist already.
        return std::filesystem::create_directories(path + "/inside", error);
    case UnreadableFile::EndlessDevice:
        std::filesystem::create_symlink("/dev/zero", path, error);
        return !error;
    case UnreadableFile::Oversized:
        // truncate extends the file past head, and the added part reads as zeros. A length that
        // does not exceed head is refused before anything is written.
        return length > head.size() && OverwriteFile(path, head) && truncate(path.c_str(), off_t(length)) == 0;
    }
    return false;
}

// Error output is merged into the result. The status is -1 when the pipe could not be opened or
// the command did not exit normally, by a signal for instance.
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
    // Kept apart from the text, so that a variable that was unset is not restored as an empty one.
    m_HadValue = old != nullptr;
    // Copied, because a later setenv may invalidate the pointer getenv returned.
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
    // Repeating this gives the same result, so a scope that calls Restore early can still be
    // destroyed normally.
    if (m_HadValue)
        setenv(m_Name.c_str(), m_OldValue.c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}

TimeZoneScope::TimeZoneScope(const char* zone)
    : m_Variable("TZ", zone)
{
    // Makes the C library take up the new TZ value.
    tzset();
}

TimeZoneScope::~TimeZoneScope()
{
    // The member's own destructor would run after this body, too late for the tzset below.
    m_Variable.Restore();
    tzset();
}

// m_Folder has to be constructed before m_LocalePath, which takes its path.
DecimalCommaLocale::DecimalCommaLocale()
    : m_LocalePath("LOCPATH", m_Folder.Path().c_str())
{
    // The temporary stream closes at the end of this statement, so the definition is on disk
    // before localedef reads it.
    std::ofstream(m_Folder.File("comma")) << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_NUMERIC\ndecimal_point \",\"\n"
                                             "thousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    RunCommandOutput("localedef -c -i '" + m_Folder.File("comma") + "' -f UTF-8 '" + m_Folder.File("xx_XX.UTF-8") + "'");
    m_Previous = std::setlocale(LC_NUMERIC, nullptr);
    // True only if the locale loaded and its decimal point really is a comma; without localedef,
    // for example, it can stay false.
    m_Active = std::setlocale(LC_NUMERIC, "xx_XX.UTF-8") != nullptr && std::localeconv()->decimal_point[0] == ',';
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_NUMERIC, m_Previous.c_str());
}

namespace
{
// Bytes 34 12 (hex) with a count of 2 give 0x1234. The caller makes sure that at + count stays
// inside the vector.
uint32_t LittleEndian(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}
}

WavContents ReadWavFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    WavContents wav;
    // A missing, short or foreign file gives the empty contents.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return wav;
    int tag = 0;
    // Each chunk is a four-byte name, a four-byte size and then its data; the first follows the
    // 12-byte file header.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = LittleEndian(bytes, at + 4, 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 24 <= bytes.size())
        {
            tag = static_cast<int>(LittleEndian(bytes, at + 8, 2));
            wav.channels = static_cast<int>(LittleEndian(bytes, at + 10, 2));
            wav.rate = static_cast<int>(LittleEndian(bytes, at + 12, 4));
            wav.bits = static_cast<int>(LittleEndian(bytes, at + 22, 2));
            // Tag 0xFFFE defers to the longer form of the chunk, where the actual tag is read 32
            // bytes in.
            if (tag == 0xFFFE && at + 34 <= bytes.size())
                tag = static_cast<int>(LittleEndian(bytes, at + 32, 2));
        }
        else if (std::memcmp(bytes.data() + at, "data", 4) == 0)
        {
            // A writer still running leaves the size as it began: take what is there.
            const size_t begin = at + 8, end = std::min<size_t>(begin + size, bytes.size());
            // 16 bits give a width of 2. If no format chunk came before the data, the width should
            // be 0 and the loop adds nothing.
            const size_t width = static_cast<size_t>(wav.bits / 8);
            for (size_t p = begin; width > 0 && p + width <= end; p += width)
            {
                const uint32_t word = LittleEndian(bytes, p, static_cast<int>(width));
                // Four-byte samples with tag 3 are taken as floats unchanged. Two-byte ones are
                // scaled, so 16384 becomes 0.5 and -32768 becomes -1. Other widths add no samples.
                if (tag == 3 && width == 4)
                {
                    float value;
                    std::memcpy(&value, &word, 4);
                    wav.samples.push_back(value);
                }
                else if (width == 2)
                {
                    wav.samples.push_back(static_cast<int16_t>(word) / 32768.0f);
                }
            }
            break;
        }
        // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

// Returns an assignment to put before a command, trailing space included. Where the driver file is
// not found, leak detection is turned off instead.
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
    // The path under /proc uses this process's ID, so the child runs the same test program; "self"
    // there would name whichever process opens it. The filter limits the run to the given test,
    // and OVRIN_TRACE_CHILD carries the mode to it.
    run.output = RunCommandOutput(environment + " OVRIN_TRACE_CHILD=" + childMode + " OVRIN_USER_DATA_PATH=" +
                                  folder.Path() + " apitrace trace --api egl -o " + trace + " /proc/" +
                                  std::to_string(getpid()) + "/exe --gtest_filter=" + test);
    // The first command has ended by now, since RunCommandOutput waits for it, so the dump reads a
    // finished trace.
    run.dump = RunCommandOutput("apitrace dump " + trace);
    return run;
}
}
