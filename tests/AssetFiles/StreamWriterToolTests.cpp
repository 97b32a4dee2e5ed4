// The stream writer's command line on inputs it cannot read: a message naming the input, a failing
// exit, and no output file.

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Finds the tool beside the running test binary through Linux's /proc, so the working directory
// does not matter.
std::string StreamWriterTool()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ovrin-stream-writer").string();
}

TEST(StreamWriterTool, AnInputItCannotReadIsReportedAndNothingIsWritten)
{
    ovrintest::TemporaryFolder folder;
    const std::string folderInput = folder.File("a folder");
    std::filesystem::create_directory(folderInput);
    const std::string output = folder.File("out");
    // The paths are quoted for the shell because one folder name contains a space. The --lzma form
    // takes its output last, without -o.
    const struct
    {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"-o '" + output + "' '" + folderInput + "'", "cannot read " + folderInput + " (Is a directory)"},
        {"--lzma '" + folderInput + "' '" + output + "'", "cannot read " + folderInput + " (Is a directory)"},
        {"-o '" + output + "' '" + folder.File("missing") + "'", "cannot read " + folder.File("missing") + " (no such file)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // Starts at a value that is not the expected 1, so a status that was never set fails the
        // check.
        int status = -1;
        const std::string text = ovrintest::RunCommandOutput("'" + StreamWriterTool() + "' " + c.arguments + " 2>&1", &status);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // The cases share one output path, so a file left by one would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}
}
