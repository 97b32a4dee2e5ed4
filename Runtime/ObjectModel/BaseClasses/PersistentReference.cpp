/*
 * Looks among the live objects first, so only a miss reaches the persistent manager.
 */
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

Object* ResolveInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::FindByInstanceIDUnlocked(instanceID);
    return object != nullptr ? object : LoadPersistentObject(instanceID);
}
