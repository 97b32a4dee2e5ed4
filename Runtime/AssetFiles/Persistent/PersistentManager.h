#pragma once
// The owner of every serialized file the player reads, as far as the object layer calls it: it
// loads objects that are referenced but not in memory and forgets destroyed persistent objects.
// With no serialized files opened yet, no instance ID belongs to a file.

#include "Runtime/ObjectModel/BaseClasses/TemporaryShims.h"

class Object;

class PersistentManager
{
public:
    // The constructor makes the new instance the global one and lowers the fresh-ID counter.
    PersistentManager();
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // When the ID has no live object, or its object is persistent: forgets the ID's file identity
    // (mode 1 also releases its entry in its file's table) and clears the persistent bit.
    void ForgetObject(int instanceID, int mode);
    // The loaded object of the ID, else the object read from its file; null when no open file has it.
    Object* ReadObject(int instanceID);
    // The loading-path form of ReadObject, used off the main thread.
    Object* LoadObjectByInstanceID(int instanceID);
    // Whether the ID is loaded or can be loaded from an open file.
    bool IsObjectAvailable(int instanceID);

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

private:
    Mutex m_Mutex;
};

// Made once by player start-up, before any file is used; destroyed at shutdown.
void CreatePersistentManager();
void DestroyPersistentManager();
// The global instance; null before CreatePersistentManager and after DestroyPersistentManager.
PersistentManager* GetPersistentManager();
