// The engine's part of the benchmarks' census: the game objects of the scene and the members of
// the update lists, of which an engine not yet started has none, and every live engine object,
// counted from the engine's start (which makes its managers and built-in assets; a few more, such as
// a default material or font, are made on first use: the tolerance passes them). Objects kept out
// of the scene's saves are a pool's, bounded by its owner (the UI kit's released draw calls with
// their components and meshes), and are not counted.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "bench/Support/BenchCensus.h"

#include <vector>

namespace
{
bool KeptOutOfTheScene(const Object& object)
{
    if ((object.GetHideFlags() & kDontSave) != 0)
        return true;
    const GameObject* holder = object.IsDerivedFrom<Component>() ? static_cast<const Component&>(object).GetGameObjectPtr() : nullptr;
    return holder != nullptr && (holder->GetHideFlags() & kDontSave) != 0;
}

int64_t CountOfClass(int classID, bool sceneOnly)
{
    if (Object::CountLiveObjects() == 0)
        return 0;
    std::vector<Object*> objects;
    Object::FindObjectsOfClassID(classID, &objects, false);
    int64_t count = 0;
    // A persistent game object is an asset's (a prefab's).
    for (const Object* object : objects)
        count += KeptOutOfTheScene(*object) || (sceneOnly && object->IsPersistent()) ? 0 : 1;
    return count;
}

int64_t SceneGameObjects()
{
    return CountOfClass(GameObject::kClassID, true);
}

int64_t UpdateListMembers()
{
    size_t members = 0;
    for (BaseBehaviourManager* list : {GetBehaviourManager(), GetFixedBehaviourManager(), GetLateBehaviourManager(), GetUpdateManager()})
        members += list != nullptr ? list->CountMembers() : 0;
    return int64_t(members);
}

int64_t LiveEngineObjects()
{
    // The update lists are made as the engine's classes are initialised.
    return GetBehaviourManager() != nullptr ? CountOfClass(Object::kClassID, false) : -1;
}

const bool s_Counted = AddBenchCensus({"game objects in the scene", "left_game_objects", &SceneGameObjects, 0}) &&
                       AddBenchCensus({"members of the update lists", "left_update_members", &UpdateListMembers, 0}) &&
                       AddBenchCensus({"live engine objects", "left_objects", &LiveEngineObjects, 8});
}
