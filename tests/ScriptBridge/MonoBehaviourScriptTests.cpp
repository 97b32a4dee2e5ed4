// The managed MonoBehaviour and Coroutine as scripts call them: delayed calls, coroutines, and the
// order of the argument, receiver and rate checks.

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "libtavrec/vm/Object.h"

#include <cmath>
#include <functional>
#include <limits>

namespace ovrintest
{
namespace
{
using bridgetest::CoroutineHost;
using bridgetest::YieldSteps;
using ManagedBehaviour = ovrinengine::MonoBehaviour;

class MonoBehaviourScriptTest : public BridgeTest
{
protected:
    // The script instance of a fresh behaviour, past its first frame.
    ManagedBehaviour* MakeScript(const char* name, const char* className, bool enabled = true)
    {
        GameObject& gameObject = MakeGameObject(name);
        MonoBehaviour& behaviour = AddScript(gameObject, Script(className), enabled);
        Frame();
        TakeEvents();
        return static_cast<ManagedBehaviour*>(ToManagedObject(behaviour.GetInstance()));
    }
    // A frame's events without the fixed steps, whose count depends on the clock.
    Events FrameWithoutFixedSteps(double seconds = 0.01)
    {
        Events events = Frame(seconds);
        events.erase(std::remove_if(events.begin(), events.end(),
                                    [](const std::string& e) { return e.ends_with(".FixedUpdate"); }),
                     events.end());
        return events;
    }
    static size_t Count(const Events& events, const std::string& what)
    {
        return static_cast<size_t>(std::count(events.begin(), events.end(), what));
    }
    static TavrecObjectHeader* BoxedInt(int32_t value)
    {
        return tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<int32_t>(), &value);
    }
    // An enumerator that yields kind in its first step and ends in its second.
    static YieldSteps* Steps(ManagedBehaviour* owner, int kind)
    {
        YieldSteps* steps = tavrec::vm::New<YieldSteps>();
        steps->kind = kind;
        steps->owner = owner;
        return steps;
    }
};

TEST_F(MonoBehaviourScriptTest, InvokeRepeatingKeepsItsCadenceAndCatchesUpAfterALongFrame)
{
    ManagedBehaviour* script = MakeScript("clock", "Recorder");
    script->InvokeRepeating(tavrec::vm::String::New("Tick"), 1.0f, 0.5f);
    // Frames of a quarter second, an eighth off the call: the calls fall at 1, 1.5 and 2 seconds
    // after it, each inside a frame.
    EXPECT_EQ(Count(Frame(0.125), "clock.Tick"), 0u);
    const size_t expected[] = {0, 0, 0, 1, 0, 1, 0, 1};
    for (size_t frame = 0; frame < std::size(expected); ++frame)
        EXPECT_EQ(Count(Frame(0.25), "clock.Tick"), expected[frame]) << "frame " << frame;
    // 1.2 seconds of game time in one frame (the clock takes a third of a second of real time at
    // most): 2.5 and 3 (not 3.5) are due, both in this pass.
    m_Time->SetTimeScale(4.0f);
    EXPECT_EQ(Count(Frame(0.3), "clock.Tick"), 2u);
    m_Time->SetTimeScale(1.0f);
    // The cadence stays on its own due times: two calls in each further second.
    size_t inNextSecond = 0;
    for (int frame = 0; frame < 4; ++frame)
        inNextSecond += Count(Frame(0.25), "clock.Tick");
    EXPECT_EQ(inNextSecond, 2u);
    script->CancelInvoke();
    EXPECT_EQ(Count(Frame(1.0), "clock.Tick"), 0u);
}

TEST_F(MonoBehaviourScriptTest, RepeatRatesOtherThanZeroMustExceedATenThousandthAndCancelMatchesByName)
{
    ManagedBehaviour* script = MakeScript("rates", "Recorder");
    const auto tick = tavrec::vm::String::New("Tick");
    const struct
    {
        float rate;
        const char* thrown;
    } cases[] = {
        {0.0f, "nothing"}, // a single call
        {0.00001f, "OvrinException"},
        {-1.0f, "OvrinException"},
        {std::numeric_limits<float>::quiet_NaN(), "OvrinException"},
    };
    for (const auto& row : cases)
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { script->InvokeRepeating(tick, 0.0f, row.rate); }, &message), row.thrown) << row.rate;
        if (std::string(row.thrown) != "nothing")
        {
            EXPECT_EQ(message, "Invoke repeat rate has to be larger than 0.00001F)");
        }
    }
    // Only the rate-0 call was scheduled: one call, never repeated.
    EXPECT_EQ(Count(Frame(0.1), "rates.Tick"), 1u);
    EXPECT_EQ(Count(Frame(0.1), "rates.Tick"), 0u);

    // By name cancels that name only; a null name matches nothing, not even a null-named call.
    script->Invoke(tick, 0.0f);
    script->Invoke(tavrec::vm::String::New("Ping"), 0.0f);
    script->Invoke(nullptr, 0.0f);
    script->CancelInvoke(nullptr);
    script->CancelInvoke(tick);
    EXPECT_EQ(FrameWithoutFixedSteps(0.1), (Events{"rates.Ping", "rates.Update", "rates.LateUpdate"}));
    // Without a name: every delayed call of the behaviour.
    script->InvokeRepeating(tick, 0.0f, 0.05f);
    script->Invoke(tavrec::vm::String::New("Ping"), 0.0f);
    script->CancelInvoke();
    EXPECT_EQ(FrameWithoutFixedSteps(0.1), (Events{"rates.Update", "rates.LateUpdate"}));
}

