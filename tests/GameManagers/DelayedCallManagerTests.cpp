#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"

#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

namespace
{
// One scheduled call's user data: what ran, and whether its clean-up came.
struct CallTag
{
    std::string name;
    int runs = 0;
    int cleanups = 0;
};

std::vector<std::string> g_RunOrder;

void RecordRun(Object*, void* data)
{
    CallTag* tag = static_cast<CallTag*>(data);
    ++tag->runs;
    g_RunOrder.push_back(tag->name);
}

void CountCleanup(void* data)
{
    ++static_cast<CallTag*>(data)->cleanups;
}

int MatchTag(void* callData, void* matchData)
{
    return callData == matchData ? 1 : 0;
}

// Answers 2 ("true" but not 1): not a match.
int AnswerTwo(void*, void*)
{
    return 2;
}

void OtherCallback(Object*, void*)
{
}

class DelayedCallManagerTests : public testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Time = CreateObjectFromCode<TimeManager>();
        SetGameManagerSlot(kTimeManagerSlot, m_Time);
        m_Manager = CreateObjectFromCode<DelayedCallManager>();
        SetGameManagerSlot(kDelayedCallManagerSlot, m_Manager);
        m_Target = CreateObjectFromCode<ObjectTestProbe>();
        g_RunOrder.clear();
    }
    void TearDown() override
    {
        Object::DeleteObject(m_Target);
        SetGameManagerSlot(kDelayedCallManagerSlot, nullptr);
        Object::DeleteObject(m_Manager);
        SetGameManagerSlot(kTimeManagerSlot, nullptr);
        Object::DeleteObject(m_Time);
    }

    void NextFrame(double time)
    {
        m_Time->Update();
        m_Time->SetTime(time);
    }
    void Schedule(CallTag& tag, float delay, int mode, float repeatRate = 0.0f)
    {
        m_Manager->CallDelayed(&RecordRun, m_Target->GetInstanceID(), delay, &tag, repeatRate, &CountCleanup, mode);
    }

    // Outlives the manager, whose destruction cleans up the calls still pending.
    CallTag& NewTag(const char* name)
    {
        m_Tags.emplace_back();
        m_Tags.back().name = name;
        return m_Tags.back();
    }

    std::list<CallTag> m_Tags;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Manager = nullptr;
    ObjectTestProbe* m_Target = nullptr;
};

// Schedules the tag's call from inside a callback: the running pass must not run it.
struct Rescheduler
{
    DelayedCallManager* manager;
    int target;
    CallTag* tag;
};

void ScheduleFromCallback(Object*, void* data)
{
    Rescheduler* rescheduler = static_cast<Rescheduler*>(data);
    g_RunOrder.push_back("scheduler");
    rescheduler->manager->CallDelayed(&RecordRun, rescheduler->target, 0.0f, rescheduler->tag, 0.0f, &CountCleanup,
                                      kRunDynamicFrameRate);
}

struct Canceller
{
    DelayedCallManager* manager;
    int target;
    CallTag* victim;
};

void CancelFromCallback(Object*, void* data)
{
    Canceller* canceller = static_cast<Canceller*>(data);
    g_RunOrder.push_back("canceller");
    canceller->manager->CancelCalls(canceller->target, &RecordRun, &MatchTag, canceller->victim);
}
}

TEST_F(DelayedCallManagerTests, ZeroDelayRunsInTheNextMatchingPassOfTheSameFrame)
{
    CallTag& tag = NewTag("zero");
    m_Time->SetTime(3.0);
    Schedule(tag, 0.0f, kRunDynamicFrameRate);
    m_Manager->Update(kRunFixedFrameRate); // no shared bit
    EXPECT_EQ(tag.runs, 0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(tag.runs, 1);
    EXPECT_EQ(tag.cleanups, 1); // a one-shot call's data is released after it ran
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTests, CallMadeDuringAPassWaitsForTheNextPass)
{
    CallTag& later = NewTag("later");
    Rescheduler rescheduler{m_Manager, m_Target->GetInstanceID(), &later};
    m_Manager->CallDelayed(&ScheduleFromCallback, m_Target->GetInstanceID(), 0.0f, &rescheduler, 0.0f, nullptr,
                           kRunDynamicFrameRate);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_RunOrder, std::vector<std::string>{"scheduler"});
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_RunOrder, (std::vector<std::string>{"scheduler", "later"}));
}

