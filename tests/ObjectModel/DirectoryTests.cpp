/*
 * Runs the path and directory helpers against a real file system, so the results depend on actual
 * folders, links and errno values. Tests that touch files build them in their own TemporaryFolder.
 * Relative names are resolved against a working directory string that the whole process shares, so
 * tests that set it do so through a scope object that puts the old value back. Most checks compare
 * what a helper returns with what can then be seen on disk through an absolute path.
 */
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using ovrintest::TemporaryFolder;

namespace
{
// Sets the working directory for one test and restores the previous one.
class WorkingDirectoryScope
{
public:
    // The old value is read in the initializer list, before the body replaces it; reading it in
    // the body after the set would save the new path.
    explicit WorkingDirectoryScope(const std::string& path) : m_Previous(GetWorkingDirectoryString())
    {
        SetWorkingDirectoryString(path);
    }
    ~WorkingDirectoryScope() { SetWorkingDirectoryString(m_Previous); }

private:
    std::string m_Previous;
};

TEST(Directory, ToAbsolutePath)
{
    {
        WorkingDirectoryScope scope("/data");
        EXPECT_EQ(ToAbsolutePath("/var/x"), "/var/x");
        EXPECT_EQ(ToAbsolutePath("a/b"), "/data/a/b");
        // An empty path gives the folder itself, with no slash added at the end.
        EXPECT_EQ(ToAbsolutePath(""), "/data");
    }
    // With no working directory there is nothing to prepend, so a relative path comes back
    // unchanged.
    WorkingDirectoryScope none("");
    EXPECT_EQ(ToAbsolutePath("a/b"), "a/b");
}

// A data folder named relative to the process's directory: the file named with that folder
// (as the player names its main data) is found, not the folder twice over.
TEST(Directory, ARelativeWorkingDirectoryIsTakenFromTheProcessDirectory)
{
    TemporaryFolder folder;
    CreateDirectoryIfMissing(folder.File("Data"));
    ASSERT_TRUE(ovrintest::OverwriteFile(folder.File("Data/mainData"), "x", 1));
    // Given a null buffer, getcwd allocates one with malloc, which is why the test ends with
    // std::free.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    {
        // The scope must come after chdir, because Data exists only below the temporary folder.
        // The getter then returns the full path, not the relative name that was set.
        WorkingDirectoryScope scope("Data");
        EXPECT_EQ(GetWorkingDirectoryString(), folder.File("Data"));
        EXPECT_TRUE(IsRegularFile("mainData"));
    }
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
}

TEST(Directory, IgnoredEntries)
{
    // The near misses fix the limits of each rule: CVS must be the whole name in either case, a
    // tilde counts only at the end, and the .tmp ending needs its dot.
    const std::pair<const char*, bool> cases[] = {
        {"a", false},    {"", true},      {".hidden", true}, {"CVS", true},     {"cvs", true},
        {"cvsx", false}, {"b~", true},    {"c.TMP", true},   {"d.tmpx", false}, {".tmp", true},
        {"tmp", false},  {"x.tmp", true}, {"~a", false},
    };
    for (const auto& [name, ignored] : cases)
        EXPECT_EQ(IsIgnoredDirectoryEntry(name), ignored) << name;
}

TEST(Directory, CollectDirectoryEntriesSkipsIgnoredNames)
{
    TemporaryFolder folder;
    for (const char* name : {"a", ".hidden", "CVS", "b~", "c.TMP", "d.tmpx"})
        ASSERT_TRUE(WriteStringToFile("", folder.File(name)));
    std::set<std::string> entries;
    EXPECT_TRUE(CollectDirectoryEntries(folder.Path(), entries));
    EXPECT_EQ(entries, (std::set<std::string>{folder.File("a"), folder.File("d.tmpx")}));

    // A folder that cannot be listed gives false and leaves the caller's set as it was.
    std::set<std::string> untouched{"keep"};
    EXPECT_FALSE(CollectDirectoryEntries(folder.File("missing"), untouched));
    EXPECT_EQ(untouched, std::set<std::string>{"keep"});
}

