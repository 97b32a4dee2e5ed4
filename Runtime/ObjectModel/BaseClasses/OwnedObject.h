#pragma once
// OwnedObject<T>: an engine object that one owner made for itself and deletes with itself (a text
// mesh's hidden mesh, a renderer's scaled copy, a terrain's base-map material). Anything that
// destroys live objects may still take it first: a script's DestroyImmediate on what it found
// among all objects, a sweep of every live object. The pointer is kept beside the instance ID and
// handed out only while the ID still names it, so the owner neither uses nor deletes a freed
// object; held by pointer, the object stays reachable from its owner for a heap-walking leak check,
// which cannot see into the instance-ID map. Main thread.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include <cstdint>

template <class T>
class OwnedObject
{
public:
    OwnedObject() = default;
    ~OwnedObject() { Destroy(); }
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;

    // The object while it lives, else null.
    T* Get() const
    {
        if (m_Object == nullptr || Object::FindByInstanceIDUnlocked(m_InstanceID) != m_Object)
            return nullptr;
        return m_Object;
    }
    // Holds the object, deleting the one held before if that still lives.
    void Reset(T* object)
    {
        Destroy();
        m_Object = object;
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
    }
    // Deletes the object if it still lives; holds none after. The hold is dropped first, as the
    // deletion may run code that asks the owner again.
    void Destroy()
    {
        T* object = Get();
        m_Object = nullptr;
        m_InstanceID = 0;
        if (object != nullptr)
            Object::DeleteObject(object);
    }

private:
    T* m_Object = nullptr;
    int32_t m_InstanceID = 0;
};
