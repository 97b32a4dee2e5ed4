// The process environment and identity of the runtime's OS layer. Each test puts back the
// variables it changes.

#include "libtavrec/os/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace tavrec::os;

namespace
{
// Sets or removes a variable for the test's lifetime.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_Old)
            setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};

int FailingQuery(char* name, size_t length)
{
    std::memset(name, 'x', length); // what a failed query may leave: no terminating 0
    return -1;
}

int LongNameQuery(char* name, size_t length)
{
    std::memset(name, 'h', length);
    return 0;
}
}

TEST(Environment, UserNameFallsBackToUnknown)
{
    {
        ScopedVariable user("USER", nullptr);
        EXPECT_EQ(Environment::GetUserName(), "Unknown");
    }
    {
        ScopedVariable user("USER", "");
        EXPECT_EQ(Environment::GetUserName(), "Unknown");
    }
    ScopedVariable user("USER", "player");
    EXPECT_EQ(Environment::GetUserName(), "player");
}

TEST(Environment, VariablesSetEmptyAreRemovedAndBadNamesRefused)
{
    ScopedVariable variable("TAVREC_ENV_TEST", "one");
    EXPECT_EQ(Environment::GetEnvironmentVariable("TAVREC_ENV_TEST"), "one");
    const auto names = Environment::GetEnvironmentVariableNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "TAVREC_ENV_TEST"), names.end());
    EXPECT_TRUE(Environment::SetEnvironmentVariable("TAVREC_ENV_TEST", "two"));
    EXPECT_EQ(Environment::GetEnvironmentVariable("TAVREC_ENV_TEST"), "two");
    EXPECT_TRUE(Environment::SetEnvironmentVariable("TAVREC_ENV_TEST", ""));
    EXPECT_EQ(std::getenv("TAVREC_ENV_TEST"), nullptr);
    for (const std::string& name : {std::string(), std::string("A=B"), std::string("A\0B", 3)})
        EXPECT_FALSE(Environment::SetEnvironmentVariable(name, "x")) << name;
    EXPECT_EQ(std::getenv("A"), nullptr);
    EXPECT_EQ(Environment::GetEnvironmentVariable(std::string("PATH\0X", 6)), "");
}

TEST(Environment, HomeIsSlashUntilSeenSetAndThenKept)
{
    // The first reading in this process decides; a test process always has HOME or sees it here.
    {
        ScopedVariable home("HOME", "/home/player");
        EXPECT_EQ(Environment::GetHomeDirectory(), "/home/player");
    }
    ScopedVariable unset("HOME", nullptr);
    EXPECT_EQ(Environment::GetHomeDirectory(), "/home/player") << "remembered";
}

// A failed host-name query once read whatever the buffer held.
TEST(Environment, MachineNameOfAFailedQueryIsEmpty)
{
    EXPECT_EQ(Environment::GetMachineName(&FailingQuery), "");
    EXPECT_EQ(Environment::GetMachineName(&LongNameQuery), std::string(256, 'h')) << "at most 256 bytes";
    EXPECT_FALSE(Environment::GetMachineName().empty());
}

TEST(Environment, SystemIdentity)
{
    EXPECT_FALSE(Environment::GetOsVersionString().empty());
    EXPECT_GE(Environment::GetProcessorCount(), 1);
}
