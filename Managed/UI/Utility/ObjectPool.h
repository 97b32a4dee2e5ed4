/*
 * Keeps released elements in a stack and hands the last released one out again, creating a new one
 * when the stack is empty. Get and Release share that stack, and the created count minus its
 * length gives the elements in use. The stack itself is made by the first Release, so a count
 * taken before that has to allow for null.
 */
#pragma once
// ObjectPool<T>'s bodies (ObjectPool.tav): templates, compiled for each instance.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Application/Debug.tav.h"
#include "Managed/UI/Utility/ObjectPool.tav.h"

#include <utility>

namespace ovrinengine::ui
{
template <class T>
void ObjectPool<T>::SetActions(tavrec::vm::Ref<events::OvrinAction1<T>> actionOnGet, tavrec::vm::Ref<events::OvrinAction1<T>> actionOnRelease)
{
    m_ActionOnGet = actionOnGet;
    m_ActionOnRelease = actionOnRelease;
}

template <class T>
int32_t ObjectPool<T>::get_countAll()
{
    return m_CountAll;
}

template <class T>
int32_t ObjectPool<T>::get_countInactive()
{
    return m_Stack.Get() == nullptr ? 0 : m_Stack->Count();
}

template <class T>
int32_t ObjectPool<T>::get_countActive()
{
    // Three created with one waiting in the stack gives 3 - 1 = 2 in use.
    return m_CountAll - get_countInactive();
}

template <class T>
T ObjectPool<T>::Get()
{
    T element{};
    if (get_countInactive() == 0)
    {
        element = tavrec::vm::New<std::remove_pointer_t<decltype(std::declval<T>().Get())>>();
        ++m_CountAll;
    }
    else
    {
        int32_t top = m_Stack->Count() - 1;
        element = m_Stack->Get(top);
        m_Stack->RemoveAt(top);
    }
    if (m_ActionOnGet.Get() != nullptr)
        m_ActionOnGet->Invoke(element);
    return element;
}

template <class T>
void ObjectPool<T>::Release(T element)
{
    if (m_Stack.Get() == nullptr)
        m_Stack = tavrec::vm::New<tavrec::vm::corlib::List<T>>();
    int32_t count = m_Stack->Count();
    if (count > 0 && m_Stack->Get(count - 1).Get() == element.Get())
    {
        // Pushed again, the one element would be handed to two callers.
        Debug::LogError(u"Internal error. Trying to destroy object that is already released to pool."_managed);
        return;
    }
    // Runs before the push, so a Get made inside the action cannot hand out this element.
    if (m_ActionOnRelease.Get() != nullptr)
        m_ActionOnRelease->Invoke(element);
    m_Stack->Add(element);
}
}
