// The engine's part of the benchmarks' census: the game objects of the scene and the members of
// the update lists, of which an engine not yet started has none, and every live engine object,
// counted from the engine's start (which makes its managers and built-in assets; a few more, such as
// a default material or font, are made on first use: the tolerance passes them). A pool's objects,
// bounded by their owner, are not counted (BenchScene.h), nor the behaviour classes' script objects.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "bench/Support/BenchCensus.h"
#include "bench/Support/BenchScene.h"

#include <vector>

namespace
{
int64_t CountOfClass(int classID, bool sceneOnly)
{
    if (Object::CountLiveObjects() == 0)
        return 0;
    std::vector<Object*> objects;
    Object::FindObjectsOfClassID(classID, &objects, false);
    // A behaviour class's script object is made on the class's first use and kept for the process,
    // as its managed metadata is (registered with the scripting area, where it is linked).
    const int scriptClassID = Object::ClassNameToID("MonoScript");
    int64_t count = 0;
    for (const Object* object : objects)
        count += sceneOnly ? InTheScene(*static_cast<const GameObject*>(object))
                           : !KeptOutOfTheScene(*object) && (scriptClassID == kNoClassID || object->GetClassID() != scriptClassID);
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
    // Counted once the engine has made its first objects (its managers).
    return Object::CountLiveObjects() > 0 ? CountOfClass(Object::kClassID, false) : -1;
}

const bool s_Counted = AddBenchCensus({"game objects in the scene", "left_game_objects", &SceneGameObjects, 0}) &&
                       AddBenchCensus({"members of the update lists", "left_update_members", &UpdateListMembers, 0}) &&
                       AddBenchCensus({"live engine objects", "left_objects", &LiveEngineObjects, 8});
}
