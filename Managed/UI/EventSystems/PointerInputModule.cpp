/*
 * Keeps one event record per pointer id and turns mouse and touch input into pointer events. Each
 * frame's data is built first: position, delta and the object under the pointer, found by a
 * raycast into a shared cache. ProcessPress, ProcessMoveBody and ProcessDragBody then read that
 * record and send the enter, exit, press, click and drag events through ExecuteEvents. The records
 * live on between frames, so press and drag state set in one call steers later ones until the
 * release resets it.
 */
#include "Managed/UI/EventSystems/PointerInputModule.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/String.h"

namespace ovrinengine::eventsystems
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;
namespace corlib = tavrec::vm::corlib;
using FramePressState = PointerEventData::FramePressState;
using InputButton = PointerEventData::InputButton;

// A press and a release within one frame answer true here and in ReleasedThisFrame, so a very
// quick click loses neither half.
bool PointerInputModule::MouseButtonEventData::PressedThisFrame()
{
    return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
}
bool PointerInputModule::MouseButtonEventData::ReleasedThisFrame()
{
    return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
}

Ref<PointerInputModule::MouseButtonEventData> PointerInputModule::ButtonState::get_eventData() { return m_EventData; }
void PointerInputModule::ButtonState::set_eventData(Ref<MouseButtonEventData> value) { m_EventData = value; }
InputButton PointerInputModule::ButtonState::get_button() { return m_Button; }
void PointerInputModule::ButtonState::set_button(InputButton value) { m_Button = value; }

// Reads the event data of each tracked button without a null test; GetButtonState gives each
// button it adds its own.
bool PointerInputModule::MouseState::AnyPressesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if (Ref<MouseButtonEventData>(m_TrackedButtons->Get(i)->get_eventData())->PressedThisFrame())
            return true;
    return false;
}
bool PointerInputModule::MouseState::AnyReleasesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if (Ref<MouseButtonEventData>(m_TrackedButtons->Get(i)->get_eventData())->ReleasedThisFrame())
            return true;
    return false;
}
// Never returns null: a button not seen before is added to the tracked list with fresh event data.
// The search is linear over the few tracked buttons.
Ref<PointerInputModule::ButtonState> PointerInputModule::MouseState::GetButtonState(InputButton button)
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
    {
        Ref<ButtonState> tracked = m_TrackedButtons->Get(i);
        if (tracked->get_button() == button)
            return tracked;
    }
    auto added = tavrec::vm::New<ButtonState>();
    added->set_button(button);
    added->set_eventData(tavrec::vm::New<MouseButtonEventData>());
    m_TrackedButtons->Add(added);
    return added;
}
// Changes the tracked entry in place, so earlier holders of the same button state see the new
// values.
void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton, Ref<PointerEventData> data)
{
    Ref<MouseButtonEventData> eventData = GetButtonState(button)->get_eventData();
    eventData->buttonState = stateForMouseButton;
    eventData->buttonData = data;
}

// True means that a record was created by this call, not that one was found. An existing record is
// handed back through data with a result of false, and so is a miss when create is off.
bool PointerInputModule::GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create)
{
    if (m_PointerData->TryGetValue(id, &data) || !create)
        return false;
    data = tavrec::vm::New<PointerEventData>(get_eventSystem());
    // The id stored in the record must stay equal to its dictionary key, because RemovePointerData
    // removes by that field.
    data->pointerId = id;
    m_PointerData->Add(id, data);
    return true;
}

void PointerInputModule::RemovePointerData(Ref<PointerEventData> data) { m_PointerData->Remove(data->pointerId); }

// The result of GetPointerData is ignored since it is false for a found record as well; a null
// record is what tells callers that the id is unknown.
Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
{
    Ref<PointerEventData> data;
    GetPointerData(id, data, false);
    return data;
}

