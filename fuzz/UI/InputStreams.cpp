// Arbitrary input streams into the event system: touches of four fingers in phases in any order
// (repeated, ended twice, never begun), NaN and far-off positions, mouse buttons, scrolls and keys,
// frames, and handlers of nested objects that destroy their objects, disable the event system or
// themselves, or select. Nothing may crash, and every pointer-down an object takes is followed by
// one pointer-up or by the module's deactivation: an up never reaches an object with no open down.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/UI/InputStreams.tav.h"
#include "fuzz/UI/UIFuzzRun.h"
#include "fuzz/UI/UIFuzzValues.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <cmath>
#include <map>

namespace engine = ovrinengine;
namespace events = ovrinengine::eventsystems;
using fuzzinput::Take;
using tavrec::vm::Ref;

// Each input builds an event system with one or two input modules, a raycaster that hits by x
// alone, and eight targets, some nested, whose handlers count presses. Its steps then feed the
// touch layer and the input manager or change the objects, and InputFrame lets the event system
// see what was fed. Handlers keep the press counts in two maps shared by the targets. The checked
// modules move open presses to the forgiven map once deactivated, so an up that finds neither
// count fails the run. The input manager and the touch table outlive an input and are reset after
// it.
extern "C" const char* __lsan_default_suppressions()
{
    return fuzzengine::kScriptingLeakSuppressions;
}

