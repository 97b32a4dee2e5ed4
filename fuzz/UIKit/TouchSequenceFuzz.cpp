// Random presses, moves, releases and cancels of up to five touches (and the mouse) fed to the UI
// camera over three overlapping targets whose colliders switch on and off between steps: no crash,
// and every press message is followed by exactly one release message to the object pressed.

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsRaycast.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/UIKit/TouchSequenceFuzz.tav.h"
#include "libtavrec/gc/Root.h"

#include <map>
#include <memory>

namespace engine = ovrinengine;
using fuzzinput::Take;
using tavrec::vm::Ref;

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::"
           "MetadataCache::\nleak:StartScriptingRuntime\nleak:MonoManager::AfterLoad\nleak:LLVMFuzzerInitialize\n";
}

namespace touchfuzz
{
// Presses less releases, per receiving object; a release with none open breaks the promise.
std::map<int32_t, int> g_OpenPresses;

void PressCounter::OnPress(bool pressed)
{
    int& open = g_OpenPresses[get_gameObject()->GetInstanceID()];
    fuzzinput::Require(pressed || open > 0);
    open += pressed ? 1 : -1;
}
}

namespace
{
constexpr int kTargets = 3;

struct Scene
{
    tavrec::gc::Root<engine::Camera> camera;
    tavrec::gc::Root<engine::BoxCollider> colliders[kTargets];
};
Scene* g_Scene = nullptr;

engine::GameObject* MakeObject(const char* name)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    return go.Get();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzengine::StartEngineWithScripting({"OvrinEngine.dll", "UIKit.dll", "UIKitTouchFuzz.dll"});
    InitScreenManager(std::make_unique<ScreenManager>());
    GetScreenManager()->SetScreenSize(480.0f, 320.0f);
    static NullGfxDevice s_Device;
    SetCurrentGfxDevice(&s_Device);
    if (PeekPhysicsManager() == nullptr)
        SetGameManagerSlot(kPhysicsManagerSlot, CreateObjectFromCode<PhysicsManager>());
    CreatePhysicsRaycast();
    static Scene scene;
    engine::GameObject* eye = MakeObject("UI Camera");
    scene.camera = engine::ComponentAs<engine::Camera>(eye->AddComponent(engine::TypeObjectOf<engine::Camera>()).Get());
    scene.camera->set_orthographic(true);
    scene.camera->set_orthographicSize(1.0f);
    eye->get_transform()->set_position(engine::Vector3{0.0f, 0.0f, -10.0f});
    eye->AddComponent(engine::TypeObjectOf<uikit::UICamera>());
    // Three targets over the middle of the view, overlapping, at depths 0, 1 and 2.
    for (int i = 0; i < kTargets; ++i)
    {
        engine::GameObject* go = MakeObject("target");
        go->get_transform()->set_position(engine::Vector3{0.3f * float(i - 1), 0.0f, 0.0f});
        scene.colliders[i] =
            engine::ComponentAs<engine::BoxCollider>(go->AddComponent(engine::TypeObjectOf<engine::BoxCollider>()).Get());
        scene.colliders[i]->set_size(engine::Vector3{0.8f, 0.8f, 1.0f});
        engine::ComponentAs<uikit::UIWidget>(go->AddComponent(engine::TypeObjectOf<uikit::UIWidget>()).Get())->set_depth(i);
        go->AddComponent(engine::TypeObjectOf<touchfuzz::PressCounter>());
    }
    g_Scene = &scene;
    // The targets are where the touches go: the middle of the view hits one.
    engine::Rect pixels = scene.camera->get_pixelRect();
    fuzzinput::Require(uikit::UICamera::Raycast(engine::Vector2{pixels.get_width() * 0.5f, pixels.get_height() * 0.5f}).Get() != nullptr);
    return 0;
}

// Each step: an operation byte (touch id from -1 to 4 and a phase, or a collider switched), then
// the position as two bytes over the camera's pixels, a little beyond its edges.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Rect pixels = g_Scene->camera->get_pixelRect();
    const float width = pixels.get_width(), height = pixels.get_height();
    for (int steps = 0; size > 0 && steps < 256; ++steps)
    {
        const uint8_t operation = Take<uint8_t>(data, size);
        const float x = (float(Take<uint8_t>(data, size)) / 255.0f * 1.2f - 0.1f) * width;
        const float y = (float(Take<uint8_t>(data, size)) / 255.0f * 1.2f - 0.1f) * height;
        if (operation >= 240)
        {
            Ref<engine::BoxCollider> collider = g_Scene->colliders[operation % kTargets].Get();
            collider->set_enabled(!collider->get_enabled());
            continue;
        }
        const int touchID = int(operation % 6) - 1;
        const auto phase = engine::TouchPhase((operation / 6) % 5);
        uikit::UICamera::ProcessTouch(touchID, phase, engine::Vector2{x, y});
        fuzzinput::Require(uikit::UICamera::get_touchCount() <= 6);
    }
    uikit::UICamera::CancelAllTouches();
    for (const auto& [object, open] : touchfuzz::g_OpenPresses)
        fuzzinput::Require(open == 0);
    touchfuzz::g_OpenPresses.clear();
    for (auto& collider : g_Scene->colliders)
        collider->set_enabled(true);
    return 0;
}
