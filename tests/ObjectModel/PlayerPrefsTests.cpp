/*
 * Covers the preference store from typed values in memory down to the bytes on disk. A
 * UserDefaults loads its file when constructed and writes it on Synchronize; the PlayerPrefs
 * functions work on the one store that GetStandardUserDefaults gives, and the file functions
 * beneath are also tested directly. A save either replaces the file whole or leaves it as it was,
 * with the former version kept beside it as ".previous". Crashes and a shortage of descriptors are
 * played out in forked children, so their limits do not reach the test process.
 */
#include "Platform/System/PlayerPrefs.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/UserDefaults.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/YesNoSetting.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using ovrintest::TemporaryFolder;
using ovrintest::UnreadableFile;
using ovrintest::kUnreadableFiles;

namespace
{
TEST(PlayerPrefsUserDefaults, ValuesKeepTheirType)
{
    UserDefaults defaults("");
    defaults.SetInteger("OvrinGraphicsQuality", 3);
    defaults.SetFloat("Music", 0.5f);
    defaults.SetText("Account", "player@one");

    int32_t integer = 0;
    float number = 0;
    // A getter asked for the wrong type returns false and leaves its output alone, which this text
    // shows below.
    std::string text = "untouched";
    EXPECT_TRUE(defaults.GetInteger("OvrinGraphicsQuality", integer));
    EXPECT_EQ(integer, 3);
    EXPECT_FALSE(defaults.GetFloat("OvrinGraphicsQuality", number));
    EXPECT_FALSE(defaults.GetText("OvrinGraphicsQuality", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(defaults.GetFloat("Music", number));
    EXPECT_EQ(number, 0.5f);
    EXPECT_FALSE(defaults.GetInteger("Music", integer));
    EXPECT_TRUE(defaults.GetText("Account", text));
    EXPECT_EQ(text, "player@one");
    EXPECT_TRUE(defaults.HasKey("Music"));
    defaults.Remove("Music");
    EXPECT_FALSE(defaults.HasKey("Music"));
    EXPECT_FALSE(defaults.Synchronize()); // changed, but there is no file to keep them in
}

TEST(PlayerPrefsUserDefaults, SavedValuesSurviveAndDamagedFilesReadEmpty)
{
    TemporaryFolder folder;
    // The test does not make these two folders, so the first real save has to.
    std::string path = folder.File("Library/Preferences/defaults");
    {
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.Synchronize()); // nothing changed: nothing to write
        EXPECT_FALSE(IsRegularFile(path));
        // The explicit length keeps the NUL inside the text: 4 + 1 + 3 = 8 bytes. Handling it as a
        // C string anywhere on the way would bring back only "with".
        defaults.SetText("Server1", std::string("with\0nul", 8));
        defaults.SetInteger("AccType", -7);
        EXPECT_TRUE(defaults.Synchronize());
        EXPECT_FALSE(IsRegularFile(path + ".new"));
    }
    {
        UserDefaults defaults(path);
        std::string text;
        int32_t integer = 0;
        EXPECT_TRUE(defaults.GetText("Server1", text));
        EXPECT_EQ(text, std::string("with\0nul", 8));
        EXPECT_TRUE(defaults.GetInteger("AccType", integer));
        EXPECT_EQ(integer, -7);
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(&bytes, path));
    // One missing byte is enough for the whole file to be refused. Only one save has written this
    // file so far, which is why there is no copy to fall back on.
    ASSERT_TRUE(WriteStringToFile(bytes.substr(0, bytes.size() - 1), path));
    {
        // No earlier copy: the defaults, and the damaged file is kept aside, not overwritten.
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.HasKey("Server1"));
        EXPECT_NE(defaults.TakeLoadProblem().find("damaged"), std::string::npos);
        EXPECT_EQ(defaults.TakeLoadProblem(), "") << "reported once";
        std::string kept;
        ASSERT_TRUE(ReadFileToString(&kept, path + ".damaged"));
        EXPECT_EQ(kept, bytes.substr(0, bytes.size() - 1));
        defaults.SetText("Sound", "on");
        EXPECT_TRUE(defaults.Synchronize());
    }
    // The save above put a whole file in the damaged one's place, so this load has nothing to
    // report.
    UserDefaults replaced(path);
    EXPECT_TRUE(replaced.HasKey("Sound"));
    EXPECT_EQ(replaced.TakeLoadProblem(), "");
}

TEST(PlayerPrefsUserDefaults, ADamagedFileFallsBackToTheLastGoodCopy)
{
    TemporaryFolder folder;
    const std::string path = folder.File("defaults");
    {
        UserDefaults defaults(path);
        defaults.SetFloat("Music", 0.25f);
        ASSERT_TRUE(defaults.Synchronize());
        defaults.SetFloat("Music", 0.75f);
        ASSERT_TRUE(defaults.Synchronize()); // the first file is now the last good copy
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(&bytes, path));
    ASSERT_TRUE(WriteStringToFile(bytes.substr(0, 10), path)); // cut as by a crash outside our writes
    UserDefaults defaults(path);
    float music = 0;
    EXPECT_TRUE(defaults.GetFloat("Music", music));
    // The copy is one save behind: 0.75 was lost with the damaged file and 0.25 is the value of
    // the save before it.
    EXPECT_EQ(music, 0.25f);
    EXPECT_NE(defaults.TakeLoadProblem().find("last good copy"), std::string::npos);
    EXPECT_TRUE(defaults.Synchronize()) << "the recovered values are written back";
    UserDefaults again(path);
    EXPECT_TRUE(again.GetFloat("Music", music));
    EXPECT_EQ(music, 0.25f);
}

TEST(PlayerPrefsUserDefaults, AFailedSaveLeavesTheFileAsItWas)
{
    TemporaryFolder folder;
    const std::string path = folder.File("defaults");
    UserDefaults defaults(path);
    defaults.SetText("Account", "kept");
    ASSERT_TRUE(defaults.Synchronize());
    std::string before;
    ASSERT_TRUE(ReadFileToString(&before, path));
    defaults.SetText("Account", std::string(4096, 'x'));
    {
        // The limit allows 16 bytes more than the old file, so the 4096-byte text breaks off
        // during the write rather than at the open. It ends with this scope, before the file is
        // read again.
        ovrintest::FileSizeLimit limit(before.size() + 16); // the disk fills up during the save
        std::string reason;
        EXPECT_FALSE(defaults.Synchronize(&reason));
        EXPECT_NE(reason.find("write"), std::string::npos) << reason;
    }
    std::string after;
    ASSERT_TRUE(ReadFileToString(&after, path));
    EXPECT_EQ(after, before);
}

TEST(PlayerPrefsUserDefaults, ParserRefusesDamagedFiles)
{
    // An integer entry holds four bytes; which ones does not matter here.
    UserDefaultMap values{{"A", {kUserDefaultText, "x"}}, {"B", {kUserDefaultInteger, std::string(4, '\1')}}};
    const std::string good = SerializeUserDefaults(values);
    UserDefaultMap parsed;
    ASSERT_TRUE(ParseUserDefaults(good, parsed));
    EXPECT_EQ(parsed.size(), 2u);

    auto withCount = [&](uint32_t count)
    {
        std::string bytes = good;
        // Overwrites the four count bytes at offset 8, lowest first, so a count of 3 becomes 03 00
        // 00 00. Everything else stays as serialized, and only the count is wrong.
        for (int b = 0; b < 4; ++b)
            bytes[8 + b] = static_cast<char>(count >> (8 * b));
        return bytes;
    };
    const std::string oneEntry = withCount(1).substr(0, 12); // the header of a one-entry file
    // good holds two entries, so a count of 3 asks for one that is not there. The handmade entries
    // give their lengths because they contain NULs, and one literal is split because the letters A
    // after \x7F would be read as more hex digits.
    const std::pair<std::string, const char*> damaged[] = {
        {"", "empty"},
        {"XXUD" + good.substr(4), "magic"},
        {good.substr(0, good.size() - 1), "truncated"},
        {good + "x", "trailing bytes"},
        {withCount(0xFFFFFFFF), "count beyond the file"},
        {withCount(3), "count beyond the entries"},
        {oneEntry + std::string("\x01\x01\0\0\0A\x02\0\0\0xx", 12), "integer of two bytes"},
        {oneEntry + std::string("\x07\x01\0\0\0A\x00\0\0\0", 10), "unknown type"},
        {oneEntry + std::string("\x03\xFF\xFF\xFF\x7F"
                                "AAAAAAAA",
                                13),
         "key length beyond the file"},
    };
    for (const auto& [bytes, what] : damaged)
    {
        // Filled before each try, so an empty map afterwards proves that a refusal clears the
        // output.
        parsed = values;
        EXPECT_FALSE(ParseUserDefaults(bytes, parsed)) << what;
        EXPECT_TRUE(parsed.empty()) << what;
    }
}

TEST(PlayerPrefsUserDefaults, TheStandardStoreLivesUnderTheLibraryFolder)
{
    TemporaryFolder folder;
    // The path of the standard store depends on this variable, so it is set before the store is
    // first asked for here.
    setenv("OVRIN_USER_DATA_PATH", folder.Path().c_str(), 1);
    EXPECT_EQ(GetStandardUserDefaults().Path(), folder.File("Library/Preferences/defaults"));

    // Each key its own preference, the escape's own spellings included; keys without '@' or '%'
    // are stored under their own names.
    const char* const keys[] = {"a@b", "a_b", "a%40b", "a%b", "a%2540b", "@", "%"};
    // All keys are written before any is read, and each holds its own name. If two keys shared a
    // stored name, the later write would show when the earlier key is read.
    for (const char* key : keys)
        EXPECT_TRUE(PlayerPrefsSetString(key, key));
    for (const char* key : keys)
        EXPECT_EQ(PlayerPrefsGetString(key, "default"), key) << key;
    EXPECT_TRUE(GetStandardUserDefaults().HasKey("a_b"));
    // This is the stored name of the key "a@b". The key spelled "a%40b" has its own '%' escaped as
    // well, so the two do not meet.
    EXPECT_TRUE(GetStandardUserDefaults().HasKey("a%40b"));
    PlayerPrefsDeleteKey("a@b");
    EXPECT_FALSE(PlayerPrefsHasKey("a@b"));
    EXPECT_TRUE(PlayerPrefsHasKey("a_b"));
    EXPECT_EQ(PlayerPrefsGetString("missing", "default"), "default");
    // Written directly to the store as an integer: the text getter must answer the default and not
    // turn the number into text.
    GetStandardUserDefaults().SetInteger("number", 1);
    EXPECT_EQ(PlayerPrefsGetString("number", "default"), "default");

    // With no value stored, the default passed in is the answer, so both are tried. After each
    // write of an exact text the opposite default is passed, to show that the stored value
    // decides.
    EXPECT_TRUE(ReadYesNoSetting("StatsDone", true));
    EXPECT_FALSE(ReadYesNoSetting("StatsDone", false));
    WriteYesNoSetting("StatsDone", true);
    EXPECT_EQ(PlayerPrefsGetString("StatsDone", ""), "yes");
    EXPECT_TRUE(ReadYesNoSetting("StatsDone", false));
    WriteYesNoSetting("StatsDone", false);
    EXPECT_FALSE(ReadYesNoSetting("StatsDone", true));
    PlayerPrefsSetString("StatsDone", "YES");
    EXPECT_FALSE(ReadYesNoSetting("StatsDone", false)); // only the exact texts count

    PlayerPrefsSave();
    // A second store on the same path sees only what is on disk, so the save above has to come
    // first.
    UserDefaults reread(GetStandardUserDefaults().Path());
    EXPECT_TRUE(reread.HasKey("StatsDone"));
    unsetenv("OVRIN_USER_DATA_PATH");
}
}

