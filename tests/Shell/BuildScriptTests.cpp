#include "tests/Shell/GameScriptRun.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ovrintest
{
namespace
{
// A mistyped command or option of ./build.sh says how to call it and stops before it installs or
// builds anything: a package check stands in for the installer and leaves a mark when it is asked.
TEST(BuildScript, AnUnknownCommandOrABadOptionGivesItsUsageAndInstallsNothing)
{
    TemporaryFolder folder;
    const std::string mark = folder.File("asked");
    {
        std::ofstream check(folder.File("dpkg-query"));
        check << "#!/bin/sh\ntouch '" << mark << "'\nprintf 'install ok installed'\n";
    }
    std::filesystem::permissions(folder.File("dpkg-query"), std::filesystem::perms::owner_all);
    for (const char* arguments : {"", "nosuch", "'run; touch x'", "test extra", "goldens --all", "fuzz 10", "multiplayer -frames 2",
                                  "bench --chek", "bench --check extra"})
    {
        SCOPED_TRACE(arguments);
        int status = -1;
        const std::string output = RunCommandOutput("cd '" + folder.Path() + "' && PATH='" + folder.Path() + "':\"$PATH\" '" +
                                                        SourceDir() + "/build.sh' " + arguments + " 2>&1",
                                                    &status);
        EXPECT_EQ(status, 2) << output;
        EXPECT_NE(output.find("usage: ./build.sh run|sample|net|"), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(mark)) << "the package check ran:\n" << output;
        EXPECT_FALSE(std::filesystem::exists(folder.File("x")));
    }
}

// An empty folder name is refused with the writer's usage: the game's writer once put its data
// folder at the file system's root and the rest in the current folder, the sample writer its
// Data folder in the current folder. Run from an empty folder, which must stay empty.
TEST(ContentTools, AnEmptyFolderNameIsRefusedAndWritesNothing)
{
    TemporaryFolder here;
    const std::string content = SourceDir() + "/Game/Content";
    const struct
    {
        std::string arguments;
        const char* usage;
    } cases[] = {
        {"WriteGameContent '" + content + "' ''", "usage: WriteGameContent "},
        {"WriteGameContent '' out", "usage: WriteGameContent "},
        {"WriteGameContent '" + content + "' out ''", "usage: WriteGameContent "},
        {"WriteSampleDataFolder ''", "usage: WriteSampleDataFolder "},
        {"WriteSampleDataFolder '' --physics", "usage: WriteSampleDataFolder "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        int status = -1;
        const std::string output =
            RunCommandOutput("cd '" + here.Path() + "' && '" + TestBinFolder() + "'/" + c.arguments + " 2>&1", &status);
        EXPECT_EQ(status, 2) << output;
        EXPECT_NE(output.find(c.usage), std::string::npos) << output;
        EXPECT_TRUE(std::filesystem::is_empty(here.Path()));
    }
}

// What the tools cannot read or write is named with the reason, and the run fails.
TEST(ContentTools, WhatCannotBeReadOrWrittenIsNamedWithTheReason)
{
    TemporaryFolder here;
    std::ofstream(here.File("Data")) << "a file where the data folder goes";
    std::filesystem::create_directories(here.File("blocked/Data/mainData"));
    const struct
    {
        std::string arguments;
        std::string said;
    } cases[] = {
        {"WriteSampleDataFolder '" + here.Path() + "'", here.File("Data") + ": cannot be made (File exists)"},
        {"WriteSampleDataFolder '" + here.File("blocked") + "'", here.File("blocked/Data/mainData") + ": cannot be written (Is a directory)"},
        // A description that is a folder or an endless file is refused with the reason, not read forever.
        {"WriteProceduralPackage '" + here.Path() + "' out.pkg", "cannot read " + here.Path() + " (Is a directory)"},
        {"WriteProceduralPackage /dev/zero out.pkg", "cannot read /dev/zero (File too large)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        int status = -1;
        const std::string output = RunCommandOutput("cd '" + here.Path() + "' && '" + TestBinFolder() + "'/" + c.arguments + " 2>&1", &status);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}
}
}
