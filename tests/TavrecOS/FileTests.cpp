// Files, directories, sharing and the error tables of the operating-system layer, on scratch
// directories under the temporary path (and /dev/shm for moves across devices).

#include "libtavrec/os/Directory.h"
#include "libtavrec/os/ErrorCodes.h"
#include "libtavrec/os/File.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fnmatch.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrec::os;

namespace
{
// A fresh directory removed with everything in it at the end.
class ScratchDirectory
{
public:
    // When mkdtemp fails, for example because the parent does not exist, m_Path stays empty. The
    // destructor and MovesAcrossDevices both test for that.
    explicit ScratchDirectory(const std::string& parent = Path::GetTempPath())
    {
        std::string pattern = parent + "/tavrec-files-XXXXXX";
        // mkdtemp writes the final name over the X's in pattern's own storage, so pattern has to
        // be a mutable local and is read only after the call.
        m_Path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScratchDirectory()
    {
        // An empty path means nothing was created, so no command is run. Write permission is given
        // back first because rm cannot empty a directory its owner may not write to, and the tests
        // make read-only entries.
        if (!m_Path.empty())
            std::system(("chmod -R u+w '" + m_Path + "' && rm -rf '" + m_Path + "'").c_str());
    }
    // A copy would own the same directory, and the first of the two to be destroyed would remove
    // it from under the other.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    // A plain join with one slash and no checks: dir / "" gives the directory with a trailing
    // slash, which EntriesByPatternAndAttributes uses as an empty pattern.
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// Creates the file or replaces its contents. The stream is a temporary, so it is flushed and
// closed at the end of the statement and the text is in the file when the caller goes on.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Reads through the standard library instead of File::Open, so it works while a handle refuses
// sharing. A missing file also reads as "", so comparing with "" does not prove that the file
// exists.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// lstat does not follow links, so a dangling link counts as existing.
bool Exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// The result of one open. On failure handle is File::InvalidHandle() and error tells why.
struct OpenFile
{
    FileHandle* handle;
    int32_t error;
};

OpenFile OpenPath(const std::string& path, int32_t mode, int32_t access, int32_t share)
{
    // The braces zero both fields, so error has a defined value even if the open does not set it.
    OpenFile open{};
    open.handle = File::Open(path, mode, access, share, 0, &open.error);
    return open;
}

// For tests that do not care how the close went; the others call File::Close and check its result.
void CloseFile(FileHandle* handle)
{
    int32_t error;
    File::Close(handle, &error);
}
}

TEST(FileSharing, RefusedOpensLeaveTheContents)
{
    const ScratchDirectory dir;
    const std::string path = dir / "shared.txt";
    WriteText(path, "keep me");
    const OpenFile first = OpenPath(path, kFileModeOpen, kFileAccessRead, kFileShareNone);
    ASSERT_NE(first.handle, File::InvalidHandle());
    // Create and Truncate are the modes that matter most here: if the file were emptied as part of
    // opening it, before the sharing check, the refusal would come too late and "keep me" would be
    // lost.
    for (const int32_t mode : {kFileModeOpen, kFileModeCreate, kFileModeTruncate, kFileModeOpenOrCreate})
    {
        // The second open shares everything, so the refusal can only come from the first handle's
        // kFileShareNone.
        const OpenFile second = OpenPath(path, mode, kFileAccessWrite, kFileShareRead | kFileShareWrite);
        EXPECT_EQ(second.handle, File::InvalidHandle()) << "mode " << mode;
        EXPECT_EQ(second.error, kErrorSharingViolation) << "mode " << mode;
        EXPECT_EQ(ReadText(path), "keep me") << "mode " << mode;
    }
    CloseFile(first.handle);
    // Once closed the file opens and truncates.
    const OpenFile again = OpenPath(path, kFileModeTruncate, kFileAccessWrite, kFileShareNone);
    ASSERT_NE(again.handle, File::InvalidHandle());
    EXPECT_EQ(ReadText(path), "");
    CloseFile(again.handle);
}

// Two opens get along only if each one's share mask covers the other's access. For {R, RW, R,
// kFileShareWrite} the first allows the second to read, but the second does not share the reading
// that the first already does, so it is refused.
TEST(FileSharing, ShareTable)
{
    const ScratchDirectory dir;
    const std::string path = dir / "table.txt";
    WriteText(path, "x");
    // RW is used below as a share mask as well as an access mask, which relies on the read and
    // write bits having the same values in both sets.
    constexpr int32_t R = kFileAccessRead, W = kFileAccessWrite, RW = R | W;
    struct Case
    {
        int32_t firstAccess, firstShare, secondAccess, secondShare;
        bool allowed;
    };
    const Case cases[] = {
        {R, kFileShareRead, R, kFileShareRead, true},      // a second reader
        {R, kFileShareRead, W, RW, false},                 // a writer where only readers may share
        {R, kFileShareRead, RW, RW, false},
        {R, RW, RW, RW, true},
        {W, kFileShareWrite, W, RW, true},
        {W, kFileShareWrite, R, RW, false},
        {R, RW, R, kFileShareWrite, false},                // the first reads: the second must share reading
        {W, RW, R, kFileShareRead, false},                 // the first writes: the second must share writing
        {RW, RW, RW, RW, true},
        {R, kFileShareNone, R, RW, false},
    };
    for (const Case& c : cases)
    {
        const OpenFile first = OpenPath(path, kFileModeOpen, c.firstAccess, c.firstShare);
        ASSERT_NE(first.handle, File::InvalidHandle());
        // Both opens use kFileModeOpen, so no row changes the file. Every row uses the same path,
        // so its handles must be closed before the next row or they would decide that row's
        // outcome.
        const OpenFile second = OpenPath(path, kFileModeOpen, c.secondAccess, c.secondShare);
        EXPECT_EQ(second.handle != File::InvalidHandle(), c.allowed)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
        if (second.handle != File::InvalidHandle())
            CloseFile(second.handle);
        else
            EXPECT_EQ(second.error, kErrorSharingViolation);
        CloseFile(first.handle);
    }
    // A file open without sharing is not moved away under its handle.
    const OpenFile held = OpenPath(path, kFileModeOpen, R, kFileShareRead);
    int32_t error;
    // Sharing for reading is not enough to let a move through.
    EXPECT_FALSE(File::MoveFile(path, dir / "moved.txt", &error));
    EXPECT_EQ(error, kErrorSharingViolation);
    CloseFile(held.handle);
    // The same move works once the handle is closed, so it was the handle and not the paths that
    // stopped it.
    EXPECT_TRUE(File::MoveFile(path, dir / "moved.txt", &error));
}

// One handle is taken through the whole sequence, so each expected position depends on the calls
// before it: the write leaves it at 11, the seek moves it to 6, the read brings it back to 11, and
// so on.
TEST(FileHandles, ReadWriteSeekLengthAndLocks)
{
    const ScratchDirectory dir;
    const std::string path = dir / "data.bin";
    int32_t error;
    FileHandle* file = File::Open(path, kFileModeCreateNew, kFileAccessRead | kFileAccessWrite,
                                  kFileShareNone, kFileOptionOwnerOnly, &error);
    ASSERT_NE(file, File::InvalidHandle());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(File::GetFileType(file), kFileTypeDisk);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(File::Write(file, "hello world", 11, &error), 11);
    EXPECT_EQ(File::GetLength(file, &error), 11);
    EXPECT_EQ(File::Seek(file, 6, 0, &error), 6);
    char buffer[16] = {};
    // Asking for 16 bytes with 5 left is a short read, not an error. The buffer starts zeroed, so
    // the text ends after "world".
    EXPECT_EQ(File::Read(file, buffer, sizeof buffer, &error), 5);
    EXPECT_EQ(std::string(buffer), "world");
    // Origin 2 counts from the end: 11 - 5 = 6. Origins 0 and 1 are the start and the current
    // position.
    EXPECT_EQ(File::Seek(file, -5, 2, &error), 6);
    // 3 is no origin, which is reported as a bad parameter; a valid origin that leads below 0 is a
    // seek error instead.
    EXPECT_EQ(File::Seek(file, 0, 3, &error), -1);
    EXPECT_EQ(error, kErrorInvalidParameter);
    // From position 6 this would be -94. The failed seek must leave the position at 6, which the
    // query after SetLength relies on.
    EXPECT_EQ(File::Seek(file, -100, 1, &error), -1);
    EXPECT_EQ(error, kErrorSeek);
    // Changing the length keeps the position.
    EXPECT_TRUE(File::SetLength(file, 3, &error));
    EXPECT_EQ(File::GetLength(file, &error), 3);
    // Moving by 0 from the current position just reports it: still 6, now past the end of a 3-byte
    // file.
    EXPECT_EQ(File::Seek(file, 0, 1, &error), 6);
    EXPECT_TRUE(File::Flush(file, &error));
    // Lock and Unlock return the error code itself, so 0 is success here, unlike the calls that
    // return true.
    EXPECT_EQ(File::Lock(file, 0, 2, &error), 0);
    EXPECT_EQ(File::Unlock(file, 0, 2, &error), 0);
    // Creating a file that exists fails.
    const OpenFile again = OpenPath(path, kFileModeCreateNew, kFileAccessWrite, kFileShareNone);
    EXPECT_EQ(again.handle, File::InvalidHandle());
    // The file is also still held without sharing, yet the answer is that it exists, not a sharing
    // violation: for CreateNew existence decides.
    EXPECT_EQ(again.error, kErrorFileExists);
    EXPECT_TRUE(File::Close(file, &error));

    // Access bits are enforced.
    const OpenFile reader = OpenPath(path, kFileModeOpen, kFileAccessRead, kFileShareRead);
    EXPECT_EQ(File::Write(reader.handle, "x", 1, &error), 0);
    EXPECT_EQ(error, kErrorAccessDenied);
    // All three times are -1, which would change nothing, but the missing write access is still
    // reported.
    EXPECT_FALSE(File::SetFileTime(reader.handle, -1, -1, -1, &error));
    EXPECT_EQ(error, kErrorAccessDenied);
    CloseFile(reader.handle);
    const OpenFile writer = OpenPath(path, kFileModeAppend, kFileAccessWrite, kFileShareRead);
    EXPECT_EQ(File::Read(writer.handle, buffer, 1, &error), 0);
    EXPECT_EQ(error, kErrorAccessDenied);
    CloseFile(writer.handle);

    // Delete on close.
    FileHandle* temporary = File::Open(dir / "temporary", kFileModeCreate, kFileAccessWrite,
                                       kFileShareNone, kFileOptionDeleteOnClose, &error);
    ASSERT_NE(temporary, File::InvalidHandle());
    // The name stays visible while the handle is open; it goes only with the close.
    EXPECT_TRUE(Exists(dir / "temporary"));
    CloseFile(temporary);
    EXPECT_FALSE(Exists(dir / "temporary"));
}

TEST(FileHandles, OpenFailuresAndDirectories)
{
    const ScratchDirectory dir;
    // A missing name in an existing directory is 2, in a missing directory 3.
    EXPECT_EQ(OpenPath(dir / "missing", kFileModeOpen, kFileAccessRead, 0).error, kErrorFileNotFound);
    EXPECT_EQ(OpenPath(dir / "no/such", kFileModeOpen, kFileAccessRead, 0).error, kErrorPathNotFound);
    // Nothing called x exists, so getting the parameter error instead of "not found" shows that
    // the arguments are checked before the path is looked up. The same goes for the mode in the
    // next check.
    EXPECT_EQ(OpenPath(dir / "x", kFileModeOpen, 4, 0).error, kErrorInvalidParameter);
    EXPECT_EQ(OpenPath(dir / "x", 7, kFileAccessRead, 0).error, kErrorInvalidParameter);
    // A directory opened for writing falls back to reading, and reading it fails.
    const OpenFile directory = OpenPath(dir.Path(), kFileModeOpen, kFileAccessRead | kFileAccessWrite,
                                        kFileShareRead | kFileShareWrite);
    ASSERT_NE(directory.handle, File::InvalidHandle());
    char byte;
    int32_t error;
    // The open succeeds and the failure shows up only here: the system answers EISDIR, which the
    // file table turns into 82.
    EXPECT_EQ(File::Read(directory.handle, &byte, 1, &error), 0);
    EXPECT_EQ(error, kErrorCannotMake);
    CloseFile(directory.handle);
}

TEST(FileHandles, PipesAndConsole)
{
    FileHandle* readEnd;
    FileHandle* writeEnd;
    ASSERT_TRUE(File::CreatePipe(&readEnd, &writeEnd));
    EXPECT_EQ(File::GetFileType(readEnd), kFileTypePipe);
    int32_t error;
    EXPECT_EQ(File::Write(writeEnd, "abc", 3, &error), 3);
    // One byte more than is read, so the zero that ends the string for EXPECT_STREQ is already
    // there.
    char buffer[4] = {};
    EXPECT_EQ(File::Read(readEnd, buffer, 3, &error), 3);
    EXPECT_STREQ(buffer, "abc");
    // A handle that cannot seek gives 0, while a bad offset on a disk file gives -1. 0 is also a
    // valid position, so a caller has to look at error to tell them apart.
    EXPECT_EQ(File::Seek(readEnd, 0, 0, &error), 0);
    EXPECT_EQ(error, kErrorInvalidHandle);
    EXPECT_EQ(File::GetLength(readEnd, &error), 0);
    EXPECT_EQ(error, kErrorInvalidHandle);
    EXPECT_FALSE(File::SetLength(readEnd, 0, &error));
    EXPECT_FALSE(File::Flush(readEnd, &error));
    CloseFile(readEnd);
    CloseFile(writeEnd);
    EXPECT_EQ(File::GetStdInput()->descriptor, 0);
    EXPECT_EQ(File::GetStdOutput()->descriptor, 1);
    // Each call must return the same handle object, not a new one for the same descriptor.
    EXPECT_EQ(File::GetStdError(), File::GetStdError());
    EXPECT_EQ(File::GetStdError()->access, kFileAccessRead | kFileAccessWrite);
    // Closing a console handle is refused quietly rather than closing the descriptor.
    EXPECT_TRUE(File::Close(File::GetStdError(), &error));
    // F_GETFD fails on a closed descriptor, so any other result shows that standard error is still
    // open.
    EXPECT_NE(fcntl(2, F_GETFD), -1);
    EXPECT_EQ(File::GetFileType(File::InvalidHandle()), kFileTypeUnknown);
    // No handle is an error, not a crash.
    for (FileHandle* none : {File::InvalidHandle(), static_cast<FileHandle*>(nullptr)})
    {
        // The invalid handle and a null pointer are treated alike. Counts and positions come back
        // as 0, so the error code is what tells these failures from an empty result.
        EXPECT_EQ(File::Read(none, buffer, 1, &error), 0);
        EXPECT_EQ(error, kErrorInvalidHandle);
        EXPECT_EQ(File::Write(none, buffer, 1, &error), 0);
        EXPECT_EQ(File::Seek(none, 0, 0, &error), 0);
        EXPECT_EQ(error, kErrorInvalidHandle);
        EXPECT_EQ(File::GetLength(none, &error), 0);
        EXPECT_FALSE(File::SetLength(none, 0, &error));
        EXPECT_FALSE(File::Flush(none, &error));
        EXPECT_EQ(File::Lock(none, 0, 1, &error), kErrorInvalidHandle);
        EXPECT_EQ(File::Unlock(none, 0, 1, &error), kErrorInvalidHandle);
        EXPECT_FALSE(File::SetFileTime(none, -1, -1, -1, &error));
        EXPECT_EQ(error, kErrorInvalidHandle);
        // Close is the exception: with no handle there is nothing to close, and that counts as
        // success.
        EXPECT_TRUE(File::Close(none, &error));
    }
}

TEST(FileTimes, SetAndRead)
{
    const ScratchDirectory dir;
    const std::string path = dir / "timed";
    WriteText(path, "t");
    const OpenFile file = OpenPath(path, kFileModeOpen, kFileAccessWrite, kFileShareNone);
    int32_t error;
    // Times count units of 100 ns, 10000000 to the second. This one is 1000000000 seconds after
    // 1970 plus 1234 units, about 0.12 ms, which the file does not keep.
    const int64_t access = kFileTimeOf1970 + 1000000000LL * 10000000 + 1234;
    const int64_t write = kFileTimeOf1970 + 1200000000LL * 10000000;
    // The 0 for the creation time is accepted here, although 0 as a write time is refused further
    // down.
    EXPECT_TRUE(File::SetFileTime(file.handle, 0, access, write, &error));
    FileStat stat;
    ASSERT_TRUE(File::GetFileStat(path, &stat, &error));
    // Sub-second parts are dropped.
    EXPECT_EQ(stat.lastAccessTime, access - 1234);
    EXPECT_EQ(stat.lastWriteTime, write);
    // The file was made just now but its write time is set years back, so the reported creation
    // time cannot simply be the moment the file last changed status; it must not come after the
    // write time.
    EXPECT_LE(stat.creationTime, write);
    // A negative time keeps the file's; one before 1970 is refused.
    EXPECT_TRUE(File::SetFileTime(file.handle, -1, -1, -1, &error));
    ASSERT_TRUE(File::GetFileStat(path, &stat, &error));
    EXPECT_EQ(stat.lastWriteTime, write);
    // 0 lies far before 1970 on this scale, so it is refused. Only negative values mean "keep".
    EXPECT_FALSE(File::SetFileTime(file.handle, -1, -1, 0, &error));
    EXPECT_EQ(error, kErrorInvalidParameter);
    CloseFile(file.handle);
}

TEST(FileAttributes, FromStatusAndName)
{
    const ScratchDirectory dir;
    int32_t error;
    WriteText(dir / "plain", "abc");
    WriteText(dir / ".hidden", "");
    // Without any write bit the directory counts as read-only, and the leading dot makes it
    // hidden, so three attributes come together.
    mkdir((dir / ".hiddendir").c_str(), 0555);
    EXPECT_EQ(File::GetFileAttributes(dir / "plain", &error), kFileAttributeNormal);
    // Normal stands for "nothing else to report", so it is absent once the hidden bit is there.
    EXPECT_EQ(File::GetFileAttributes(dir / ".hidden", &error), kFileAttributeHidden);
    EXPECT_EQ(File::GetFileAttributes(dir / ".hiddendir", &error),
              kFileAttributeDirectory | kFileAttributeHidden | kFileAttributeReadOnly);
    EXPECT_TRUE(File::SetFileAttributes(dir / ".hidden", kFileAttributeReadOnly, &error));
    // Only read-only (0x1) was set. Hidden (0x2) comes from the name, so it is still reported and
    // cannot be cleared through the attributes.
    EXPECT_EQ(File::GetFileAttributes(dir / ".hidden", &error), 0x3);
    // unlink asks for write permission on the directory, not on the file, so this refusal has to
    // come from File::DeleteFile checking the file itself.
    EXPECT_FALSE(File::DeleteFile(dir / ".hidden", &error));
    EXPECT_EQ(error, kErrorAccessDenied);
    EXPECT_TRUE(File::SetFileAttributes(dir / ".hidden", kFileAttributeNormal, &error));
    EXPECT_TRUE(File::DeleteFile(dir / ".hidden", &error));
    // Bit 31 adds execute permission where there is read permission.
    chmod((dir / "plain").c_str(), 0640);
    EXPECT_TRUE(File::SetFileAttributes(dir / "plain", int32_t(0x80000080u), &error));
    struct stat status;
    ASSERT_EQ(stat((dir / "plain").c_str(), &status), 0);
    // 0x80000080 is bit 31 plus Normal. Owner and group may read and so gain execute, while others
    // have no read bit and gain nothing: 0640 becomes 0750.
    EXPECT_EQ(status.st_mode & 0777, 0750u);
    // Links are reparse points; a dangling one is read as itself.
    ASSERT_EQ(symlink("plain", (dir / "link").c_str()), 0);
    // The link shows its target's attributes with the reparse bit added.
    EXPECT_EQ(File::GetFileAttributes(dir / "link", &error), kFileAttributeNormal | kFileAttributeReparsePoint);
    ASSERT_EQ(symlink("gone", (dir / "dangling").c_str()), 0);
    // Only the reparse bit is compared; the other bits of a dangling link are left open.
    EXPECT_EQ(File::GetFileAttributes(dir / "dangling", &error) & kFileAttributeReparsePoint,
              kFileAttributeReparsePoint);
    EXPECT_TRUE(File::DeleteFile(dir / "dangling", &error));
    EXPECT_EQ(File::GetFileAttributes(dir / "gone", &error), kInvalidFileAttributes);
    EXPECT_EQ(error, kErrorFileNotFound);
    EXPECT_EQ(File::GetFileAttributes(dir / "no/gone", &error), kInvalidFileAttributes);
    EXPECT_EQ(error, kErrorPathNotFound);
    FileStat stat;
    ASSERT_TRUE(File::GetFileStat(dir.Path(), &stat, &error));
    // Directories report 0, whatever size the file system gives them.
    EXPECT_EQ(stat.length, 0);
    EXPECT_NE(stat.attributes & kFileAttributeDirectory, 0);
    ASSERT_TRUE(File::GetFileStat(dir / "plain", &stat, &error));
    EXPECT_EQ(stat.name, "plain");
    EXPECT_EQ(stat.length, 3);
}

TEST(FileCopies, CopyMoveAndReplace)
{
    const ScratchDirectory dir;
    int32_t error;
    WriteText(dir / "a", "alpha");
    chmod((dir / "a").c_str(), 0640);
    EXPECT_TRUE(File::CopyFile(dir / "a", dir / "b", false, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadText(dir / "b"), "alpha");
    struct stat status;
    ASSERT_EQ(stat((dir / "b").c_str(), &status), 0);
    // The copy takes over the permission bits of the source.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_FALSE(File::CopyFile(dir / "a", dir / "b", false, &error));
    EXPECT_EQ(error, kErrorFileExists);
    WriteText(dir / "a", "longer alpha");
    EXPECT_TRUE(File::CopyFile(dir / "a", dir / "b", true, &error));
    // The call succeeds and still leaves a code behind, to say that a file was overwritten. The
    // return value decides whether a copy failed, not error.
    EXPECT_EQ(error, kErrorAlreadyExists);
    EXPECT_EQ(ReadText(dir / "b"), "longer alpha");
    // Copying a file onto itself must not empty it.
    EXPECT_FALSE(File::CopyFile(dir / "a", dir / "a", true, &error));
    EXPECT_EQ(ReadText(dir / "a"), "longer alpha");
    EXPECT_FALSE(File::CopyFile(dir / "none", dir / "c", true, &error));
    EXPECT_EQ(error, kErrorFileNotFound);

    // Moves, across directories too.
    mkdir((dir / "sub").c_str(), 0777);
    EXPECT_TRUE(File::MoveFile(dir / "b", dir / "sub/b", &error));
    EXPECT_FALSE(Exists(dir / "b"));
    EXPECT_EQ(ReadText(dir / "sub/b"), "longer alpha");
    // A plain rename would silently replace sub/b, so MoveFile must find the existing destination
    // itself. Its code differs from the kErrorFileExists of a refused copy.
    EXPECT_FALSE(File::MoveFile(dir / "a", dir / "sub/b", &error));
    EXPECT_EQ(error, kErrorAlreadyExists);
    EXPECT_FALSE(File::MoveFile(dir / "none", dir / "c", &error));
    EXPECT_EQ(error, kErrorFileNotFound);

    // Replace keeps the old destination as the backup.
    WriteText(dir / "new", "new");
    WriteText(dir / "current", "current");
    WriteText(dir / "backup", "old backup");
    EXPECT_TRUE(File::ReplaceFile(dir / "new", dir / "current", dir / "backup", &error));
    EXPECT_EQ(ReadText(dir / "current"), "new");
    // The destination became the backup, and the earlier "old backup" text is gone.
    EXPECT_EQ(ReadText(dir / "backup"), "current");
    EXPECT_FALSE(Exists(dir / "new"));
    // A failed replace puts the destination and the old backup back.
    EXPECT_FALSE(File::ReplaceFile(dir / "missing", dir / "current", dir / "backup", &error));
    EXPECT_EQ(error, kErrorFileNotFound);
    EXPECT_EQ(ReadText(dir / "current"), "new");
    EXPECT_EQ(ReadText(dir / "backup"), "current");
}

namespace
{
// Limits the size of files this process may write, for the duration of a scope.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, so the scope should contain little more than the call
    // under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with EFBIG instead, so this has to come before the limit is lowered.
        m_SavedHandler = signal(SIGXFSZ, SIG_IGN);
        // Starting from the saved values keeps the hard limit. Only the soft one is lowered,
        // because an unprivileged process could not raise the hard limit again.
        rlimit limit = m_Saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the old handler returns, so no write can meet the low
        // limit with the default action in place.
        setrlimit(RLIMIT_FSIZE, &m_Saved);
        signal(SIGXFSZ, m_SavedHandler);
    }

private:
    rlimit m_Saved;
    sighandler_t m_SavedHandler;
};
}

TEST(FileCopies, MovesAcrossDevices)
{
    const ScratchDirectory shm("/dev/shm");
    const ScratchDirectory work;
    struct stat a, b;
    // The empty path is tested first: it means that /dev/shm could not be used at all. On a single
    // device MoveFile could simply rename, and the test would show nothing.
    if (shm.Path().empty() || stat(shm.Path().c_str(), &a) != 0 || stat(work.Path().c_str(), &b) != 0 ||
        a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second device";
    int32_t error;
    const std::string big(100000, 'z');
    WriteText(shm / "file", big);
    // rename cannot cross file systems, so the move has to copy the bytes and then remove the
    // source.
    EXPECT_TRUE(File::MoveFile(shm / "file", work / "file", &error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(Exists(shm / "file"));
    EXPECT_EQ(ReadText(work / "file"), big);
    mkdir((shm / "dir").c_str(), 0777);
    // Only files are moved by copying; a directory on another device is refused.
    EXPECT_FALSE(File::MoveFile(shm / "dir", work / "dir", &error));
    EXPECT_EQ(error, kErrorNotSameDevice);

    // A copy that fails part-way keeps the source and leaves no partial destination.
    WriteText(shm / "kept", big);
    {
        // The source was written before the limit applies. The copy can put down at most 4096 of
        // its 100000 bytes before a write fails.
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(File::MoveFile(shm / "kept", work / "kept", &error));
    }
    // 31, the code the file table gives for EFBIG.
    EXPECT_EQ(error, kErrorGenFailure);
    EXPECT_EQ(ReadText(shm / "kept"), big);
    EXPECT_FALSE(Exists(work / "kept"));
}

TEST(Directories, CreateRemoveAndCurrent)
{
    const ScratchDirectory dir;
    int32_t error;
    EXPECT_TRUE(Directory::Create(dir / "d", &error));
    EXPECT_FALSE(Directory::Create(dir / "d", &error));
    EXPECT_EQ(error, kErrorFileExists);
    EXPECT_FALSE(Directory::Create(dir / "x/y", &error));
    EXPECT_EQ(error, kErrorPathNotFound);
    WriteText(dir / "d/f", "");
    EXPECT_FALSE(Directory::Remove(dir / "d", &error));
    EXPECT_EQ(error, kErrorDirNotEmpty);
    unlink((dir / "d/f").c_str());
    EXPECT_TRUE(Directory::Remove(dir / "d", &error));
    // The current directory belongs to the process, so it is restored below, before the scratch
    // directory is removed and other tests run.
    const std::string saved = Directory::GetCurrent(&error);
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(Directory::SetCurrent(dir.Path(), &error));
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir.Path().c_str(), real), nullptr);
    // The system reports the current directory with links resolved, so the expected path is
    // resolved too; the temporary path may itself lead through a link.
    EXPECT_EQ(Directory::GetCurrent(&error), real);
    EXPECT_TRUE(Directory::SetCurrent(saved, &error));
    EXPECT_FALSE(Directory::SetCurrent(dir / "missing", &error));
    // A missing directory gives 2 even though its parent exists, while Create reports 3 when the
    // parent is what is missing.
    EXPECT_EQ(error, kErrorFileNotFound);
}

TEST(Directories, EntriesByPatternAndAttributes)
{
    const ScratchDirectory dir;
    for (const char* name : {"abc.txt", "ab.txt", "noext", "b.dat", ".dot"})
        WriteText(dir / name, "");
    mkdir((dir / "sub").c_str(), 0777);
    int32_t error;
    using Set = std::set<std::string>;
    // "*.*" stands for every entry here, also those without a dot such as noext and sub.
    // MatchesPattern alone follows fnmatch and would reject them.
    EXPECT_EQ(Directory::GetFileSystemEntries(dir / "*.*", 0, 0, &error),
              (Set{dir / ".dot", dir / "ab.txt", dir / "abc.txt", dir / "b.dat", dir / "noext", dir / "sub"}));
    EXPECT_EQ(Directory::GetFileSystemEntries(dir / "ab*.txt", 0, 0, &error),
              (Set{dir / "ab.txt", dir / "abc.txt"}));
    // In the same way a trailing ".*" also accepts the name with no extension.
    EXPECT_EQ(Directory::GetFileSystemEntries(dir / "noext.*", 0, 0, &error), (Set{dir / "noext"}));
    // Directories only, then everything but directories.
    EXPECT_EQ(Directory::GetFileSystemEntries(dir / "*", kFileAttributeDirectory, kFileAttributeDirectory, &error),
              (Set{dir / "sub"}));
    // The last argument selects the attribute bits to compare and the one before gives the values
    // they must have. With both bits required to be clear, sub and .dot drop out and four of the
    // six entries remain.
    EXPECT_EQ(Directory::GetFileSystemEntries(dir / "*", 0, kFileAttributeDirectory | kFileAttributeHidden, &error)
                  .size(),
              4u);
    EXPECT_TRUE(Directory::GetFileSystemEntries(dir / "", 0, 0, &error).empty());
    EXPECT_TRUE(Directory::GetFileSystemEntries(dir / "missing/*", 0, 0, &error).empty());
    // The searched directory itself is missing, which is 2; when its parent is missing as well,
    // the code is 3.
    EXPECT_EQ(error, kErrorFileNotFound);
    EXPECT_TRUE(Directory::GetFileSystemEntries(dir / "no/missing/*", 0, 0, &error).empty());
    EXPECT_EQ(error, kErrorPathNotFound);
}

// fnmatch supplies the expected answers, so the table has no result column. It uses only *, ? and
// plain characters, so agreement on brackets or backslashes is not covered.
TEST(Paths, MatchesPatternAgreesWithFnmatch)
{
    struct Case
    {
        const char* pattern;
        const char* name;
    };
    const Case cases[] = {
        {"ab*.txt", "abc.txt"}, {"ab*.txt", "ab.txt"}, {"ab*.txt", "ab.txt.bak"}, {"a?c", "ac"},
        {"a?c", "abc"},         {"a?c", "abbc"},       {"**x", "x"},             {"**x", "yyx"},
        {"*", ""},              {"*", "anything"},     {"", ""},                 {"", "a"},
        {"a*b*c", "abc"},       {"a*b*c", "aXbYc"},    {"a*b*c", "acb"},         {"*.*", "noext"},
        {"*.*", "a.b"},         {"?", ""},             {"??", "ab"},             {"A*", "abc"},
        {"*a", "banana"},       {"*an*", "banana"},    {"b*n?n*", "banana"},     {"x*", "x"},
        {"*?", ""},             {"*?", "q"},           {".*", ".dot"},           {"*z", "zzz"},
        {"*ab", "aab"},         {"*ab*", "aaab"},      {"a*?b", "ab"},           {"a*?b", "axb"},
        {"?*?", "a"},           {"*.txt", "a.txt.txt"}, {"*a*a", "aa"},          {"*a*a", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Path::MatchesPattern(c.name, c.pattern), fnmatch(c.pattern, c.name, 0) == 0)
            << c.pattern << " on " << c.name;
}

TEST(Paths, ManyStarsStayCheap)
{
    // Trying every split of every star would take longer than the age of the machine here.
    const std::string name(250, 'a');
    // There is no b in the name, so a matcher that retries every star gives up only after all
    // combinations. Going back to the latest star is enough, since a longer match for an earlier
    // one cannot help.
    EXPECT_FALSE(Path::MatchesPattern(name, "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(Path::MatchesPattern(name + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(Paths, Components)
{
    EXPECT_EQ(Path::DirectoryName(""), "");
    EXPECT_EQ(Path::DirectoryName("name"), ".");
    EXPECT_EQ(Path::DirectoryName("/name"), "/");
    EXPECT_EQ(Path::DirectoryName("/a/b/c"), "/a/b");
    // Everything splits at the last slash and a trailing one is not stripped first, so "a/" is
    // directory "a" with an empty file name. The dirname and basename commands would give "." and
    // "a".
    EXPECT_EQ(Path::DirectoryName("a/"), "a");
    EXPECT_EQ(Path::FileName(""), ".");
    EXPECT_EQ(Path::FileName("name"), "name");
    EXPECT_EQ(Path::FileName("/a/b/c"), "c");
    EXPECT_EQ(Path::FileName("a/"), "");
    EXPECT_EQ(Path::Combine("a", "b"), "a/b");
    // Combine always puts in its own slash and does not merge it with one already there.
    EXPECT_EQ(Path::Combine("/", "b"), "//b");
    const char* saved = getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. After this, saved
    // is only compared with null, to tell an unset variable from an empty one.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("TMPDIR", "/somewhere", 1);
    EXPECT_EQ(Path::GetTempPath(), "/somewhere");
    setenv("TMPDIR", "", 1);
    // An empty TMPDIR counts as unset, so some default has to be returned.
    EXPECT_NE(Path::GetTempPath(), "");
    if (saved != nullptr)
        setenv("TMPDIR", savedValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(ErrorCodes, TablesAndMessages)
{
    const std::pair<int, int32_t> files[] = {
        {EPERM, 5},   {EACCES, 5},        {EROFS, 5},       {ENOENT, 2},  {ENOTDIR, 2},
        {EINTR, 997}, {EINPROGRESS, 997}, {EIO, 6},         {EBADF, 6},   {ENOEXEC, 11},
        {EBUSY, 33},  {EEXIST, 80},       {EISDIR, 82},     {EINVAL, 25}, {ESPIPE, 25},
        {ENFILE, 4},  {EMFILE, 4},        {ENOSPC, 39},     {EPIPE, 29},  {EAGAIN, 32},
        {ENAMETOOLONG, 206}, {ENOTEMPTY, 145}, {ENOSYS, 50}, {EFBIG, 31}, {ECONNRESET, 31},
    };
    for (const auto& [error, code] : files)
        EXPECT_EQ(ErrorFromErrno(error), code) << strerror(error);
    // Sockets have their own table: EINVAL is 25 for files but 10022 here, and EEXIST is 80
    // against 10107. ENOENT shares 10061 with a refused connection.
    const std::pair<int, int32_t> sockets[] = {
        {0, 0},           {EPERM, 10013},      {ENOENT, 10061},     {ECONNREFUSED, 10061},
        {EINTR, 10004},   {ENOTSOCK, 10038},   {ENOBUFS, 10055},    {EFAULT, 10014},
        {ENOSR, 10050},   {EINVAL, 10022},     {EMFILE, 10024},     {EPIPE, 10058},
        {EAGAIN, 10035},  {EINPROGRESS, 10036}, {EALREADY, 10037},  {EDESTADDRREQ, 10039},
        {EMSGSIZE, 10040}, {ENOPROTOOPT, 10042}, {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
        {EOPNOTSUPP, 10045}, {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048}, {EADDRNOTAVAIL, 10049},
        {ENETUNREACH, 10051}, {ECONNRESET, 10054}, {EISCONN, 10056}, {ENOTCONN, 10057},
        {ETIMEDOUT, 10060}, {EHOSTUNREACH, 10065}, {EEXIST, 10107},
    };
    for (const auto& [error, code] : sockets)
        EXPECT_EQ(SocketErrorFromErrno(error), code) << strerror(error);
    EXPECT_EQ(GetErrorMessage(10054), "Connection reset by peer");
    EXPECT_EQ(GetErrorMessage(0), "Success");
    EXPECT_EQ(GetErrorMessage(11004), "No data");
    // 2 is a code the file table produces, but it has no text here. Like codes out of range, it
    // gives an empty string instead of a failure.
    EXPECT_EQ(GetErrorMessage(2), "");
    EXPECT_EQ(GetErrorMessage(-1), "");
    EXPECT_EQ(GetErrorMessage(20000), "");
    // Set directly before the check, since any library call in between could change errno.
    errno = ENOSPC;
    EXPECT_EQ(Error::GetPlatformError(), ENOSPC);
}
