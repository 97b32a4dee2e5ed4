/*
 * Bodies of the scripts that the event tests attach to objects: handlers that record what reaches
 * them, raycasters with prepared hits and input modules steered by flags. The handlers append
 * "label:event" to one global log, so a test can compare the order of calls across several
 * objects. Click counts and move directions go to separate global lists. These globals outlive a
 * single test, so a test has to empty the ones it reads. Optional fields make a script misbehave
 * on purpose, for example throw, select again or destroy a raycaster in the middle of a raycast.
 */
#include "tests/UIToolkit/EventTestScripts.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

namespace uitest
{
std::vector<std::string> g_EventLog;
std::vector<int> g_ClickCounts;
std::vector<int> g_MoveDirections;

using namespace ovrinengine::eventsystems;
namespace engine = ovrinengine;

// The order matters: the entry is written first, then a recorder may be added, and the throw comes
// last. A failing handler therefore still shows in the log.
void EventRecorder::Record(StringRef eventName, Ref<BaseEventData> eventData)
{
    (void)eventData;
    g_EventLog.push_back(tavrec::vm::String::ToUtf8(label.Get()) + ":" + tavrec::vm::String::ToUtf8(eventName.Get()));
    if (addRecorderOnEvent)
    {
        // Added to the object that is receiving the event, while its dispatch is still running.
        auto added = engine::ComponentAs<EventRecorder>(Ref<engine::GameObject>(get_gameObject())
                                                            ->AddComponent(engine::TypeObjectOf<EventRecorder>())
                                                            .Get());
        added->label = u"added"_managed;
    }
    if (throwOnEvent)
        tavrec::vm::Exception::Throw(tavrec::vm::New<engine::OvrinException>(u"handler failed"_managed).Get());
}

void EventRecorder::OnPointerEnterBody(Ref<PointerEventData> eventData) { Record(u"enter"_managed, eventData); }
void EventRecorder::OnPointerExitBody(Ref<PointerEventData> eventData) { Record(u"exit"_managed, eventData); }
void EventRecorder::OnPointerDownBody(Ref<PointerEventData> eventData) { Record(u"down"_managed, eventData); }
void EventRecorder::OnPointerUpBody(Ref<PointerEventData> eventData) { Record(u"up"_managed, eventData); }
void EventRecorder::OnPointerClickBody(Ref<PointerEventData> eventData)
{
    // Stored before Record, so the count is kept even when Record throws.
    g_ClickCounts.push_back(eventData->clickCount);
    Record(u"click"_managed, eventData);
}
void EventRecorder::OnSelectBody(Ref<BaseEventData> eventData)
{
    // The entry tells a null record from a real one, so a test can see that null was passed
    // through to the handler.
    Record(eventData.Get() == nullptr ? u"select(null)"_managed : u"select"_managed, eventData);
    // Runs after the entry is written, so "select" comes before anything the nested selection
    // logs. It goes through the current event system, which must exist at this point.
    if (selectOnSelect.Get() != nullptr)
        EventSystem::get_current()->SetSelectedGameObject(selectOnSelect);
}
void EventRecorder::OnDeselectBody(Ref<BaseEventData> eventData) { Record(u"deselect"_managed, eventData); }
void EventRecorder::OnMoveBody(Ref<AxisEventData> eventData)
{
    g_MoveDirections.push_back(static_cast<int>(eventData->get_moveDir()));
    Record(u"move"_managed, eventData);
}
void EventRecorder::OnSubmitBody(Ref<BaseEventData> eventData) { Record(u"submit"_managed, eventData); }

namespace
{
// Works on the label alone and neither throws nor adds components, unlike EventRecorder::Record.
void LogDragEvent(DragRecorder* recorder, const char* eventName)
{
    g_EventLog.push_back(tavrec::vm::String::ToUtf8(recorder->label.Get()) + ":" + eventName);
}
}

void DragRecorder::OnInitializePotentialDragBody(Ref<PointerEventData> eventData)
{
    LogDragEvent(this, "potentialdrag");
    // Changes the record of the sender, which the sender can read back once the handler has
    // returned.
    if (dragAtOnce)
        eventData->useDragThreshold = false;
}
void DragRecorder::OnBeginDragBody(Ref<PointerEventData>) { LogDragEvent(this, "begindrag"); }
void DragRecorder::OnDragBody(Ref<PointerEventData>) { LogDragEvent(this, "drag"); }
void DragRecorder::OnEndDragBody(Ref<PointerEventData>) { LogDragEvent(this, "enddrag"); }
void DragRecorder::OnDropBody(Ref<PointerEventData>) { LogDragEvent(this, "drop"); }
void DragRecorder::OnScrollBody(Ref<PointerEventData>) { LogDragEvent(this, "scroll"); }
void DragRecorder::OnUpdateSelectedBody(Ref<BaseEventData> eventData)
{
    LogDragEvent(this, "update");
    // Marks the shared record as used, which whoever sent the event can check afterwards.
    if (useUpdate)
        eventData->Use();
}
void DragRecorder::OnCancelBody(Ref<BaseEventData>) { LogDragEvent(this, "cancel"); }

// Divides the screen into columns 100 units wide, one for each target, and ignores y. With three
// targets, x = 250 gives column 2, while x = 300 is already outside.
void ColumnRaycaster::RaycastBody(Ref<PointerEventData> eventData, tavrec::vm::ListOf<RaycastResult> resultAppendList)
{
    const float x = engine::Vector2(eventData->position).x;
    // Written as negated comparisons so that a NaN position is turned away too; it would otherwise
    // reach the conversion to an index.
    if (targets.Get() == nullptr || !(x >= 0) || !(x < 100.0f * static_cast<float>(targets->Length())))
        return;
    Ref<engine::GameObject> target = targets->Get(static_cast<int32_t>(x / 100.0f));
    // A column may be empty or its object destroyed; either way there is no hit.
    if (!engine::Object::op_Implicit(target))
        return;
    RaycastResult hit{};
    hit.set_gameObject(target);
    hit.module = this;
    // The length of the list before the append, so hits of raycasters asked earlier count as well
    // and the index is unique within the list.
    hit.index = static_cast<float>(resultAppendList->Count());
    resultAppendList->Add(hit);
}
Ref<engine::Camera> ColumnRaycaster::get_eventCameraBody() { return nullptr; }

void FixedRaycaster::RaycastBody(Ref<PointerEventData>, tavrec::vm::ListOf<RaycastResult> resultAppendList)
{
    // Without depths there are no hits. The loop is bounded by the depths alone, so the distances
    // must be at least as long.
    for (int32_t i = 0; depths.Get() != nullptr && i < depths->Length(); ++i)
    {
        RaycastResult hit{};
        hit.set_gameObject(hitObject);
        hit.module = this;
        hit.depth = depths->Get(i);
        hit.distance = distances->Get(i);
        hit.index = static_cast<float>(resultAppendList->Count());
        hit.sortingLayer = sortingLayer;
        hit.sortingOrder = sortingOrder;
        resultAppendList->Add(hit);
    }
    // Comes after the hits are appended, so the list can already hold hits of the raycaster that
    // is destroyed here.
    if (destroyInRaycast.Get() != nullptr)
        engine::Object::DestroyImmediate(destroyInRaycast);
}
// Null unless a test sets a camera.
Ref<engine::Camera> FixedRaycaster::get_eventCameraBody() { return camera; }
int32_t FixedRaycaster::get_sortOrderPriorityBody() { return sortOrder; }
int32_t FixedRaycaster::get_renderOrderPriorityBody() { return renderOrder; }

void FakedTouchModule::ProcessBody() { FakeTouches(); }

void ScriptedInputModule::ProcessBody()
{
    // Counted as well as logged, so a test can check the number of calls without emptying the
    // shared log.
    ++processes;
    g_EventLog.push_back(tavrec::vm::String::ToUtf8(label.Get()) + ":process");
}
// This answer and the next come straight from fields, so a test can change them between two frames
// and steer which module is chosen.
bool ScriptedInputModule::IsModuleSupportedBody() { return supported; }
bool ScriptedInputModule::ShouldActivateModuleBody() { return wantsActivation; }
void ScriptedInputModule::ActivateModuleBody() { ++activations; }
void ScriptedInputModule::DeactivateModuleBody() { ++deactivations; }
void ScriptedInputModule::UpdateModuleBody() { ++updates; }

void TriggerListener::OnEvent(Ref<BaseEventData>)
{
    // The record is ignored and the entry is the bare label, without an event name.
    g_EventLog.push_back(tavrec::vm::String::ToUtf8(label.Get()));
}
}
