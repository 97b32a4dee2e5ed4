/*
 * Runs one registration function per class, ten in a row, with no state, result or condition of
 * its own.
 */
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"

#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

// Nothing here guards against a second call, which would run all ten registrations again. A class
// missing from the list gets no registration from here.
void RegisterObjectModelTypes()
{
    RegisterClassCallbacks_GameObject();
    RegisterClassCallbacks_Component();
    // This class and GlobalGameManager have no include named after them.
    RegisterClassCallbacks_LevelGameManager();
    RegisterClassCallbacks_Transform();
    RegisterClassCallbacks_GlobalGameManager();
    RegisterClassCallbacks_Behaviour();
    RegisterClassCallbacks_GameManager();
    RegisterClassCallbacks_EditorExtension();
    RegisterClassCallbacks_TagManager();
    RegisterClassCallbacks_NamedObject();
}
