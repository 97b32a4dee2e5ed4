// Sequences over the interactive controls (buttons, toggles in groups, sliders and scrollbars):
// pointer enters, presses, releases, clicks and drags at any position (NaN among them), moves,
// submits and selections, frames that run the controls' coroutines, and property changes of any
// value (interactable; values and bounds, NaN and infinities among them; sizes, steps, directions
// and transitions out of range; navigation modes, toggle groups and canvas groups), with listeners
// that destroy or disable their own control inside its event. Nothing may crash, every value stays
// finite and within its bounds, and no handle is driven to a non-finite anchor.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Events/Events.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Controls/Button.tav.h"
#include "Managed/UI/Controls/Scrollbar.tav.h"
#include "Managed/UI/Controls/Selectable.h"
#include "Managed/UI/Controls/Slider.tav.h"
#include "Managed/UI/Controls/Toggle.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/UI/ControlSequences.tav.h"
#include "fuzz/UI/UIFuzzRun.h"
#include "fuzz/UI/UIFuzzValues.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine = ovrinengine;
namespace events = ovrinengine::eventsystems;
namespace ui = ovrinengine::ui;
using fuzzinput::Take;
using tavrec::vm::Ref;
using uifuzz::Add;
using uifuzz::TakeFloat;

// Builds a canvas of one to eight controls from the input, then lets the remaining bytes pick a
// control and an operation, step after step. A step can set off listeners that disable or destroy
// the control it came from, so the loop looks each control up again, lets script exceptions end
// just that step, and checks the survivors afterwards. The setup and the steps take from the same
// data and size, so the order of their reads decides what an input means. Scripting and the frame
// length are set up once, before any input, and Run is handed to uifuzz::RunInput for each input.
extern "C" const char* __lsan_default_suppressions()
{
    return fuzzengine::kScriptingLeakSuppressions;
}

namespace controlfuzz
{
// Carries out the one action chosen when the control was made; toggle and value events end up here
// too. Action 0 falls through to the default and does nothing, so some controls keep a listener
// without side effects.
void ControlListener::OnClick()
{
    Ref<ui::Selectable> own = control;
    switch (action)
    {
    // Destroys the object in the middle of its own event, so the code that raised the event
    // carries on with a control that is already gone.
    case 1: engine::Object::DestroyImmediate(get_gameObject()); break;
    case 2:
        // An earlier event may have destroyed the control while this reference is still not null,
        // so the test asks for a live object and not just for a pointer.
        if (engine::Object::op_Implicit(own))
            own->set_interactable(false);
        break;
    case 3:
        if (engine::Object::op_Implicit(own))
            own->set_enabled(false);
        break;
    case 4:
        // MakeControl sets a group for toggles only, so on the other kinds this action finds none
        // and does nothing.
        if (Ref<ui::ToggleGroup> toggles = group; engine::Object::op_Implicit(toggles))
            toggles->SetAllTogglesOff();
        break;
    default: break;
    }
}
// The new value is dropped here and in OnValue: the action depends on the event having been
// raised, not on what it brings.
void ControlListener::OnToggle(bool) { OnClick(); }
void ControlListener::OnValue(float) { OnClick(); }
}