TEST_F(MonoBehaviourScriptTest, TheArgumentTestComesBeforeTheReceiverAndTheReceiverBeforeTheCall)
{
    ManagedBehaviour* live = MakeScript("live", "CoroutineHost");
    // A behaviour constructed by code is bound to nothing: its construction does no native work.
    ManagedBehaviour* unbound = tavrec::vm::New<CoroutineHost>();
    EXPECT_EQ(unbound->GetInstanceID(), 0);
    auto released = tavrec::vm::New<ovrinengine::Coroutine>(); // m_Ptr 0
    YieldSteps* steps = Steps(live, bridgetest::kYieldNull);
    const auto name = tavrec::vm::String::New("Routine");
    const struct
    {
        const char* what;
        std::function<void(ManagedBehaviour*)> call;
        ManagedBehaviour* receiver; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        const char* thrown;
        const char* message;
    } cases[] = {
        {"StartCoroutine(null enumerator), unbound", [](ManagedBehaviour* s) { s->StartCoroutine(tavrec::vm::Ref<tavrec::vm::corlib::IEnumerator>(nullptr)); }, unbound, "NullReferenceException", "(null)"},
        {"StartCoroutine(null name), unbound", [](ManagedBehaviour* s) { s->StartCoroutine(tavrec::vm::StringRef(nullptr)); }, unbound, "NullReferenceException", "(null)"},
        {"StopCoroutine(null enumerator), unbound", [](ManagedBehaviour* s) { s->StopCoroutine(tavrec::vm::Ref<tavrec::vm::corlib::IEnumerator>(nullptr)); }, unbound, "NullReferenceException", "(null)"},
        {"StopCoroutine(null Coroutine), unbound", [](ManagedBehaviour* s) { s->StopCoroutine(tavrec::vm::Ref<ovrinengine::Coroutine>(nullptr)); }, unbound, "NullReferenceException", "(null)"},
        {"StopCoroutine(released Coroutine), live", [&](ManagedBehaviour* s) { s->StopCoroutine(released); }, live, "NullReferenceException", "(null)"},
        {"StartCoroutine(enumerator), unbound", [&](ManagedBehaviour* s) { s->StartCoroutine(steps); }, unbound, "NullReferenceException", ""},
        {"StartCoroutine(name), unbound", [&](ManagedBehaviour* s) { s->StartCoroutine(name); }, unbound, "NullReferenceException", ""},
        {"StopCoroutine(name), unbound", [&](ManagedBehaviour* s) { s->StopCoroutine(name); }, unbound, "NullReferenceException", ""},
        {"Invoke, unbound", [&](ManagedBehaviour* s) { s->Invoke(name, 1.0f); }, unbound, "NullReferenceException", ""},
        {"InvokeRepeating(bad rate), unbound", [&](ManagedBehaviour* s) { s->InvokeRepeating(name, 1.0f, -1.0f); }, unbound, "NullReferenceException", ""},
        {"CancelInvoke(), unbound", [](ManagedBehaviour* s) { s->CancelInvoke(); }, unbound, "NullReferenceException", ""},
        {"StopCoroutine(null name), live", [](ManagedBehaviour* s) { s->StopCoroutine(tavrec::vm::StringRef(nullptr)); }, live, "nothing", ""},
        {"CancelInvoke(null), live", [](ManagedBehaviour* s) { s->CancelInvoke(tavrec::vm::StringRef(nullptr)); }, live, "nothing", ""},
    };
    for (const auto& row : cases)
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { row.call(row.receiver); }, &message), row.thrown) << row.what;
        EXPECT_EQ(message, row.message) << row.what;
    }
    EXPECT_EQ(TakeEvents(), Events{});
}