namespace inputfuzz
{
// Downs less ups per object (by instance id). A deactivation forgives what is open: the frame it
// happened in may still deliver those ups, but never more ups than downs.
std::map<int32_t, int> g_OpenPresses;
// Ups still allowed after a deactivation, by instance id. They add up over several deactivations
// and are cleared only between inputs.
std::map<int32_t, int> g_ForgivenPresses;

// Moves each open count over to the forgiven ones. With two downs open on an object, its open
// count becomes 0 and two later ups still pass, while a third fails.
void ForgiveOpenPresses()
{
    for (const auto& [object, open] : g_OpenPresses)
        g_ForgivenPresses[object] += open;
    g_OpenPresses.clear();
}

// Runs the target's one action if this is the event chosen for it. Handlers call it last, as the
// action may destroy the object or deactivate the module while the event is still being delivered.
void PressCounter::Happened(int32_t eventIndex)
{
    // Event indices run from 0 (down) to 10 (move), the same range that the setup's modulo 11
    // gives actionEvent.
    if (eventIndex != actionEvent)
        return;
    Ref<engine::GameObject> own = get_gameObject();
    switch (action)
    {
    case 1: engine::Object::DestroyImmediate(own); break;
    case 2:
        // The current event system is asked for again at the time of the event, since an earlier
        // handler may have disabled it and left none current.
        if (engine::Object::op_Implicit(events::EventSystem::get_current()))
            events::EventSystem::get_current()->set_enabled(false);
        break;
    case 3: set_enabled(false); break;
    case 4:
        if (engine::Object::op_Implicit(events::EventSystem::get_current()))
            events::EventSystem::get_current()->SetSelectedGameObject(own);
        break;
    default: break;
    }
}
void PressCounter::OnPointerDownBody(Ref<events::PointerEventData>)
{
    // Counted before the action runs: an action that disables the event system must find this
    // press among the open ones to forgive it, and one that destroys the object would leave no id
    // to read.
    ++g_OpenPresses[Ref<engine::GameObject>(get_gameObject())->GetInstanceID()];
    Happened(0);
}
void PressCounter::OnPointerUpBody(Ref<events::PointerEventData>)
{
    const int32_t object = Ref<engine::GameObject>(get_gameObject())->GetInstanceID();
    // Indexing adds a zero for an object not seen before, so an up without any down reaches the
    // check with both counts at 0. References into a std::map stay valid when other entries are
    // added.
    int& open = g_OpenPresses[object];
    int& forgiven = g_ForgivenPresses[object];
    fuzzinput::Require(open > 0 || forgiven > 0);
    // Open presses are used up before forgiven ones. The count drops before the action runs, so a
    // deactivation caused by this up does not forgive a press that has already ended.
    --(open > 0 ? open : forgiven);
    Happened(1);
}
void PressCounter::OnPointerClickBody(Ref<events::PointerEventData>) { Happened(2); }
void PressCounter::OnPointerEnterBody(Ref<events::PointerEventData>) { Happened(3); }
void PressCounter::OnPointerExitBody(Ref<events::PointerEventData>) { Happened(4); }
void PressCounter::OnBeginDragBody(Ref<events::PointerEventData>) { Happened(5); }
void PressCounter::OnDragBody(Ref<events::PointerEventData>) { Happened(6); }
void PressCounter::OnEndDragBody(Ref<events::PointerEventData>) { Happened(7); }
void PressCounter::OnDropBody(Ref<events::PointerEventData>) { Happened(8); }
void PressCounter::OnSelectBody(Ref<events::BaseEventData>) { Happened(9); }
void PressCounter::OnMoveBody(Ref<events::AxisEventData>) { Happened(10); }

// Adds a hit for each live target whose column holds the pointer's x; y plays no part. Columns
// start every 100 and are 150 wide, so neighbours overlap: x = 120 lies in 0 to 150 and in 100 to
// 250, and hits targets 0, 1, 4 and 5.
void ColumnsRaycaster::RaycastBody(Ref<events::PointerEventData> eventData, tavrec::vm::ListOf<events::RaycastResult> resultAppendList)
{
    const float x = engine::Vector2(eventData->position).x;
    // The component exists before its array is assigned, so a null array has to count as no
    // targets.
    for (int32_t i = 0; targets.Get() != nullptr && i < targets->Length(); ++i)
    {
        Ref<engine::GameObject> target = targets->Get(i);
        const float column = static_cast<float>(i % 4) * 100.0f;
        // The range test is negated as a whole so that a NaN position, for which both comparisons
        // are false, is skipped and not taken as a hit.
        if (!engine::Object::op_Implicit(target) || !(x >= column && x < column + 150.0f))
            continue;
        events::RaycastResult hit{};
        hit.set_gameObject(target);
        hit.module = this;
        // The target's own number is its distance, so of several hits the one with the lowest
        // number is nearest.
        hit.distance = static_cast<float>(i);
        // The list may already hold results, so the index is the place this hit is about to take
        // in it.
        hit.index = static_cast<float>(resultAppendList->Count());
        resultAppendList->Add(hit);
    }
}
Ref<engine::Camera> ColumnsRaycaster::get_eventCameraBody() { return nullptr; }

void CheckedTouchModule::DeactivateModuleBody()
{
    // The base runs first, so that ups it delivers while deactivating are still matched against
    // open presses; only what remains is forgiven.
    TouchInputModule::DeactivateModuleBody();
    ForgiveOpenPresses();
}
void CheckedStandaloneModule::DeactivateModuleBody()
{
    StandaloneInputModule::DeactivateModuleBody();
    ForgiveOpenPresses();
}
}

