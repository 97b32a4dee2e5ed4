#pragma once
// A player run in a child process (a process starts the player once): the child says what it sees
// in lines of its own prefix on its error output, and the parent reads them back in order.

#include "tests/Support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace playerchildrun
{
inline void Say(const char* prefix, const std::string& line)
{
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

// A log line telling of something missing: a script, component, sprite, texture or reference.
inline bool IsMissingLine(const std::string& message)
{
    std::string lower = message;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"missing", "could not be", "couldn't be", "not found", "nullreference"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

// Nothing of the engine is torn down: the child's process ends here, its output flushed.
[[noreturn]] inline void EndChild()
{
    ovrintest::EndChildProcess(0);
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
