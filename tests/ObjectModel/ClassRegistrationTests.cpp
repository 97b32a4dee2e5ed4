/*
 * Checks how callbacks registered per class ID are stored and run. The functions registered as
 * callbacks append a tag to s_Calls, so the string shows afterwards which of them ran and in what
 * order. The two tests whose registrations are accepted make them in a child process and report
 * through its exit code: 0 when the conditions held, 1 otherwise.
 */
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ClassRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
};

std::string s_Calls;
void RegisterFirst() { s_Calls += "r1 "; }
void RegisterSecond() { s_Calls += "r2 "; }
void InitializeLate() { s_Calls += "late "; }
void InitializeAndRegisterMore()
{
    s_Calls += "i ";
    // The last ID in range, so a walk in rising ID order that began at 7 still has it ahead when
    // this registration is made.
    RegisterClassCallbacks(kClassCount - 1, nullptr, &InitializeLate, nullptr, nullptr);
}

TEST_F(ClassRegistrationTest, RegisteringAClassIDTwiceLogsAndTheLaterCallbacksWin)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The callback vector is process-wide: run in a fresh process.
    EXPECT_EXIT(
        {
            ovrintest::LogCapture capture;
            s_Calls.clear();
            RegisterClassCallbacks(7, &RegisterFirst, nullptr, nullptr, nullptr);
            RegisterClassCallbacks(7, &RegisterSecond, nullptr, nullptr, nullptr);
            bool logged = capture.EntryCount() == 1 &&
                          capture.Entries()[0].message == "ClassID: 7 is already registered. ClassID's have to be unique" &&
                          capture.Entries()[0].mode == 0x8011;
            RunClassRegistrationCallbacks();
            _exit(logged && s_Calls == "r2 " ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ClassRegistrationTest, RunnersSeeCallbacksRegisteredDuringTheWalk)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A passing run leaves "i late ": 7 characters with the last tag at index 2, which is the size
    // minus 5. After cleanup the lookup of ID 7 has to answer null.
    EXPECT_EXIT(
        {
            s_Calls.clear();
            RegisterClassCallbacks(7, nullptr, &InitializeAndRegisterMore, nullptr, nullptr);
            RunClassInitializeCallbacks();
            RunClassCleanupCallbacks();
            bool cleared = FindClassCallbacks(7) == nullptr;
            _exit(cleared && s_Calls.find("i ") != std::string::npos && s_Calls.rfind("late ") == s_Calls.size() - 5
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ClassRegistrationTest, OutOfRangeClassIDsAreRefusedWithAnError)
{
    ovrintest::LogCapture capture;
    // One ID below the range and the first one above it; each must log one entry and leave nothing
    // to look up.
    RegisterClassCallbacks(-3, &RegisterFirst, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassCount, &RegisterFirst, nullptr, nullptr, nullptr);
    EXPECT_EQ(capture.EntryCount(), 2u);
    EXPECT_EQ(FindClassCallbacks(-3), nullptr);
    EXPECT_EQ(FindClassCallbacks(kClassCount), nullptr);
}
}
