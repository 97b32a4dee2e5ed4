/*
 * Implements the records that travel with UI events: the base record with its used mark and event
 * system, the axis record, the pointer record and the text of a raycast hit. The base record
 * stores no selection of its own; it forwards to the event system it was created with. Input
 * modules fill and reuse these records, and handlers read them.
 */
#include "Managed/UI/EventSystems/EventData.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Math/ManagedFloat.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/EventSystems/BaseRaycaster.tav.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"

namespace ovrinengine::eventsystems
{
using tavrec::vm::Ref;
namespace corlib = tavrec::vm::corlib;

void BaseEventData::CtorBody(Ref<EventSystem> eventSystem)
{
    m_EventSystem = eventSystem;
}
// Clears the used mark and nothing else; the event system stays, which lets one record serve many
// events.
void BaseEventData::ResetBody() { m_Used = false; }
void BaseEventData::UseBody() { m_Used = true; }
bool BaseEventData::get_usedBody() { return m_Used; }
// This and the two selection accessors below use m_EventSystem unchecked, so the record must have
// been created with one.
Ref<BaseInputModule> BaseEventData::get_currentInputModule() { return m_EventSystem->get_currentInputModule(); }
Ref<GameObject> BaseEventData::get_selectedObject() { return m_EventSystem->get_currentSelectedGameObject(); }
// Passes this record on as the data for the deselect and select handlers. From inside such a
// handler the event system refuses the change and logs an error.
void BaseEventData::set_selectedObject(Ref<GameObject> value) { m_EventSystem->SetSelectedGameObject(value, this); }

void AxisEventData::CtorBody(Ref<EventSystem>)
{
    moveVector = Vector2{0, 0};
    moveDir = MoveDirection::None;
}

// A hit counts as valid when it has both a raycaster and an object; a default or cleared result
// has neither.
bool IsValidRaycastResult(const RaycastResult& result)
{
    return Object::op_Inequality(result.module, nullptr) && Object::op_Inequality(result.m_GameObject, nullptr);
}

TavrecString* TextOfRaycastResult(const RaycastResult& result)
{
    Ref<BaseRaycaster> module = result.module;
    Ref<GameObject> hit = result.m_GameObject;
    Ref<TavrecString> name = Object::op_Implicit(hit) ? Ref<TavrecString>(hit->get_name()) : nullptr;
    // The module's own camera component, empty text without one.
    Ref<Camera> camera = Object::op_Implicit(module) ? ComponentAs<Camera>(module->GetComponent(TypeObjectOf<Camera>()).Get()) : nullptr;
    // Without a live module the two priorities print as 0, since there is no raycaster to ask.
    const bool hasModule = Object::op_Implicit(module);
    return corlib::Concat(u"Name: "_managed, name, u"\nmodule: "_managed, camera,
                          u"\ndistance: "_managed, result.distance, u"\nindex: "_managed, result.index, u"\ndepth: "_managed,
                          result.depth, u"\nmodule.sortOrderPriority: "_managed,
                          hasModule ? module->get_sortOrderPriority() : 0, u"\nmodule.renderOrderPriority: "_managed,
                          hasModule ? module->get_renderOrderPriority() : 0, u"\nsortingLayer: "_managed, result.sortingLayer,
                          u"\nsortingOrder: "_managed, result.sortingOrder);
}

void PointerEventData::CtorBody(Ref<EventSystem>)
{
    // The same id that EventSystem::IsPointerOverGameObject() asks about when called without one.
    pointerId = -1;
    useDragThreshold = true;
    button = InputButton::Left;
}

Ref<GameObject> PointerEventData::get_pointerPress() { return m_PointerPress; }
// Remembers the previous press on each real change. Going from A to null makes A the last press;
// going on to B makes the last press null. Setting the same object again returns early, so the
// last press is not overwritten.
void PointerEventData::set_pointerPress(Ref<GameObject> value)
{
    if (Object::op_Equality(m_PointerPress, value))
        return;
    m_LastPress = m_PointerPress;
    m_PointerPress = value;
}
Ref<GameObject> PointerEventData::get_lastPress() { return m_LastPress; }

// Compares the squared length with 0, so the drag threshold plays no part here.
bool PointerEventData::IsPointerMoving() { return delta.get_sqrMagnitude() > 0.0f; }
bool PointerEventData::IsScrolling() { return scrollDelta.get_sqrMagnitude() > 0.0f; }

// Uses the raycast under the pointer now, while get_pressEventCamera uses the one stored for the
// press; the two can differ during a drag. An unset module gives null.
Ref<Camera> PointerEventData::get_enterEventCamera()
{
    Ref<BaseRaycaster> module = pointerCurrentRaycast.module;
    return module.Get() == nullptr ? nullptr : module->get_eventCamera();
}
Ref<Camera> PointerEventData::get_pressEventCamera()
{
    Ref<BaseRaycaster> module = pointerPressRaycast.module;
    return module.Get() == nullptr ? nullptr : module->get_eventCamera();
}

TavrecString* PointerEventData::ToStringBody()
{
    Vector2 at = position;
    Vector2 moved = delta;
    // One decimal is kept: a position of (12.34, 5) prints as (12.3, 5.0).
    return corlib::Concat(u"<b>Position</b>: "_managed, FormatSingles("({0:F1}, {1:F1})", at.x, at.y), u"\n<b>delta</b>: "_managed, FormatSingles("({0:F1}, {1:F1})", moved.x, moved.y),
                          u"\n<b>eligibleForClick</b>: "_managed, bool(eligibleForClick), u"\n<b>pointerEnter</b>: "_managed,
                          Ref<GameObject>(pointerEnter), u"\n<b>pointerPress</b>: "_managed, m_PointerPress,
                          u"\n<b>lastPointerPress</b>: "_managed, m_LastPress, u"\n<b>pointerDrag</b>: "_managed,
                          Ref<GameObject>(pointerDrag), u"\n<b>Use Drag Threshold</b>: "_managed, bool(useDragThreshold),
                          u"\n"_managed);
}
}
