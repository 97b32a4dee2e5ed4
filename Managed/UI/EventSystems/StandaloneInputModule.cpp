/*
 * Turns polled mouse, button and axis state into events for the selected object and for whatever
 * lies under the pointer. UpdateModuleBody keeps the current and previous mouse positions, and
 * ShouldActivateModuleBody reads their difference as movement. ProcessBody first sends the update
 * event to the selected object, then move, then submit or cancel, stopping this chain once an
 * event is used. Mouse handling comes last and runs whatever the chain returned; it leaves press,
 * move and drag to ProcessPress, ProcessMove and ProcessDrag.
 */
#include "Managed/UI/EventSystems/StandaloneInputModule.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"

namespace ovrinengine::eventsystems
{
using tavrec::vm::Ref;

void StandaloneInputModule::CtorBody() {}

// Constant: no setting or input changes the answer.
StandaloneInputModule::InputMode StandaloneInputModule::get_inputMode() { return InputMode::Mouse; }
bool StandaloneInputModule::get_allowActivationOnMobileDevice() { return m_AllowActivationOnMobileDevice; }
void StandaloneInputModule::set_allowActivationOnMobileDevice(bool value) { m_AllowActivationOnMobileDevice = value; }
float StandaloneInputModule::get_inputActionsPerSecond() { return m_InputActionsPerSecond; }
// Read when a move event sets m_NextAction, so a new rate does not shorten a wait already under
// way.
void StandaloneInputModule::set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
StringRef StandaloneInputModule::get_horizontalAxis() { return m_HorizontalAxis; }
void StandaloneInputModule::set_horizontalAxis(StringRef value) { m_HorizontalAxis = value; }
StringRef StandaloneInputModule::get_verticalAxis() { return m_VerticalAxis; }
void StandaloneInputModule::set_verticalAxis(StringRef value) { m_VerticalAxis = value; }
StringRef StandaloneInputModule::get_submitButton() { return m_SubmitButton; }
void StandaloneInputModule::set_submitButton(StringRef value) { m_SubmitButton = value; }
StringRef StandaloneInputModule::get_cancelButton() { return m_CancelButton; }
void StandaloneInputModule::set_cancelButton(StringRef value) { m_CancelButton = value; }

void StandaloneInputModule::UpdateModuleBody()
{
    // The old position has to be saved before the new one is read, or the two would be equal and
    // movement would never activate the module.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = Vector2::op_Implicit(Input::get_mousePosition());
}

// Without a mouse the module counts as supported just when the flag is set.
bool StandaloneInputModule::IsModuleSupportedBody() { return m_AllowActivationOnMobileDevice || Input::get_mousePresent(); }

bool StandaloneInputModule::ShouldActivateModuleBody()
{
    // A refusal by the base is final, and no button or axis is polled after it.
    if (!BaseInputModule::ShouldActivateModuleBody())
        return false;
    // Every question is asked each time, as the input manager may count its polls.
    bool shouldActivate = Input::GetButtonDown(m_SubmitButton);
    shouldActivate |= Input::GetButtonDown(m_CancelButton);
    shouldActivate |= !Mathf::Approximately(Input::GetAxisRaw(m_HorizontalAxis), 0.0f);
    shouldActivate |= !Mathf::Approximately(Input::GetAxisRaw(m_VerticalAxis), 0.0f);
    // The squared length is enough for a test against zero and saves the root; the smallest
    // movement counts.
    shouldActivate |= Vector2::op_Subtraction(m_MousePosition, m_LastMousePosition).get_sqrMagnitude() > 0.0f;
    shouldActivate |= Input::GetMouseButtonDown(0);
    return shouldActivate;
}

void StandaloneInputModule::ActivateModuleBody()
{
    BaseInputModule::ActivateModuleBody();
    // Both positions start out equal, so the way the mouse came before activation is not taken for
    // movement.
    m_MousePosition = Vector2::op_Implicit(Input::get_mousePosition());
    m_LastMousePosition = m_MousePosition;
    Ref<EventSystem> system = get_eventSystem();
    if (!Object::op_Implicit(system))
        return;
    // The selection is kept if there is one, else the last one is restored, else the configured
    // first one is taken. If the three are gone, the call below still runs, with an empty
    // selection.
    Ref<GameObject> toSelect = system->get_currentSelectedGameObject();
    if (!Object::op_Implicit(toSelect))
        toSelect = system->get_lastSelectedGameObject();
    if (!Object::op_Implicit(toSelect))
        toSelect = system->get_firstSelectedGameObject();
    system->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModuleBody() { ClearSelection(); }

void StandaloneInputModule::ProcessBody()
{
    // Sent even when navigation events are switched off; that setting governs just the block
    // below.
    bool usedEvent = SendUpdateEventToSelectedObject();
    Ref<EventSystem> system = get_eventSystem();
    if (Object::op_Implicit(system) && system->get_sendNavigationEvents())
    {
        // An object that uses the update event keeps the same key press from also moving the
        // selection or submitting. In the same way a used move event holds back submit and cancel
        // for this frame.
        if (!usedEvent)
            usedEvent |= SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
    // Not tied to usedEvent: a frame whose keys were consumed still delivers its clicks, drags and
    // scrolling.
    ProcessMouseEvent();
}

// Submit and cancel share one data record, so the result is true if either handler used it. A used
// submit does not hold back a cancel pressed in the same frame.
bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    Ref<EventSystem> system = get_eventSystem();
    if (!Object::op_Implicit(system) || !Object::op_Implicit(system->get_currentSelectedGameObject()))
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    if (Input::GetButtonDown(m_SubmitButton))
        ExecuteEvents::Execute<ISubmitHandler>(system->get_currentSelectedGameObject(), data, ExecuteEvents::get_submitHandler());
    // The submit handler may have changed the selection or destroyed the event system.
    if (Input::GetButtonDown(m_CancelButton) && Object::op_Implicit(system))
        ExecuteEvents::Execute<ICancelHandler>(system->get_currentSelectedGameObject(), data, ExecuteEvents::get_cancelHandler());
    return data->get_used();
}

// A fresh press on either axis passes at once; a held axis has to wait until time is past
// m_NextAction. This gives an immediate first step followed by repeats at a limited rate.
bool StandaloneInputModule::AllowMoveEventProcessing(float time)
{
    bool allow = Input::GetButtonDown(m_HorizontalAxis);
    allow |= Input::GetButtonDown(m_VerticalAxis);
    allow |= time > m_NextAction;
    return allow;
}

// Example: an axis at 0.05 in the frame of its press gives 1, and one at -0.05 gives -1. A value
// of exactly 0 stays 0, since it shows no direction. A held axis keeps its raw value.
Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move{Input::GetAxisRaw(m_HorizontalAxis), Input::GetAxisRaw(m_VerticalAxis)};
    // A fresh key press counts whole, whatever the axis has risen to in its first frame.
    if (Input::GetButtonDown(m_HorizontalAxis))
        move.x = move.x < 0 ? -1.0f : (move.x > 0 ? 1.0f : move.x);
    if (Input::GetButtonDown(m_VerticalAxis))
        move.y = move.y < 0 ? -1.0f : (move.y > 0 ? 1.0f : move.y);
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    // Unscaled time lets navigation go on while the game's time scale is zero.
    const float time = Time::get_unscaledTime();
    if (!AllowMoveEventProcessing(time))
        return false;
    const Vector2 move = GetRawMoveVector();
    Ref<AxisEventData> axisEventData = GetAxisEventData(move.x, move.y, 0.6f);
    // The test below looks at the vector stored in the event record, which is what a handler would
    // read, rather than at the raw input.
    const Vector2 sent = axisEventData->moveVector;
    Ref<EventSystem> system = get_eventSystem();
    if ((!Mathf::Approximately(sent.x, 0.0f) || !Mathf::Approximately(sent.y, 0.0f)) && Object::op_Implicit(system))
        ExecuteEvents::Execute<IMoveHandler>(system->get_currentSelectedGameObject(), axisEventData, ExecuteEvents::get_moveHandler());
    // The wait restarts even if no event was sent. With 10 actions per second and a time of 2.0, a
    // held axis passes again after 2.1.
    m_NextAction = time + 1.0f / m_InputActionsPerSecond;
    return axisEventData->get_used();
}

// Without a selected object the result is false, which leaves the move and submit steps in
// ProcessBody open.
bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    Ref<EventSystem> system = get_eventSystem();
    if (!Object::op_Implicit(system) || !Object::op_Implicit(system->get_currentSelectedGameObject()))
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    ExecuteEvents::Execute<IUpdateSelectedHandler>(system->get_currentSelectedGameObject(), data,
                                                   ExecuteEvents::get_updateSelectedHandler());
    return data->get_used();
}