// A script instance its behaviour let go of (its script taken away) still converts, but has no
// coroutines to start or stop: the four coroutine calls that test the behaviour refuse it.
TEST_F(MonoBehaviourScriptTest, ACoroutineNeedsABehaviourThatStillHasItsScriptInstance)
{
    GameObject& gameObject = MakeGameObject("left");
    MonoBehaviour& behaviour = AddScript(gameObject, Script("CoroutineHost"));
    Frame();
    TakeEvents();
    auto* orphan = static_cast<ManagedBehaviour*>(ToManagedObject(behaviour.GetInstance()));
    CoroutineHost::nextKind = bridgetest::kYieldNull;
    auto handle = orphan->StartCoroutine(tavrec::vm::String::New("Routine"));
    ASSERT_NE(handle.Get(), nullptr);
    behaviour.SetScript(nullptr);
    ASSERT_FALSE(behaviour.IsInstanceBound());
    YieldSteps* steps = Steps(orphan, bridgetest::kYieldNull);
    const auto name = tavrec::vm::String::New("Routine");
    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"StartCoroutine(enumerator)", [&] { orphan->StartCoroutine(steps); }, "Coroutines can only be started from a MonoBehaviour"},
        {"StartCoroutine(name)", [&] { orphan->StartCoroutine(name); }, "Coroutines can only be started from a MonoBehaviour"},
        {"StopCoroutine(enumerator)", [&] { orphan->StopCoroutine(tavrec::vm::Ref<tavrec::vm::corlib::IEnumerator>(steps)); }, "Coroutines can only be stopped on a MonoBehaviour"},
        {"StopCoroutine(Coroutine)", [&] { orphan->StopCoroutine(handle); }, "Coroutines can only be stopped on a MonoBehaviour"},
    };
    for (const auto& row : cases)
    {
        std::string message;
        EXPECT_EQ(ThrownBy(row.call, &message), "ArgumentException") << row.what;
        EXPECT_EQ(message, row.message) << row.what;
    }
    // By name has no such test.
    EXPECT_EQ(ThrownBy([&] { orphan->StopCoroutine(name); }), "nothing");
}

TEST_F(MonoBehaviourScriptTest, StartCoroutineAnswersAHandleOnlyWhileTheCoroutineLivesEvenWhenDisabled)
{
    // Disabled, on an active game object: coroutines start.
    ManagedBehaviour* script = MakeScript("host", "CoroutineHost", false);
    EXPECT_EQ(script->StartCoroutine(Steps(script, bridgetest::kYieldNothing)), nullptr);
    auto handle = script->StartCoroutine(Steps(script, bridgetest::kYieldNull));
    ASSERT_NE(handle.Get(), nullptr);
    EXPECT_NE(Coroutine::FromManagedObject(handle), nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"host.step0", "host.step0"}));
    // By name: CoroutineHost.Routine yields nextKind.
    CoroutineHost::nextKind = bridgetest::kYieldNothing;
    EXPECT_EQ(script->StartCoroutine(tavrec::vm::String::New("Routine")), nullptr);
    CoroutineHost::nextKind = bridgetest::kYieldNull;
    EXPECT_NE(script->StartCoroutine(tavrec::vm::String::New("Routine"), nullptr).Get(), nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"host.step0", "host.step0"}));
    EXPECT_EQ(Frame(), (Events{"host.step1", "host.step1"}));
    // Ended: the handle names no record, and stopping it changes nothing.
    EXPECT_EQ(Coroutine::FromManagedObject(handle), nullptr);
    EXPECT_EQ(ThrownBy([&] { script->StopCoroutine(handle); }), "nothing");
}