// Stores the first valid hit in the record. The position must be up to date before this call, as
// the raycasters read it from there.
void PointerInputModule::RaycastUnder(Ref<PointerEventData> pointerData)
{
    Ref<EventSystem> system = get_eventSystem();
    if (Object::op_Implicit(system))
        system->RaycastAll(pointerData, m_RaycastResultCache);
    pointerData->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    // Emptied after use, so the next call starts clean and, when no event system is present, picks
    // from an empty list.
    m_RaycastResultCache->Clear();
}

Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(Touch input, bool& pressed, bool& released)
{
    Ref<PointerEventData> pointerData;
    const bool created = GetPointerData(input.get_fingerId(), pointerData, true);
    pointerData->Reset();
    const TouchPhase phase = input.get_phase();
    // A finger without a record counts as pressed whatever its phase, so a touch whose beginning
    // was missed still gets a pointer-down.
    pressed = created || phase == TouchPhase::Began;
    released = phase == TouchPhase::Canceled || phase == TouchPhase::Ended;
    const Vector2 at = input.get_position();
    if (created)
        pointerData->position = at;
    // The delta has to be taken before the position is overwritten: from (100, 200) to (104, 197)
    // it is (4, -3). On the frame of the press it is zero.
    pointerData->delta = pressed ? Vector2{0, 0} : Vector2::op_Subtraction(at, pointerData->position);
    pointerData->position = at;
    pointerData->button = InputButton::Left;
    RaycastUnder(pointerData);
    return pointerData;
}

// Copies what the mouse buttons have in common: where the pointer is and what lies under it.
// Press, drag and click state and the pointer id are left alone, because each button keeps its
// own.
void PointerInputModule::CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to)
{
    to->position = Vector2(from->position);
    to->delta = Vector2(from->delta);
    to->scrollDelta = Vector2(from->scrollDelta);
    to->pointerCurrentRaycast = RaycastResult(from->pointerCurrentRaycast);
    to->pointerEnter = Ref<GameObject>(from->pointerEnter);
}

// The case of both is tested first; otherwise a press and release in one frame would be reported
// as a press alone.
FramePressState PointerInputModule::StateForMouseButtonBody(int32_t buttonId)
{
    const bool down = Input::GetMouseButtonDown(buttonId);
    const bool up = Input::GetMouseButtonUp(buttonId);
    if (down && up)
        return FramePressState::PressedAndReleased;
    if (down)
        return FramePressState::Pressed;
    return up ? FramePressState::Released : FramePressState::NotChanged;
}

// Builds the left record in full and copies the shared part to right and middle, so one raycast
// serves all three buttons. The same MouseState object is returned on each call, refreshed.
Ref<PointerInputModule::MouseState> PointerInputModule::GetMousePointerEventDataBody()
{
    Ref<PointerEventData> left;
    const bool created = GetPointerData(kMouseLeftId, left, true);
    left->Reset();
    // A new record starts at the current mouse position, so that its first delta is not a jump
    // from wherever the record began.
    if (created)
        left->position = Vector2::op_Implicit(Input::get_mousePosition());
    const Vector2 at = Vector2::op_Implicit(Input::get_mousePosition());
    left->delta = Vector2::op_Subtraction(at, left->position);
    left->position = at;
    left->scrollDelta = Vector2::op_Implicit(Input::get_mouseScrollDelta());
    left->button = InputButton::Left;
    RaycastUnder(left);

    Ref<PointerEventData> right;
    GetPointerData(kMouseRightId, right, true);
    CopyFromTo(left, right);
    right->button = InputButton::Right;
    Ref<PointerEventData> middle;
    GetPointerData(kMouseMiddleId, middle, true);
    CopyFromTo(left, middle);
    middle->button = InputButton::Middle;

    // The numbers are the input system's button indices: 0 left, 1 right, 2 middle.
    m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

bool PointerInputModule::ShouldStartDragBody(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    // Squares are compared, which spares the root. With a threshold of 10, a move of (6, 8) gives
    // 100 and starts the drag, while (6, 7) gives 85 and does not.
    return Vector2::op_Subtraction(pressPos, currentPos).get_sqrMagnitude() >= threshold * threshold;
}

void PointerInputModule::ProcessMoveBody(Ref<PointerEventData> pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, RaycastResult(pointerEvent->pointerCurrentRaycast).get_gameObject());
}

