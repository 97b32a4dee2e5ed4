/*
 * Drives File, its locks and the whole-file helpers against real files, a pipe, a full device and
 * a file size limit, and checks results, positions and log records. The program replaces fsync
 * with a version that can record what was synced, which lets a test check the order of syncs in a
 * rewrite. Lock tests set two File objects of one process against each other, then use a forked
 * child that talks to the test over two pipes. Tests work in temporary folders and mostly read the
 * result back through ReadAll, so buffered bytes must have reached the file by then.
 */
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using ovrintest::LogCapture;
using ovrintest::TemporaryFolder;

// Every fsync of this test program, recorded by what the descriptor names while s_RecordSyncs is set.
namespace
{
std::atomic<bool> s_RecordSyncs{false};
// Held while a name is appended, since syncs may come from several threads.
std::mutex s_SyncedMutex;
std::vector<std::string> s_Synced;
}

// A definition in the program is chosen over the C library's when calls are linked, so File code
// reaches this one. The system call at the end still does the real sync and passes its result on.
extern "C" int fsync(int fd)
{
    if (s_RecordSyncs.load())
    {
        // The entry under /proc/self/fd is a link to the opened path. readlink adds no terminating
        // zero, so the length bounds the string; a failed lookup records an empty name, which
        // keeps the count of syncs right.
        char target[4096];
        const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof(target));
        std::lock_guard<std::mutex> lock(s_SyncedMutex);
        s_Synced.emplace_back(target, length > 0 ? size_t(length) : 0);
    }
    return int(syscall(SYS_fsync, fd));
}

