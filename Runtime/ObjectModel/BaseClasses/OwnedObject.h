#pragma once
// Pointers to engine objects kept across steps that may destroy them. Anything that destroys live
// objects may take one first: a script's DestroyImmediate (on its own mesh, or on what it found
// among all objects, hidden ones included), a sweep of every live object. The pointer is kept
// beside the instance ID and handed out only while the ID still names it. Main thread.
//
// LiveObjectPointer<T> refers to an object someone else owns (a mesh drawn this frame).
// OwnedObject<T> owns one its holder made for itself (a text mesh's hidden mesh, a renderer's
// scaled copy) and deletes it with itself; held by pointer, the object stays reachable from its
// owner for a heap-walking leak check, which cannot see into the instance-ID map.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include <cstdint>

template <class T>
class LiveObjectPointer
{
public:
    LiveObjectPointer() = default;
    explicit LiveObjectPointer(T* object) { Set(object); }

    // The object while it lives, else null.
    T* Get() const
    {
        if (m_Object == nullptr || Object::FindByInstanceIDUnlocked(m_InstanceID) != m_Object)
            return nullptr;
        return m_Object;
    }
    void Set(T* object)
    {
        m_Object = object;
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
    }
    // Whether an object was set and has been destroyed since.
    bool IsLost() const { return m_Object != nullptr && Get() == nullptr; }

private:
    T* m_Object = nullptr;
    int32_t m_InstanceID = 0;
};

template <class T>
class OwnedObject
{
public:
    OwnedObject() = default;
    ~OwnedObject() { Destroy(); }
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;

    // The object while it lives, else null.
    T* Get() const { return m_Held.Get(); }
    // Holds the object, deleting the one held before if that still lives.
    void Reset(T* object)
    {
        Destroy();
        m_Held.Set(object);
    }
    // Deletes the object if it still lives; holds none after. The hold is dropped first, as the
    // deletion may run code that asks the owner again.
    void Destroy()
    {
        T* object = m_Held.Get();
        m_Held.Set(nullptr);
        if (object != nullptr)
            Object::DeleteObject(object);
    }

private:
    LiveObjectPointer<T> m_Held;
};
