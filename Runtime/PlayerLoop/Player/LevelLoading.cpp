#include "Runtime/PlayerLoop/Player/LevelLoading.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

Object* InstanceIDToObjectOrLoad(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::FindByInstanceIDUnlocked(instanceID);
    return object != nullptr ? object : LoadPersistentObject(instanceID);
}