TEST(Directory, CollectDirectoryEntriesKeepsTheCallersPathAndCanDescend)
{
    TemporaryFolder folder;
    WorkingDirectoryScope scope(folder.Path());
    ASSERT_TRUE(CreateDirectoryRecursive("top/sub/deeper"));
    ASSERT_TRUE(CreateDirectoryIfMissing("top/.git"));
    ASSERT_TRUE(WriteStringToFile("", "top/B"));
    ASSERT_TRUE(WriteStringToFile("", "top/sub/a"));
    ASSERT_TRUE(WriteStringToFile("", "top/.git/config"));
    // The link points back to the folder above top, so a walk that followed it would come round to
    // itself again and again.
    ASSERT_EQ(symlink(folder.Path().c_str(), (folder.Path() + "/top/sub/loop").c_str()), 0);

    std::set<std::string> flat;
    EXPECT_TRUE(CollectDirectoryEntries("top", flat));
    EXPECT_EQ(flat, (std::set<std::string>{"top/B", "top/sub"}));

    // The slash at the end of "top/" must not be doubled in the results. The config file is absent
    // because an ignored folder is not entered either.
    std::set<std::string> all;
    EXPECT_TRUE(CollectDirectoryEntries("top/", all, true));
    // Byte order: upper-case before lower-case; the link is listed, not followed.
    EXPECT_EQ(all,
              (std::set<std::string>{"top/B", "top/sub", "top/sub/a", "top/sub/deeper", "top/sub/loop"}));
}

TEST(Directory, CreateDirectory)
{
    TemporaryFolder folder;
    std::string file = folder.File("file");
    ASSERT_TRUE(WriteStringToFile("x", file));
    EXPECT_FALSE(CreateDirectoryIfMissing(file));
    EXPECT_TRUE(IsRegularFile(file));
    // errno is checked straight after each failing call, before another call can overwrite it.
    EXPECT_FALSE(CreateDirectoryRecursive(file));
    EXPECT_EQ(errno, EEXIST) << "the path is a file";
    EXPECT_FALSE(CreateDirectoryRecursive(file + "/below/deeper"));
    EXPECT_EQ(errno, ENOTDIR) << "a folder above is a file";
    EXPECT_FALSE(IsDirectory(file + "/below"));

    // A folder that already exists counts as success, unlike a file of the same name.
    EXPECT_TRUE(CreateDirectoryIfMissing(folder.Path()));
    EXPECT_TRUE(CreateDirectoryRecursive(folder.File("a/b/c/")));
    for (const char* level : {"a", "a/b", "a/b/c"})
        EXPECT_TRUE(IsDirectory(folder.File(level))) << level;
    EXPECT_TRUE(CreateDirectoryRecursive(folder.File("a/b")));
    EXPECT_TRUE(CreateDirectoryRecursive("/")); // a top-level folder has no parent to make first
    EXPECT_TRUE(CreateDirectoryRecursive("/tmp"));
}

TEST(Directory, DeleteRemovesTreesButNotWhatLinksPointTo)
{
    TemporaryFolder folder, outside;
    ASSERT_TRUE(WriteStringToFile("keep", outside.File("precious")));
    ASSERT_TRUE(CreateDirectoryRecursive(folder.File("tree/sub")));
    // These two names are ones the listing skips. Deletion has to see them, since a folder that
    // still holds entries cannot be removed.
    ASSERT_TRUE(WriteStringToFile("", folder.File("tree/.hidden")));
    ASSERT_TRUE(WriteStringToFile("", folder.File("tree/sub/file~")));
    ASSERT_EQ(symlink(outside.Path().c_str(), folder.File("tree/link").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory(folder.File("tree")));
    EXPECT_FALSE(IsDirectory(folder.File("tree")));
    EXPECT_TRUE(IsRegularFile(outside.File("precious")));

    // The two functions report differently: this one returns 0 for success, the other returns
    // true.
    EXPECT_NE(DeletePathRecursive(folder.File("missing")), 0);
    EXPECT_FALSE(DeleteFileOrDirectory(folder.File("missing")));
    ASSERT_TRUE(WriteStringToFile("", folder.File("single")));
    EXPECT_EQ(DeletePathRecursive(folder.File("single")), 0);
    EXPECT_FALSE(IsRegularFile(folder.File("single")));
}

TEST(Directory, RenameResolvesBothPaths)
{
    TemporaryFolder folder;
    WorkingDirectoryScope scope(folder.Path());
    ASSERT_TRUE(WriteStringToFile("moved", "from"));
    EXPECT_TRUE(RenamePath("from", "to"));
    EXPECT_FALSE(IsRegularFile(folder.File("from")));
    std::string contents;
    EXPECT_TRUE(ReadFileToString(&contents, folder.File("to")));
    EXPECT_EQ(contents, "moved");
    // The first rename used up the source, so a second one has nothing to move.
    EXPECT_FALSE(RenamePath("from", "again"));
}
}
