// Coroutines: where each kind of yield resumes, and stopping them.

#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <atomic>

namespace ovrintest
{
namespace
{
using bridgetest::CoroutineHost;

// A native operation the test completes.
class CoroutineTestOperation : public AsyncOperation
{
public:
    CoroutineTestOperation() = default;
    // Counts its deletion, and whether it happened on another thread than the main one.
    CoroutineTestOperation(std::atomic<int>* deleted, std::atomic<int>* deletedElsewhere)
        : m_Deleted(deleted), m_DeletedElsewhere(deletedElsewhere)
    {
    }
    ~CoroutineTestOperation() override
    {
        if (m_Deleted != nullptr)
            m_Deleted->fetch_add(1);
        if (m_DeletedElsewhere != nullptr && !IsMainThread())
            m_DeletedElsewhere->fetch_add(1);
    }
    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }
    void Complete()
    {
        m_Done = true;
        InvokeCompletion();
    }

private:
    bool m_Done = false;
    std::atomic<int>* m_Deleted = nullptr;
    std::atomic<int>* m_DeletedElsewhere = nullptr;
};

// Completes s_OperationToComplete in the host's Update once s_UpdatesBeforeCompletion have passed.
CoroutineTestOperation* s_OperationToComplete = nullptr;
int s_UpdatesBeforeCompletion = 0;
void CompleteInUpdate(ovrinengine::MonoBehaviour*, const char* what)
{
    if (std::string(what) == "Update" && s_UpdatesBeforeCompletion-- == 0)
        s_OperationToComplete->Complete();
}

// What a coroutine's own step does to its behaviour (found by HookTarget), once, in the step named.
enum class StepAct
{
    StopByName,
    StopAll,
    DestroyBehaviour,
    DestroyGameObject,
    Deactivate,
    Disable,
};
StepAct s_StepAct = StepAct::StopAll;
std::string s_ActInStep;
void ActInStep(ovrinengine::MonoBehaviour*, const char* what)
{
    auto* host = ObjectCast<MonoBehaviour>(Object::FindByInstanceIDLocked(bridgetest::HookTarget()));
    if (host == nullptr || s_ActInStep != what)
        return;
    s_ActInStep.clear();
    switch (s_StepAct)
    {
    case StepAct::StopByName: host->StopCoroutineByName("Routine"); break;
    case StepAct::StopAll: host->StopAllCoroutines(); break;
    case StepAct::DestroyBehaviour: DestroyObjectImmediate(host); break;
    case StepAct::DestroyGameObject: DestroyObjectImmediate(host->GetGameObjectPtr()); break;
    case StepAct::Deactivate: host->GetGameObjectPtr()->SetActive(false); break;
    case StepAct::Disable: host->SetEnabled(false); break;
    }
}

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
    static Coroutine* Start(MonoBehaviour& host, int kind, AsyncOperation* operation = nullptr)
    {
        CoroutineHost::nextKind = kind;
        CoroutineHost::nextOperation = operation;
        Coroutine* started = host.StartCoroutineByName("Routine", nullptr);
        // The yielded wrapper's reference goes now, not whenever the collector finalises it, so
        // the counts below are the coroutine's and the test's alone.
        if (auto yielded = CoroutineHost::yieldedOperation.Get())
            yielded->InternalDestroy();
        CoroutineHost::yieldedOperation = nullptr;
        return started;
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

TEST_F(CoroutineTest, ANativeOperationResumesItsCoroutineInTheUpdateItCompletes)
{
    for (int updatesBefore : {0, 2})
    {
        MonoBehaviour& host = MakeHost();
        auto* operation = new CoroutineTestOperation();
        EXPECT_NE(Start(host, bridgetest::kYieldAsyncOperation, operation), nullptr);
        EXPECT_EQ(TakeEvents(), (Events{"host.step0"}));
        EXPECT_EQ(operation->GetReferenceCount(), 2) << updatesBefore;
        s_OperationToComplete = operation;
        s_UpdatesBeforeCompletion = updatesBefore;
        bridgetest::BridgeHook() = &CompleteInUpdate;
        for (int frame = 0; frame < updatesBefore; ++frame)
            EXPECT_EQ(FrameEvents(), (Events{"host.Update", "host.LateUpdate"})) << updatesBefore;
        EXPECT_EQ(FrameEvents(), (Events{"host.Update", "host.step1", "host.LateUpdate"})) << updatesBefore;
        bridgetest::BridgeHook() = nullptr;
        EXPECT_TRUE(host.CoroutineList().empty()) << updatesBefore;
        EXPECT_FALSE(operation->HasCompletionCallback()) << updatesBefore;
        EXPECT_EQ(operation->GetReferenceCount(), 1) << updatesBefore;
        operation->Release();
        DestroyObjectImmediate(host.GetGameObjectPtr());
    }
}

// The wrapper owns one reference: released explicitly and then finalised, it gives it up once, and
// afterwards (as before it had an operation) its members raise "GetRef".
TEST_F(CoroutineTest, IsDoneAnswersTheNativeOperationAndReleasedOnceRaisesGetRef)
{
    auto wrapper = tavrec::vm::New<ovrinengine::AsyncOperation>(); // nothing below allocates
    std::string message;
    EXPECT_EQ(ThrownBy([&] { wrapper->get_isDone(); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    auto* operation = new CoroutineTestOperation();
    operation->Retain(); // the test's own
    wrapper->m_Ptr = operation;
    EXPECT_FALSE(wrapper->get_isDone());
    operation->Complete();
    EXPECT_TRUE(wrapper->get_isDone());
    wrapper->InternalDestroy();
    wrapper->FinalizeBody();
    EXPECT_EQ(wrapper->m_Ptr.Get(), nullptr);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    message.clear();
    EXPECT_EQ(ThrownBy([&] { wrapper->get_isDone(); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    operation->Release();
}

// The finaliser thread gives a wrapper's reference up while the main thread may use the operation:
// the operation outlives the finaliser and goes on the main thread, at the next queue run.
TEST_F(CoroutineTest, AFinalisedWrappersOperationGoesOnTheMainThread)
{
    constexpr int kWrappers = 200;
    std::atomic<int> deleted{0};
    std::atomic<int> deletedElsewhere{0};
    // Operations earlier tests handed to scripts go first, so that the count below is this test's.
    tavrec::gc::Collect(0);
    tavrec::gc::WaitForPendingFinalizers();
    RunQueuedMainThreadReleases();
    {
        auto keep = tavrec::vm::ArrayOf<tavrec::vm::Ref<ovrinengine::AsyncOperation>>::New(kWrappers);
        for (int i = 0; i < kWrappers; ++i)
        {
            keep->Data()[i] = tavrec::vm::New<ovrinengine::AsyncOperation>();
            keep->Data()[i]->m_Ptr = new CoroutineTestOperation(&deleted, &deletedElsewhere);
        }
        for (int i = 0; i < kWrappers; ++i)
            keep->Data()[i] = nullptr;
    }
    tavrec::gc::Collect(0);
    tavrec::gc::WaitForPendingFinalizers();
    EXPECT_EQ(deleted.load(), 0);
    const size_t released = RunQueuedMainThreadReleases();
    EXPECT_GT(released, 0u); // the collector may keep a few through stale stack words
    EXPECT_EQ(deleted.load(), static_cast<int>(released));
    EXPECT_EQ(deletedElsewhere.load(), 0);
}

TEST_F(CoroutineTest, ANativeOperationDoneOrAwaitedAlreadyResumesNextFrame)
{
    for (bool awaited : {false, true})
    {
        LogCapture log;
        MonoBehaviour& host = MakeHost();
        auto* operation = new CoroutineTestOperation();
        if (awaited)
        {
            Start(host, bridgetest::kYieldAsyncOperation, operation);
            TakeEvents();
        }
        else
        {
            operation->Complete();
        }
        EXPECT_NE(Start(host, bridgetest::kYieldAsyncOperation, operation), nullptr);
        EXPECT_EQ(TakeEvents(), (Events{"host.step0"}));
        EXPECT_EQ(FrameEvents(), (Events{"host.Update", "host.step1", "host.LateUpdate"})) << awaited;
        const std::vector<CapturedLogEntry> entries = log.Entries();
        if (awaited)
        {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].message, "This asynchronous operation is already being yielded from another coroutine. An "
                                          "asynchronous operation can only be yielded once.");
            EXPECT_EQ(entries[0].mode, 1);
            EXPECT_EQ(entries[0].line, 381);
            EXPECT_EQ(entries[0].instanceID, 0);
            // The first yielder still waits, and resumes when the operation completes.
            EXPECT_EQ(host.CoroutineList().size(), 1u);
            operation->Complete();
            EXPECT_EQ(TakeEvents(), (Events{"host.step1"}));
        }
        else
        {
            EXPECT_TRUE(entries.empty());
        }
        EXPECT_TRUE(host.CoroutineList().empty()) << awaited;
        EXPECT_EQ(operation->GetReferenceCount(), 1) << awaited;
        operation->Release();
        DestroyObjectImmediate(host.GetGameObjectPtr());
    }
}

TEST_F(CoroutineTest, StoppingOrDestroyingAWaiterLetsGoOfItsOperation)
{
    const struct
    {
        const char* how;
        void (*end)(MonoBehaviour& host);
    } cases[] = {
        {"by name", [](MonoBehaviour& host) { host.StopCoroutineByName("Routine"); }},
        {"all", [](MonoBehaviour& host) { host.StopAllCoroutines(); }},
        {"destroyed", [](MonoBehaviour& host) { DestroyObjectImmediate(host.GetGameObjectPtr()); }},
    };
    for (const auto& row : cases)
    {
        MonoBehaviour& host = MakeHost();
        const int32_t gameObjectID = host.GetGameObjectPtr()->GetInstanceID();
        auto* operation = new CoroutineTestOperation();
        Start(host, bridgetest::kYieldAsyncOperation, operation);
        TakeEvents();
        row.end(host);
        EXPECT_FALSE(operation->HasCompletionCallback()) << row.how;
        EXPECT_EQ(operation->GetReferenceCount(), 1) << row.how;
        operation->Complete();
        EXPECT_EQ(TakeEvents(), Events{}) << row.how;
        operation->Release();
        if (Object* left = Object::FindByInstanceIDLocked(gameObjectID))
            DestroyObjectImmediate(static_cast<GameObject*>(left));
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

// A coroutine's own step may stop it, stop them all, destroy its behaviour or game object, or
// deactivate or disable them, in its first step (inside the start) or when it resumes. It goes no
// further, and nothing it left resumes it later, unless it was only disabled (which stops nothing);
// nothing is logged and the behaviour lists no stopped record.
TEST_F(CoroutineTest, ItsOwnStepMayStopItOrDestroyOrDeactivateItsBehaviour)
{
    const Events frame{"host.Update", "host.LateUpdate"}, resumed{"host.Update", "host.step1", "host.LateUpdate"};
    const Events resumedOutOfTheFrame{"host.Update", "host.step1"};
    const struct
    {
        const char* name;
        StepAct act;
        Events afterFirstStep; // the frame after the start, when the first step acted
        Events resumedStep;    // the frame of the resumed step, when it acted
        Events afterResumed;   // and the frame after that
        bool hostStays;
    } acts[] = {
        {"stop by name", StepAct::StopByName, frame, resumed, frame, true},
        {"stop all", StepAct::StopAll, frame, resumed, frame, true},
        {"destroy the behaviour", StepAct::DestroyBehaviour, {}, resumedOutOfTheFrame, {}, false},
        {"destroy the game object", StepAct::DestroyGameObject, {}, resumedOutOfTheFrame, {}, false},
        {"deactivate the game object", StepAct::Deactivate, {}, resumedOutOfTheFrame, {}, true},
        {"disable the behaviour", StepAct::Disable, {"host.step1"}, resumedOutOfTheFrame, {}, true},
    };
    for (const char* step : {"step0", "step1"})
        for (const auto& a : acts)
        {
            SCOPED_TRACE(std::string(a.name) + " in " + step);
            LogCapture log;
            MonoBehaviour& host = MakeHost();
            const int32_t hostID = host.GetInstanceID();
            bridgetest::HookTarget() = hostID;
            s_StepAct = a.act;
            s_ActInStep = step;
            bridgetest::BridgeHook() = &ActInStep;
            const bool firstStep = std::string(step) == "step0";
            Coroutine* started = Start(host, bridgetest::kYieldNull);
            EXPECT_EQ(TakeEvents(), (Events{"host.step0"}));
            if (firstStep)
                EXPECT_EQ(started != nullptr, a.act == StepAct::Disable) << "a coroutine that goes on";
            else
                EXPECT_EQ(FrameEvents(), a.resumedStep);
            EXPECT_EQ(FrameEvents(), firstStep ? a.afterFirstStep : a.afterResumed);
            Events later = FrameEvents();
            std::erase_if(later, [](const std::string& event) { return event.find("step") == std::string::npos; });
            EXPECT_EQ(later, Events{}) << "nothing resumes it";
            auto* stays = ObjectCast<MonoBehaviour>(Object::FindByInstanceIDLocked(hostID));
            EXPECT_EQ(stays != nullptr, a.hostStays);
            if (stays != nullptr)
                EXPECT_TRUE(stays->CoroutineList().empty());
            EXPECT_TRUE(log.Entries().empty()) << (log.Entries().empty() ? "" : log.Entries().front().message);
            bridgetest::BridgeHook() = nullptr;
            if (stays != nullptr)
                DestroyObjectImmediate(stays->GetGameObjectPtr());
        }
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