void StandaloneInputModule::ProcessMouseEvent()
{
    Ref<MouseState> mouseData = GetMousePointerEventData();
    // These two cover presses and releases of the other buttons as well, so a right click with a
    // still mouse gets past the early return below, which otherwise looks at the left record
    // alone.
    const bool pressed = mouseData->AnyPressesThisFrame();
    const bool released = mouseData->AnyReleasesThisFrame();
    Ref<MouseButtonEventData> leftButtonData = mouseData->GetButtonState(PointerEventData::InputButton::Left)->get_eventData();
    Ref<PointerEventData> left = leftButtonData->buttonData;
    // A still mouse sends nothing, not even enter or exit.
    if (!pressed && !released && !left->IsPointerMoving() && !left->IsScrolling())
        return;
    // The press goes first, so the drag step of the same frame already sees the new press state.
    // ProcessMove runs for the left record alone: the buttons share one pointer, and hovering need
    // not be worked out again for each.
    ProcessMousePress(leftButtonData);
    ProcessMove(left);
    ProcessDrag(left);
    for (PointerEventData::InputButton button : {PointerEventData::InputButton::Right, PointerEventData::InputButton::Middle})
    {
        Ref<MouseButtonEventData> buttonData = mouseData->GetButtonState(button)->get_eventData();
        ProcessMousePress(buttonData);
        ProcessDrag(Ref<PointerEventData>(buttonData->buttonData));
    }
    Vector2 scroll = left->scrollDelta;
    if (!Mathf::Approximately(scroll.get_sqrMagnitude(), 0.0f))
    {
        // The object under the pointer may have no scroll handler itself, as with a label inside a
        // scroll view, so the nearest object up the hierarchy that has one is looked up first.
        Ref<GameObject> scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(RaycastResult(left->pointerCurrentRaycast).get_gameObject());
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(scrollHandler, left, ExecuteEvents::get_scrollHandler());
    }
}

void StandaloneInputModule::ProcessMousePress(Ref<MouseButtonEventData> data)
{
    Ref<PointerEventData> pointerEvent = data->buttonData;
    const bool released = data->ReleasedThisFrame();
    // The last argument is false for the mouse; TouchInputModule::ProcessTouchPress passes true.
    ProcessPress(pointerEvent, data->PressedThisFrame(), released, false);
    if (!released)
        return;
    // Objects passed over while the button was held get a fresh exit and enter.
    Ref<GameObject> currentOverGo = RaycastResult(pointerEvent->pointerCurrentRaycast).get_gameObject();
    if (Object::op_Inequality(currentOverGo, Ref<GameObject>(pointerEvent->pointerEnter)))
    {
        // The call with null has to come first: in the opposite order the pointer would end up
        // over nothing.
        HandlePointerExitAndEnter(pointerEvent, nullptr);
        HandlePointerExitAndEnter(pointerEvent, currentOverGo);
    }
}
}