TEST_F(MonoBehaviourScriptTest, StopsByNameByEnumeratorAndByHandleEachTheirOwn)
{
    ManagedBehaviour* script = MakeScript("host", "CoroutineHost");
    CoroutineHost::nextKind = bridgetest::kYieldNull;
    script->StartCoroutine(tavrec::vm::String::New("Routine"));
    YieldSteps* steps = Steps(script, bridgetest::kYieldNull);
    steps->label = tavrec::vm::String::New("enum");
    script->StartCoroutine(steps);
    YieldSteps* other = Steps(script, bridgetest::kYieldNull);
    other->label = tavrec::vm::String::New("handle");
    auto handle = script->StartCoroutine(other);
    TakeEvents();
    // The name matches only what was started by name; the enumerator only its own coroutine.
    script->StopCoroutine(tavrec::vm::String::New("Routine"));
    EXPECT_EQ(FrameWithoutFixedSteps(), (Events{"host.Update", "host.enum1", "host.handle1", "host.LateUpdate"}));

    CoroutineHost::nextKind = bridgetest::kYieldNull;
    script->StartCoroutine(tavrec::vm::String::New("Routine"));
    steps = Steps(script, bridgetest::kYieldNull);
    script->StartCoroutine(steps);
    handle = script->StartCoroutine(Steps(script, bridgetest::kYieldNull));
    TakeEvents();
    script->StopCoroutine(tavrec::vm::Ref<tavrec::vm::corlib::IEnumerator>(steps));
    script->StopCoroutine(handle);
    EXPECT_EQ(FrameWithoutFixedSteps(), (Events{"host.Update", "host.step1", "host.LateUpdate"}));
}

TEST_F(MonoBehaviourScriptTest, ReleasingAHandleForgetsItsNumberAndLeavesTheCoroutineRunning)
{
    ManagedBehaviour* script = MakeScript("host", "CoroutineHost");
    auto handle = script->StartCoroutine(Steps(script, bridgetest::kYieldNull));
    ASSERT_NE(handle.Get(), nullptr);
    TakeEvents();
    handle->FinalizeBody(); // what the collector's finaliser runs
    EXPECT_EQ(handle->m_Ptr.Get(), nullptr);
    handle->FinalizeBody(); // a second release finds 0 and does nothing
    EXPECT_EQ(ThrownBy([&] { script->StopCoroutine(handle); }), "NullReferenceException");
    EXPECT_EQ(FrameWithoutFixedSteps(), (Events{"host.Update", "host.step1", "host.LateUpdate"}));
}

TEST_F(MonoBehaviourScriptTest, StartingByNameConvertsNumbersFallsBackToReflectionAndRefusesStatics)
{
    ManagedBehaviour* script = MakeScript("taker", "ArgumentTaker");
    LogCapture log;
    // A boxed Int32 for a Single parameter converts directly; a string goes through the managed
    // fallback's reflection; both are plain calls, so no coroutine.
    EXPECT_EQ(script->StartCoroutine(tavrec::vm::String::New("TakeFloat"), BoxedInt(3)), nullptr);
    EXPECT_EQ(script->StartCoroutine(tavrec::vm::String::New("TakeString"), tavrec::vm::String::New("hi")), nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"taker.TakeFloat:3.000000", "taker.TakeString:hi"}));
    EXPECT_EQ(log.EntryCount(), 0u);
    // A static method of the name is passed over: the start is refused with a logged error.
    EXPECT_EQ(script->StartCoroutine(tavrec::vm::String::New("StaticRoutine")), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Coroutine 'StaticRoutine' couldn't be started!"));
    EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(MonoBehaviourScriptTest, SetupCoroutineCallsInstanceAndStaticMethodsByReflection)
{
    ManagedBehaviour* script = MakeScript("taker", "ArgumentTaker");
    const auto type = ovrinengine::TypeObjectOf<bridgetest::ArgumentTaker>();
    EXPECT_NE(tavrec::vm::As<YieldSteps>(ovrinengine::SetupCoroutine::InvokeStatic(
                                             type, tavrec::vm::String::New("StaticRoutine"), nullptr))
                  .Get(),
              nullptr);
    ovrinengine::SetupCoroutine::InvokeMember(script, tavrec::vm::String::New("TakeString"), tavrec::vm::String::New("x"));
    EXPECT_EQ(TakeEvents(), (Events{"taker.TakeString:x"}));
    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* thrown;
    } cases[] = {
        {"static by instance", [&] { ovrinengine::SetupCoroutine::InvokeMember(script, tavrec::vm::String::New("StaticRoutine"), nullptr); }, "MissingMethodException"},
        {"instance by static", [&] { ovrinengine::SetupCoroutine::InvokeStatic(type, tavrec::vm::String::New("TakeString"), tavrec::vm::String::New("x")); }, "MissingMethodException"},
        {"null type", [] { ovrinengine::SetupCoroutine::InvokeStatic(nullptr, tavrec::vm::String::New("StaticRoutine"), nullptr); }, "NullReferenceException"},
        {"null behaviour", [] { ovrinengine::SetupCoroutine::InvokeMember(nullptr, tavrec::vm::String::New("TakeString"), nullptr); }, "NullReferenceException"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ThrownBy(row.call), row.thrown) << row.what;
}
}
}