namespace
{
TEST(PlayerPrefsConcurrency, ThreadsSetAndReadTheirOwnKeys)
{
    TemporaryFolder folder;
    UserDefaults defaults(folder.File("defaults"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&defaults, t]
            {
                // Each thread reads back only keys of its own, so the map and the file are what
                // the threads share. Each saves at i = 0, 50, 100 and 150, and those 16 saves can
                // overlap.
                for (int i = 0; i < 200; ++i)
                {
                    std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                    defaults.SetInteger(key, i);
                    int32_t value = -1;
                    EXPECT_TRUE(defaults.GetInteger(key, value));
                    EXPECT_EQ(value, i);
                    if (i % 50 == 0)
                    {
                        EXPECT_TRUE(defaults.Synchronize());
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The last save inside the loop comes at i = 150, so later values may still be only in memory.
    // This save puts them on disk before a second store looks for the "_199" keys.
    EXPECT_TRUE(defaults.Synchronize());
    UserDefaults reread(folder.File("defaults"));
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(reread.HasKey("k" + std::to_string(t) + "_199"));
}
}

namespace
{
TEST(PlayerPrefsStore, EachValueReadsOnlyAsItsOwnTypeAndAtSignsNameTheirOwnKeys)
{
    PlayerPrefsSetInt("Prefs@Int", 5);
    PlayerPrefsSetFloat("Prefs@Float", 1.5f);
    PlayerPrefsSetString("Prefs@Text", "words");
    EXPECT_EQ(PlayerPrefsGetInt("Prefs@Int", 0), 5);
    EXPECT_EQ(PlayerPrefsGetInt("Prefs_Int", 0), 0) << "'@' and '_' are two keys";
    EXPECT_FALSE(PlayerPrefsHasKey("Prefs_Int"));
    // A getter of the wrong type gives the default. -1 differs from both the stored 5 and 1.5, so
    // a conversion would show.
    EXPECT_EQ(PlayerPrefsGetFloat("Prefs@Int", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefsGetFloat("Prefs@Float", 0), 1.5f);
    EXPECT_EQ(PlayerPrefsGetInt("Prefs@Float", -1), -1);
    EXPECT_EQ(PlayerPrefsGetString("Prefs@Int", "default"), "default");
    EXPECT_TRUE(PlayerPrefsHasKey("Prefs@Int"));
    EXPECT_EQ(PlayerPrefsGetString("Prefs@Text", ""), "words");
    // These keys went into the shared standard store, so they are removed again and do not reach
    // other tests.
    for (const char* key : {"Prefs@Int", "Prefs@Float", "Prefs@Text"})
    {
        PlayerPrefsDeleteKey(key);
        EXPECT_FALSE(PlayerPrefsHasKey(key)) << key;
    }
}

// Runs work in a child process and answers its wait status.
int StatusOfChild(const std::function<int()>& work)
{
    const pid_t child = fork();
    // _exit ends the child without running exit handlers or flushing the stdio buffers it copied
    // from the parent. Returning instead would let the child go on with the rest of the tests.
    if (child == 0)
        _exit(work());
    int status = -1;
    // The wait is repeated only when a signal interrupted it; after another error status keeps its
    // -1.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return status;
}

// A writer of path killed by the file size limit (SIGXFSZ, no core) once its temporary file
// holds part of the bytes: dead in the middle of its write, as by a crash or a kill.
void KillWriterMidway(const std::function<void()>& write)
{
    const int status = StatusOfChild(
        [&]
        {
            // A child inherits ignored signals. Were this one ignored, the write would fail with
            // EFBIG and the child would live on instead of dying midway.
            signal(SIGXFSZ, SIG_DFL);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            // The callers write texts of 4096 bytes, so a limit of 64 strikes within the write.
            const rlimit small{64, 64};
            setrlimit(RLIMIT_FSIZE, &small);
            write();
            // Reached only when the write did not kill the child. The child then exits normally
            // and the check below fails.
            return 0;
        });
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
}

std::set<std::string> EntriesOf(const std::string& folder)
{
    std::set<std::string> names;
    // The iterator leaves out "." and ".." and does not descend. The set makes the comparison
    // independent of the order in which the folder lists its entries.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

unsigned ModeOf(const std::string& path)
{
    // The mask keeps the permission, setuid, setgid and sticky bits. 0xFFFF has bits outside it,
    // so a failed stat can never match an expected mode.
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0xFFFFu;
}

TEST(ReplaceFileContents, TheNextWriteRemovesWhatADeadWriterLeft)
{
    TemporaryFolder folder;
    const std::string path = folder.File("data");
    const std::string big(4096, 'x');
    ASSERT_TRUE(ReplaceFileContents(path, "first", 5));
    for (int kill = 0; kill < 3; ++kill)
        KillWriterMidway([&] { ReplaceFileContents(path, big.data(), big.size()); });
    // Two is the file itself and one leftover. There may be no more, since each new writer can
    // clear away what the dead one before it left.
    ASSERT_GE(EntriesOf(folder.Path()).size(), 2u) << "the last killed writer left its temporary file";
    // Not the dead writers' own: a live process's write in progress, another file's, other names.
    const std::string kept[] = {"data.new-1-0", "other.new-999999999-0", "data.new-x-1", "data.new-2-", "data.old"};
    // A leftover is named after the file, a process number and a further number. "data.new-1-0"
    // stays because process 1 is running, while "data.new-x-1" and "data.new-2-" lack one of the
    // numbers.
    for (const std::string& name : kept)
        ASSERT_TRUE(WriteStringToFile("", folder.File(name)));

    ASSERT_TRUE(ReplaceFileContents(path, "second", 6));
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert("data");
    // Comparing the whole set checks both directions: nothing of the killed writers remains, and
    // none of the files to be kept is gone.
    EXPECT_EQ(EntriesOf(folder.Path()), expected);
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(&bytes, path));
    EXPECT_EQ(bytes, "second");
}

TEST(ReplaceFileContents, CreatingTakesOnlyAFreeNameAndLeavesNothingBeside)
{
    TemporaryFolder folder;
    const std::string path = folder.File("identifier");
    ASSERT_TRUE(CreateFileContents(path, "first", 5));
    std::string reason;
    EXPECT_FALSE(CreateFileContents(path, "second", 6, &reason));
    // link fails with EEXIST when the name is taken, where rename would silently replace the file.
    // That is what makes creation refuse a second caller.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_NE(reason.find("link"), std::string::npos) << reason;
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(&bytes, path));
    EXPECT_EQ(bytes, "first") << "what was there stays";
    // The refused attempt has to remove its temporary file as well.
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"identifier"});
}

// A reader's limit takes a file of exactly that many bytes and refuses one byte more, and an
// endless file, with EFBIG; what is not a file says why.
TEST(ReadFileContents, AFileLongerThanTheLimitIsRefusedAndAnEndlessOneEnds)
{
    TemporaryFolder folder;
    const std::string path = folder.File("text");
    ASSERT_TRUE(ReplaceFileContents(path, "12345", 5));
    // The device reports no useful length, so the limit has to hold for the bytes actually read,
    // not just for the size asked beforehand.
    const struct
    {
        std::string path;
        size_t limit;
        FileReadResult result;
        int error;
        const char* bytes;
    } cases[] = {
        {path, 5, FileReadResult::Read, 0, "12345"},
        {path, 4, FileReadResult::Failed, EFBIG, ""},
        {path, 0, FileReadResult::Failed, EFBIG, ""},
        {"/dev/zero", 1u << 16, FileReadResult::Failed, EFBIG, ""},
        {folder.Path(), 5, FileReadResult::Failed, EISDIR, ""},
        {folder.File("absent"), 5, FileReadResult::Missing, ENOENT, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " within " + std::to_string(c.limit));
        std::string bytes;
        // Cleared for each case, so an error left by the one before cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(ReadFileContents(c.path, bytes, c.limit), c.result);
        // After a successful read errno carries no meaning, so it is compared only for the other
        // results.
        if (c.result != FileReadResult::Read)
            EXPECT_EQ(errno, c.error);
        EXPECT_EQ(bytes, c.bytes) << "a refused file adds nothing";
    }
}

TEST(ReplaceFileContents, TheReplacementKeepsTheFileModeOrClosesItToOthers)
{
    TemporaryFolder folder;
    const std::string path = folder.File("data");
    // With a umask of 0 nothing is masked, and the modes seen are the ones the code asked for. The
    // mask belongs to the whole process, so the old one is put back at the end.
    const mode_t oldMask = umask(0);
    ASSERT_TRUE(ReplaceFileContents(path, "a", 1));
    EXPECT_EQ(ModeOf(path), 0666u) << "a new file takes the umask's default";
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFileContents(path, "b", 1));
    EXPECT_EQ(ModeOf(path), 0640u) << "the rename keeps the mode the file had";
    // Owner-only access overrides the mode the file had: 0640 would otherwise be kept, as in the
    // step before.
    ASSERT_TRUE(ReplaceFileContents(path, "c", 1, nullptr, ReplacedFileAccess::OwnerOnly));
    EXPECT_EQ(ModeOf(path), 0600u);
    umask(oldMask);
}

TEST(PlayerPrefsUserDefaults, TheFileAndItsFoldersAreTheOwnersAlone)
{
    TemporaryFolder folder;
    const std::string path = folder.File("Library/Preferences/defaults");
    // With no umask to help, the closed modes below can only come from the store itself.
    const mode_t oldMask = umask(0);
    UserDefaults defaults(path);
    for (int save = 0; save < 3; ++save)
    {
        SCOPED_TRACE(save);
        defaults.SetInteger("Music", save);
        ASSERT_TRUE(defaults.Synchronize());
        EXPECT_EQ(ModeOf(path), 0600u) << "kept across the save's rename";
        EXPECT_EQ(ModeOf(folder.File("Library/Preferences")), 0700u);
        EXPECT_EQ(ModeOf(folder.File("Library")), 0700u);
        // The first save has no earlier file to keep, so the copy exists only from the second one
        // on.
        if (save > 0)
        {
            EXPECT_EQ(ModeOf(path + ".previous"), 0600u);
        }
    }
    umask(oldMask);
}

TEST(PlayerPrefsUserDefaults, SavesKilledOrFailedMidwayLeaveOnlyTheFileAndItsLastGoodCopy)
{
    TemporaryFolder folder;
    const std::string path = folder.File("defaults");
    {
        UserDefaults defaults(path);
        defaults.SetText("Account", "first");
        ASSERT_TRUE(defaults.Synchronize());
        defaults.SetText("Account", "second");
        ASSERT_TRUE(defaults.Synchronize());
    }
    // Each child loads the good file and dies while writing the long text. The parent must still
    // read "second" afterwards, so the real file may not be touched before the new one is
    // complete.
    for (int kill = 0; kill < 3; ++kill)
        KillWriterMidway(
            [&]
            {
                UserDefaults defaults(path);
                defaults.SetText("Account", std::string(4096, 'k'));
                defaults.Synchronize();
            });
    UserDefaults defaults(path);
    std::string text;
    EXPECT_TRUE(defaults.GetText("Account", text));
    EXPECT_EQ(text, "second");
    defaults.SetText("Account", std::string(4096, 'f'));
    {
        // Here the save fails within the test process, which lives on, so the same store can be
        // used again once the limit is lifted.
        ovrintest::FileSizeLimit limit(64); // a save that fails: the disk is full
        EXPECT_FALSE(defaults.Synchronize());
    }
    defaults.SetText("Account", "third");
    ASSERT_TRUE(defaults.Synchronize());
    // One successful save is enough to clear away what the killed children and the failed save may
    // have left.
    EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"defaults", "defaults.previous"}));
    UserDefaults again(path);
    EXPECT_TRUE(again.GetText("Account", text));
    EXPECT_EQ(text, "third");
}

