#pragma once
// Persistent references: engine objects refer to each other by instance ID, never by pointers kept
// across frames. PPtr<T> holds the ID and resolves it on use, loading the object through the
// persistent manager when it is not in memory. LazyRef<T> is the one-word form that game objects,
// components and transforms hold: the live object's pointer once resolved, the instance ID until then.
// Both are object references to the transfers ("PPtr<T>" with m_FileID and m_PathID).

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include <cstdint>
#include <string>

// The live object of the ID, else the one the persistent manager loads for it; null for 0 and for
// IDs neither live nor loadable (a destroyed run-time object never reaches the persistent manager).
Object* ResolveInstanceID(int32_t instanceID);

// The object as T; null when it is of another class. A reference read from data may name an object
// of any class, so the class is tested before the pointer is used as T.
template <class T>
T* ResolveInstanceIDAs(int32_t instanceID)
{
    return ObjectCast<T>(ResolveInstanceID(instanceID));
}

template <class T>
class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    static std::string GetTypeString() { return std::string("PPtr<") + T::GetClassStringStatic() + ">"; }
    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The referenced object (loaded when needed), or null.
    T* Resolve() const { return ResolveInstanceIDAs<T>(m_InstanceID); }
    T* operator->() const { return Resolve(); }
    operator T*() const { return Resolve(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};

template <class T>
class LazyRef
{
public:
    LazyRef() = default;
    LazyRef(T* object) : m_Word(reinterpret_cast<uintptr_t>(object)) {}

    static std::string GetTypeString() { return PPtr<T>::GetTypeString(); }

    // The object, resolved on first use and kept; null for none. An ID that cannot be resolved stays
    // stored, so a later use tries again.
    T* Get() const
    {
        if (IsResolved())
            return reinterpret_cast<T*>(m_Word);
        T* object = ResolveInstanceIDAs<T>(StoredInstanceID());
        if (object != nullptr)
            m_Word = reinterpret_cast<uintptr_t>(object);
        return object;
    }
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }
    void Set(T* object) { m_Word = reinterpret_cast<uintptr_t>(object); }

    // The stored ID when unresolved, the object's ID when resolved, 0 for none; resolves nothing.
    int32_t GetInstanceID() const
    {
        if (IsResolved())
            return m_Word != 0 ? reinterpret_cast<T*>(m_Word)->GetInstanceID() : 0;
        return StoredInstanceID();
    }
    // 0 stores the null reference.
    void SetInstanceID(int32_t instanceID)
    {
        m_Word = instanceID == 0 ? 0 : (uintptr_t(uint32_t(instanceID)) << 1) | 1u;
    }
    bool IsNull() const { return m_Word == 0; }
    bool IsResolved() const { return (m_Word & 1u) == 0; }
    // The pointer when resolved, else null; loads nothing.
    T* GetIfResolved() const { return IsResolved() ? reinterpret_cast<T*>(m_Word) : nullptr; }

private:
    // The ID is shifted above the mark bit, so odd IDs survive too.
    int32_t StoredInstanceID() const { return int32_t(uint32_t(m_Word >> 1)); }

    mutable uintptr_t m_Word = 0;
};