// Starts a drag once the pointer has gone far enough, then sends the drag event on each call in
// which the pointer moves. Begin and first drag can fall into the same call.
void PointerInputModule::ProcessDragBody(Ref<PointerEventData> pointerEvent)
{
    if (!pointerEvent->IsPointerMoving())
        return;
    Ref<EventSystem> system = get_eventSystem();
    if (!Object::op_Implicit(system))
        return;
    if (Object::op_Implicit(Ref<GameObject>(pointerEvent->pointerDrag)) && !pointerEvent->dragging &&
        ShouldStartDrag(pointerEvent->pressPosition, pointerEvent->position, static_cast<float>(system->get_pixelDragThreshold()),
                        pointerEvent->useDragThreshold))
    {
        ExecuteEvents::Execute<IBeginDragHandler>(Ref<GameObject>(pointerEvent->pointerDrag), pointerEvent,
                                                  ExecuteEvents::get_beginDragHandler());
        // Set after the begin handlers have run, so they still see dragging as false. Once it is
        // true, the begin event is not sent again for this drag.
        pointerEvent->dragging = true;
    }
    if (!pointerEvent->dragging || !Object::op_Implicit(Ref<GameObject>(pointerEvent->pointerDrag)))
        return;
    // A drag cancels the pending press and its click.
    if (Object::op_Inequality(pointerEvent->get_pointerPress(), Ref<GameObject>(pointerEvent->pointerDrag)))
    {
        // The pressed object gets its pointer-up before the reference is cleared. When the same
        // object is both pressed and dragged, this block is skipped and a click remains possible
        // on release.
        ExecuteEvents::Execute<IPointerUpHandler>(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
        pointerEvent->eligibleForClick = false;
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(Ref<GameObject>(pointerEvent->pointerDrag), pointerEvent, ExecuteEvents::get_dragHandler());
}

// False for an id without a record, and for a pointer that has entered no object.
bool PointerInputModule::IsPointerOverGameObjectBody(int32_t pointerId)
{
    Ref<PointerEventData> last = GetLastPointerEventData(pointerId);
    return last.Get() != nullptr && Ref<GameObject>(last->pointerEnter).Get() != nullptr;
}

// Sends exits for all known pointers, forgets their records and then clears the selection.
void PointerInputModule::ClearSelection()
{
    Ref<BaseEventData> baseEventData = GetBaseEventData();
    // The exits run handlers, which may add or drop pointers: the walk is over a copy.
    m_ClearedPointers->Clear();
    for (auto entry : *Ref<corlib::Dictionary<int32_t, Ref<PointerEventData>>>(m_PointerData))
        m_ClearedPointers->Add(entry.Value);
    // Emptied before the exits are sent, so a pointer that a handler registers meanwhile is kept.
    m_PointerData->Clear();
    for (int32_t i = 0; i < m_ClearedPointers->Count(); ++i)
        HandlePointerExitAndEnter(m_ClearedPointers->Get(i), nullptr);
    // Drops the references, so the copy does not keep the old records alive.
    m_ClearedPointers->Clear();
    Ref<EventSystem> system = get_eventSystem();
    if (Object::op_Implicit(system))
        system->SetSelectedGameObject(nullptr, baseEventData);
}

// Keeps the selection only if the nearest select handler at or above the object under the pointer
// is the selected object itself. Pressing on a label inside the selected button keeps it; pressing
// on empty space clears it.
void PointerInputModule::DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, Ref<BaseEventData> pointerEvent)
{
    Ref<EventSystem> system = get_eventSystem();
    if (!Object::op_Implicit(system))
        return;
    Ref<GameObject> selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (Object::op_Inequality(selectHandler, system->get_currentSelectedGameObject()))
        system->SetSelectedGameObject(nullptr, pointerEvent);
}

// Handles the press and the release of one pointer for this frame; both may be set, and the press
// then runs first. The caller must have refreshed the record's position and raycast. Touch is the
// case for enterOnPress, since a finger has no hover before it lands.
void PointerInputModule::ProcessPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released, bool enterOnPress)
{
    Ref<GameObject> currentOverGo = RaycastResult(pointerEvent->pointerCurrentRaycast).get_gameObject();
    if (pressed)
    {
        pointerEvent->eligibleForClick = true;
        pointerEvent->delta = Vector2{0, 0};
        pointerEvent->dragging = false;
        pointerEvent->useDragThreshold = true;
        // Kept as the fixed starting point against which ProcessDragBody measures the drag
        // threshold.
        pointerEvent->pressPosition = Vector2(pointerEvent->position);
        pointerEvent->pointerPressRaycast = RaycastResult(pointerEvent->pointerCurrentRaycast);
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        // A finger enters its object as it lands, before the pointer-down.
        if (enterOnPress && Object::op_Inequality(Ref<GameObject>(pointerEvent->pointerEnter), currentOverGo))
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        Ref<GameObject> newPressed =
            ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(currentOverGo, pointerEvent, ExecuteEvents::get_pointerDownHandler());
        // No pointer-down handler took the event, so the nearest click handler becomes the pressed
        // object; something that only handles clicks can thus still be clicked.
        if (!Object::op_Implicit(newPressed))
            newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        const float time = Time::get_unscaledTime();
        if (Object::op_Equality(newPressed, pointerEvent->get_lastPress()))
        {
            // Repeated presses on the same object count up while they are less than 0.3 seconds
            // apart. After a press at 1.00, one at 1.25 makes the count 2, but one at 1.40 starts
            // again at 1.
            pointerEvent->clickCount = time - pointerEvent->clickTime < 0.3f ? pointerEvent->clickCount + 1 : 1;
            pointerEvent->clickTime = time;
        }
        else
        {
            pointerEvent->clickCount = 1;
        }
        pointerEvent->set_pointerPress(newPressed);
        pointerEvent->rawPointerPress = currentOverGo;
        pointerEvent->clickTime = time;
        // The drag target is looked up on its own and may be another object than the pressed one,
        // such as a scrolling parent of a button.
        pointerEvent->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
        if (Object::op_Implicit(Ref<GameObject>(pointerEvent->pointerDrag)))
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(Ref<GameObject>(pointerEvent->pointerDrag), pointerEvent,
                                                                    ExecuteEvents::get_initializePotentialDrag());
    }
    if (released)
    {
        // Goes to the object that was pressed, even if the pointer has since moved elsewhere. If a
        // drag has already cleared it, the target is null and nothing receives the event.
        ExecuteEvents::Execute<IPointerUpHandler>(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
        Ref<GameObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        // A click needs the release to lead to the same click handler as the press, and no drag to
        // have cancelled it. Otherwise, if there is a drag target, the object under the pointer is
        // offered a drop.
        if (Object::op_Equality(pointerEvent->get_pointerPress(), clickHandler) && pointerEvent->eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(pointerEvent->get_pointerPress(), pointerEvent,
                                                         ExecuteEvents::get_pointerClickHandler());
        else if (Object::op_Implicit(Ref<GameObject>(pointerEvent->pointerDrag)))
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(currentOverGo, pointerEvent, ExecuteEvents::get_dropHandler());
        pointerEvent->eligibleForClick = false;
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->rawPointerPress = nullptr;
        // Sent after the drop, and only if the drag really began: a drag target that never passed
        // the threshold gets no end event. The fields are reset below, so handlers can still read
        // them here.
        if (Object::op_Implicit(Ref<GameObject>(pointerEvent->pointerDrag)) && pointerEvent->dragging)
            ExecuteEvents::Execute<IEndDragHandler>(Ref<GameObject>(pointerEvent->pointerDrag), pointerEvent,
                                                    ExecuteEvents::get_endDragHandler());
        pointerEvent->dragging = false;
        pointerEvent->pointerDrag = nullptr;
    }
}

TavrecString* PointerInputModule::ToStringBody()
{
    // The class comes from the object's header, so a derived module prints its own name.
    const TavrecClass* klass = reinterpret_cast<TavrecObjectHeader*>(this)->klass;
    Ref<TavrecString> text = corlib::Concat(u"<b>Pointer Input Module of type: </b>"_managed,
                                            tavrec::vm::String::New(tavrec::api::ClassName(klass)), u"\n"_managed);
    for (auto entry : *Ref<corlib::Dictionary<int32_t, Ref<PointerEventData>>>(m_PointerData))
    {
        Ref<PointerEventData> record = entry.Value;
        // Entries without a record are left out of the text.
        if (record.Get() != nullptr)
            text = corlib::Concat(text, u"<B>Pointer:</b> "_managed, int32_t(entry.Key), u"\n"_managed, Ref<TavrecString>(record->ToString()),
                                  u"\n"_managed);
    }
    return text.Get();
}
}
