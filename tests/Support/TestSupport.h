#pragma once
// Shared helpers for the test executables.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovrintest
{
// A fresh, empty folder under the system's temporary directory, removed by the destructor.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Ends a child process at once, nothing torn down, after removing the temporary folders still
// live in it (their destructors never run there). Its output is flushed first.
[[noreturn]] void EndChildProcess(int exitCode);

// While it lives, no file of this process can grow past the given size: a write beyond it fails
// (EFBIG) as on a full disk, at exactly that byte. Files written earlier keep their size.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t m_PreviousLimit;
    void (*m_PreviousHandler)(int);
};

// Sets an environment variable (null: removes it) for its lifetime, then restores the old state.
class EnvironmentVariableScope
{
public:
    EnvironmentVariableScope(const char* name, const char* value);
    ~EnvironmentVariableScope();
    EnvironmentVariableScope(const EnvironmentVariableScope&) = delete;
    EnvironmentVariableScope& operator=(const EnvironmentVariableScope&) = delete;
    // Puts the old state back now (again at destruction).
    void Restore();

private:
    std::string m_Name;
    std::string m_OldValue;
    bool m_HadValue;
};

// Puts the process in another time zone (TZ, read again by the C library) for its lifetime.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char* zone);
    ~TimeZoneScope();

private:
    EnvironmentVariableScope m_Variable;
};

// Puts the process's numbers (LC_NUMERIC) in a locale whose decimal point is ',' for its lifetime,
// one compiled for the test with localedef (package locales). Active() says whether it was made.
class DecimalCommaLocale
{
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool Active() const { return m_Active; }

private:
    TemporaryFolder m_Folder;
    EnvironmentVariableScope m_LocalePath;
    std::string m_Previous;
    bool m_Active = false;
};

// Replaces the file's contents in place, without the engine's temporary file and sync: for loops
// that rewrite one file thousands of times. False when a write failed.
bool OverwriteFile(const std::string& path, const void* bytes, size_t size);
template <class Bytes>
bool OverwriteFile(const std::string& path, const Bytes& bytes)
{
    return OverwriteFile(path, bytes.data(), bytes.size());
}

// What may stand where a reader expects a small file of its own: a folder, a link to the endless
// /dev/zero, or a file longer than the reader allows (its head, then zeros in a hole, so no disk
// is used).
enum class UnreadableFile
{
    Folder,
    EndlessDevice,
    Oversized,
};
// A name for traces that is also a file name.
const char* NameOf(UnreadableFile kind);
// Puts one at path, where nothing may be yet; an oversized file is head followed by zeros up to
// length bytes. False when it cannot be made.
bool PutUnreadableFile(UnreadableFile kind, const std::string& path, const std::string& head = {},
                       uint64_t length = 0);
inline constexpr UnreadableFile kUnreadableFiles[] = {UnreadableFile::Folder, UnreadableFile::EndlessDevice,
                                                      UnreadableFile::Oversized};

// A RIFF WAVE file's format and its samples as floats in [-1, 1] (16-bit integer or 32-bit float,
// plain or extensible), interleaved; rate 0 when the file is missing or not one.
struct WavContents
{
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<float> samples;
};
WavContents ReadWavFile(const std::string& path);

// The repository root, for tests that read fixtures checked into the tree.
std::string SourceDir();

// Runs a shell command and answers what it wrote to standard output and standard error;
// exitStatus (when given) gets its exit status, -1 when it could not run.
std::string RunCommandOutput(const std::string& command, int* exitStatus = nullptr);

// Environment words ("NAME=value ") for a child that draws with Mesa's software driver and ends:
// the driver is loaded for the child's whole life. Unloaded at the child's end (eglTerminate), the
// driver leaves two blocks of its first draw unreachable (a plain EGL program that draws one
// triangle does the same), which the leak check of a sanitized child would report; kept loaded,
// they stay reachable from its globals. Where the driver is not found, the child's leak check is
// off instead.
std::string KeepGLDriverLoaded();

// This test program run again under apitrace on one test (its full name), with OVRIN_TRACE_CHILD
// set to childMode, the child's cue to draw instead of checking, and environment words before it.
// The trace goes to traceName + ".trace" in the folder; answers the child's output and the
// trace's "apitrace dump".
struct TracedChild
{
    std::string output;
    std::string dump;
};
TracedChild TraceTestInAChild(const TemporaryFolder& folder, const std::string& test, const std::string& childMode,
                              const std::string& traceName, const std::string& environment = "");
}
