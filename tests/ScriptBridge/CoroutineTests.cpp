// Coroutines: where each kind of yield resumes, and stopping them.

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace ovrintest
{
namespace
{
using bridgetest::CoroutineHost;

class CoroutineTest : public BridgeTest
{
protected:
    // A host on an active game object, started and past its first frame, with no events pending.
    MonoBehaviour& MakeHost(const char* name = "host")
    {
        GameObject& gameObject = MakeGameObject(name);
        MonoBehaviour& host = AddScript(gameObject, Script("CoroutineHost"));
        Frame();
        TakeEvents();
        return host;
    }
    // The events of the frame, without the fixed steps unless asked.
    Events FrameEvents(double seconds = 0.01, bool withFixed = false)
    {
        Events events = Frame(seconds);
        if (!withFixed)
            events.erase(std::remove(events.begin(), events.end(), "host.FixedUpdate"), events.end());
        return events;
    }
    static Coroutine* Start(MonoBehaviour& host, int kind)
    {
        CoroutineHost::Statics()->nextKind = kind;
        return host.StartCoroutineByName("Routine", nullptr);
    }
};

TEST_F(CoroutineTest, EachYieldResumesInItsPassAndFrame)
{
    const struct
    {
        int kind;
        Events firstFrame;  // the frame after the start
        Events secondFrame; // and the one after it
        double seconds;
    } cases[] = {
        // Null and any other object: after the next frame's Update.
        {bridgetest::kYieldNull, {"host.Update", "host.step1", "host.LateUpdate"}, {"host.Update", "host.LateUpdate"}, 0.01},
        {bridgetest::kYieldAsyncOperation, {"host.Update", "host.step1", "host.LateUpdate"}, {"host.Update", "host.LateUpdate"}, 0.01},
        // Zero seconds wait one frame.
        {bridgetest::kYieldSecondsZero, {"host.Update", "host.step1", "host.LateUpdate"}, {"host.Update", "host.LateUpdate"}, 0.01},
        // Half a second: not in a frame 0.3 s later, in the frame after that.
        {bridgetest::kYieldSecondsHalf, {"host.Update", "host.LateUpdate"}, {"host.Update", "host.step1", "host.LateUpdate"}, 0.3},
        // The end of the frame: after LateUpdate, in the frame that follows.
        {bridgetest::kYieldEndOfFrame, {"host.Update", "host.LateUpdate", "host.step1"}, {"host.Update", "host.LateUpdate"}, 0.01},
    };
    for (const auto& row : cases)
    {
        MonoBehaviour& host = MakeHost();
        EXPECT_NE(Start(host, row.kind), nullptr) << row.kind;
        EXPECT_EQ(TakeEvents(), (Events{"host.step0"})) << row.kind;
        EXPECT_EQ(FrameEvents(row.seconds), row.firstFrame) << row.kind;
        EXPECT_EQ(FrameEvents(row.seconds), row.secondFrame) << row.kind;
        EXPECT_TRUE(host.CoroutineList().empty()) << row.kind;
        DestroyObjectImmediate(host.GetGameObjectPtr());
    }
}

TEST_F(CoroutineTest, WaitForFixedUpdateResumesAfterTheNextFixedStep)
{
    MonoBehaviour& host = MakeHost();
    Start(host, bridgetest::kYieldFixedUpdate);
    TakeEvents();
    Events frame = FrameEvents(0.05, true);
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(frame[0], "host.FixedUpdate");
    EXPECT_EQ(frame[1], "host.step1");
}

TEST_F(CoroutineTest, ANestedCoroutineResumesItsWaiterWhenItEnds)
{
    MonoBehaviour& host = MakeHost();
    Start(host, bridgetest::kYieldNested);
    EXPECT_EQ(TakeEvents(), (Events{"host.step0", "host.inner0"}));
    // The inner one ends after the next Update, and its waiter goes on at once.
    EXPECT_EQ(FrameEvents(), (Events{"host.Update", "host.inner1", "host.step1", "host.LateUpdate"}));
    EXPECT_TRUE(host.CoroutineList().empty());
}

TEST_F(CoroutineTest, AFinishedCoroutineContinuesTheYielderInTheSameStep)
{
    MonoBehaviour& host = MakeHost();
    EXPECT_EQ(Start(host, bridgetest::kYieldFinishedCoroutine), nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"host.step0", "host.step1"}));
}

TEST_F(CoroutineTest, AnEnumeratorEndingInItsFirstStepGivesNoCoroutine)
{
    MonoBehaviour& host = MakeHost();
    EXPECT_EQ(Start(host, bridgetest::kYieldNothing), nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"host.step0"}));
    EXPECT_TRUE(host.CoroutineList().empty());
}

TEST_F(CoroutineTest, StopsByNameByEnumeratorAndAll)
{
    MonoBehaviour& host = MakeHost();
    Start(host, bridgetest::kYieldNull);
    Start(host, bridgetest::kYieldNull);
    ASSERT_EQ(host.CoroutineList().size(), 2u);
    // By name: both scheduled steps are cancelled.
    host.StopCoroutineByName("Routine");
    TakeEvents();
    EXPECT_EQ(FrameEvents(), (Events{"host.Update", "host.LateUpdate"}));
    EXPECT_TRUE(host.CoroutineList().empty());

    Coroutine* kept = Start(host, bridgetest::kYieldSecondsHalf);
    Coroutine* stopped = Start(host, bridgetest::kYieldSecondsHalf);
    host.StopCoroutineByEnumerator(stopped->GetEnumerator());
    ASSERT_EQ(host.CoroutineList().size(), 1u);
    EXPECT_EQ(host.CoroutineList().front(), kept);
    host.StopAllCoroutines();
    EXPECT_TRUE(host.CoroutineList().empty());
    TakeEvents();
    FrameEvents(0.3);
    EXPECT_EQ(FrameEvents(0.3), (Events{"host.Update", "host.LateUpdate"}));
}

TEST_F(CoroutineTest, ACoroutineOnAnObjectDestroyedMidWaitNeverResumes)
{
    MonoBehaviour& host = MakeHost();
    Start(host, bridgetest::kYieldSecondsHalf);
    TakeEvents();
    DestroyObjectImmediate(host.GetGameObjectPtr());
    EXPECT_EQ(FrameEvents(0.6), Events{});
    EXPECT_EQ(FrameEvents(0.6), Events{});
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesAndDisablingDoesNot)
{
    MonoBehaviour& host = MakeHost();
    Start(host, bridgetest::kYieldNull);
    TakeEvents();
    host.SetEnabled(false);
    EXPECT_EQ(FrameEvents(), (Events{"host.step1"}));

    host.SetEnabled(true);
    Start(host, bridgetest::kYieldNull);
    host.GetGameObjectPtr()->SetActive(false);
    host.GetGameObjectPtr()->SetActive(true);
    TakeEvents();
    EXPECT_EQ(FrameEvents(), (Events{"host.Update", "host.LateUpdate"}));
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectOrWithoutTheMethodIsRefused)
{
    LogCapture log;
    MonoBehaviour& host = MakeHost();
    EXPECT_EQ(host.StartCoroutineByName("Missing", nullptr), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Coroutine 'Missing' couldn't be started!"));
    host.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(host.StartCoroutineByName("Routine", nullptr), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Coroutine 'Routine' couldn't be started because the the game object 'host' is inactive!"));
}
}
}
