/*
 * Builds the player's data folder as engine objects placed into a set of serialized files, which
 * reach the disk only in Write. The constructor lays out the fixed files and the global managers;
 * ReadLevels turns the level list and each level's JSON into objects, AddPrefab and
 * AddPackagedResource fill the packaged resources, and Finish stores the level names and the
 * default resources, so it has to come after the levels and before Write. Objects read from the
 * sources take their local IDs from one counter for each file, and the order of placing therefore
 * decides the output. A hierarchy's script fields are gathered while it is read and set once it is
 * complete. The readers stop at the first fault and leave its message in error.
 */
#include "tools/ContentWriter/Game/GameDataFolder.h"

#include "Runtime/AssetFiles/Preload/PreloadData.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Object.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/ContentWriter/Game/ContentJson.h"
#include "tools/ContentWriter/Game/UiContent.h"
#include "tools/ContentWriter/Kit/KitObjects.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace gamecontent
{
using namespace datafolder;

// Script() searches these in order and takes the first one that holds the class, so a full name
// present in two of them resolves to the earlier one.
const char* const kContentAssemblies[] = {"UIKit.dll", "BoneKit.dll", "Game.dll"};
const char* const kLevelListFile = "Scenes/Levels.json";

namespace
{
const char* const kResourcesFile = "resources.assets";
// The layers the levels name beyond the built-in ones, numbered from the first user layer: the
// loading screens' own, which only their camera draws, so that a level loading under a loading
// screen draws its screens alone and the loading screen is drawn once, over everything.
const char* const kLevelLayers[] = {"Loading"};

// The first level shares the main data file with the global managers, so the numbered files run
// one behind the levels: index 0 gives kMainData, index 1 "level0", index 2 "level1".
std::string LevelFileName(int index)
{
    return index == 0 ? std::string(kMainData) : "level" + std::to_string(index - 1);
}

// Takes the level's index without the shift of LevelFileName: the level at index 1 is in "level0",
// and its shared assets are in "sharedassets1.assets".
std::string SharedAssetsFileName(int index)
{
    return "sharedassets" + std::to_string(index) + ".assets";
}

// A level's name is a file's name and the build settings' entry: letters, digits, '_' and '-'.
bool IsLevelName(const std::string& name)
{
    // With '.' and '/' refused, "Scenes/<name>.json" is a file directly in that folder. The lambda
    // takes unsigned char because isalnum is undefined for negative values, which the bytes of
    // non-ASCII text become where char is signed.
    return !name.empty() && name.size() <= 64 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

}

// A script's fields, set once the whole level is read (a reference may name any of its objects).
struct GameDataFolder::PendingFields
{
    MonoBehaviour* behaviour;
    nlohmann::json fields;
    std::string file;
    std::string path; // the JSON path of the fields
};

GameDataFolder::GameDataFolder() : m_Files(std::make_unique<ContentFileSet>())
{
    m_Files->AddFile(kMainData, kMainData);
    m_Files->AddFile(kResourcesFile, kResourcesFile);
    m_Files->AddFile(kDefaultResourcesFile, kDefaultResourcesPath);
    m_Listing.assemblies = {kEngineAssembly};
    for (const char* assembly : kContentAssemblies)
        m_Listing.List(assembly);
    // The result is the main data's first free local ID: the first level's objects and every
    // script object go into the same file and count on from it. The callback keeps the managers
    // that later calls still change: the build settings for Finish, the resources for AddPrefab
    // and AddPackagedResource, the script manager for Script, the shader mapper for MapShader.
    m_NextLocalID[kMainData] = PlaceGlobalManagers(*m_Files, m_Made, kMainData, m_Listing, {}, [&](GameManager& manager) {
        if (auto* buildSettings = ObjectCast<BuildSettings>(&manager))
        {
            m_BuildSettings = buildSettings;
            buildSettings->m_Version = kContentVersion;
        }
        if (auto* resources = ObjectCast<ResourceManager>(&manager))
            m_Resources = resources;
        if (auto* scripting = ObjectCast<MonoManager>(&manager))
            m_Scripting = scripting;
        if (auto* mapper = ObjectCast<ScriptMapper>(&manager))
            m_ScriptMapper = mapper;
    });
    // The built-in tag and layer names, the screens' own tags and the levels' own layers, which the
    // levels and screens name and the tag manager writes (the player numbers the user tags back in
    // this order).
    TagManager::ResetDefaultTagsAndLayers();
    // The loop below numbers the screens' tags from the first user tag. If the two constants drift
    // apart the build fails here, instead of objects being written with shifted tags. The
    // registration has to precede any reading, since ReadObject resolves tag and layer names
    // through the tag manager and refuses unknown ones.
    static_assert(kFirstScreenTag == TagManager::kFirstUserTag);
    for (size_t i = 0; i < std::size(kScreenTags); ++i)
        TagManager::RegisterDefaultTag(TagManager::kFirstUserTag + uint32_t(i), kScreenTags[i]);
    for (size_t i = 0; i < std::size(kLevelLayers); ++i)
        TagManager::RegisterDefaultLayer(TagManager::kFirstUserLayer + uint32_t(i), kLevelLayers[i]);
}

// Defined here, where ContentFileSet is a complete type, which deleting it through its unique_ptr
// needs.
GameDataFolder::~GameDataFolder() = default;

// Gives the object the file's next local ID. A file not seen before gets a zero entry from the
// map, which becomes 1, so a new file counts 1, 2, 3, while the main data goes on after its
// managers. Reordering the calls renumbers the objects in the written files.
void GameDataFolder::Place(Object& object, const std::string& file)
{
    int32_t& next = m_NextLocalID[file];
    if (next == 0)
        next = 1;
    m_Files->Place(object, file, next++);
}

// Returns the one script object of a class, making it on first use. Failures are not cached, and
// error then holds a bare message, to which ReadScript adds the file and the JSON path.
MonoScript* GameDataFolder::Script(const std::string& className, std::string& error)
{
    if (auto found = m_Scripts.find(className); found != m_Scripts.end())
        return found->second;
    ScriptingClass* behaviourClass = ScriptingClassFor(ScriptingFindEngineClass("MonoBehaviour", false));
    // "BoneKit.BoneAnimation": a class of a namespace.
    const size_t dot = className.find_last_of('.');
    // The split is at the last dot, so a nested namespace stays whole: "A.B.C" is class "C" in
    // "A.B". A name without a dot is looked up in the empty namespace.
    const std::string nameSpace = dot == std::string::npos ? std::string() : className.substr(0, dot);
    const std::string name = dot == std::string::npos ? className : className.substr(dot + 1);
    for (const char* assemblyName : kContentAssemblies)
    {
        TavrecAssembly* assembly = tavrec::api::AssemblyOpen(tavrec::api::RootDomain(), assemblyName);
        TavrecClass* klass = assembly != nullptr ? tavrec::api::ClassFromName(tavrec::api::AssemblyImage(assembly),
                                                                                nameSpace.c_str(), name.c_str())
                                                 : nullptr;
        if (klass == nullptr)
            continue;
        // The first class found decides: one of the wrong kind ends the search with an error, and
        // the remaining assemblies are not tried.
        if (!ScriptingClassIsSubclassOf(ScriptingClassFor(klass), behaviourClass))
        {
            error = "\"" + className + "\" is not a MonoBehaviour";
            return nullptr;
        }
        // Done once for a class, however many behaviours use it. The script goes into the main
        // data even when the behaviour is in another level's file or in the packaged resources, so
        // the main data's counter can still move while later levels are read.
        MonoScript* script = m_Made.Keep(kitcontent::MakeScript(name.c_str(), assemblyName, nameSpace.c_str()));
        m_Scripting->RegisterScript(*script);
        m_Listing.scripts.push_back(script);
        Place(*script, kMainData);
        return m_Scripts[className] = script;
    }
    error = "no script class \"" + className + "\" in the game's or the kits' assemblies";
    return nullptr;
}

void GameDataFolder::MapShader(Shader& shader, const std::string& name)
{
    m_ScriptMapper->AddShader(&shader, name);
}

// Checks the whole list, then the folder against the list, and only then reads the levels. A
// name's position in m_LevelNames is the level's index, which picks its file names and its place
// in the build settings. Meant for one call on a folder: names are appended and never cleared, and
// a false return leaves what was read so far in place.
bool GameDataFolder::ReadLevels(const std::string& contentFolder, std::string& error, const UiReferenceScope* ui)
{
    const std::string listFile = JoinPath(contentFolder, kLevelListFile);
    nlohmann::json document;
    if (!ReadJsonFile(listFile, document, error))
        return false;
    JsonFields fields(listFile, "", document, error);
    const nlohmann::json* levels = fields.Array("levels", true);
    if (levels == nullptr || !fields.Finish())
        return false;
    if (levels->empty())
        return fields.Fail("levels", "the list needs a first level");
    std::set<std::string> seen; // the player finds a level by its name in any case
    for (size_t i = 0; i < levels->size(); ++i)
    {
        const nlohmann::json& entry = (*levels)[i];
        const std::string index = std::to_string(i);
        if (!entry.is_string() || !IsLevelName(entry.get<std::string>()))
        {
            error = listFile + ": /levels/" + index + ": a level name (letters, digits, '_', '-') is expected";
            return false;
        }
        // Only the set holds the lower-case form; the list keeps the spelling. With "Menu" listed,
        // a later "menu" is refused as a duplicate.
        if (!seen.insert(ToLowerASCIICopy(entry.get<std::string>())).second)
        {
            error = listFile + ": /levels/" + index + ": \"" + entry.get<std::string>() + "\" is listed twice";
            return false;
        }
        m_LevelNames.push_back(entry.get<std::string>());
    }
    // A level source the list leaves out would never load: a mistake, not a draft.
    std::set<std::string> entriesOnDisk;
    CollectDirectoryEntries(JoinPath(contentFolder, "Scenes"), entriesOnDisk);
    for (const std::string& entry : entriesOnDisk)
    {
        const std::string name = PathLastComponent(entry);
        if (name == PathLastComponent(kLevelListFile) || name == "README")
            continue;
        const std::string stem = PathWithoutExtension(name);
        // Stem and extension are compared with their case, unlike the duplicate check: with "Menu"
        // listed, "Menu.json" passes, while "menu.json" and "Menu.txt" are errors. The opposite
        // case, a listed level without a source, fails when ReadLevel opens the file.
        if (PathExtension(name) != "json" ||
            std::find(m_LevelNames.begin(), m_LevelNames.end(), stem) == m_LevelNames.end())
        {
            error = entry + ": not a level of " + kLevelListFile;
            return false;
        }
    }
    bool read = true;
    // Borrowed for the loop only; SetFields and CopyPrefab read it from the member. The loop ends
    // through its condition rather than by returning, so that the pointer is reset after a failed
    // level too.
    m_UiScope = ui;
    for (size_t i = 0; i < m_LevelNames.size() && read; ++i)
        read = ReadLevel(JoinPath(contentFolder, "Scenes/" + m_LevelNames[i] + ".json"), static_cast<int>(i), error);
    m_UiScope = nullptr;
    return read;
}

// Reads one level into its two files: the objects and level managers go into the level file, the
// preload data into the shared assets. The index must be the level's place in the list.
bool GameDataFolder::ReadLevel(const std::string& file, int index, std::string& error)
{
    nlohmann::json document;
    if (!ReadJsonFile(file, document, error))
        return false;
    JsonFields fields(file, "", document, error);
    const nlohmann::json* objects = fields.Array("objects", true);
    if (objects == nullptr || !fields.Finish())
        return false;

    const std::string levelFile = LevelFileName(index);
    const std::string sharedAssets = SharedAssetsFileName(index);
    // The first level's file is the main data, which the constructor has already added.
    if (index > 0)
        m_Files->AddFile(levelFile, levelFile);
    m_Files->AddFile(sharedAssets, sharedAssets);
    // Every level has its shared assets' preload data, which the loading reads first.
    PreloadData* preload = m_Made.Keep(CreateObjectFromCode<PreloadData>());
    // The file is new at this point, so this object takes local ID 1 in it; placing anything there
    // earlier would move it off that number.
    Place(*preload, sharedAssets);

    std::map<std::string, GameObject*> byPath;
    std::vector<PendingFields> references;
    for (size_t i = 0; i < objects->size(); ++i)
        if (ReadObject(file, "/objects/" + std::to_string(i), (*objects)[i], levelFile, nullptr, "", byPath, references,
                       error) == nullptr)
            return false;
    // One path map serves the whole level, so a script may refer to an object under another root,
    // or to one listed after it.
    if (!SetFields(references, byPath, "the level", error))
        return false;
    // The level managers follow the objects and count on from them. A level with an empty object
    // list has no counter yet, hence the 1 for zero. The result is stored back because for the
    // first level this is the main data's counter, from which scripts first used by later levels
    // still take their IDs.
    int32_t& next = m_NextLocalID[levelFile];
    next = PlaceLevelManagers(*m_Files, m_Made, levelFile, next == 0 ? 1 : next);
    return true;
}

// Writes the gathered values into the script instances, resolving object paths against byPath;
// scope is the wording for the paths' owner in messages. The UI scope is copied member by member
// rather than changed, because the paths belong to one level or prefab. A new member of
// UiReferenceScope has to be copied here as well, or it keeps its default for the scripts set
// here.
bool GameDataFolder::SetFields(const std::vector<PendingFields>& pending,
                               const std::map<std::string, GameObject*>& byPath, const char* scope, std::string& error)
{
    UiReferenceScope references;
    if (m_UiScope != nullptr)
    {
        references.atlases = m_UiScope->atlases;
        references.font = m_UiScope->font;
        references.textures = m_UiScope->textures;
        references.sounds = m_UiScope->sounds;
        references.prefabs = m_UiScope->prefabs;
    }
    references.paths = &byPath;
    references.pathsOwner = scope;
    for (const PendingFields& script : pending)
    {
        std::string field, problem;
        if (!TransferFields(InstanceOf(*script.behaviour), script.fields, references, true, field, problem))
        {
            // Made only on failure, to put the script's file and JSON path, such as
            // "/objects/0/scripts/1/fields", before the field's name and the problem.
            JsonFields setters(script.file, script.path, script.fields, error);
            return setters.Fail(field, problem);
        }
    }
    return true;
}

// Uses the reader of level objects, but places the hierarchy in the packaged resources. The
// resource path is registered last, so a prefab whose fields fail is never listed, though its
// objects are already placed by then.
bool GameDataFolder::AddPrefab(const std::string& resourcePath, const std::string& file, const nlohmann::json& source,
                               std::string& error)
{
    std::map<std::string, GameObject*> byPath;
    std::vector<PendingFields> references;
    GameObject* root = ReadObject(file, "", source, kResourcesFile, nullptr, "", byPath, references, error);
    if (root == nullptr)
        return false;
    // Inside a prefab a path starts below its root, as a Find on the root's transform reads it; ""
    // is the root itself.
    const std::string rootName = root->GetName();
    std::map<std::string, GameObject*> belowRoot;
    // Each key starts with the root's name, as the root was read with an empty parent path. For a
    // root "Panel", the key "Panel" becomes "" and "Panel/Title" is cut after 6 characters, name
    // and slash, to "Title".
    for (const auto& [path, object] : byPath)
        belowRoot[path == rootName ? std::string() : path.substr(rootName.size() + 1)] = object;
    if (!SetFields(references, belowRoot, "the prefab", error))
        return false;
    // The resource manager gets the path in lower case, while m_ResourcePaths keeps the caller's
    // spelling.
    m_Resources->AddResource(ToLowerASCIICopy(resourcePath), root);
    m_ResourcePaths.push_back(resourcePath);
    return true;
}

// Reads one entry and, depth first, its children. The entry's own members are checked before an
// object is made; after that it either copies a prefab or builds a new object with its camera,
// scripts and children. A null result means that error is set and the whole read is over: objects
// made up to then are not taken back.
GameObject* GameDataFolder::ReadObject(const std::string& file, const std::string& path, const nlohmann::json& source,
                                       const std::string& levelFile, GameObject* parent, const std::string& parentPath,
                                       std::map<std::string, GameObject*>& byPath,
                                       std::vector<PendingFields>& references, std::string& error)
{
    JsonFields fields(file, path, source, error);
    std::string name, layer, tag, prefab;
    bool active = true;
    float position[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    if (!fields.Text("name", name, true) || !fields.Text("layer", layer, false) || !fields.Text("tag", tag, false) ||
        !fields.Boolean("active", active, false) || !fields.Numbers("position", position, 3, false) ||
        !fields.Numbers("scale", scale, 3, false) || !fields.Text("prefab", prefab, false))
        return nullptr;
    // An optional object that is absent still gives a non-null pointer below, null being the sign
    // of an error, so presence has to be asked of the source. Without "camera" no component is
    // added; with an empty "camera": {} one is added with the defaults.
    const bool hasCamera = source.contains("camera");
    const nlohmann::json* camera = fields.Object("camera", false);
    const nlohmann::json* scripts = fields.Array("scripts", false);
    const nlohmann::json* children = fields.Array("children", false);
    if (camera == nullptr || scripts == nullptr || children == nullptr || !fields.Finish())
        return nullptr;
    if (name.empty() || name.find('/') != std::string::npos)
    {
        fields.Fail("name", "a name without '/' is expected (paths join names with it)");
        return nullptr;
    }
    // An omitted layer or tag is number 0; a negative number from the tag manager means that the
    // name is unknown.
    const int32_t layerIndex = layer.empty() ? 0 : TagManager::NameToLayer(layer);
    if (layerIndex < 0)
    {
        fields.Fail("layer", "no layer \"" + layer + "\"");
        return nullptr;
    }
    const int32_t tagIndex = tag.empty() ? 0 : TagManager::NameToTag(tag);
    if (tagIndex < 0)
    {
        fields.Fail("tag", "no tag \"" + tag + "\"");
        return nullptr;
    }
    // Find reads the first child of a name: a second would be out of every path's reach.
    if (!byPath.emplace(parentPath + name, nullptr).second)
    {
        fields.Fail("name", "\"" + parentPath + name + "\" is there already (a path finds only the first)");
        return nullptr;
    }
    if (source.contains("prefab"))
    {
        // The copy is the prefab's: what the level would add to it belongs in the prefab.
        for (const char* own : {"layer", "tag", "camera", "scripts", "children"})
            if (source.contains(own))
            {
                fields.Fail(own, "a prefab's copy takes its layer, tag, camera, scripts and children from the prefab");
                return nullptr;
            }
        GameObject* copy = CopyPrefab(fields, prefab, levelFile, parent, parentPath + name, byPath);
        if (copy == nullptr)
            return nullptr;
        // The path map holds the copy under the entry's name, so the object has to carry that name
        // too, whatever the prefab's root is called.
        copy->SetName(name.c_str());
        Transform* transform = copy->QueryComponent<Transform>();
        // Set only when the source gives them: the defaults of 0 and 1 would otherwise overwrite
        // the position and scale the prefab's root has.
        if (source.contains("position"))
            transform->SetLocalPosition(Vector3f(float(position[0]), float(position[1]), float(position[2])));
        if (source.contains("scale"))
            transform->SetLocalScale(Vector3f(float(scale[0]), float(scale[1]), float(scale[2])));
        // The prefab's own state holds unless the level hides the copy; waking an inactive root would
        // run its behaviours here in the writer.
        if (source.contains("active") && !active)
            copy->SetActive(false);
        else if (source.contains("active") && !copy->IsSelfActive())
        {
            fields.Fail("active", "the prefab \"" + prefab + "\" has an inactive root, which a copy keeps");
            return nullptr;
        }
        return copy;
    }

    GameObject* object = m_Made.Keep(CreateActiveGameObjectWithComponents(name, "Transform", nullptr));
    // Fills the entry that the duplicate check reserved with null. Reserving first means that a
    // repeated name is refused before an object is made for it.
    byPath[parentPath + name] = object;
    Transform* transform = object->QueryComponent<Transform>();
    // The parent is set before the position and scale, so the source's numbers are relative to the
    // parent.
    if (parent != nullptr)
        transform->SetParent(parent->QueryComponent<Transform>(), kLocalPositionStays);
    transform->SetLocalPosition(Vector3f(float(position[0]), float(position[1]), float(position[2])));
    transform->SetLocalScale(Vector3f(float(scale[0]), float(scale[1]), float(scale[2])));
    object->SetLayer(static_cast<uint32_t>(layerIndex));
    object->SetTag(static_cast<uint16_t>(tagIndex));
    Place(*object, levelFile);
    Place(*transform, levelFile);

    if (hasCamera)
    {
        JsonFields settings(file, fields.PathOf("camera"), *camera, error);
        bool orthographic = false;
        float size = 5, nearPlane = 0.3f, farPlane = 1000, depth = 0, background[4] = {0.19f, 0.30f, 0.47f, 1};
        // Held in 64 bits so that both spellings of a full mask fit: -1 and 4294967295 become the
        // same 32 set bits in the cast below. A mask of 256 has bit 8 alone and draws only layer
        // 8.
        int64_t cullingMask = -1, clearFlags = 1;
        if (!settings.Boolean("orthographic", orthographic, false) || !settings.Number("orthographicSize", size, false) ||
            !settings.Number("near", nearPlane, false) || !settings.Number("far", farPlane, false) ||
            !settings.Number("depth", depth, false) ||
            !settings.Integer("cullingMask", cullingMask, false, -1, UINT32_MAX) ||
            !settings.Integer("clearFlags", clearFlags, false, 1, 4) || !settings.Numbers("background", background, 4, false) ||
            !settings.Finish())
            return nullptr;
        std::string refused;
        auto* eye = static_cast<Camera*>(AddComponentByClassName(*object, "Camera", refused));
        if (eye == nullptr)
        {
            fields.Fail("camera", refused);
            return nullptr;
        }
        eye->SetOrthographic(orthographic);
        eye->SetOrthographicSize(float(size));
        eye->SetNear(float(nearPlane));
        eye->SetFar(float(farPlane));
        eye->SetDepth(float(depth));
        eye->SetCullingMask(static_cast<uint32_t>(cullingMask));
        eye->SetClearFlags(static_cast<uint32_t>(clearFlags));
        eye->SetBackgroundColor(ColorRGBAf(float(background[0]), float(background[1]), float(background[2]), float(background[3])));
        Place(*eye, levelFile);
    }
    for (size_t i = 0; i < scripts->size(); ++i)
        if (!ReadScript(file, fields.PathOf("scripts") + "/" + std::to_string(i), (*scripts)[i], levelFile, *object,
                        references, error))
            return nullptr;
    for (size_t i = 0; i < children->size(); ++i)
        if (ReadObject(file, fields.PathOf("children") + "/" + std::to_string(i), (*children)[i], levelFile, object,
                       parentPath + name + "/", byPath, references, error) == nullptr)
            return nullptr;
    // Written inactive; its behaviours never woke, so nothing runs.
    if (!active)
        object->SetActive(false);
    return object;
}

// Adds an independent copy of a UI prefab to the level, placed in the level's file and entered in
// byPath with its descendants, so the level's scripts can refer to objects inside it. No pending
// fields are queued: the behaviours' values come with the copied state.
GameObject* GameDataFolder::CopyPrefab(JsonFields& fields, const std::string& prefab, const std::string& levelFile,
                                       GameObject* parent, const std::string& objectPath,
                                       std::map<std::string, GameObject*>& byPath)
{
    const std::map<std::string, GameObject*>* prefabs = m_UiScope != nullptr ? m_UiScope->prefabs : nullptr;
    // Without prefabs the iterator is an empty one that must not be compared; the null test comes
    // first in the condition below for that reason.
    const auto found = prefabs != nullptr ? prefabs->find(prefab) : std::map<std::string, GameObject*>::const_iterator();
    if (prefabs == nullptr || found == prefabs->end())
    {
        fields.Fail("prefab", "\"" + prefab + "\" is not a screen prefab of the UI content");
        return nullptr;
    }
    // The engine's own copy, as an instantiate makes it: references among the prefab's objects lead
    // into the copy, those outside it (atlases, the font, pictures) stay. Nothing wakes: the
    // behaviours are written as the prefab holds them.
    TempRemapTable copies;
    CollectAndCloneHierarchy(*found->second, copies);
    // A reference field takes the wrapper of the object it is remapped to; the writer binds them by
    // class name, as the UI content's own (the scripting manager's class table is not the writer's
    // to rely on).
    for (const TempRemapTable::Pair& pair : copies)
        if (Object* made = Object::FindByInstanceIDUnlocked(pair.second); made != nullptr && ObjectCast<MonoBehaviour>(made) == nullptr)
            kitcontent::EngineWrapper(made, made->GetClassName().c_str());
    // Must follow both steps above: by now each clone exists and has the wrapper it needs, so a
    // remapped reference can be filled whichever object it leads to.
    CopyStateIntoClones(copies);
    GameObject* copy = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(copies.Find(found->second->GetInstanceID())));
    if (copy == nullptr)
    {
        fields.Fail("prefab", "the prefab \"" + prefab + "\" could not be copied");
        return nullptr;
    }
    // The root takes its components and children along when the folder goes.
    m_Made.Keep(copy);
    // Components and children are in the table beside the root, and each one found needs its own
    // local ID in the level's file. IDs that lead to no object are passed over.
    for (const TempRemapTable::Pair& pair : copies)
        if (Object* made = Object::FindByInstanceIDUnlocked(pair.second))
            Place(*made, levelFile);
    Transform* transform = copy->QueryComponent<Transform>();
    if (parent != nullptr)
        transform->SetParent(parent->QueryComponent<Transform>(), kLocalPositionStays);
    // The entry's path already uses the name the level gives; ReadObject renames the copy after
    // this returns.
    byPath[objectPath] = copy;
    // Each path as a Find reads it: the first child of a name.
    struct Walk
    {
        static void Below(Transform& at, const std::string& atPath, std::map<std::string, GameObject*>& paths)
        {
            for (int i = 0; i < at.GetChildrenCount(); ++i)
                if (Transform* child = at.GetChild(i); child != nullptr && child->GetGameObjectPtr() != nullptr)
                {
                    const std::string childPath = atPath + "/" + child->GetGameObjectPtr()->GetName();
                    // A second child of the same name is passed over with everything below it.
                    // With two children "Item", the first holding "Icon" and the second "Label",
                    // "Item/Icon" is entered and "Item/Label" is not. Twins in a level's own
                    // source are an error, but in a prefab's copy they are accepted this way.
                    if (paths.emplace(childPath, child->GetGameObjectPtr()).second)
                        Below(*child, childPath, paths);
                }
        }
    };
    Walk::Below(*transform, objectPath, byPath);
    return copy;
}

// Adds the behaviour and queues its values without looking into them, so a wrong field name or
// value is reported later, by SetFields.
bool GameDataFolder::ReadScript(const std::string& file, const std::string& path, const nlohmann::json& source,
                                const std::string& levelFile, GameObject& object,
                                std::vector<PendingFields>& references, std::string& error)
{
    JsonFields fields(file, path, source, error);
    std::string className;
    if (!fields.Text("class", className, true))
        return false;
    const nlohmann::json* values = fields.Object("fields", false);
    if (values == nullptr || !fields.Finish())
        return false;
    std::string refused;
    MonoScript* script = Script(className, refused);
    if (script == nullptr)
        return fields.Fail("class", refused);
    MonoBehaviour* behaviour = AddScriptBehaviour(object, *script);
    Place(*behaviour, levelFile);
    // SetFields writes the values into this instance, so a behaviour without one must not reach
    // the queue.
    if (InstanceOf(*behaviour) == nullptr)
        return fields.Fail("class", "the script runtime made no instance of \"" + className + "\"");
    references.push_back({behaviour, *values, file, fields.PathOf("fields")});
    return true;
}

// The path leads to the first object; the others are placed so that they are in the same file. An
// object given again, such as a texture two resources share, is recognised by its instance ID and
// keeps its first local ID. With an empty list or a null first object nothing is placed or listed;
// a null further on is skipped.
void GameDataFolder::AddPackagedResource(const std::string& path, const std::vector<Object*>& objects)
{
    if (objects.empty() || objects.front() == nullptr)
        return;
    for (Object* object : objects)
        if (object != nullptr && m_PlacedResources.insert(object->GetInstanceID()).second)
            Place(*object, kResourcesFile);
    m_Resources->AddResource(ToLowerASCIICopy(path), objects.front());
    m_ResourcePaths.push_back(path);
}

// Level names go into the build settings in index order, "Menu" as "Scenes/Menu.unity". That
// object was placed by the constructor, but its contents are written only in Write, so the list
// can still be filled in here.
bool GameDataFolder::Finish()
{
    std::vector<std::string> levels;
    for (const std::string& name : m_LevelNames)
        levels.push_back("Scenes/" + name + ".unity");
    m_BuildSettings->levels = levels;
    DefaultResources defaults;
    return PlaceDefaultResources(*m_Files, m_Made, m_ScriptMapper, {}, defaults);
}

// Writes the objects as they stand now, so those held in m_Made have to be alive until this
// returns.
bool GameDataFolder::Write(const std::string& outFolder, std::string& error)
{
    return m_Files->WriteAll(outFolder, &error);
}
}
