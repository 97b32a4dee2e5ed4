#pragma once
// ExecuteEvents's generic operations (ExecuteEventsMembers.inl): one template per operation,
// instantiated for each handler interface and record type its callers name.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Application/Debug.tav.h"
#include "Managed/UI/EventSystems/EventData.tav.h"
#include "Managed/UI/EventSystems/ExecuteEvents.tav.h"
#include "Managed/UI/Layout/PooledComponents.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "libtavrec/vm/Exception.h"

namespace ovrinengine::eventsystems
{
namespace executeevents_detail
{
// "Invalid type: <actual> passed to event expecting <expected>", each type with its namespace.
[[noreturn]] void ThrowInvalidType(TavrecObjectHeader* data, TavrecClass* expected);

// A handler list from the pool, given back (emptied) however the scope ends. Only ever a local:
// the collector scans the stack that holds it.
struct PooledHandlers
{
    PooledHandlers(ui::ObjectPool<tavrec::vm::ListOf<IEventSystemHandler>>* pool)
        : pool(pool), list(pool->Get())
    {
    }
    ~PooledHandlers() { pool->Release(list); }
    ui::ObjectPool<tavrec::vm::ListOf<IEventSystemHandler>>* pool; // managed-pointer-lint: allowed (a stack-only scope)
    tavrec::vm::ListOf<IEventSystemHandler> list;                   // managed-pointer-lint: allowed (a stack-only scope)
};
}

namespace executeevents_detail
{
// A component that is no behaviour always receives; a behaviour only while enabled and active.
inline bool IsLiveReceiver(Component* component)
{
    Ref<Behaviour> behaviour = tavrec::vm::As<Behaviour>(reinterpret_cast<TavrecObjectHeader*>(component));
    return behaviour.Get() == nullptr || (behaviour->get_enabled() && behaviour->get_isActiveAndEnabled());
}
}

template <class T>
bool ExecuteEvents::ShouldSendToComponent(Component* component)
{
    return tavrec::vm::As<T>(reinterpret_cast<TavrecObjectHeader*>(component)).Get() != nullptr && executeevents_detail::IsLiveReceiver(component);
}

template <class T>
void ExecuteEvents::GetEventList(GameObject* go, tavrec::vm::corlib::List<tavrec::vm::Ref<IEventSystemHandler>>* results)
{
    if (results == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument("results", "Results array is null"));
    if (!Object::op_Implicit(go) || !go->get_activeInHierarchy())
        return;
    ui::PooledComponents<Component> components(Ref<Transform>(go->get_transform()).Get());
    for (int32_t i = 0; i < components.Count(); ++i)
    {
        Ref<Component> component = components.list->Get(i);
        // One class test per component: the handler reference converts to its base interface as it is.
        Ref<T> handler = tavrec::vm::As<T>(reinterpret_cast<TavrecObjectHeader*>(component.Get()));
        if (handler.Get() != nullptr && executeevents_detail::IsLiveReceiver(component.Get()))
            results->Add(Ref<IEventSystemHandler>(handler));
    }
}

template <class T>
bool ExecuteEvents::Execute(GameObject* target, BaseEventData* eventData, EventFunction<tavrec::vm::Ref<T>>* functor)
{
    // The receivers are fixed here: a handler that adds or removes components changes nothing now.
    executeevents_detail::PooledHandlers handlers(s_HandlerListPool);
    GetEventList<T>(target, handlers.list.Get());
    const int32_t count = handlers.list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        try
        {
            // GetEventList<T> put only T's there; an interface reference is the object's address.
            Ref<T> handler(reinterpret_cast<T*>(handlers.list->Get(i).Get()));
            if (functor == nullptr)
                tavrec::vm::Exception::ThrowNullReference();
            functor->Invoke(handler, eventData);
        }
        catch (const TavrecExceptionWrapper& error)
        {
            Debug::LogException(error.GetException());
        }
    }
    return count > 0;
}

template <class T>
tavrec::vm::Ref<GameObject> ExecuteEvents::ExecuteHierarchy(GameObject* root, BaseEventData* eventData,
                                                            EventFunction<tavrec::vm::Ref<T>>* callbackFunction)
{
    GetEventChain(root, s_InternalTransformList);
    // The shared list: a nested hierarchy dispatch refills it and this walk goes on over the new chain.
    for (int32_t i = 0; i < s_InternalTransformList->Count(); ++i)
    {
        Ref<GameObject> go = Ref<Transform>(s_InternalTransformList->Get(i))->get_gameObject();
        if (Execute<T>(go.Get(), eventData, callbackFunction))
            return go;
    }
    return nullptr;
}

template <class T>
bool ExecuteEvents::CanHandleEvent(GameObject* go)
{
    executeevents_detail::PooledHandlers handlers(s_HandlerListPool);
    GetEventList<T>(go, handlers.list.Get());
    return handlers.list->Count() != 0;
}

template <class T>
tavrec::vm::Ref<GameObject> ExecuteEvents::GetEventHandler(GameObject* root)
{
    if (!Object::op_Implicit(root))
        return nullptr;
    for (Ref<Transform> t = root->get_transform(); Object::op_Implicit(t); t = t->get_parent())
    {
        Ref<GameObject> go = t->get_gameObject();
        if (CanHandleEvent<T>(go.Get()))
            return go;
    }
    return nullptr;
}

template <class R>
tavrec::vm::Ref<R> ExecuteEvents::ValidateEventData(BaseEventData* data)
{
    tavrec::vm::ObjectRef object = reinterpret_cast<TavrecObjectHeader*>(data);
    // The record of exactly the type asked for, as every input module sends it, needs no class walk.
    if (object.Get() != nullptr && object->klass == tavrec::vm::ClassOf<R>())
        return reinterpret_cast<R*>(data);
    Ref<R> typed = tavrec::vm::As<R>(object.Get());
    if (typed.Get() != nullptr)
        return typed;
    if (data == nullptr)
        tavrec::vm::Exception::ThrowNullReference();
    executeevents_detail::ThrowInvalidType(object.Get(), tavrec::vm::ClassOf<R>());
}
}
