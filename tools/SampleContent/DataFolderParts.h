#pragma once
// The parts every player data folder the writers make has in common: the objects made for writing,
// script behaviours bound to their script's instance, the global managers of the main data (the
// scripting manager listing the assemblies and scripts), a level's managers and the default
// resources. The sample writer and the game's content writer both build their folders from them.

#include "tools/ContentWriter/Kit/KitObjects.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ContentFileSet;
class GameManager;
class GameObject;
class Material;
class MonoBehaviour;
class MonoScript;
class Object;
class ScriptMapper;
struct ScriptingObject;

namespace datafolder
{
// The main data's file name: the global managers and level 0.
extern const char* const kMainData;
// The default resources' file, and the path the other files name it by.
extern const char* const kDefaultResourcesFile;
extern const char* const kDefaultResourcesPath;
// The version the build settings give, which the player reads the files as.
extern const char* const kContentVersion;
// The built-in "Arial.ttf" is Liberation Sans (Debian fonts-liberation), metric-compatible with Arial.
extern const char* const kBuiltinFontFile;

// The objects made for writing, destroyed when the folder is written.
class MadeObjects
{
public:
    MadeObjects() = default;
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;
    ~MadeObjects();
    template <class T>
    T* Keep(T* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object->GetInstanceID());
        return object;
    }

private:
    std::vector<int> m_Objects;
};

// Made as the default resources' objects are, without waking: the writer has no device to parse
// a shader's text for, and the player parses it when it loads the level.
Object* MakeUnawakenedOfClass(MadeObjects& made, int classID);
template <class T>
T* MakeUnawakened(MadeObjects& made)
{
    return static_cast<T*>(MakeUnawakenedOfClass(made, T::kClassID));
}

// The script instance whose fields a behaviour stores; null without the script runtime.
ScriptingObject* InstanceOf(MonoBehaviour& behaviour);
// Made by the kit's content objects, which the UI content writes with too.
using kitcontent::AddScriptBehaviour;
using kitcontent::EngineWrapper;
MonoScript* MakeScript(MadeObjects& made, const char* className, const char* assembly);

// What the scripting manager lists: the assemblies and the scripts of the folder.
struct ScriptListing
{
    std::vector<std::string> assemblies;
    std::vector<MonoScript*> scripts;

    // Once, whichever of the folder's parts needs it first.
    void List(const std::string& assembly);
};

// Every global manager from local ID 1 of the file, made in slot order: the scripting manager lists
// the listing's assemblies and scripts before it wakes (which opens them, so that the scripts'
// fields can be written). include leaves a slot out; adjust sets a manager up before it is placed.
// Returns the next free local ID.
int32_t PlaceGlobalManagers(ContentFileSet& files, MadeObjects& made, const std::string& file,
                            const ScriptListing& listing, const std::function<bool(int slot)>& include,
                            const std::function<void(GameManager&)>& adjust);
// A level's managers from localID on; adjust sets one up before it is placed.
int32_t PlaceLevelManagers(ContentFileSet& files, MadeObjects& made, const std::string& file, int32_t localID,
                           const std::function<void(GameManager&)>& adjust = {});

// The default resources: one object of each registered class at its local ID; "Arial.ttf" a
// dynamic font over the built-in font file's bytes, drawn with its own texture and material; the
// shaders with their texts (the hidden ones the rendering finds by name put in the mapper); the
// default skin. each sees every object before it is placed (to hook a level's meshes up to it).
struct DefaultResources
{
    Material* fontMaterial = nullptr;
};
bool PlaceDefaultResources(ContentFileSet& files, MadeObjects& made, ScriptMapper* mapper,
                           const std::function<void(Object& object, const char* name)>& each,
                           DefaultResources& placed);
}
