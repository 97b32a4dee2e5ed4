/*
 * Checks the process-wide command line: SetupCommandLine replaces the stored arguments, and the
 * queries then answer from them. Each fixture test installs its own list and TearDown empties it,
 * so nothing carries over to the next. The copy buffer test at the end stands apart and puts back
 * the text it found.
 */
#include "Runtime/ObjectModel/Utilities/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
class CommandLine : public testing::Test
{
protected:
    void Use(std::vector<const char*> arguments)
    {
        SetupCommandLine(int(arguments.size()), arguments.data());
    }
    void TearDown() override { SetupCommandLine(0, nullptr); }
};

TEST_F(CommandLine, FlagsIgnoreCase)
{
    Use({"prog", "-BatchMode"});
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(IsBatchMode());
    EXPECT_FALSE(IsAutomatedRun());
    EXPECT_FALSE(IsInteractiveRun());
    EXPECT_FALSE(HasCommandLineArgument("batch"));
    // Names are asked for without the dash and must match in full, so both a prefix and the dashed
    // form miss.
    EXPECT_FALSE(HasCommandLineArgument("-batchmode"));

    Use({"prog", "-automated"});
    EXPECT_TRUE(IsAutomatedRun());
    EXPECT_FALSE(IsInteractiveRun());

    Use({"-prog"}); // the program path counts too
    EXPECT_TRUE(HasCommandLineArgument("prog"));
    EXPECT_TRUE(IsInteractiveRun());
    EXPECT_EQ(GetCommandLineArgCount(), 1);
    EXPECT_STREQ(GetCommandLineArgs()[0], "-prog");
    EXPECT_EQ(GetCommandLineArgs()[1], nullptr);
}

TEST_F(CommandLine, ValuesFollowTheFirstOccurrence)
{
    using Values = std::vector<std::string>;
    Use({"prog", "-logFile", "out.txt", "more", "-x", "-LOGFILE", "second"});
    // Collection stops at -x, the next argument with a dash, and the later -LOGFILE adds nothing
    // although it matches when case is ignored.
    EXPECT_EQ(CollectCommandLineValues("logFile"), (Values{"out.txt", "more"}));
    EXPECT_EQ(GetFirstCommandLineValue("logfile"), "out.txt");
    EXPECT_EQ(CollectCommandLineValues("x"), Values{});
    EXPECT_EQ(GetFirstCommandLineValue("x"), "");
    EXPECT_EQ(CollectCommandLineValues("absent"), Values{});
    EXPECT_EQ(GetFirstCommandLineValue("absent"), "");

    Use({"prog", "-last"});
    EXPECT_EQ(CollectCommandLineValues("last"), Values{});
}

TEST_F(CommandLine, StoresACopy)
{
    std::string argument = "-automated";
    const char* arguments[] = {"prog", argument.c_str()};
    SetupCommandLine(2, arguments);
    // The new text is as long as the old, so it changes under the pointer that was passed in.
    argument = "-changed!!";
    EXPECT_TRUE(HasCommandLineArgument("automated"));
    EXPECT_STREQ(GetCommandLineArgs()[1], "-automated");
}

TEST(SystemCopyBuffer, HoldsTheLastText)
{
    std::string previous = GetSystemCopyBuffer();
    SetSystemCopyBuffer("copied \xE2\x9C\x93");
    EXPECT_EQ(GetSystemCopyBuffer(), "copied \xE2\x9C\x93");
    SetSystemCopyBuffer(previous);
}
}
