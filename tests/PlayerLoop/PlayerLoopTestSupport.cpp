#include "tests/PlayerLoop/PlayerLoopTestSupport.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <vector>

namespace ovrintest
{
void StartPlayerLoopEngine()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
}

void DestroyAllGameManagers()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfClassID(GameManager::kClassID, &managers, false);
    for (Object* manager : managers)
        Object::DeleteObject(manager);
}
}