// Runs as root here, so no mode makes a file unreadable: a folder in the file's place fails the
// read (EISDIR), and a child whose descriptors are all taken fails the open (EMFILE).
TEST(PlayerPrefsUserDefaults, AFileThatCannotBeReadIsNeverOverwritten)
{
    TemporaryFolder folder;
    const std::string path = folder.File("defaults");
    {
        UserDefaults defaults(path);
        for (int i = 0; i < 20; ++i)
            defaults.SetInteger("Key" + std::to_string(i), i);
        ASSERT_TRUE(defaults.Synchronize());
    }
    std::string before;
    ASSERT_TRUE(ReadFileToString(&before, path));

    const int status = StatusOfChild(
        [&]
        {
            rlimit limits;
            getrlimit(RLIMIT_NOFILE, &limits);
            // Only the soft limit is lowered. The hard limit stays, so the old value can be set
            // again below.
            const rlimit few{64, limits.rlim_max};
            setrlimit(RLIMIT_NOFILE, &few);
            std::vector<int> taken;
            // Opens descriptors until none is left and open fails. The store is constructed right
            // after that, so its load is what runs into the shortage.
            for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;)
                taken.push_back(fd);
            UserDefaults defaults(path);
            // The descriptors are given back before the save is tried. It could open files again
            // by then, so its refusal has to come from the failed load and not from the shortage
            // itself.
            for (int fd : taken)
                close(fd);
            setrlimit(RLIMIT_NOFILE, &limits);
            const std::string problem = defaults.TakeLoadProblem();
            defaults.SetInteger("Key0", 100);
            int32_t value = 0;
            std::string reason;
            const bool saved = defaults.Synchronize(&reason);
            // A failed check in the child would not reach the parent's results, so each kind of
            // failure has its own exit code. The text sought is the system's message for EMFILE.
            if (problem.find(path) == std::string::npos || problem.find("Too many open files") == std::string::npos)
                return 1;
            if (!defaults.GetInteger("Key0", value) || value != 100)
                return 2; // the store still works, in memory
            // The condition is the whole || expression: 3 stands for a save that went through or a
            // reason that does not name the file.
            return saved || reason.find(path) == std::string::npos ? 3 : 0;
        });
    // The status printed is the raw wait status, in which exit code 2 shows up as 512 on Linux.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::string after;
    ASSERT_TRUE(ReadFileToString(&after, path));
    EXPECT_EQ(after, before) << "all 20 values kept";

    // A store far larger than any honest one is not read whole (the head is a good store, which
    // a read by the file's length would have taken as damaged and set aside).
    const size_t pastTheBound = (16u << 20) + 1;
    // Each kind goes the same way: the load reports a problem, values still work in memory, the
    // save refuses, and what stood at the path is still there. The oversized one is a single byte
    // over 16 MiB, 16777217 bytes.
    for (const UnreadableFile kind : kUnreadableFiles)
    {
        SCOPED_TRACE(NameOf(kind));
        const std::string blocked = folder.File(std::string("blocked ") + NameOf(kind));
        ASSERT_TRUE(PutUnreadableFile(kind, blocked, before, pastTheBound));
        // symlink_status describes the entry itself and does not follow a link, so a link replaced
        // by a plain file would be noticed.
        const auto status = std::filesystem::symlink_status(blocked);
        UserDefaults defaults(blocked);
        EXPECT_NE(defaults.TakeLoadProblem().find("cannot read " + blocked), std::string::npos);
        defaults.SetText("Sound", "off");
        std::string sound;
        EXPECT_TRUE(defaults.GetText("Sound", sound) && sound == "off") << "kept in memory";
        EXPECT_FALSE(defaults.Synchronize());
        const auto now = std::filesystem::symlink_status(blocked);
        EXPECT_EQ(now.type(), status.type());
        if (kind == UnreadableFile::Oversized)
            EXPECT_EQ(std::filesystem::file_size(blocked), pastTheBound);
        // Setting a file aside is for one that was read and found damaged. A file that could not
        // be read says nothing about its contents, so it keeps its name.
        EXPECT_FALSE(std::filesystem::exists(blocked + ".damaged"));
    }
}
}