namespace
{
// Drops the helper's result: a file that cannot be read comes back as an empty string, and the
// caller's comparison then fails.
std::string ReadAll(const std::string& path)
{
    std::string contents;
    ReadFileToString(&contents, path);
    return contents;
}

TEST(File, OpenFailureIsLoggedWithItsFixedRecord)
{
    TemporaryFolder folder;
    LogCapture log;
    File file;
    EXPECT_FALSE(file.Open(folder.File("missing"), kFileRead));
    ASSERT_EQ(log.EntryCount(), 1u);
    const auto entry = log.Entries()[0];
    EXPECT_EQ(entry.message, "Failed to open file at path: " + folder.File("missing"));
    // The line is a fixed number in the log record, not a place in this file, so changing it in
    // File breaks this check.
    EXPECT_EQ(entry.line, 294);
    EXPECT_EQ(entry.file, "");
    EXPECT_EQ(entry.mode, 1);
    EXPECT_EQ(entry.errorNumber, 0);
    EXPECT_FALSE(file.IsOpen());
}

TEST(File, SilentRetryingOpenOfAMissingFileFailsQuietly)
{
    TemporaryFolder folder;
    LogCapture log;
    File file;
    EXPECT_FALSE(file.Open(folder.File("missing"), kFileRead, kFileFlagSilent | kFileFlagRetry));
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST(File, UnknownModeFails)
{
    TemporaryFolder folder;
    // The file exists, so only the unknown mode can make the opens below fail.
    WriteStringToFile("x", folder.File("f"));
    EXPECT_EQ(FileOpenByMode(folder.File("f"), 4), nullptr);
    EXPECT_EQ(FileOpenByMode(folder.File("f"), -1), nullptr);
    File file;
    EXPECT_FALSE(file.Open(folder.File("f"), 7, kFileFlagSilent));
}

TEST(File, OperationsOnAClosedFileAreLogged)
{
    LogCapture log;
    File file;
    char buffer[4];
    EXPECT_EQ(file.ReadSequential(buffer, 4), 0u);
    EXPECT_EQ(file.Read(0, buffer, 4), 0u);
    EXPECT_FALSE(file.Write(buffer, 4));
    EXPECT_FALSE(file.WriteAt(0, buffer, 4));
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 4u);
    // In the order of the four calls above. Both reads log the same text, so only the line number
    // tells ReadSequential (349) from Read (391).
    const std::pair<const char*, int> expected[] = {
        {"Reading failed because the file was not opened", 349},
        {"Reading failed because the file was not opened", 391},
        {"Writing failed because the file was not opened", 423},
        {"Writing failed because the file was not opened", 465},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(entries[i].message, expected[i].first);
        EXPECT_EQ(entries[i].line, expected[i].second);
        EXPECT_EQ(entries[i].mode, 1);
    }
    // Closing a file that was never opened counts as success.
    EXPECT_TRUE(file.Close());
}

TEST(File, AppendModeStartsAtTheEnd)
{
    TemporaryFolder folder;
    std::string path = folder.File("hundred");
    ASSERT_TRUE(WriteStringToFile(std::string(100, 'a'), path));
    File file;
    ASSERT_TRUE(file.Open(path, kFileAppend));
    // Checked before any write: the position must already be 100 after the open, not only once the
    // first append has moved it.
    EXPECT_EQ(file.GetPosition(), 100);
    EXPECT_TRUE(file.Write("bc", 2));
    EXPECT_EQ(file.GetPosition(), 102);
    file.Close();
    EXPECT_EQ(ReadAll(path), std::string(100, 'a') + "bc");
    EXPECT_EQ(GetFileLength(path), 102);
}

TEST(File, PositionedReadsAndWrites)
{
    TemporaryFolder folder;
    std::string path = folder.File("data");
    ASSERT_TRUE(WriteStringToFile("0123456789", path));
    File file;
    ASSERT_TRUE(file.Open(path, kFileReadWrite));
    char buffer[16] = {};
    // Bytes 6 to 8 are read and the position moves to 9, which leaves one byte of the ten for the
    // next read.
    EXPECT_EQ(file.Read(6, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "678");
    EXPECT_EQ(file.GetPosition(), 9);
    EXPECT_EQ(file.ReadSequential(buffer, 16), 1u); // the end cuts the read short
    EXPECT_EQ(file.GetPosition(), 10);
    // Turns the contents into 01ab456789 and leaves the position at 4, so the next read gives 45.
    EXPECT_TRUE(file.WriteAt(2, "ab", 2));
    EXPECT_EQ(file.GetPosition(), 4);
    // A read straight after a write on the same stream must see the file, not stale buffers.
    EXPECT_EQ(file.ReadSequential(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "45");
    // Lands at 6, after the two bytes just read, and replaces the 6 with Z.
    EXPECT_TRUE(file.Write("Z", 1));
    EXPECT_EQ(file.Read(0, buffer, 10), 10u);
    EXPECT_EQ(std::string(buffer, 10), "01ab45Z789");
    file.Close();
    EXPECT_EQ(ReadAll(path), "01ab45Z789");
}

TEST(File, ReadAtTheCurrentPositionDoesNotSeek)
{
    // A pipe cannot seek: reads at the current position work, a read elsewhere fails and leaves
    // the position unknown.
    TemporaryFolder folder;
    std::string fifo = folder.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for both reading and writing does not wait for a partner on Linux, and it
    // gives the read-only open below a writer, so that one does not block either.
    int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // Four of the six bytes are read below. Two remain, so the read at 10 fails for want of a seek
    // and not for want of data.
    ASSERT_EQ(write(writer, "abcdef", 6), 6);
    File file;
    ASSERT_TRUE(file.Open(fifo, kFileRead));
    char buffer[3];
    EXPECT_EQ(file.Read(0, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // The first read ended at 3, so this offset is the current position and needs no seek.
    EXPECT_EQ(file.Read(3, buffer, 1), 1u);
    EXPECT_EQ(file.Read(10, buffer, 1), 0u);
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_FALSE(file.WriteAt(10, "x", 1));
    file.Close();
    close(writer);
}

TEST(File, DestructorKeepsWritesTheOwnerDidNotClose)
{
    TemporaryFolder folder;
    {
        // The inner block ends the File's life without a Close, so the destructor has to flush the
        // four bytes before they are read back.
        File file;
        ASSERT_TRUE(file.Open(folder.File("kept"), kFileWrite));
        ASSERT_TRUE(file.Write("kept", 4));
    }
    EXPECT_EQ(ReadAll(folder.File("kept")), "kept");
}

TEST(File, WholeFileHelpers)
{
    TemporaryFolder folder;
    std::string path = folder.File("whole");
    // The explicit length keeps the zero byte and the three letters after it; without it the
    // string would stop at 4. A helper that treated contents as a C string would fail here.
    const std::string contents("with\0nul", 8);
    ASSERT_TRUE(WriteStringToFile(contents, path));
    EXPECT_EQ(GetFileLength(path), 8);

    // Old text in the target must be replaced, not appended to.
    std::string read = "stale";
    EXPECT_TRUE(ReadFileToString(&read, path));
    EXPECT_EQ(read, contents);

    char buffer[8];
    EXPECT_TRUE(ReadFileIntoBuffer(path, buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "with");
    EXPECT_TRUE(ReadFileIntoBuffer(path, buffer, 8));
    EXPECT_FALSE(ReadFileIntoBuffer(path, buffer, 9)); // the file is shorter

    EXPECT_FALSE(ReadFileToString(&read, folder.File("missing")));
    // A failed read also empties the target, so the contents of the earlier read do not linger.
    EXPECT_EQ(read, "");
    EXPECT_EQ(GetFileLength(folder.File("missing")), 0);
    // A directory opens as a stream on this system but has no byte length to read.
    EXPECT_FALSE(ReadFileToString(&read, folder.Path()));
    EXPECT_EQ(GetFileLength(folder.Path()), 0);

    LogCapture log;
    // Missing parent folders are not created, so the open fails.
    EXPECT_FALSE(WriteBufferToFile("x", 1, folder.File("no/such/dir/file")));
    EXPECT_TRUE(log.HasMessageContaining("Failed to open file at path: "));
}

TEST(File, WriteToAFullDiskIsNotReportedAsWritten)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    LogCapture log;
    // /dev/full opens normally and refuses bytes only when they reach the device. Four bytes fit
    // in a stream buffer, so the helper must take the result of the flush into account.
    EXPECT_FALSE(WriteBufferToFile("data", 4, "/dev/full"));
}

TEST(File, ACloseThatLosesBufferedBytesIsAFailure)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    LogCapture log;
    File file;
    ASSERT_TRUE(file.Open("/dev/full", kFileWrite));
    ASSERT_TRUE(file.Write("data", 4)); // held in the stream's buffer
    // Close flushes the buffer, and only then does the device refuse the bytes that Write had
    // accepted.
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(log.HasMessageContaining("Closing file /dev/full"));
    EXPECT_TRUE(file.Close()) << "closing a closed file has nothing to lose";
}

// Every length the new contents could be cut at: the old file stays whole and nothing is left beside.
// The new file is synced before the rename, and its folder after it, so that the rename lasts.
TEST(File, ARewriteSyncsTheFileAndThenItsFolder)
{
    TemporaryFolder folder;
    const std::string path = folder.File("settings.txt");
    // Written before recording starts, so only the syncs of the rewrite are counted.
    ASSERT_TRUE(WriteStringToFile("old", path));
    s_Synced.clear();
    s_RecordSyncs.store(true);
    const bool written = WriteStringToFile("new", path);
    s_RecordSyncs.store(false);
    const std::vector<std::string> synced = std::exchange(s_Synced, {});
    ASSERT_TRUE(written);
    ASSERT_EQ(synced.size(), 2u);
    // rfind with position 0 is a prefix test: the first sync must be of a new file beside the
    // target, whose name goes on after ".new-".
    EXPECT_EQ(synced[0].rfind(path + ".new-", 0), 0u) << synced[0];
    // The link under /proc gives the resolved path, so the folder is resolved before comparing.
    EXPECT_EQ(synced[1], std::filesystem::canonical(folder.Path()).string());
}

TEST(File, ARewriteThatRunsOutOfRoomKeepsThePreviousFile)
{
    TemporaryFolder folder;
    const std::string path = folder.File("settings.txt");
    const std::string previous = "the previous good copy";
    const std::string next(3000, 'n');
    ASSERT_TRUE(WriteStringToFile(previous, path));
    // Each limit is below the 3000 bytes to write, from no room at all to one byte short, so the
    // write is cut at a different length every time.
    for (uint64_t room : {uint64_t(0), uint64_t(1), uint64_t(previous.size()), uint64_t(1024), uint64_t(2999)})
    {
        SCOPED_TRACE(room);
        LogCapture log;
        {
            // The inner block ends the limit before the checks that follow.
            ovrintest::FileSizeLimit limit(room);
            EXPECT_FALSE(WriteStringToFile(next, path));
        }
        EXPECT_TRUE(log.HasMessageContaining("Writing file " + path + " failed"));
        EXPECT_EQ(ReadAll(path), previous);
        std::set<std::string> entries;
        CollectDirectoryEntries(folder.Path(), entries, false);
        // The folder may list only the target: the partly written new file must be gone after the
        // failure.
        EXPECT_EQ(entries, std::set<std::string>{path});
    }
    {
        // Room for exactly 3000 bytes is enough, which shows that the limit and not the contents
        // caused the failures above.
        ovrintest::FileSizeLimit limit(next.size());
        EXPECT_TRUE(WriteStringToFile(next, path));
    }
    EXPECT_EQ(ReadAll(path), next);
}

TEST(File, RelativePathsResolveAgainstTheWorkingDirectory)
{
    TemporaryFolder folder;
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the test ends.
    std::string previous = GetWorkingDirectoryString();
    SetWorkingDirectoryString(folder.Path());
    EXPECT_TRUE(WriteStringToFile("rel", "relative.txt"));
    File file;
    EXPECT_TRUE(file.Open("relative.txt", kFileRead));
    // GetPath answers the path as given, not the resolved one.
    EXPECT_EQ(file.GetPath(), "relative.txt");
    file.Close();
    SetWorkingDirectoryString(previous);
    EXPECT_EQ(ReadAll(folder.File("relative.txt")), "rel");
}

TEST(FileLock, LocksAreSeenAcrossFileObjects)
{
    TemporaryFolder folder;
    std::string path = folder.File("__lock");
    ASSERT_TRUE(WriteStringToFile("", path));
    // Both objects are in one process, yet they must conflict. A lock therefore belongs to the
    // open file; locks owned by the process, as with fcntl's classic record locks, would let the
    // exclusive request below succeed.
    File holder, other;
    ASSERT_TRUE(holder.Open(path, kFileRead));
    ASSERT_TRUE(other.Open(path, kFileRead));
    EXPECT_TRUE(holder.Lock(kFileLockShared, true));
    EXPECT_TRUE(other.Lock(kFileLockShared, false));
    // Refused because holder still has its shared lock; the same request succeeds once holder
    // unlocks.
    EXPECT_FALSE(other.Lock(kFileLockExclusive, false));
    EXPECT_TRUE(IsPathLocked(path));
    EXPECT_TRUE(holder.Lock(kFileUnlock, false));
    EXPECT_TRUE(other.Lock(kFileLockExclusive, false));
    EXPECT_FALSE(holder.Lock(kFileLockShared, false));
    other.Close(); // closing releases the lock
    EXPECT_FALSE(IsPathLocked(path));
    EXPECT_TRUE(holder.Lock(kFileLockExclusive, false));
}

// Runs a second process that locks path and holds the lock until told to let go.
class LockingChild
{
public:
    // The child reports over m_Ready and waits on m_Release. If a pipe or the fork fails, m_Pid
    // stays -1 and Locked answers false. The caller has to call Finish to let the child go and
    // reap it.
    LockingChild(const std::string& path, FileLockMode mode)
    {
        if (pipe(m_Ready) != 0 || pipe(m_Release) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            File file;
            // Answers y only when both the open and the lock succeeded, and is sent after the lock
            // is taken.
            char byte = file.Open(path, kFileRead) && file.Lock(mode, true) ? 'y' : 'n';
            (void)!write(m_Ready[1], &byte, 1);
            (void)!read(m_Release[0], &byte, 1);
            // Leaves without running the exit handlers and destructors copied from the test
            // program; the system closes the file, which drops the lock.
            _exit(0);
        }
    }
    // Blocks until the child has reported, so after true the lock is held. It consumes the one
    // byte sent, so call it once.
    bool Locked()
    {
        char byte = 0;
        return m_Pid > 0 && read(m_Ready[0], &byte, 1) == 1 && byte == 'y';
    }
    // Waits for the child's exit, so its lock is gone on return. A result of 0 means it exited
    // normally with code 0.
    int Finish()
    {
        char byte = 'x';
        (void)!write(m_Release[1], &byte, 1);
        int status = -1;
        waitpid(m_Pid, &status, 0);
        for (int fd : {m_Ready[0], m_Ready[1], m_Release[0], m_Release[1]})
            close(fd);
        return status;
    }

private:
    int m_Ready[2] = {-1, -1};
    int m_Release[2] = {-1, -1};
    pid_t m_Pid = -1;
};

TEST(FileLock, AnotherProcessSeesTheLock)
{
    TemporaryFolder folder;
    ASSERT_TRUE(CreateDirectoryIfMissing(folder.File("bundle")));
    std::string path = folder.File("bundle/__lock");
    ASSERT_TRUE(WriteStringToFile("", path));
    ASSERT_TRUE(WriteStringToFile("data", folder.File("bundle/data")));

    LockingChild child(path, kFileLockExclusive);
    ASSERT_TRUE(child.Locked());
    EXPECT_TRUE(IsPathLocked(path));
    // A lock counts for the folders above it too: bundle and its parent both answer true, while
    // the unlocked data file beside it does not.
    EXPECT_TRUE(IsPathLocked(folder.File("bundle")));
    EXPECT_TRUE(IsPathLocked(folder.Path()));
    EXPECT_FALSE(IsPathLocked(folder.File("bundle/data")));
    File file;
    // The lock does not stop another process from opening the file, only from locking it.
    ASSERT_TRUE(file.Open(path, kFileRead));
    EXPECT_FALSE(file.Lock(kFileLockShared, false));
    EXPECT_EQ(child.Finish(), 0);

    EXPECT_FALSE(IsPathLocked(path));
    EXPECT_FALSE(IsPathLocked(folder.File("bundle")));
    EXPECT_TRUE(file.Lock(kFileLockExclusive, false));
}

TEST(FileLock, SharedLocksOfTwoProcessesCoexist)
{
    TemporaryFolder folder;
    std::string path = folder.File("shared");
    ASSERT_TRUE(WriteStringToFile("", path));
    LockingChild child(path, kFileLockShared);
    ASSERT_TRUE(child.Locked());
    File file;
    ASSERT_TRUE(file.Open(path, kFileRead));
    EXPECT_TRUE(file.Lock(kFileLockShared, false));
    EXPECT_TRUE(IsPathLocked(path)); // the probe wants an exclusive lock
    EXPECT_EQ(child.Finish(), 0);
}

TEST(FileLock, ProbeAnswers)
{
    TemporaryFolder folder;
    LogCapture log;
    EXPECT_FALSE(IsPathLocked(folder.File("missing"))); // neither file nor directory
    EXPECT_FALSE(IsPathLocked(folder.Path()));          // an empty directory
    ASSERT_TRUE(WriteStringToFile("", folder.File("unreadable")));
    ASSERT_EQ(chmod(folder.File("unreadable").c_str(), 0), 0);
    if (geteuid() != 0) // root reads anything
    {
        // A file that exists but cannot be opened is answered as locked, unlike a missing one.
        EXPECT_TRUE(IsPathLocked(folder.File("unreadable")));
    }
    File closed;
    EXPECT_FALSE(closed.Lock(kFileLockExclusive, false));
}

// A read elsewhere goes around the stream's buffer; the transfers at the current position that
// follow must still start where that read ended, and bytes written but still buffered must be seen.
TEST(File, ReadsElsewhereKeepTheCurrentPositionForWhatFollows)
{
    TemporaryFolder folder;
    std::string path = folder.File("data");
    ASSERT_TRUE(WriteStringToFile("0123456789abcdef", path));
    File file;
    ASSERT_TRUE(file.Open(path, kFileReadWrite));
    char buffer[16] = {};
    EXPECT_EQ(file.ReadSequential(buffer, 2), 2u); // fills the stream's buffer
    // Buffered bytes from the first read still follow position 2. If the next sequential read used
    // them it would give 23, not the de that follows abc at 13.
    EXPECT_EQ(file.Read(10, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.GetPosition(), 13);
    EXPECT_EQ(file.ReadSequential(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(file.Read(4, buffer, 2), 2u);
    EXPECT_TRUE(file.Write("XY", 2)); // at 6, where the read ended
    EXPECT_EQ(file.GetPosition(), 8);
    // XY replaced 67 and may still be in the buffer, so this read must bring it out first.
    EXPECT_EQ(file.Read(0, buffer, 16), 16u);
    EXPECT_EQ(std::string(buffer, 16), "012345XY89abcdef");
    EXPECT_EQ(file.Read(14, buffer, 10), 2u); // the end cuts it short
    EXPECT_EQ(file.GetPosition(), 16);
    // Follows a read that hit the end, and must still write at 1.
    EXPECT_TRUE(file.WriteAt(1, "Q", 1));
    EXPECT_EQ(file.Read(0, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "0Q2");
    file.Close();
    EXPECT_EQ(ReadAll(path), "0Q2345XY89abcdef");

    File writeOnly;
    ASSERT_TRUE(writeOnly.Open(folder.File("written"), kFileWrite));
    EXPECT_EQ(writeOnly.Read(0, buffer, 1), 0u);
    // A failed read leaves the position unknown, as on the pipe.
    EXPECT_EQ(writeOnly.GetPosition(), -1);
}
}