namespace
{
constexpr int32_t kControls = 8;
constexpr int32_t kGroups = 2;
// Bounds the work of one input: bytes left after the last step are not read.
constexpr int32_t kMaxSteps = 160;

using Controls = tavrec::vm::ArrayOf<Ref<ui::Selectable>>;
using Groups = tavrec::vm::ArrayOf<Ref<ui::ToggleGroup>>;

// Null when the control is of another class, which is how callers tell the kinds apart. It does
// not answer whether the object is still alive; op_Implicit is asked for that.
template <class T> Ref<T> As(ui::Selectable* control)
{
    return tavrec::vm::As<T>(reinterpret_cast<TavrecObjectHeader*>(control));
}

Ref<engine::GameObject> MakeObject(engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>();
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

// An image under parent, size x size at x, y, for a control's body or its handle.
Ref<ui::Image> MakeImage(engine::GameObject* parent, float x, float y, float size)
{
    Ref<ui::Image> image = Add<ui::Image>(MakeObject(parent).Get());
    Ref<engine::RectTransform> rect = image->get_rectTransform();
    // With both anchors on the same corner there is no span between them, so the position counts
    // from that corner of the parent and sizeDelta is the full size.
    rect->set_anchorMin(engine::Vector2{0, 0});
    rect->set_anchorMax(engine::Vector2{0, 0});
    rect->set_anchoredPosition(engine::Vector2{x, y});
    rect->set_sizeDelta(engine::Vector2{size, size});
    return image;
}

// One NaN or infinity among the four numbers is enough to fail. A bad number that reached the
// handle shows here even when the control's own getters return finite ones.
bool FiniteAnchors(engine::RectTransform* rect)
{
    const engine::Vector2 low = rect->get_anchorMin(), high = rect->get_anchorMax();
    return std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(high.x) && std::isfinite(high.y);
}

// A live control's values within their bounds, and its handle's anchors finite.
void CheckBounds(ui::Selectable* control)
{
    if (Ref<ui::Slider> slider = As<ui::Slider>(control); slider.Get() != nullptr)
    {
        // The two bounds are set separately and may be crossed, so they are sorted first: with a
        // minimum of 10 and a maximum of 0, a value of 5 passes.
        const float value = slider->get_value(), low = std::min(slider->get_minValue(), slider->get_maxValue()),
                    high = std::max(slider->get_minValue(), slider->get_maxValue());
        // Whole numbers round the clamped value, at most half a step past a bound between them.
        const float slack = slider->get_wholeNumbers() ? 0.5f : 0.0f;
        // With whole numbers and bounds 0.2 and 2.7, the top value rounds to 3 and passes, as the
        // limit is 3.2. The finite test is needed beside the comparisons because an infinite bound
        // would let an infinite value through.
        fuzzinput::Require(std::isfinite(value) && value >= low - slack && value <= high + slack);
        if (Ref<engine::RectTransform> handle = slider->get_handleRect(); engine::Object::op_Implicit(handle))
            fuzzinput::Require(FiniteAnchors(handle.Get()));
    }
    if (Ref<ui::Scrollbar> scrollbar = As<ui::Scrollbar>(control); scrollbar.Get() != nullptr)
    {
        const float value = scrollbar->get_value(), size = scrollbar->get_size();
        // Needs no separate finite test: each comparison with NaN is false, and the range from 0
        // to 1 shuts out the infinities.
        fuzzinput::Require(value >= 0 && value <= 1 && size >= 0 && size <= 1);
        if (Ref<engine::RectTransform> handle = scrollbar->get_handleRect(); engine::Object::op_Implicit(handle))
            fuzzinput::Require(FiniteAnchors(handle.Get()));
    }
}

// Makes one control with its body image and its listener, taking two bytes: the kind, then the
// listener's action. The low two bits of the kind choose the class and the higher ones vary its
// setup.
Ref<ui::Selectable> MakeControl(engine::GameObject* canvas, int32_t index, Groups& groups, const uint8_t*& data, size_t& size)
{
    // Lays the controls out four to a row, 100 apart: index 5 lands at 100, 100. The bodies are 80
    // wide, so neighbours do not overlap.
    const float x = static_cast<float>(index % 4) * 100.0f, y = static_cast<float>(index / 4) * 100.0f;
    Ref<ui::Image> body = MakeImage(canvas, x, y, 80);
    engine::GameObject* go = body->get_gameObject().Get();
    Ref<controlfuzz::ControlListener> listener = Add<controlfuzz::ControlListener>(go);
    const uint8_t kind = Take<uint8_t>(data, size);
    listener->action = Take<uint8_t>(data, size) % 5;
    Ref<ui::Selectable> control;
    switch (kind % 4)
    {
    case 0:
    {
        Ref<ui::Button> button = Add<ui::Button>(go);
        button->get_onClick()->AddListener(engine::events::OvrinAction::New<&controlfuzz::ControlListener::OnClick>(listener).Get());
        control = button;
        break;
    }
    case 1:
    {
        Ref<ui::Toggle> toggle = Add<ui::Toggle>(go);
        toggle->graphic = MakeImage(go, 0, 0, 20);
        // Folds three results onto two groups, so the first group comes up about twice as often:
        // kind 5 gives 1, while kinds 1 and 9 both give 0.
        Ref<ui::ToggleGroup> group = groups.Get(kind / 4 % (kGroups + 1) % kGroups);
        // With the top bit set the toggle joins no group here, yet its listener still gets one and
        // can switch off toggles other than its own.
        if ((kind & 0x80) == 0)
            toggle->set_group(group);
        listener->group = group;
        toggle->onValueChanged->AddListener(engine::events::OvrinAction1<bool>::New<&controlfuzz::ControlListener::OnToggle>(listener).Get());
        control = toggle;
        break;
    }
    case 2:
    {
        Ref<ui::Slider> slider = Add<ui::Slider>(go);
        slider->set_handleRect(MakeImage(go, 0, 0, 10)->get_rectTransform());
        // The top bit leaves the fill out, so sliders with a handle alone come up as well.
        if ((kind & 0x80) == 0)
            slider->set_fillRect(MakeImage(go, 0, 0, 10)->get_rectTransform());
        slider->get_onValueChanged()->AddListener(engine::events::OvrinAction1<float>::New<&controlfuzz::ControlListener::OnValue>(listener).Get());
        control = slider;
        break;
    }
    default:
    {
        Ref<ui::Scrollbar> scrollbar = Add<ui::Scrollbar>(go);
        scrollbar->set_handleRect(MakeImage(go, 0, 0, 10)->get_rectTransform());
        scrollbar->get_onValueChanged()->AddListener(engine::events::OvrinAction1<float>::New<&controlfuzz::ControlListener::OnValue>(listener).Get());
        control = scrollbar;
        break;
    }
    }
    control->set_targetGraphic(body);
    // Closes the link back, as the listener was added before the control existed. Each branch
    // above hooks the listener to the event only after setting that kind's own properties; until
    // this line, the actions that disable the control have nothing to act on.
    listener->control = control;
    return control;
}

// Takes a shape byte, then two floats for the position. The remainder by 3 is the button, and the
// bit of value 4 records the press on this object: shape 5 is button 2 with the press, shape 2 the
// same button without it.
Ref<events::PointerEventData> Pointer(events::EventSystem* system, engine::GameObject* go, const uint8_t*& data, size_t& size)
{
    Ref<events::PointerEventData> pointer = tavrec::vm::New<events::PointerEventData>(Ref<events::EventSystem>(system));
    const uint8_t shape = Take<uint8_t>(data, size);
    pointer->set_button(static_cast<events::PointerEventData::InputButton>(shape % 3));
    pointer->set_pointerPress((shape & 4) != 0 ? go : nullptr);
    // Elements in braces are evaluated left to right, so x is read before y; as plain call
    // arguments their order would be open, and an input could mean different things in different
    // builds.
    pointer->set_position(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
    return pointer;
}

// One frame of 0.05 s: the clock, the coroutines' next steps and the canvases' rebuilds.
void Frame()
{
    // The clock moves first so that the coroutines run at the new time, and the canvases come last
    // so that they see what the coroutines changed.
    GetTimeManager().Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
    engine::Canvas::SendWillRenderCanvases();
}

// Performs one operation on a control that is alive on entry. The remainder by 20 picks the case
// and the same byte's higher bits serve as flags within it: 11 and 51 both reach case 11, but only
// 51 has the 0x20 bit set. A call on the control can run its listener and destroy it, so where
// another call follows, the object is often tested again first.
void Step(ui::Selectable* control, events::EventSystem* system, Groups& groups, const uint8_t*& data, size_t& size)
{
    engine::GameObject* go = control->get_gameObject().Get();
    using events::ExecuteEvents;
    const uint8_t operation = Take<uint8_t>(data, size);
    switch (operation % 20)
    {
    case 0: ExecuteEvents::Execute<events::IPointerEnterHandler>(go, Pointer(system, go, data, size).Get(), ExecuteEvents::get_pointerEnterHandler()); break;
    case 1: ExecuteEvents::Execute<events::IPointerExitHandler>(go, Pointer(system, go, data, size).Get(), ExecuteEvents::get_pointerExitHandler()); break;
    case 2: ExecuteEvents::Execute<events::IPointerDownHandler>(go, Pointer(system, go, data, size).Get(), ExecuteEvents::get_pointerDownHandler()); break;
    case 3: ExecuteEvents::Execute<events::IPointerUpHandler>(go, Pointer(system, go, data, size).Get(), ExecuteEvents::get_pointerUpHandler()); break;
    case 4: ExecuteEvents::Execute<events::IPointerClickHandler>(go, Pointer(system, go, data, size).Get(), ExecuteEvents::get_pointerClickHandler()); break;
    case 5:
    {
        Ref<events::PointerEventData> pointer = Pointer(system, go, data, size);
        ExecuteEvents::Execute<events::IInitializePotentialDragHandler>(go, pointer.Get(), ExecuteEvents::get_initializePotentialDrag());
        // The handler before may have destroyed the object, so each later stage asks again. All
        // three stages share one pointer, so the drag begins and moves at the same position.
        if (engine::Object::op_Implicit(go))
            ExecuteEvents::Execute<events::IBeginDragHandler>(go, pointer.Get(), ExecuteEvents::get_beginDragHandler());
        if (engine::Object::op_Implicit(go))
            ExecuteEvents::Execute<events::IDragHandler>(go, pointer.Get(), ExecuteEvents::get_dragHandler());
        break;
    }
    case 6:
    {
        Ref<events::AxisEventData> move = tavrec::vm::New<events::AxisEventData>(Ref<events::EventSystem>(system));
        move->set_moveDir(static_cast<events::MoveDirection>(Take<uint8_t>(data, size) % 6));
        ExecuteEvents::Execute<events::IMoveHandler>(go, move.Get(), ExecuteEvents::get_moveHandler());
        break;
    }
    case 7:
        ExecuteEvents::Execute<events::ISubmitHandler>(go, tavrec::vm::New<events::BaseEventData>(Ref<events::EventSystem>(system)).Get(),
                                                       ExecuteEvents::get_submitHandler());
        break;
    case 8: control->Select(); break;
    case 9: control->set_interactable(!control->get_interactable()); break;
    case 10: control->set_enabled(!control->get_enabled()); break;
    case 11:
        // The control's class decides what is set, and a button matches none of the branches.
        // Floats are taken only in the branch that uses them, so toggles and buttons leave the
        // next bytes for the following step.
        if (Ref<ui::Slider> slider = As<ui::Slider>(control); slider.Get() != nullptr)
            (operation & 0x20) != 0 ? slider->set_normalizedValue(TakeFloat(data, size)) : slider->set_value(TakeFloat(data, size));
        else if (Ref<ui::Scrollbar> scrollbar = As<ui::Scrollbar>(control); scrollbar.Get() != nullptr)
            scrollbar->set_value(TakeFloat(data, size));
        else if (Ref<ui::Toggle> toggle = As<ui::Toggle>(control); toggle.Get() != nullptr)
            toggle->set_isOn(!toggle->get_isOn());
        break;
    case 12:
        if (Ref<ui::Slider> slider = As<ui::Slider>(control); slider.Get() != nullptr)
        {
            // The two bounds are taken without ordering them, which is how crossed ones arise.
            // Either setter can move the value and so raise the change event, whose listener may
            // destroy the slider before the next call.
            slider->set_minValue(TakeFloat(data, size));
            if (engine::Object::op_Implicit(slider))
                slider->set_maxValue(TakeFloat(data, size));
            if (engine::Object::op_Implicit(slider))
                slider->set_wholeNumbers((operation & 0x20) != 0);
        }
        else if (Ref<ui::Scrollbar> scrollbar = As<ui::Scrollbar>(control); scrollbar.Get() != nullptr)
        {
            scrollbar->set_size(TakeFloat(data, size));
            // A signed byte, so zero and negative step counts are tried too, from -128 to 127.
            if (engine::Object::op_Implicit(scrollbar))
                scrollbar->set_numberOfSteps(Take<int8_t>(data, size));
        }
        break;
    case 13:
    {
        // Directions out of range among them, as a stored one may be.
        const uint8_t direction = Take<uint8_t>(data, size) % 6;
        // Reaches both ways of turning the control: the plain setter, and SetDirection with its
        // second argument true.
        const bool layouts = (operation & 0x20) != 0;
        if (Ref<ui::Slider> slider = As<ui::Slider>(control); slider.Get() != nullptr)
            layouts ? slider->SetDirection(static_cast<ui::Slider::Direction>(direction), true)
                    : slider->set_direction(static_cast<ui::Slider::Direction>(direction));
        else if (Ref<ui::Scrollbar> scrollbar = As<ui::Scrollbar>(control); scrollbar.Get() != nullptr)
            layouts ? scrollbar->SetDirection(static_cast<ui::Scrollbar::Direction>(direction), true)
                    : scrollbar->set_direction(static_cast<ui::Scrollbar::Direction>(direction));
        break;
    }
    case 14:
        if (Ref<ui::Toggle> toggle = As<ui::Toggle>(control); toggle.Get() != nullptr)
        {
            // Three outcomes: 0 and 1 pick a group, 2 takes the toggle out of its group.
            const uint8_t which = Take<uint8_t>(data, size) % (kGroups + 1);
            toggle->set_group(which < kGroups ? groups.Get(which) : Ref<ui::ToggleGroup>());
        }
        break;
    case 15:
    {
        // The group comes from the input and not from the chosen control, so this can change
        // toggles other than that control.
        Ref<ui::ToggleGroup> group = groups.Get(Take<uint8_t>(data, size) % kGroups);
        if (!engine::Object::op_Implicit(group))
            break;
        if ((operation & 0x20) != 0)
            group->SetAllTogglesOff();
        else
            group->set_allowSwitchOff(!group->get_allowSwitchOff());
        break;
    }
    case 16:
    {
        Ref<engine::CanvasGroup> group = engine::ComponentAs<engine::CanvasGroup>(go->GetComponent(engine::TypeObjectOf<engine::CanvasGroup>()).Get());
        // Reuses the group an earlier step added, so repeated steps change its flags and do not
        // pile up components.
        if (!engine::Object::op_Implicit(group))
            group = Add<engine::CanvasGroup>(go);
        // Goes through the managed object to the native one and sets the flags there.
        auto* native = static_cast<::CanvasGroup*>(
            ScriptingObjectGetNativePointer(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(group.Get()))));
        native->SetInteractable((operation & 0x20) != 0);
        native->SetIgnoreParentGroups((operation & 0x40) != 0);
        // Called after both flags are set, so that whoever is notified sees the final pair and not
        // a mix of old and new.
        native->NotifyCanvasGroupChanged();
        break;
    }
    case 17:
    {
        // Changes a local copy; the new mode reaches the control only through set_navigation.
        ui::Navigation navigation = control->get_navigation();
        navigation.set_mode(static_cast<ui::Navigation::Mode>(Take<uint8_t>(data, size) % 6));
        control->set_navigation(navigation);
        // The result is dropped: what counts is that a search in any direction, with any mode,
        // comes back.
        if (engine::Object::op_Implicit(control))
            control->FindSelectable(engine::Vector3{TakeFloat(data, size), TakeFloat(data, size), 0});
        break;
    }
    case 18:
    {
        // Transitions out of range among them, and fades and multipliers of any value.
        control->set_transition(static_cast<ui::Selectable::Transition>(Take<uint8_t>(data, size) % 5));
        // Leaving here also leaves the two floats untaken, so the next step starts at those bytes.
        if (!engine::Object::op_Implicit(control))
            break;
        ui::ColorBlock colors = control->get_colors();
        colors.set_fadeDuration(TakeFloat(data, size));
        colors.set_colorMultiplier(TakeFloat(data, size));
        control->set_colors(colors);
        break;
    }
    default:
        // Reached by remainder 19 alone. Operation 59 has the 0x20 bit and destroys the control
        // outside any event; 19 runs one frame and 219 runs four, as 219 / 64 adds three.
        if ((operation & 0x20) != 0)
            engine::Object::DestroyImmediate(control->get_gameObject());
        else
            for (int frames = 1 + operation / 64; frames > 0; --frames)
                Frame();
        break;
    }
}

void Run(const uint8_t* data, size_t size)
{
    // The event system gets an object of its own outside the canvas. Steps and listeners destroy
    // only the controls' objects, so it stays available to all steps.
    Ref<engine::GameObject> host = tavrec::vm::New<engine::GameObject>();
    tavrec::gc::Root<events::EventSystem> system = Add<events::EventSystem>(host.Get()).Get();
    Ref<engine::GameObject> canvas = tavrec::vm::New<engine::GameObject>();
    Add<engine::Canvas>(canvas.Get());
    auto groups = Groups::New(kGroups);
    // The groups must exist before the controls, as MakeControl picks from them.
    for (int32_t i = 0; i < kGroups; ++i)
        groups->Set(i, Add<ui::ToggleGroup>(MakeObject(canvas.Get()).Get()));
    // At least one control is made, so the remainder by count in the loop never divides by zero.
    // Byte 0 gives one control, byte 15 gives eight.
    const int32_t count = 1 + Take<uint8_t>(data, size) % kControls;
    auto controls = Controls::New(count);
    for (int32_t i = 0; i < count; ++i)
        controls->Set(i, MakeControl(canvas.Get(), i, *groups, data, size));
    for (int32_t step = 0; step < kMaxSteps && size > 0; ++step)
    {
        // A step may destroy any control (a listener its own): each is looked up again first.
        Ref<ui::Selectable> control = controls->Get(Take<uint8_t>(data, size) % count);
        // Picking a destroyed control uses up its byte and goes straight on to the checks.
        if (engine::Object::op_Implicit(control))
        {
            // An exception thrown by script code is an accepted outcome: it ends this step only,
            // and the checks below still judge the state it left behind.
            try
            {
                Step(control.Get(), system.Get(), *groups, data, size);
            }
            catch (const TavrecExceptionWrapper&)
            {
            }
        }
        // Goes over all live controls and not just the one picked, because a listener, a group or
        // a frame can change others. Doing so after each step ties a failure to the step that
        // caused it.
        for (int32_t i = 0; i < count; ++i)
            if (Ref<ui::Selectable> each = controls->Get(i); engine::Object::op_Implicit(each))
                CheckBounds(each.Get());
    }
    // Gives coroutines and canvas rebuilds left over from the last step a frame to run in.
    Frame();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzengine::StartEngineWithScripting({"OvrinEngine.dll", "OvrinEngine.UI.dll", "UIControlFuzz.dll"});
    // A fixed step keeps the clock independent of real time, so the same input plays the same
    // frames each time.
    GetTimeManager().SetFixedFrameStep(0.05f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uifuzz::RunInput(Run, data, size);
    return 0;
}
