/*
 * Checks how a callback list registers, removes and invokes functions: each callback appends its
 * letter to one shared string, which is then compared with the expected call order. The fixture
 * clears that string before each test and supplies a fresh list. The last test works on the
 * process-wide lists instead, so it has to undo its own registration.
 */
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string s_Calls;
void A() { s_Calls += "A"; }
void B() { s_Calls += "B"; }
void C() { s_Calls += "C"; }
void D() { s_Calls += "D"; }
void E() { s_Calls += "E"; }
void F() { s_Calls += "F"; }
void G() { s_Calls += "G"; }

class GlobalCallbacksTest : public ::testing::Test
{
protected:
    void SetUp() override { s_Calls.clear(); }
    GlobalCallbackList m_List;
};

TEST_F(GlobalCallbacksTest, SeventhRegistrationIsIgnoredAndAFreedSlotIsReused)
{
    for (GlobalCallback callback : {&A, &B, &C, &D, &E, &F})
        m_List.Register(callback);
    m_List.Register(&G);
    m_List.Invoke();
    EXPECT_EQ(s_Calls, "ABCDEF");

    m_List.Unregister(&B);
    m_List.Register(&G); // takes B's slot, before the slots still in use
    s_Calls.clear();
    m_List.Invoke();
    EXPECT_EQ(s_Calls, "AGCDEF");
}

TEST_F(GlobalCallbacksTest, CallbackRegisteredTwiceRunsTwiceAndOneUnregisterRemovesBoth)
{
    m_List.Register(&A);
    m_List.Register(&B);
    m_List.Register(&A);
    m_List.Invoke();
    EXPECT_EQ(s_Calls, "ABA");
    m_List.Unregister(&A);
    s_Calls.clear();
    m_List.Invoke();
    EXPECT_EQ(s_Calls, "B");
}

TEST_F(GlobalCallbacksTest, RaisingAnEmptyListDoesNothing)
{
    m_List.Invoke();
    // Removing a callback that the list never held must be accepted too.
    m_List.Unregister(&A);
    EXPECT_EQ(s_Calls, "");
}

TEST_F(GlobalCallbacksTest, ProcessRecordHoldsEightIndependentLists)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    EXPECT_EQ(&callbacks, &GetGlobalCallbacks());
    callbacks[kGlobalCallbacksGraphicsInitialized].Register(&C);
    callbacks[3].Invoke();
    EXPECT_EQ(s_Calls, "");
    callbacks[kGlobalCallbacksGraphicsInitialized].Invoke();
    EXPECT_EQ(s_Calls, "C");
    // These lists outlive the test, so a callback left here would still run on later invokes in
    // the same process.
    callbacks[kGlobalCallbacksGraphicsInitialized].Unregister(&C);
}
}
