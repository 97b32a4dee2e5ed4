/*
 * Pins down how the path helpers treat separators, dots, empty parts and letter case, with '/' as
 * the separator throughout. Four of the six tests walk a table of inputs and expected results and
 * print the failing input; the other two check a few calls directly.
 */
#include "Runtime/ObjectModel/Utilities/PathUtility.h"

#include <gtest/gtest.h>

namespace
{
struct JoinCase
{
    const char* a;
    const char* b;
    const char* joined;
};

TEST(PathUtility, JoinPathPutsExactlyOneSeparatorBetween)
{
    // A separator brought by both sides is merged, as in "a/" + "/b", and none is added beside an
    // empty part. Runs inside a part are left alone, so "a//" + "b" keeps both slashes.
    const JoinCase cases[] = {
        {"a", "b", "a/b"},    {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},   {"a/", "/b", "a/b"},
        {"", "b", "b"},       {"a", "", "a"},
        {"", "", ""},         {"/", "/", "/"},
        {"a//", "b", "a//b"}, {"/data", "x/y", "/data/x/y"},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(PathUtility, JoinPathCheckedRefusesWhatLeavesTheFolder)
{
    using namespace std::string_literals;
    // A whole ".." component is refused wherever it stands: "a//..//b" would end up inside the
    // folder and is still refused. The inputs are std::string, and the NUL case has the s suffix,
    // because a plain C string would end at the NUL and look like the harmless "ok".
    const std::pair<std::string, bool> cases[] = {
        {"file.bundle", true},
        {"sub/dir/file", true},
        {"..data", true}, // a name that merely starts with dots stays inside
        {"a/..b/c", true},
        {"./file", true},
        {"", false}, // would name the folder itself
        {"..", false},
        {"../escape", false},
        {"a/../../escape", false},
        {"a/..", false},
        {"a//..//b", false},
        {"/etc/passwd", false},
        {"ok\0/../../x"s, false}, // NUL would cut the path short at the system call
    };
    for (const auto& [relative, accepted] : cases)
    {
        // A refusal must leave the output as it was, which this marker shows.
        std::string result = "untouched";
        EXPECT_EQ(JoinPathChecked("/root/cache", relative, result), accepted) << relative;
        if (accepted)
            EXPECT_EQ(result, JoinPath("/root/cache", relative));
        else
            EXPECT_EQ(result, "untouched") << relative;
    }
}

struct ComponentCase
{
    const char* path;
    const char* extension;
    const char* withoutExtension;
    const char* last;
    const char* parent;
};

TEST(PathUtility, ExtensionAndComponents)
{
    // The extension is what follows the last dot of the last component: the dot in "dir.d/file"
    // belongs to the folder, and "file.tar.gz" loses only "gz". A leading dot counts too, so
    // ".hidden" is all extension. The parent of "/top" is empty, not "/".
    const ComponentCase cases[] = {
        {"dir.d/file", "", "dir.d/file", "file", "dir.d"},
        {"file.tar.gz", "gz", "file.tar", "file.tar.gz", ""},
        {".hidden", "hidden", "", ".hidden", ""},
        {"a/b/c.txt", "txt", "a/b/c", "c.txt", "a/b"},
        {"a/b/", "", "a/b/", "", "a/b"},
        {"name.", "", "name", "name.", ""},
        {"", "", "", "", ""},
        {"/top", "", "/top", "top", ""},
    };
    for (const ComponentCase& c : cases)
    {
        EXPECT_EQ(PathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(PathWithoutExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(PathLastComponent(c.path), c.last) << c.path;
        EXPECT_EQ(PathParentDirectory(c.path), c.parent) << c.path;
    }
}

TEST(PathUtility, PathWithExtension)
{
    EXPECT_EQ(PathWithExtension("a/b", "txt"), "a/b.txt");
    // An empty extension adds no dot either.
    EXPECT_EQ(PathWithExtension("a/b", ""), "a/b");
    EXPECT_EQ(PathWithExtension("", "txt"), ".txt");
}

TEST(PathUtility, PathStartsWithFolderMatchesWholeComponentsIgnoringCase)
{
    // A match has to end at a component boundary: "assets/foobar" begins with "assets/foo", but
    // the next character is 'b', not '/'. A slash at the end of the folder makes no difference,
    // and an empty folder contains every path tried here.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Assets/Foo", "assets", true},
        {"AssetsX", "Assets", false},
        {"Assets", "Assets", true},
        {"Assets/Foo", "Assets/", true},
        {"Assets", "", true},
        {"Ass", "Assets", false},
        {"assets/foo/bar", "ASSETS/FOO", true},
        {"assets/foobar", "assets/foo", false},
        {"\xC3\x84/x", "\xC3\xA4", false}, // only A-Z fold; multi-byte letters do not
    };
    for (const auto& [path, folder, expected] : cases)
        EXPECT_EQ(PathStartsWithFolder(path, folder), expected) << path << " in " << folder;
}

TEST(PathUtility, SplitStringDropsEmptyPieces)
{
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(SplitString(",a,,b,", ','), (Pieces{"a", "b"}));
    EXPECT_EQ(SplitString("abc", ','), (Pieces{"abc"}));
    EXPECT_EQ(SplitString("", ','), Pieces{});
    EXPECT_EQ(SplitString(",,,", ','), Pieces{});
    // The view covers just "a,b" of a longer literal, so splitting on to the terminating NUL would
    // wrongly add "c".
    EXPECT_EQ(SplitString(std::string_view("a,b,c", 3), ','), (Pieces{"a", "b"}));
}
}
