#include "Runtime/AssetFiles/Persistent/PersistentManager.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

static PersistentManager* s_PersistentManager = nullptr;

PersistentManager::PersistentManager()
{
    s_PersistentManager = this;
    Object::EnsureInstanceIDCounterBelow();
}

PersistentManager::~PersistentManager()
{
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
}

void PersistentManager::ForgetObject(int instanceID, int /*mode*/)
{
    Object* object = Object::FindByInstanceIDUnlocked(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    MutexLock lock(m_Mutex);
    if (object != nullptr)
        object->SetPersistentFlag(false);
}

Object* PersistentManager::ReadObject(int instanceID)
{
    MutexLock lock(m_Mutex);
    return Object::FindByInstanceIDUnlocked(instanceID);
}

Object* PersistentManager::LoadObjectByInstanceID(int instanceID)
{
    MutexLock lock(m_Mutex);
    return Object::FindByInstanceIDLocked(instanceID);
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    return Object::FindByInstanceIDUnlocked(instanceID) != nullptr;
}

void CreatePersistentManager()
{
    if (s_PersistentManager == nullptr)
        new PersistentManager();
}

void DestroyPersistentManager()
{
    delete s_PersistentManager;
}

PersistentManager* GetPersistentManager()
{
    return s_PersistentManager;
}
