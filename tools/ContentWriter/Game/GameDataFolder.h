#pragma once
// The game's player data folder: the main data with every global manager and the first level, the
// other levels in the build settings' order (Scenes/Levels.json, each level from
// Scenes/<Level>.json), the packaged resources Resources.Load finds, and the default resources.
// Script components are behaviours bound to an instance of their script (the game's and the UI
// kit's assemblies, so the script runtime must be started), each field set by name and written by
// the behaviour's own transfer, so the player reads back what the source says.
//
// A level's source:
//   {"objects": [<object>...]}
//   <object>: {"name": "UI Root", "layer": "UI", "tag": "MainCamera", "active": true,
//              "position": [x, y, z], "scale": [x, y, z],
//              "camera": {"orthographic": true, "orthographicSize": 1, "near": -10, "far": 10,
//                         "depth": 1, "cullingMask": 32, "clearFlags": 3, "background": [r, g, b, a]},
//              "scripts": [{"class": "UIRoot", "fields": {"manualHeight": 640}}],
//              "children": [<object>...]}
// A layer is a built-in one ("Default", "UI"...) or the levels' own "Loading" (the first user
// layer), the loading screens', which only their camera draws.
// A field's value has the field's kind: true/false, an integer in its range, a number, a string,
// [x, y(, z(, w))] for vectors, [r, g, b, a] for colours, an array of such for an array or List
// field; a reference is the path of an object of the same level ("UI Root/Camera"), giving that
// object, its component or behaviour of the field's class; read with the UI content, a field may also
// name its atlases, font, pictures and sounds as the UI content's sources do ({"atlas": "Common"},
// {"font": "default"}, {"texture": …}, {"sound": …}). Fields are set as the UI content's are
// (TransferFields). An object may instead be a copy of a screen prefab of the UI content
// ({"name": "HeroCard", "prefab": "UIPrefabs/HeroCard", "active": false}, with "position" and
// "scale" when they differ from the prefab's; a prefab's inactive root stays so): the prefab's
// components and children, their
// references among themselves leading into the copy, under the object's name; its objects are the
// level's at their paths ("UI Root/UIPopupPanel/BoxPanel/HeroCard/bt_close"), as a Find reads
// them. Every error names the file and the JSON path.

#include "tools/SampleContent/DataFolderParts.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BuildSettings;
class ContentFileSet;
class GameObject;
class MonoManager;
class Object;
class ResourceManager;
class Shader;

namespace gamecontent
{
class JsonFields;
struct UiReferenceScope;

// The assemblies whose behaviours the content may carry, after the engine's.
extern const char* const kContentAssemblies[];
// The build settings' level list and the level files: Scenes/Levels.json and Scenes/<Level>.json.
extern const char* const kLevelListFile;

class GameDataFolder
{
public:
    GameDataFolder();
    ~GameDataFolder();
    GameDataFolder(const GameDataFolder&) = delete;
    GameDataFolder& operator=(const GameDataFolder&) = delete;

    // The levels of the content folder, in the list's order; their fields may name what ui holds
    // (atlases, font, pictures, sounds; its root and paths are not read). False with the error on
    // the first fault.
    bool ReadLevels(const std::string& contentFolder, std::string& error, const UiReferenceScope* ui = nullptr);

    // The script of the class (of kContentAssemblies, a MonoBehaviour; "Space.Name" for a class of a
    // namespace), made once and listed by the scripting manager; null with the error for another name.
    MonoScript* Script(const std::string& className, std::string& error);
    // Objects a writer makes for the folder, destroyed with it.
    datafolder::MadeObjects& Made() { return m_Made; }

    // Stores the objects in the packaged resources; the first (a prefab's root game object, a
    // texture) is what Resources.Load finds under the path (lower-cased), the others (its
    // components, children, materials) load with it. Objects already placed are not placed again.
    void AddPackagedResource(const std::string& path, const std::vector<Object*>& objects);
    // A prefab from its source (an <object> as in a level, its tree below it; references name paths
    // below the root, "" the root itself), stored in the packaged resources under the path. False
    // with the error ("<file>: <JSON path>: ...") on the first fault, after which the folder is not
    // to be written (what was read of the prefab stays placed).
    bool AddPrefab(const std::string& resourcePath, const std::string& file, const nlohmann::json& source,
                   std::string& error);
    // The shader found by the name too (the kit's clipped panels look their variants up so).
    void MapShader(Shader& shader, const std::string& name);
    // The paths added, in the order they were.
    const std::vector<std::string>& PackagedResourcePaths() const { return m_ResourcePaths; }

    // The build settings' level list and the default resources, once every level and resource is
    // in: false when the default resources cannot be made (no built-in font).
    bool Finish();
    // Each file of the folder built straight into its file under outFolder (after Finish). False
    // with the error naming the file that could not be written; the files before it are written.
    bool Write(const std::string& outFolder, std::string& error);

private:
    struct PendingFields;
    bool ReadLevel(const std::string& file, int index, std::string& error);
    // The UI content's screen prefab copied into the level under the parent, its objects added to
    // byPath below objectPath; null after failing the fields' "prefab".
    GameObject* CopyPrefab(JsonFields& fields, const std::string& prefab, const std::string& levelFile,
                           GameObject* parent, const std::string& objectPath, std::map<std::string, GameObject*>& byPath);
    GameObject* ReadObject(const std::string& file, const std::string& path, const nlohmann::json& source,
                           const std::string& levelFile, GameObject* parent, const std::string& parentPath,
                           std::map<std::string, GameObject*>& byPath,
                           std::vector<PendingFields>& references, std::string& error);
    bool ReadScript(const std::string& file, const std::string& path, const nlohmann::json& source,
                    const std::string& levelFile, GameObject& object, std::vector<PendingFields>& references,
                    std::string& error);
    bool SetFields(const std::vector<PendingFields>& pending, const std::map<std::string, GameObject*>& byPath,
                   const char* scope, std::string& error);
    void Place(Object& object, const std::string& file);

    datafolder::MadeObjects m_Made;
    std::unique_ptr<ContentFileSet> m_Files;
    datafolder::ScriptListing m_Listing;
    std::map<std::string, int32_t> m_NextLocalID; // per file
    std::map<std::string, MonoScript*> m_Scripts;
    std::vector<std::string> m_LevelNames;
    const UiReferenceScope* m_UiScope = nullptr; // while the levels are read
    std::vector<std::string> m_ResourcePaths;
    std::set<int32_t> m_PlacedResources; // instance IDs
    BuildSettings* m_BuildSettings = nullptr;
    ResourceManager* m_Resources = nullptr;
    MonoManager* m_Scripting = nullptr;
    ScriptMapper* m_ScriptMapper = nullptr;
};
}
