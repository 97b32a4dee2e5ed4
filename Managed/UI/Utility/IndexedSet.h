/*
 * Keeps unique items in a list for access by index, beside a dictionary that maps each item to its
 * index, so that finding one needs no search. Every change to the list must be repeated in the
 * dictionary. Both are created together by the first Add, so a null list means an empty set.
 * Removal does not keep the order.
 */
#pragma once
// IndexedSet<T>'s bodies (IndexedSet.tav): templates, compiled for each instance.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/UI/Utility/IndexedSet.tav.h"
#include "Managed/UI/Utility/ListSort.h"

namespace ovrinengine::ui::collections
{
template <class T>
void IndexedSet<T>::Add(T item)
{
    if (m_List.Get() == nullptr)
    {
        m_List = tavrec::vm::New<tavrec::vm::corlib::List<T>>();
        m_Dictionary = tavrec::vm::New<tavrec::vm::corlib::Dictionary<T, int32_t>>();
    }
    // A duplicate is ignored and the item keeps its first index.
    if (m_Dictionary->ContainsKey(item))
        return;
    m_List->Add(item);
    m_Dictionary->Set(item, m_List->Count() - 1);
}

template <class T>
bool IndexedSet<T>::Remove(T item)
{
    int32_t index = IndexOf(item);
    if (index < 0)
        return false;
    RemoveAt(index);
    return true;
}

template <class T>
bool IndexedSet<T>::Contains(T item)
{
    return m_Dictionary.Get() != nullptr && m_Dictionary->ContainsKey(item);
}

template <class T>
int32_t IndexedSet<T>::IndexOf(T item)
{
    int32_t index = -1;
    return m_Dictionary.Get() != nullptr && m_Dictionary->TryGetValue(item, &index) ? index : -1;
}

// Fills the gap with the last item instead of shifting the rest. Removing index 1 from A, B, C, D
// moves D there and leaves A, D, C, with D now mapped to 1.
template <class T>
void IndexedSet<T>::RemoveAt(int32_t index)
{
    if (m_List.Get() == nullptr)
        tavrec::vm::corlib::ThrowArgumentOutOfRange();
    T removed = m_List->Get(index);
    m_Dictionary->Remove(removed);
    int32_t last = m_List->Count() - 1;
    if (index != last)
    {
        T moved = m_List->Get(last);
        m_List->Set(index, moved);
        m_Dictionary->Set(moved, index);
    }
    m_List->RemoveAt(last);
}

template <class T>
T IndexedSet<T>::get_Item(int32_t index)
{
    if (m_List.Get() == nullptr)
        tavrec::vm::corlib::ThrowArgumentOutOfRange();
    return m_List->Get(index);
}

template <class T>
void IndexedSet<T>::set_Item(int32_t index, T value)
{
    if (m_List.Get() == nullptr)
        tavrec::vm::corlib::ThrowArgumentOutOfRange();
    T previous = m_List->Get(index);
    // The old key goes before the new one is set, so writing the same item back leaves it mapped.
    m_Dictionary->Remove(previous);
    m_List->Set(index, value);
    m_Dictionary->Set(value, index);
}

template <class T>
int32_t IndexedSet<T>::get_Count()
{
    return m_List.Get() == nullptr ? 0 : m_List->Count();
}

template <class T>
bool IndexedSet<T>::get_IsReadOnly()
{
    return false;
}

template <class T>
void IndexedSet<T>::Clear()
{
    if (m_List.Get() == nullptr)
        return;
    m_List->Clear();
    m_Dictionary->Clear();
}

template <class T>
void IndexedSet<T>::CopyTo(tavrec::vm::Ref<tavrec::vm::ArrayOf<T>> array, int32_t arrayIndex)
{
    int32_t count = get_Count();
    if (array.Get() == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgumentNull("array"));
    // Subtracting from the length avoids the overflow that adding the count to a large index could
    // cause.
    if (arrayIndex < 0 || array->Length() - arrayIndex < count)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument("arrayIndex", "Destination array was not long enough."));
    for (int32_t i = 0; i < count; ++i)
        array->Data()[arrayIndex + i] = m_List->Get(i);
}

template <class T>
void IndexedSet<T>::RemoveAll(tavrec::vm::Ref<tavrec::vm::corlib::Predicate<T>> match)
{
    // The index stays put after a removal, because the last item has moved into that slot and is
    // still untested.
    for (int32_t i = 0; i < get_Count();)
    {
        T item = m_List->Get(i);
        if (match->Invoke(item))
            Remove(item);
        else
            ++i;
    }
}

template <class T>
void IndexedSet<T>::Sort(tavrec::vm::Ref<tavrec::vm::corlib::Comparison<T>> sortLayoutFunction)
{
    int32_t count = get_Count();
    if (count < 2)
        return;
    // A comparison that throws leaves the elements moved: the map follows them whatever happens.
    struct Remap
    {
        IndexedSet* set;
        ~Remap()
        {
            for (int32_t i = 0; i < set->get_Count(); ++i)
                set->m_Dictionary->Set(set->m_List->Get(i), i);
        }
    } remap{this};
    // Only the list is sorted here, and the map is rebuilt when remap goes out of scope. Items
    // that compare equal may change places.
    HeapSortList(m_List.Get(), [&](T a, T b) { return sortLayoutFunction->Invoke(a, b) < 0; });
}

template <class T>
void IndexedSet<T>::Insert(int32_t, T)
{
    ThrowRandomInsertion();
}

template <class T>
tavrec::vm::Ref<tavrec::vm::corlib::IEnumerator> IndexedSet<T>::GetEnumerator()
{
    ThrowSetEnumeration();
}
}
