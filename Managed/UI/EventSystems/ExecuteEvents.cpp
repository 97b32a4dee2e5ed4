/*
 * Supplies the non-template half of event dispatch: for each handler interface, a body that checks
 * the event record and calls the interface's one method, and a shared delegate bound to that body
 * once by StaticCtorBody. A dispatch gathers receivers into a pooled list, then invokes the
 * delegate for each, which lands in ExecuteBody. Bubbling dispatch first fills the shared
 * transform list through GetEventChainBody. One macro table drives bodies, getters and bindings,
 * so a row added there reaches all three.
 */
#include "Managed/UI/EventSystems/ExecuteEvents.h"

#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/api/RuntimeApi.h"

#include <string>

namespace ovrinengine::eventsystems
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

namespace executeevents_detail
{
namespace
{
// A class outside any namespace gives its bare name, without a leading dot; class C in namespace
// A.B gives "A.B.C".
std::string FullNameOfClass(const TavrecClass* klass)
{
    std::string nameSpace = tavrec::api::ClassNamespace(klass);
    return nameSpace.empty() ? tavrec::api::ClassName(klass) : nameSpace + "." + tavrec::api::ClassName(klass);
}
}

// Data must not be null, because its class is read for the message; ValidateEventData throws a
// null reference before it gets here with one. Thrown during a dispatch, the exception is caught
// and logged by Execute, which goes on to the next receiver.
void ThrowInvalidType(TavrecObjectHeader* data, TavrecClass* expected)
{
    const std::string message = "Invalid type: " + FullNameOfClass(tavrec::api::ObjectClass(data)) +
                                " passed to event expecting " + FullNameOfClass(expected);
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(nullptr, message.c_str()));
}
}

// Each callback is bound to the static handler function of its interface.
#define OVRIN_EXECUTE_EVENTS_CALLBACKS(X)                                                                        \
    X(IPointerEnterHandler, s_PointerEnterHandler, pointerEnterHandler, OnPointerEnter, PointerEventData)        \
    X(IPointerExitHandler, s_PointerExitHandler, pointerExitHandler, OnPointerExit, PointerEventData)            \
    X(IPointerDownHandler, s_PointerDownHandler, pointerDownHandler, OnPointerDown, PointerEventData)            \
    X(IPointerUpHandler, s_PointerUpHandler, pointerUpHandler, OnPointerUp, PointerEventData)                    \
    X(IPointerClickHandler, s_PointerClickHandler, pointerClickHandler, OnPointerClick, PointerEventData)        \
    X(IInitializePotentialDragHandler, s_InitializePotentialDragHandler, initializePotentialDrag,                \
      OnInitializePotentialDrag, PointerEventData)                                                               \
    X(IBeginDragHandler, s_BeginDragHandler, beginDragHandler, OnBeginDrag, PointerEventData)                    \
    X(IDragHandler, s_DragHandler, dragHandler, OnDrag, PointerEventData)                                        \
    X(IEndDragHandler, s_EndDragHandler, endDragHandler, OnEndDrag, PointerEventData)                            \
    X(IDropHandler, s_DropHandler, dropHandler, OnDrop, PointerEventData)                                        \
    X(IScrollHandler, s_ScrollHandler, scrollHandler, OnScroll, PointerEventData)                                \
    X(IUpdateSelectedHandler, s_UpdateSelectedHandler, updateSelectedHandler, OnUpdateSelected, BaseEventData)   \
    X(ISelectHandler, s_SelectHandler, selectHandler, OnSelect, BaseEventData)                                   \
    X(IDeselectHandler, s_DeselectHandler, deselectHandler, OnDeselect, BaseEventData)                           \
    X(IMoveHandler, s_MoveHandler, moveHandler, OnMove, AxisEventData)                                           \
    X(ISubmitHandler, s_SubmitHandler, submitHandler, OnSubmit, BaseEventData)                                   \
    X(ICancelHandler, s_CancelHandler, cancelHandler, OnCancel, BaseEventData)

namespace
{
// A plain record goes through untested (null included); the others are tested before the handler is.
template <class R> Ref<R> RecordForHandler(BaseEventData* eventData)
{
    // Chosen at compile time, so the typed branch is never instantiated for BaseEventData itself.
    if constexpr (std::is_same_v<R, BaseEventData>)
        return eventData;
    else
        return ExecuteEvents::ValidateEventData<R>(eventData);
}
}

// The record is converted before the handler is touched, so a record of the wrong type is reported
// even when the handler is null. The getter hands out the shared delegate rather than building one
// per call.
#define OVRIN_EXECUTE_EVENTS_BODY(Interface, field, property, operation, Record)                   \
    void ExecuteEvents::ExecuteBody(Ref<Interface> handler, Ref<BaseEventData> eventData)            \
    {                                                                                                \
        Ref<Record> record = RecordForHandler<Record>(eventData);                                    \
        handler->operation(record);                                                                  \
    }                                                                                                \
    Ref<EventFunction<Ref<Interface>>> ExecuteEvents::get_##property() { return field; }
OVRIN_EXECUTE_EVENTS_CALLBACKS(OVRIN_EXECUTE_EVENTS_BODY)
#undef OVRIN_EXECUTE_EVENTS_BODY

void ExecuteEvents::StaticCtorBody()
{
// Execute is an overloaded name; the cast picks the overload that takes this interface, since a
// template argument needs one exact function.
#define OVRIN_EXECUTE_EVENTS_BIND(Interface, field, property, operation, Record)                                      \
    field = EventFunction<Ref<Interface>>::New<static_cast<void (*)(Ref<Interface>, Ref<BaseEventData>)>(&ExecuteEvents::Execute)>();
    OVRIN_EXECUTE_EVENTS_CALLBACKS(OVRIN_EXECUTE_EVENTS_BIND)
#undef OVRIN_EXECUTE_EVENTS_BIND
    s_HandlerListPool->SetActions(nullptr, events::OvrinAction1<ListOf<IEventSystemHandler>>::New<&ExecuteEvents::ClearHandlerList>());
    s_InternalTransformList->SetInitialCapacity(30);
}

// Lists the root's own transform first and then each ancestor, so ExecuteHierarchy tries the
// nearest object first. A label under a button under a canvas gives label, button, canvas.
void ExecuteEvents::GetEventChainBody(Ref<GameObject> root, ListOf<Transform> eventChain)
{
    // Cleared before the root is tested: a missing root must leave an empty chain, not the one of
    // the previous dispatch.
    eventChain->Clear();
    if (!Object::op_Implicit(root))
        return;
    for (Ref<Transform> t = root->get_transform(); Object::op_Implicit(t); t = t->get_parent())
        eventChain->Add(t);
}

// Bound to the handler pool in StaticCtorBody. GetEventList only appends, so a list handed out
// with old entries would send an event to receivers of an earlier dispatch.
void ExecuteEvents::ClearHandlerListBody(ListOf<IEventSystemHandler> list)
{
    list->Clear();
}
}
