/*
 * Starts the engine and the script runtime once per process and gives each test helpers that make
 * managed game objects. SetUp makes sure of the start and empties the rebuild log. The helpers
 * enter the game objects they make in m_Made, and TearDown destroys those still alive, then sends
 * one last will-render event.
 */
#include "tests/UIToolkit/UITestFixture.h"

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

namespace uitest
{
void StartToolkitOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    ovrintest::StartEngineForTests();
    StartScriptingRuntime();
    tavrec::vm::Runtime::ExpectAssemblies({"OvrinEngine", "OvrinEngine.UI", "UITests"});
    MonoManager* manager = nullptr;
    {
        ovrintest::LogCapture quiet; // made before its assembly list is set, it reports the list empty
        manager = CreateObjectFromCode<MonoManager>();
    }
    manager->SetAssemblyNames({"OvrinEngine.dll", "OvrinEngine.UI.dll", "UITests.dll"});
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
    // The clocks the tweens read and the delayed calls that destroying from scripts goes through.
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
    // The first game object reports the component rules between classes these tests do not register.
    ovrintest::LogCapture quiet;
    // A throwaway object draws that report into this capture instead of a test's own. Destroying
    // it needs the delayed calls, so both slots above have to be filled first.
    engine::Object::DestroyImmediate(tavrec::vm::New<engine::GameObject>());
}

void UITest::SetUp()
{
    StartToolkitOnce();
    g_RebuildLog.clear();
}

void UITest::TearDown()
{
    // Newest first, so a child made after its parent goes before it. The check skips objects a
    // test has already destroyed.
    for (size_t i = m_Made.size(); i > 0; --i)
        if (engine::Object::op_Implicit(m_Made[i - 1]))
            engine::Object::DestroyImmediate(m_Made[i - 1]);
    m_Made.clear();
    // Runs with the objects gone; whatever this frame still logs is dropped by the clear below.
    Frame();
    g_RebuildLog.clear();
}

StringRef UITest::Text(const char* text)
{
    return tavrec::vm::String::New(text);
}

Ref<engine::GameObject> UITest::MakeObject(const char* name, engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>(Text(name));
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    m_Made.push_back(go.Get());
    return go;
}

Ref<engine::RectTransform> UITest::MakeRect(const char* name, engine::RectTransform* parent)
{
    // The object is created with its rect transform from the start, so the cast of its transform
    // below finds one.
    auto types = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(1);
    types->Data()[0] = engine::TypeObjectOf<engine::RectTransform>();
    auto go = tavrec::vm::New<engine::GameObject>(Text(name), types);
    m_Made.push_back(go.Get());
    auto rect = tavrec::vm::As<engine::RectTransform>(go->get_transform().Get());
    if (parent != nullptr)
        rect->SetParent(parent, false);
    return rect;
}

// Depth 0 skips the loop and gives a root; depth 2 gives three objects, all of the same name and
// all destroyed by TearDown.
Ref<engine::Transform> UITest::MakeAtDepth(const char* name, int depth)
{
    Ref<engine::GameObject> go = MakeObject(name);
    for (int i = 0; i < depth; ++i)
        go = MakeObject(name, go.Get());
    return go->get_transform();
}

// An element is a plain managed object and not a game object, so it is not entered in m_Made.
Ref<RecordingElement> UITest::MakeElement(const char* name, engine::Transform* target)
{
    return tavrec::vm::New<RecordingElement>(Text(name), Ref<engine::Transform>(target));
}
}
