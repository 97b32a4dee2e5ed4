/*
 * Checks in what order a RuntimeInitCleanupList calls its entries and what it does once its table
 * is full. The callbacks take no arguments, so they append short tokens to one shared string, and
 * the tests compare that string as a whole. Before a test the fixture empties the string and
 * points a global at its own list, which is how a callback can add to the list that is running it.
 */
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string s_Calls;
RuntimeInitCleanupList* s_ListUnderTest = nullptr;

void InitMinusOne() { s_Calls += "i-1 "; }
void InitZero() { s_Calls += "i0 "; }
void InitFive() { s_Calls += "i5 "; }
void CleanupMinusOne() { s_Calls += "c-1 "; }
void CleanupZero() { s_Calls += "c0 "; }
void CleanupFive() { s_Calls += "c5 "; }
void InitLate() { s_Calls += "late "; }
void InitThatAddsAnEntry()
{
    s_Calls += "adder ";
    // Order -100 is below that of the other entries in the test, so a late position can only come
    // from being added during the pass.
    s_ListUnderTest->Add(&InitLate, nullptr, -100);
}

class RuntimeInitializeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_ListUnderTest = &m_List;
    }
    RuntimeInitCleanupList m_List;
};

TEST_F(RuntimeInitializeTest, InitRunsByOrderAndCleanupRunsInReverse)
{
    m_List.Add(&InitFive, &CleanupFive, 5);
    m_List.Add(&InitMinusOne, &CleanupMinusOne, -1);
    m_List.Add(&InitZero, &CleanupZero, 0);
    m_List.RunInit();
    EXPECT_EQ(s_Calls, "i-1 i0 i5 ");
    // Emptied so that the cleanup pass is compared on its own.
    s_Calls.clear();
    m_List.RunCleanup();
    EXPECT_EQ(s_Calls, "c5 c0 c-1 ");
}

TEST_F(RuntimeInitializeTest, NullInitTakesPartOnlyInCleanup)
{
    m_List.Add(nullptr, &CleanupZero, 0);
    m_List.Add(&InitFive, nullptr, 5);
    m_List.RunInit();
    m_List.RunCleanup();
    // RunInit passes over the null init of order 0 and calls i5; RunCleanup passes over the null
    // cleanup of order 5 and calls c0.
    EXPECT_EQ(s_Calls, "i5 c0 ");
}

TEST_F(RuntimeInitializeTest, EntryAddedByAnInitRunsInTheSamePassAfterTheSortedOnes)
{
    m_List.Add(&InitThatAddsAnEntry, nullptr, 0);
    m_List.Add(&InitFive, nullptr, 5);
    m_List.RunInit();
    EXPECT_EQ(s_Calls, "adder i5 late ");
    EXPECT_EQ(m_List.Count(), 3);
}

TEST_F(RuntimeInitializeTest, EmptyListRunsNothing)
{
    m_List.RunInit();
    m_List.RunCleanup();
    EXPECT_EQ(s_Calls, "");
}

TEST_F(RuntimeInitializeTest, RegistrationBeyondTheTableIsDroppedAndReported)
{
    for (int i = 0; i < RuntimeInitCleanupList::kCapacity; ++i)
        EXPECT_TRUE(m_List.Add(&InitZero, nullptr, 0));
    EXPECT_FALSE(m_List.Add(&InitFive, nullptr, 0));
    EXPECT_EQ(m_List.Count(), RuntimeInitCleanupList::kCapacity);
    EXPECT_EQ(m_List.DroppedCount(), 1);

    // The capture must exist before RunInit, which is the call expected to log the dropped entry.
    ovrintest::LogCapture capture;
    m_List.RunInit();
    EXPECT_TRUE(capture.HasMessageContaining("1 runtime initialisation entries did not fit"));
    // InitFive was registered only by the refused Add, so its token would show that the dropped
    // entry ran.
    EXPECT_EQ(s_Calls.find("i5"), std::string::npos);
}

TEST_F(RuntimeInitializeTest, AddAnswersTheValueForStaticInitialisers)
{
    EXPECT_EQ(AddRuntimeInitCleanupEntry(42, nullptr, nullptr, 0), 42);
}
}
