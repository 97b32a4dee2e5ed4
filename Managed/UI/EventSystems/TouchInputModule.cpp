/*
 * Turns touches, or the mouse standing in for a single finger where touch is not supported, into
 * pointer events. ProcessBody picks the path anew on each call, and both paths go through
 * ProcessTouchPress before any move or drag. On the touch path a pointer's record is removed once
 * its finger is lifted. The two stored mouse positions serve just to activate the module on the
 * fake path.
 */
#include "Managed/UI/EventSystems/TouchInputModule.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"

namespace ovrinengine::eventsystems
{
using tavrec::vm::Ref;
namespace corlib = tavrec::vm::corlib;

void TouchInputModule::CtorBody() {}

bool TouchInputModule::get_allowActivationOnStandalone() { return m_AllowActivationOnStandalone; }
void TouchInputModule::set_allowActivationOnStandalone(bool value) { m_AllowActivationOnStandalone = value; }

void TouchInputModule::UpdateModuleBody()
{
    // Saved before the new read, so that ShouldActivateModuleBody has two successive positions to
    // compare.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = Vector2::op_Implicit(Input::get_mousePosition());
}

bool TouchInputModule::IsModuleSupportedBody() { return m_AllowActivationOnStandalone || Input::get_touchSupported(); }

bool TouchInputModule::UseFakeInput() { return !Input::get_touchSupported(); }

bool TouchInputModule::ShouldActivateModuleBody()
{
    if (!BaseInputModule::ShouldActivateModuleBody())
        return false;
    if (UseFakeInput())
    {
        const bool pressed = Input::GetMouseButtonDown(0);
        const bool moved = Vector2::op_Subtraction(m_MousePosition, m_LastMousePosition).get_sqrMagnitude() > 0.0f;
        return pressed || moved;
    }
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const TouchPhase phase = Input::GetTouch(i).get_phase();
        // Touches in other phases are passed over, so a finger that is merely being lifted does
        // not activate the module.
        if (phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary)
            return true;
    }
    return false;
}

void TouchInputModule::ProcessBody()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

void TouchInputModule::FakeTouches()
{
    Ref<MouseButtonEventData> left = GetMousePointerEventData()->GetButtonState(PointerEventData::InputButton::Left)->get_eventData();
    Ref<PointerEventData> record = left->buttonData;
    // The press begins a new finger, so the distance the mouse hovered before it must not count as
    // the finger's movement.
    if (left->PressedThisFrame())
        record->delta = Vector2{0, 0};
    ProcessTouchPress(record, left->PressedThisFrame(), left->ReleasedThisFrame());
    // A hovering mouse is no finger: no enter or exit.
    if (Input::GetMouseButton(0))
    {
        ProcessMove(record);
        ProcessDrag(record);
    }
}

void TouchInputModule::ProcessTouchEvents()
{
    // A handler may end touches (or change the module): the count is read each step.
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const Touch touch = Input::GetTouch(i);
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouchPress(pointer, pressed, released);
        // The record is removed after ProcessTouchPress, which still needs it for the pointer-up
        // and exit events. The continue then keeps a lifted finger from moving or dragging.
        if (released)
        {
            RemovePointerData(pointer);
            continue;
        }
        ProcessMove(pointer);
        ProcessDrag(pointer);
    }
}

void TouchInputModule::ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
{
    // A finger that lands again without having been lifted (its end never reported) first lifts
    // its earlier press, without a click, so every pointer-down has its pointer-up.
    if (pressed && (pointerEvent->get_pointerPress().Get() != nullptr || Ref<GameObject>(pointerEvent->pointerDrag).Get() != nullptr))
    {
        // Cleared before the lift below, which would otherwise be able to count as a click.
        pointerEvent->eligibleForClick = false;
        // Goes one level deep at most, because pressed is false in the inner call and the test
        // above fails. Two landings and one lift thus give down, up, down, up.
        ProcessTouchPress(pointerEvent, false, true);
    }
    ProcessPress(pointerEvent, pressed, released, true);
    if (!released)
        return;
    // A lifted finger leaves: only the nearest exit handler above what it was over hears it.
    ExecuteEvents::ExecuteHierarchy<IPointerExitHandler>(Ref<GameObject>(pointerEvent->pointerEnter), pointerEvent,
                                                         ExecuteEvents::get_pointerExitHandler());
    // Cleared so the record no longer names an object that has already been told of the exit.
    pointerEvent->pointerEnter = nullptr;
}

void TouchInputModule::DeactivateModuleBody() { ClearSelection(); }

// On the fake path the left mouse record is shown, or just the heading while there is none. On the
// touch path each pointer gets its own line, its key first: key 0 starts with "[0, ".
TavrecString* TouchInputModule::ToStringBody()
{
    if (UseFakeInput())
    {
        Ref<PointerEventData> left = GetLastPointerEventData(kMouseLeftId);
        return corlib::Concat(u"Input: Faked\n"_managed, left.Get() != nullptr ? Ref<TavrecString>(left->ToString()) : Ref<TavrecString>());
    }
    Ref<TavrecString> text = u"Input: Touch\n"_managed;
    for (auto entry : *Ref<corlib::Dictionary<int32_t, Ref<PointerEventData>>>(m_PointerData))
        text = corlib::Concat(text, u"["_managed, int32_t(entry.Key), u", "_managed, Ref<PointerEventData>(entry.Value), u"]\n"_managed);
    return text.Get();
}
}
