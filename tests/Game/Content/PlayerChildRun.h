#pragma once
// A player run in a child process (a process starts the player once): the child says what it sees
// in lines of its own prefix on its error output, and the parent reads them back in order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace playerchildrun
{
inline void Say(const char* prefix, const std::string& line)
{
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

// The lines the child said, without their prefix.
inline std::vector<std::string> ChildLines(const char* prefix, const std::string& output)
{
    std::vector<std::string> lines;
    const std::string start = prefix;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind(start, 0) == 0)
            lines.push_back(line.substr(start.size()));
    return lines;
}
}

// Runs the child (which ends the process with exit code 0) and leaves everything it printed in
// output.
#define OVRIN_RUN_PLAYER_CHILD(child, output)                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";                                              \
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), ::testing::Truly([&output](const std::string& text) { \
                        output = text;                                                                       \
                        return true;                                                                         \
                    }));                                                                                     \
    } while (false)
