/*
 * Starts the engine and script runtime on the first test, then gives every test a fresh clock
 * setting and empty probe logs. MakeObject records what it makes in m_Made, and TearDown destroys
 * what is left of it. Between the two, a test starts tweens and calls Frame to move them on.
 */
#include "tests/TweenKit/TweenKitFixture.h"

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

namespace tweenkittest
{
namespace
{
void StartKitOnce()
{
    // The managers made below stay for later tests, so SetUp has to reset the state they share.
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    ovrintest::StartEngineForTests();
    StartScriptingRuntime();
    tavrec::vm::Runtime::ExpectAssemblies({"OvrinEngine", "TweenKit", "TweenTests"});
    MonoManager* manager = nullptr;
    {
        ovrintest::LogCapture quiet; // made before its assembly list is set, it reports the list empty
        manager = CreateObjectFromCode<MonoManager>();
    }
    // Names and slot are in place before AfterLoad runs.
    manager->SetAssemblyNames({"OvrinEngine.dll", "TweenKit.dll", "TweenTests.dll"});
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
    // The clock the tweens read and the delayed calls that destroying from scripts goes through.
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
    // The first game object reports the component rules between classes these tests do not register.
    ovrintest::LogCapture quiet;
    // Made and destroyed here so that the report falls into this capture and not into a test that
    // expects an empty log.
    engine::Object::DestroyImmediate(tavrec::vm::New<engine::GameObject>());
}
}

void TweenKitTest::SetUp()
{
    StartKitOnce();
    // With this step a tween of 1 s lands in its fourth frame.
    GetTimeManager().SetFixedFrameStep(kFrame);
    GetTimeManager().SetTimeScale(1);
    // A new clock holds its first frame and then takes a short step after the pause.
    for (int i = 0; i < 3; ++i)
        Frame();
    // Cleared after the warm-up frames, so a test starts from empty logs.
    g_ProbeLog.clear();
    g_ProbeFloats.clear();
}

void TweenKitTest::TearDown()
{
    // Newest first, so a child goes before the parent made ahead of it. Objects the test has
    // already destroyed convert to false and are skipped.
    for (size_t i = m_Made.size(); i > 0; --i)
        if (engine::Object::op_Implicit(m_Made[i - 1]))
            engine::Object::DestroyImmediate(m_Made[i - 1]);
    m_Made.clear();
    GetTimeManager().SetFixedFrameStep(0);
    g_ProbeLog.clear();
    g_ProbeFloats.clear();
}

Ref<engine::GameObject> TweenKitTest::MakeObject(const char* name, engine::GameObject* parent,
                                                 engine::Vector3 localPosition)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    go->get_transform()->set_localPosition(localPosition);
    m_Made.push_back(go.Get());
    return go;
}

Ref<TweenProbe> TweenKitTest::AddProbe(engine::GameObject* go)
{
    return engine::ComponentAs<TweenProbe>(go->AddComponent(engine::TypeObjectOf<TweenProbe>()).Get());
}

void TweenKitTest::Frame()
{
    // The clock goes first, so the updates read this frame's time.
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

int TweenKitTest::TweensOn(engine::GameObject* go)
{
    // Each tween is a component on its object, so 0 means none is left.
    return go->GetComponents<iTween>()->Length();
}

void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected, float tolerance)
{
    // A tolerance of 0 demands equal values.
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}
