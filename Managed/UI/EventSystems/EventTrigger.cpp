/*
 * Turns the UI event callbacks into lookups in a configurable list: each callback passes its event
 * type to Execute, which invokes the matching entries with the same event data.
 */
#include "Managed/UI/EventSystems/EventTrigger.tav.h"

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/UI/EventSystems/EventData.h"

namespace ovrinengine::eventsystems
{
using tavrec::vm::Ref;

void EventTrigger::TriggerEvent::CtorBody() {}

// Several entries may share a type; they all run, in list order. A missing list means nothing to
// do, and an entry without a callback is skipped.
void EventTrigger::Execute(EventTriggerType id, Ref<BaseEventData> eventData)
{
    // Held locally, so a listener that assigns a new list to delegates does not redirect the walk
    // in progress.
    Ref<tavrec::vm::corlib::List<Ref<Entry>>> entries = delegates;
    if (entries.Get() == nullptr)
        return;
    // The count is read once: entries appended by a listener wait for the next event, and removed
    // ones make the walk fail with the list's own error (logged by the dispatcher).
    const int32_t count = entries->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Entry> entry = entries->Get(i);
        if (entry->eventID == id && entry->callback.Get() != nullptr)
            Ref<TriggerEvent>(entry->callback)->Invoke(eventData);
    }
}

// Defines one callback per use. The OnDrop line below becomes OnDropBody, taking PointerEventData
// and calling Execute with EventTriggerType::Drop. The record type must match the callback's
// declaration, and the last argument must name an EventTriggerType value.
#define OVRIN_EVENT_TRIGGER_FORWARD(operation, Record, type) \
    void EventTrigger::operation##Body(Ref<Record> eventData) { Execute(EventTriggerType::type, eventData); }
OVRIN_EVENT_TRIGGER_FORWARD(OnPointerEnter, PointerEventData, PointerEnter)
OVRIN_EVENT_TRIGGER_FORWARD(OnPointerExit, PointerEventData, PointerExit)
OVRIN_EVENT_TRIGGER_FORWARD(OnDrag, PointerEventData, Drag)
OVRIN_EVENT_TRIGGER_FORWARD(OnDrop, PointerEventData, Drop)
OVRIN_EVENT_TRIGGER_FORWARD(OnPointerDown, PointerEventData, PointerDown)
OVRIN_EVENT_TRIGGER_FORWARD(OnPointerUp, PointerEventData, PointerUp)
OVRIN_EVENT_TRIGGER_FORWARD(OnPointerClick, PointerEventData, PointerClick)
OVRIN_EVENT_TRIGGER_FORWARD(OnSelect, BaseEventData, Select)
OVRIN_EVENT_TRIGGER_FORWARD(OnDeselect, BaseEventData, Deselect)
OVRIN_EVENT_TRIGGER_FORWARD(OnScroll, PointerEventData, Scroll)
OVRIN_EVENT_TRIGGER_FORWARD(OnMove, AxisEventData, Move)
OVRIN_EVENT_TRIGGER_FORWARD(OnUpdateSelected, BaseEventData, UpdateSelected)
OVRIN_EVENT_TRIGGER_FORWARD(OnInitializePotentialDrag, PointerEventData, InitializePotentialDrag)
OVRIN_EVENT_TRIGGER_FORWARD(OnBeginDrag, PointerEventData, BeginDrag)
OVRIN_EVENT_TRIGGER_FORWARD(OnEndDrag, PointerEventData, EndDrag)
OVRIN_EVENT_TRIGGER_FORWARD(OnSubmit, BaseEventData, Submit)
OVRIN_EVENT_TRIGGER_FORWARD(OnCancel, BaseEventData, Cancel)
#undef OVRIN_EVENT_TRIGGER_FORWARD
}