TEST_F(DelayedCallManagerTests, DueTimesAndPassMasks)
{
    const struct
    {
        const char* name;
        float delay;
        int mode;
        double passTime;
        int passMask;
        bool runs;
    } cases[] = {
        {"due exactly at its time", 0.5f, kRunDynamicFrameRate, 10.5, kRunDynamicFrameRate, true},
        {"not yet due", 0.5f, kRunDynamicFrameRate, 10.4, kRunDynamicFrameRate, false},
        {"update call in a fixed pass", -1.0f, kRunDynamicFrameRate, 10.0, kRunFixedFrameRate, false},
        {"fixed call in a fixed pass", -1.0f, kRunFixedFrameRate, 10.0, kRunFixedFrameRate, true},
        {"start call in the early pass", -10.0f, 7, 10.0, kRunStartupFrame, true},
        {"end-of-frame call", -1.0f, kEndOfFrame, 10.0, kEndOfFrame, true},
        {"end-of-frame call after Update", -1.0f, kEndOfFrame, 10.0, kRunDynamicFrameRate, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallTag& tag = NewTag(c.name);
        m_Time->SetTime(10.0);
        Schedule(tag, c.delay, c.mode);
        m_Time->SetTime(c.passTime);
        m_Manager->Update(c.passMask);
        EXPECT_EQ(tag.runs, c.runs ? 1 : 0);
        m_Manager->ClearAll();
        EXPECT_EQ(tag.cleanups, 1);
    }
}

TEST_F(DelayedCallManagerTests, NextFrameConditionHoldsWhateverTheTime)
{
    CallTag& tag = NewTag("next frame");
    NextFrame(1.0); // frame 1
    Schedule(tag, 0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
    m_Time->SetTime(100.0);
    m_Manager->Update(kRunDynamicFrameRate);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(tag.runs, 0);
    NextFrame(100.0); // frame 2
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(tag.runs, 1);
}

TEST_F(DelayedCallManagerTests, RepeatingCallCatchesUpWithinOnePass)
{
    CallTag& tag = NewTag("repeat");
    Schedule(tag, 0.1f, kRunDynamicFrameRate, 0.1f); // due 0.1, 0.2, 0.3, ...
    m_Time->SetTime(0.35);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(tag.runs, 3);
    EXPECT_EQ(tag.cleanups, 0); // a repeating call keeps its data
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    m_Time->SetTime(0.41);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(tag.runs, 4);
}

TEST_F(DelayedCallManagerTests, RepeatingCallWithNextFrameConditionRunsOncePerFrame)
{
    CallTag& tag = NewTag("per frame");
    Schedule(tag, 0.0f, kRunDynamicFrameRate | kWaitForNextFrame, 0.01f);
    for (int frame = 1; frame <= 3; ++frame)
    {
        NextFrame(frame * 1.0);
        m_Manager->Update(kRunDynamicFrameRate);
        m_Manager->Update(kRunDynamicFrameRate); // the after-LateUpdate pass of the same frame
        EXPECT_EQ(tag.runs, frame);
    }
}

TEST_F(DelayedCallManagerTests, PollingCallWithNegativeRateStaysDueOncePerFrame)
{
    CallTag& tag = NewTag("poll");
    Schedule(tag, 0.0f, kRunDynamicFrameRate | kWaitForNextFrame, -1.0f);
    for (int frame = 1; frame <= 3; ++frame)
    {
        NextFrame(0.0);
        m_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(tag.runs, frame);
    }
}

TEST_F(DelayedCallManagerTests, RepeatThatCannotAdvanceTimeWaitsForTheNextPass)
{
    // At 1e8 seconds a float cannot hold 1e8 + 0.001: the next due time equals the old one.
    CallTag& tag = NewTag("stuck");
    m_Time->SetTime(1.0e8);
    Schedule(tag, -1.0f, kRunDynamicFrameRate, 0.001f);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(tag.runs, 1);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(tag.runs, 2);
}

TEST_F(DelayedCallManagerTests, RepeatWithANaNRateRunsOnceAndKeepsTheOrderOfTheOthers)
{
    // A NaN due time would compare equal to every other and let the order fall apart.
    CallTag& broken = NewTag("broken");
    CallTag& late = NewTag("late");
    CallTag& soon = NewTag("soon");
    m_Time->SetTime(1.0);
    Schedule(broken, -1.0f, kRunDynamicFrameRate, std::nanf(""));
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(broken.runs, 1);
    Schedule(late, 100.0f, kRunDynamicFrameRate);
    Schedule(soon, 5.0f, kRunDynamicFrameRate);
    m_Time->SetTime(10.0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_RunOrder, (std::vector<std::string>{"broken", "soon"}));
    EXPECT_EQ(late.runs, 0);
    EXPECT_EQ(broken.cleanups, 0); // still pending until cancelled
}

TEST_F(DelayedCallManagerTests, EqualTimesRunInSchedulingOrder)
{
    CallTag& a = NewTag("a");
    CallTag& b = NewTag("b");
    CallTag& c = NewTag("c");
    CallTag& early = NewTag("early");
    Schedule(a, 1.0f, kRunDynamicFrameRate);
    Schedule(b, 1.0f, kRunDynamicFrameRate);
    Schedule(early, 0.5f, kRunDynamicFrameRate);
    Schedule(c, 1.0f, kRunDynamicFrameRate);
    m_Time->SetTime(2.0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_RunOrder, (std::vector<std::string>{"early", "a", "b", "c"}));
}

TEST_F(DelayedCallManagerTests, CancellingTheNextCallFromACallbackIsSafe)
{
    CallTag& victim = NewTag("victim");
    CallTag& after = NewTag("after");
    Canceller canceller{m_Manager, m_Target->GetInstanceID(), &victim};
    m_Manager->CallDelayed(&CancelFromCallback, m_Target->GetInstanceID(), 1.0f, &canceller, 0.0f, nullptr,
                           kRunDynamicFrameRate);
    Schedule(victim, 1.0f, kRunDynamicFrameRate);
    Schedule(after, 1.0f, kRunDynamicFrameRate);
    m_Time->SetTime(1.0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_RunOrder, (std::vector<std::string>{"canceller", "after"}));
    EXPECT_EQ(victim.runs, 0);
    EXPECT_EQ(victim.cleanups, 1);
}

TEST_F(DelayedCallManagerTests, CallOnADestroyedObjectRunsOnlyItsCleanup)
{
    CallTag& tag = NewTag("orphan");
    CallTag& kept = NewTag("kept");
    ObjectTestProbe* doomed = CreateObjectFromCode<ObjectTestProbe>();
    m_Manager->CallDelayed(&RecordRun, doomed->GetInstanceID(), 0.0f, &tag, 0.5f, &CountCleanup, kRunDynamicFrameRate);
    Schedule(kept, 10.0f, kRunDynamicFrameRate);
    EXPECT_EQ(m_Manager->CountCallsOfLiveObjects(), 2u);
    Object::DeleteObject(doomed);
    m_Manager->Update(kRunFixedFrameRate); // not its pass: stays, though its object is gone
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
    EXPECT_EQ(m_Manager->CountCallsOfLiveObjects(), 1u);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(tag.runs, 0);
    EXPECT_EQ(tag.cleanups, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    EXPECT_EQ(m_Manager->CountCallsOfLiveObjects(), 1u);
    EXPECT_EQ(kept.runs, 0);
}

TEST_F(DelayedCallManagerTests, CancelCallsByObjectCallbackAndMatch)
{
    CallTag& first = NewTag("first");
    CallTag& second = NewTag("second");
    CallTag& elsewhere = NewTag("elsewhere");
    ObjectTestProbe* other = CreateObjectFromCode<ObjectTestProbe>();
    Schedule(first, 1.0f, kRunDynamicFrameRate);
    Schedule(second, 1.0f, kRunDynamicFrameRate);
    m_Manager->CallDelayed(&RecordRun, other->GetInstanceID(), 1.0f, &elsewhere, 0.0f, &CountCleanup,
                           kRunDynamicFrameRate);
    m_Manager->CallDelayed(&OtherCallback, m_Target->GetInstanceID(), 1.0f, &first, 0.0f, nullptr,
                           kRunDynamicFrameRate);

    m_Manager->CancelCalls(m_Target->GetInstanceID(), &RecordRun, &AnswerTwo, nullptr);
    EXPECT_EQ(m_Manager->GetCallCount(), 4u); // only an answer of exactly 1 cancels
    m_Manager->CancelCalls(m_Target->GetInstanceID(), &RecordRun, &MatchTag, &second);
    EXPECT_EQ(second.cleanups, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 3u);
    m_Manager->CancelCalls(m_Target->GetInstanceID(), &RecordRun, nullptr, nullptr);
    EXPECT_EQ(first.cleanups, 1);
    EXPECT_EQ(elsewhere.cleanups, 0);
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
    m_Manager->CancelCallsMatchingEither(other->GetInstanceID(), &OtherCallback, &RecordRun);
    EXPECT_EQ(elsewhere.cleanups, 1);
    m_Manager->CancelCallsMatchingEither(m_Target->GetInstanceID(), &RecordRun, &OtherCallback);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    EXPECT_EQ(first.cleanups, 1); // the OtherCallback call has no clean-up
    Object::DeleteObject(other);
}

namespace
{
// A clean-up that cancels the calls of another object, as the clean-up of a stopped routine may.
struct CancellingCleanup
{
    DelayedCallManager* manager = nullptr;
    int otherObject = 0;
    int cleanups = 0;
};
CancellingCleanup* g_CancellingCleanup = nullptr;

void CleanupThatCancelsTheOtherObjectsCalls(void*)
{
    ++g_CancellingCleanup->cleanups;
    g_CancellingCleanup->manager->CancelCalls(g_CancellingCleanup->otherObject, &RecordRun, nullptr, nullptr);
}
}

TEST_F(DelayedCallManagerTests, CleanUpsMayCancelFurtherCallsWhileCallsAreCancelledOrCleared)
{
    ObjectTestProbe* other = CreateObjectFromCode<ObjectTestProbe>();
    CancellingCleanup cancelling{m_Manager, other->GetInstanceID()};
    g_CancellingCleanup = &cancelling;
    CallTag& mine = NewTag("mine");
    CallTag& theirs = NewTag("theirs");
    CallTag& later = NewTag("later");
    for (bool clearAll : {false, true})
    {
        SCOPED_TRACE(clearAll);
        // Due order: mine, theirs (the next node of the walk), later.
        m_Manager->CallDelayed(&RecordRun, m_Target->GetInstanceID(), 1.0f, &mine, 0.0f,
                               &CleanupThatCancelsTheOtherObjectsCalls, kRunDynamicFrameRate);
        m_Manager->CallDelayed(&RecordRun, other->GetInstanceID(), 2.0f, &theirs, 0.0f, &CountCleanup,
                               kRunDynamicFrameRate);
        Schedule(later, 3.0f, kRunDynamicFrameRate);
        if (clearAll)
            m_Manager->ClearAll();
        else
            m_Manager->CancelCalls(m_Target->GetInstanceID(), &RecordRun, &MatchTag, &mine);
        EXPECT_EQ(theirs.cleanups, 1) << "cancelled from the clean-up";
        EXPECT_EQ(m_Manager->GetCallCount(), clearAll ? 0u : 1u);
        theirs.cleanups = 0;
        m_Manager->ClearAll();
    }
    EXPECT_EQ(cancelling.cleanups, 2);
    EXPECT_EQ(later.cleanups, 2);
    g_CancellingCleanup = nullptr;
    Object::DeleteObject(other);
}

TEST_F(DelayedCallManagerTests, DestructionCleansUpEveryPendingCall)
{
    CallTag& a = NewTag("a");
    CallTag& b = NewTag("b");
    CallTag& nan = NewTag("nan");
    Schedule(a, 5.0f, kRunDynamicFrameRate);
    Schedule(b, 1.0f, kRunDynamicFrameRate, 1.0f);
    Schedule(nan, std::nanf(""), kRunDynamicFrameRate); // never due, still ordered
    m_Time->SetTime(1000.0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(nan.runs, 0);
    SetGameManagerSlot(kDelayedCallManagerSlot, nullptr);
    Object::DeleteObject(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(a.cleanups, 1);
    EXPECT_EQ(b.cleanups, 1);
    EXPECT_EQ(nan.cleanups, 1);
}

TEST_F(DelayedCallManagerTests, DelayedDestructionRunsInTheFixedOrUpdatePassOnceDue)
{
    ObjectTestProbe* doomed = CreateObjectFromCode<ObjectTestProbe>();
    const int doomedID = doomed->GetInstanceID();
    m_Time->SetTime(10.0);
    DestroyObjectDelayed(doomed, 1.0f);
    DestroyObjectDelayed(nullptr, 1.0f); // nothing to destroy: dropped when due
    m_Time->SetTime(10.5);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_NE(Object::FindByInstanceIDUnlocked(doomedID), nullptr);
    m_Time->SetTime(11.0);
    m_Manager->Update(kEndOfFrame);
    EXPECT_NE(Object::FindByInstanceIDUnlocked(doomedID), nullptr);
    m_Manager->Update(kRunFixedFrameRate);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(doomedID), nullptr);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

// A program without a time manager (a tool, a test of scripts) still destroys and schedules: the
// calls read the clock at rest, time 0 and frame 0.
TEST_F(DelayedCallManagerTests, SchedulesAndRunsWithoutATimeManager)
{
    SetGameManagerSlot(kTimeManagerSlot, nullptr);
    ObjectTestProbe* doomed = CreateObjectFromCode<ObjectTestProbe>();
    const int doomedID = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 0.0f);
    CallTag& tag = NewTag("at rest");
    Schedule(tag, 0.0f, kRunDynamicFrameRate);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(doomedID), nullptr);
    EXPECT_EQ(tag.runs, 1);
    SetGameManagerSlot(kTimeManagerSlot, m_Time);
}