namespace
{
constexpr int kFingers = 4;
constexpr int kTargets = 8;
constexpr int kMaxSteps = 200;
// The same size as the screen set up at start. The touch layer is given its address, so it has to
// live as long as the process.
const TouchView kView{400.0f, 400.0f};
// The fingers' identities in the touch layer, and which are on the screen as far as it was told.
const int kFingerIdentities[kFingers] = {};
// Follows the last phase sent for each finger, so a move that never began also marks its finger as
// down.
bool g_Down[kFingers] = {};
InputManager* g_Input = nullptr;

engine::GameObject* MakeObject(const char* name, engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    return go.Get();
}

// One frame in order: fed input and touches are brought up to date and time advances before the
// event system reads them, and the input manager closes the frame after it. The update is called
// directly, whether or not the system is enabled.
void InputFrame(events::EventSystem* system)
{
    g_Input->ProcessInput();
    UpdateTouchesForFrame();
    GetTimeManager().Update();
    if (engine::Object::op_Implicit(system))
        system->Update();
    g_Input->InputEndFrame();
}

// Bytes 0 to 253 map to -50 to 456 in steps of 2, past both edges of the 400-wide view; 85 gives
// 120, where two columns overlap. The top two bytes give the extreme values.
float TakeCoordinate(const uint8_t*& data, size_t& size)
{
    const uint8_t raw = Take<uint8_t>(data, size);
    if (raw == 255)
        return std::nanf("");
    if (raw == 254)
        return 1e30f;
    return static_cast<float>(raw) * 2.0f - 50.0f;
}

void TouchEvent(uint8_t operation, const uint8_t*& data, size_t& size)
{
    // The 80 touch operations cover the 20 pairs of finger and phase four times. Operation 13 is
    // finger 13 % 4 = 1 in phase (13 / 4) % 5 = 3.
    const int finger = operation % kFingers;
    const int32_t phase = (operation / kFingers) % 5;
    const float x = TakeCoordinate(data, size), y = TakeCoordinate(data, size);
    g_Down[finger] = phase != kTouchEnded && phase != kTouchCanceled;
    const void* all[kFingers + 1];
    size_t count = 0;
    // The event's own finger is listed even when it has just ended, as g_Down no longer counts it.
    for (int i = 0; i < kFingers; ++i)
        if (g_Down[i] || i == finger)
            all[count++] = &kFingerIdentities[i];
    const PlatformTouch touch{&kFingerIdentities[finger], &kView, phase, x, y, x, y, 1, 0.0};
    HandleTouchEvent(&touch, 1, all, count);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzengine::StartEngineWithScripting({"OvrinEngine.dll", "OvrinEngine.UI.dll", "UIInputFuzz.dll"});
    g_Input = CreateObjectFromCode<InputManager>();
    SetGameManagerSlot(kInputManagerSlot, g_Input);
    // A fixed step makes time depend on the number of frames alone, so an input replays the same
    // way.
    GetTimeManager().SetFixedFrameStep(0.05f);
    GetScreenState().currentWidth = 400;
    GetScreenState().currentHeight = 400;
    SetMainTouchView(&kView);
    StartTouchInput();
    return 0;
}

// The first bytes: which module (touch, standalone or both), then each target's parent, action and
// the event that runs it. Then steps: an operation byte and its operands.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The lambda works on its own copies of data and size, which each Take moves forward.
    uifuzz::RunInput(
        [](const uint8_t* data, size_t size) {
            const uint8_t modules = Take<uint8_t>(data, size);
            engine::GameObject* host = MakeObject("EventSystem", nullptr);
            // Rooted for the whole run, as steps ask whether the system is still alive long after
            // it was made.
            tavrec::gc::Root<events::EventSystem> system =
                uifuzz::Add<events::EventSystem>(host).Get();
            if ((modules & 1) != 0)
                uifuzz::Add<inputfuzz::CheckedTouchModule>(host);
            // Values 0 and 2 give the standalone module, 1 the touch module and 3 both, so there
            // is always at least one.
            if ((modules & 2) != 0 || (modules & 3) == 0)
                uifuzz::Add<inputfuzz::CheckedStandaloneModule>(host)->set_allowActivationOnMobileDevice(true);
            tavrec::gc::Root<inputfuzz::ColumnsRaycaster> raycaster =
                uifuzz::Add<inputfuzz::ColumnsRaycaster>(MakeObject("raycaster", nullptr)).Get();
            raycaster->targets = tavrec::vm::ArrayOf<Ref<engine::GameObject>>::New(kTargets);
            for (int32_t i = 0; i < kTargets; ++i)
            {
                const uint8_t parent = Take<uint8_t>(data, size);
                // A parent is always an earlier target, so no cycle can form. For target 4, byte 7
                // gives 7 % 3 = 1 and so parent 7 % 4 = 3; the first target and multiples of 3
                // have none.
                engine::GameObject* parentObject =
                    i > 0 && parent % 3 != 0 ? raycaster->targets->Get(parent % i).Get() : nullptr;
                engine::GameObject* target = MakeObject("target", parentObject);
                auto counter = uifuzz::Add<inputfuzz::PressCounter>(target);
                const uint8_t action = Take<uint8_t>(data, size);
                // Byte 33 gives action 33 % 16 = 1 on event 33 / 16 = 2, which destroys the target
                // on its click. Remainders from 5 up mean no action, so many targets only count.
                counter->action = action % 16 < 5 ? action % 16 : 0;
                counter->actionEvent = (action / 16) % 11;
                raycaster->targets->Set(i, target);
            }
            for (int steps = 0; size > 0 && steps < kMaxSteps; ++steps)
            {
                // The ranges below weight the operations: 80 of 256 values are touches and 40 are
                // frames. Values from 220 up match no branch and use up only their own byte.
                const uint8_t operation = Take<uint8_t>(data, size);
                if (operation < 80)
                    TouchEvent(operation, data, size);
                else if (operation < 120)
                    InputFrame(system.Get());
                else if (operation < 140)
                    g_Input->SetMousePosition(Vector2f(TakeCoordinate(data, size), TakeCoordinate(data, size)));
                else if (operation < 160)
                    g_Input->SetKeyState(323 + operation % 3, (operation / 3) % 2);
                else if (operation < 170)
                    g_Input->SetScrollDelta(Vector2f(uifuzz::TakeFloat(data, size), uifuzz::TakeFloat(data, size)));
                else if (operation < 190)
                {
                    static const int kKeys[] = {273, 274, 275, 276, 13, 27};
                    // Same scheme with six keys: 180 releases the first one and 186 presses it.
                    g_Input->SetKeyState(kKeys[operation % 6], (operation / 6) % 2);
                }
                else if (operation < 200)
                {
                    // The event system back on, as a script would turn it back on.
                    if (engine::Object::op_Implicit(system.Get()))
                        system->set_enabled(true);
                }
                else if (operation < 210)
                {
                    // Destroyed targets keep their place in the array, so every lookup has to ask
                    // whether the object is alive.
                    Ref<engine::GameObject> target = raycaster->targets->Get(operation % kTargets);
                    if (engine::Object::op_Implicit(target))
                        target->SetActive(!target->get_activeSelf());
                }
                else if (operation < 220)
                {
                    Ref<engine::GameObject> target = raycaster->targets->Get(operation % kTargets);
                    if (engine::Object::op_Implicit(target))
                        engine::Object::DestroyImmediate(target);
                }
            }
            // Every finger lifts and the buttons go up, then the end of the stream deactivates the
            // module: what is still open (on objects made inactive meanwhile) is forgiven.
            for (int i = 0; i < kFingers; ++i)
                if (g_Down[i])
                {
                    const PlatformTouch lift{&kFingerIdentities[i], &kView, kTouchEnded, 0, 0, 0, 0, 1, 0.0};
                    const void* all[] = {&kFingerIdentities[i]};
                    HandleTouchEvent(&lift, 1, all, 1);
                    g_Down[i] = false;
                }
            for (int key = 323; key <= 325; ++key)
                g_Input->SetKeyState(key, 0);
            // These frames run while the module may still be active, so the ups are delivered and
            // checked before the deactivation below would forgive them.
            InputFrame(system.Get());
            InputFrame(system.Get());
            if (engine::Object::op_Implicit(system.Get()))
                system->set_enabled(false);
        },
        data, size);
    // Cleared only after RunInput has removed the objects, since handlers and deactivations during
    // that removal still write to the maps.
    inputfuzz::g_OpenPresses.clear();
    inputfuzz::g_ForgivenPresses.clear();
    // A managed exception can end the run before the fingers were lifted, so the flags are cleared
    // here as well.
    for (bool& down : g_Down)
        down = false;
    ResetTouchTable();
    g_Input->ResetInputState();
    return 0;
}
