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
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Object.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/ContentWriter/Game/ContentJson.h"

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

const char* const kContentAssemblies[] = {"UIKit.dll", "Game.dll"};
const char* const kLevelListFile = "Scenes/Levels.json";

namespace
{
const char* const kResourcesFile = "resources.assets";

std::string LevelFileName(int index)
{
    return index == 0 ? std::string(kMainData) : "level" + std::to_string(index - 1);
}

std::string SharedAssetsFileName(int index)
{
    return "sharedassets" + std::to_string(index) + ".assets";
}

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A level's name is a file's name and the build settings' entry: letters, digits, '_' and '-'.
bool IsLevelName(const std::string& name)
{
    return !name.empty() && name.size() <= 64 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// The top-level write commands of the class (a group's nested ones skipped).
std::vector<const SerializationCommand*> FieldCommands(const SerializationCommandList& list)
{
    std::vector<const SerializationCommand*> fields;
    for (size_t i = 0; i < list.commands.size(); i += 1 + list.commands[i].field.nestedCount)
        if (list.commands[i].field.name != nullptr && list.commands[i].method == nullptr)
            fields.push_back(&list.commands[i]);
    return fields;
}

const SerializationCommand* FindFieldCommand(const SerializationCommandList& list, const std::string& name)
{
    for (const SerializationCommand* command : FieldCommands(list))
        if (name == command->field.name)
            return command;
    return nullptr;
}

// True when the command writes one value of its kind (not an array, a list or a nested class).
bool IsSingleValue(const SerializationCommand& command)
{
    const auto kind = static_cast<size_t>(command.field.valueKind);
    return kind < kScriptValueKindCount && command.callback != nullptr &&
           command.callback == kScriptWritePass.value[kind];
}

template <class T>
bool StoreInteger(void* address, const nlohmann::json& value)
{
    if (!value.is_number_integer())
        return false;
    if (value.is_number_unsigned())
    {
        const uint64_t number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return false;
        const T stored = static_cast<T>(number);
        std::memcpy(address, &stored, sizeof stored);
        return true;
    }
    const int64_t number = value.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>)
    {
        if (number < 0 || static_cast<uint64_t>(number) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return false;
    }
    else if (number < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
             number > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
    const T stored = static_cast<T>(number);
    std::memcpy(address, &stored, sizeof stored);
    return true;
}

// count floats from a JSON array of finite numbers.
bool StoreFloats(void* address, const nlohmann::json& value, size_t count)
{
    if (!value.is_array() || value.size() != count)
        return false;
    float floats[4];
    for (size_t i = 0; i < count; ++i)
    {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>()))
            return false;
        floats[i] = value[i].get<float>();
    }
    std::memcpy(address, floats, count * sizeof(float));
    return true;
}

// Stores a non-reference value of the command's kind; false with what was expected.
bool StoreValue(const SerializationCommand& command, void* address, const nlohmann::json& value, std::string& expected)
{
    switch (command.field.valueKind)
    {
    case ScriptValueKind::Bool:
        expected = "true or false";
        if (!value.is_boolean())
            return false;
        *static_cast<uint8_t*>(address) = value.get<bool>() ? 1 : 0;
        return true;
    case ScriptValueKind::SInt8: expected = "an integer of -128..127"; return StoreInteger<int8_t>(address, value);
    case ScriptValueKind::UInt8: expected = "an integer of 0..255"; return StoreInteger<uint8_t>(address, value);
    case ScriptValueKind::SInt16: expected = "an integer of -32768..32767"; return StoreInteger<int16_t>(address, value);
    case ScriptValueKind::UInt16: expected = "an integer of 0..65535"; return StoreInteger<uint16_t>(address, value);
    case ScriptValueKind::SInt32: expected = "a 32-bit integer"; return StoreInteger<int32_t>(address, value);
    case ScriptValueKind::UInt32:
    case ScriptValueKind::LayerMask: expected = "an unsigned 32-bit integer"; return StoreInteger<uint32_t>(address, value);
    case ScriptValueKind::SInt64: expected = "a 64-bit integer"; return StoreInteger<int64_t>(address, value);
    case ScriptValueKind::UInt64: expected = "an unsigned 64-bit integer"; return StoreInteger<uint64_t>(address, value);
    case ScriptValueKind::Float:
    case ScriptValueKind::Double:
    {
        expected = "a number";
        if (!value.is_number() || !std::isfinite(value.get<double>()))
            return false;
        if (command.field.valueKind == ScriptValueKind::Float)
            *static_cast<float*>(address) = value.get<float>();
        else
            *static_cast<double*>(address) = value.get<double>();
        return true;
    }
    case ScriptValueKind::String:
        expected = "a string";
        if (!value.is_string())
            return false;
        *static_cast<TavrecString**>(address) = ScriptingStringNew(value.get<std::string>().c_str());
        return true;
    case ScriptValueKind::Vector2: expected = "[x, y]"; return StoreFloats(address, value, 2);
    case ScriptValueKind::Vector3: expected = "[x, y, z]"; return StoreFloats(address, value, 3);
    case ScriptValueKind::Vector4:
    case ScriptValueKind::Quaternion: expected = "[x, y, z, w]"; return StoreFloats(address, value, 4);
    case ScriptValueKind::Rect: expected = "[x, y, width, height]"; return StoreFloats(address, value, 4);
    case ScriptValueKind::Color: expected = "[r, g, b, a]"; return StoreFloats(address, value, 4);
    case ScriptValueKind::Color32:
    {
        expected = "[r, g, b, a] of 0..255";
        if (!value.is_array() || value.size() != 4)
            return false;
        uint8_t bytes[4];
        for (size_t i = 0; i < 4; ++i)
            if (!StoreInteger<uint8_t>(&bytes[i], value[i]))
                return false;
        std::memcpy(address, bytes, 4);
        return true;
    }
    default:
        expected = "a kind of field the content does not set (" + std::string(GetScriptValueKindInfo(command.field.valueKind).typeTreeName) + ")";
        return false;
    }
}

// The object a reference field of the declared class takes from the game object: the game object
// itself, its behaviour of that script class, or its component of that engine class.
ScriptingObject* ReferenceTarget(const SerializationCommand& command, GameObject& target)
{
    const std::string typeName = command.field.typeName != nullptr ? command.field.typeName : "";
    if (typeName == "GameObject")
        return EngineWrapper(&target, "GameObject");
    ScriptingClass* wanted = command.field.fieldClass != nullptr ? ScriptingClassFor(command.field.fieldClass) : nullptr;
    ScriptingClass* behaviourClass = ScriptingClassFor(ScriptingFindEngineClass("MonoBehaviour", false));
    if (wanted != nullptr && ScriptingClassIsSubclassOf(wanted, behaviourClass))
    {
        for (int i = 0; i < target.GetComponentCount(); ++i)
            if (auto* behaviour = ObjectCast<MonoBehaviour>(target.GetComponentAtIndex(i)))
                if (ScriptingObject* instance = InstanceOf(*behaviour);
                    instance != nullptr &&
                    ScriptingClassIsSubclassOf(ScriptingClassFor(tavrec::vm::Object::GetClass(ToManagedObject(instance))), wanted))
                    return instance;
        return nullptr;
    }
    const int classID = Object::ClassNameToID(typeName.c_str());
    Component* component = nullptr;
    if (classID > 0 && FindComponentOfEngineClass(target, true, classID, &component) && component != nullptr)
        return EngineWrapper(component, typeName.c_str());
    return nullptr;
}

// The write pass's commands of the behaviour's script class.
bool ScriptCommands(MonoBehaviour& behaviour, SerializationCommandList& list)
{
    ScriptingObject* instance = InstanceOf(behaviour);
    if (instance == nullptr)
        return false;
    BuildScriptCommands(kScriptWritePass, tavrec::vm::Object::GetClass(ToManagedObject(instance)), 0, list);
    return true;
}
}

// A reference field set once the whole level is read: the behaviour's field, the target's path.
struct GameDataFolder::PendingReference
{
    MonoBehaviour* behaviour;
    std::string field;
    std::string target;
    std::string file;
    std::string path; // the JSON path of the value
};

GameDataFolder::GameDataFolder() : m_Files(std::make_unique<ContentFileSet>())
{
    m_Files->AddFile(kMainData, kMainData);
    m_Files->AddFile(kResourcesFile, kResourcesFile);
    m_Files->AddFile(kDefaultResourcesFile, kDefaultResourcesPath);
    m_Listing.assemblies = {kEngineAssembly};
    for (const char* assembly : kContentAssemblies)
        m_Listing.List(assembly);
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
    // The built-in tag and layer names, which the levels name and the tag manager writes.
    TagManager::ResetDefaultTagsAndLayers();
}

GameDataFolder::~GameDataFolder() = default;

void GameDataFolder::Place(Object& object, const std::string& file)
{
    int32_t& next = m_NextLocalID[file];
    if (next == 0)
        next = 1;
    m_Files->Place(object, file, next++);
}

MonoScript* GameDataFolder::Script(const std::string& className, std::string& error)
{
    if (auto found = m_Scripts.find(className); found != m_Scripts.end())
        return found->second;
    ScriptingClass* behaviourClass = ScriptingClassFor(ScriptingFindEngineClass("MonoBehaviour", false));
    for (const char* assemblyName : kContentAssemblies)
    {
        TavrecAssembly* assembly = tavrec::api::AssemblyOpen(tavrec::api::RootDomain(), assemblyName);
        TavrecClass* klass =
            assembly != nullptr ? tavrec::api::ClassFromName(tavrec::api::AssemblyImage(assembly), "", className.c_str()) : nullptr;
        if (klass == nullptr)
            continue;
        if (!ScriptingClassIsSubclassOf(ScriptingClassFor(klass), behaviourClass))
        {
            error = "\"" + className + "\" is not a MonoBehaviour";
            return nullptr;
        }
        MonoScript* script = MakeScript(m_Made, className.c_str(), assemblyName);
        m_Scripting->RegisterScript(*script);
        m_Listing.scripts.push_back(script);
        Place(*script, kMainData);
        return m_Scripts[className] = script;
    }
    error = "no script class \"" + className + "\" in the game's or the UI kit's assembly";
    return nullptr;
}

bool GameDataFolder::ReadLevels(const std::string& contentFolder, std::string& error)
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
        if (!seen.insert(LowerAscii(entry.get<std::string>())).second)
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
        if (PathExtension(name) != "json" ||
            std::find(m_LevelNames.begin(), m_LevelNames.end(), stem) == m_LevelNames.end())
        {
            error = entry + ": not a level of " + kLevelListFile;
            return false;
        }
    }
    for (size_t i = 0; i < m_LevelNames.size(); ++i)
        if (!ReadLevel(JoinPath(contentFolder, "Scenes/" + m_LevelNames[i] + ".json"), static_cast<int>(i), error))
            return false;
    return true;
}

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
    if (index > 0)
        m_Files->AddFile(levelFile, levelFile);
    m_Files->AddFile(sharedAssets, sharedAssets);
    // Every level has its shared assets' preload data, which the loading reads first.
    PreloadData* preload = m_Made.Keep(CreateObjectFromCode<PreloadData>());
    Place(*preload, sharedAssets);

    std::map<std::string, GameObject*> byPath;
    std::vector<PendingReference> references;
    for (size_t i = 0; i < objects->size(); ++i)
        if (ReadObject(file, "/objects/" + std::to_string(i), (*objects)[i], levelFile, nullptr, "", byPath, references,
                       error) == nullptr)
            return false;
    if (!ResolveReferences(references, byPath, "the level", error))
        return false;
    int32_t& next = m_NextLocalID[levelFile];
    next = PlaceLevelManagers(*m_Files, m_Made, levelFile, next == 0 ? 1 : next);
    return true;
}

bool GameDataFolder::ResolveReferences(const std::vector<PendingReference>& references,
                                       const std::map<std::string, GameObject*>& byPath, const char* scope,
                                       std::string& error)
{
    for (const PendingReference& reference : references)
    {
        auto target = byPath.find(reference.target);
        if (target == byPath.end())
        {
            error = reference.file + ": " + reference.path + ": no object \"" + reference.target + "\" in " + scope;
            return false;
        }
        SerializationCommandList list;
        ScriptCommands(*reference.behaviour, list);
        const SerializationCommand* command = FindFieldCommand(list, reference.field);
        ScriptingObject* value = command != nullptr ? ReferenceTarget(*command, *target->second) : nullptr;
        if (value == nullptr)
        {
            error = reference.file + ": " + reference.path + ": \"" + reference.target + "\" has no " +
                    (command != nullptr && command->field.typeName != nullptr ? command->field.typeName : "such object");
            return false;
        }
        *static_cast<ScriptingObject**>(ScriptingFieldAddress(InstanceOf(*reference.behaviour), reference.field.c_str())) = value;
    }
    return true;
}

bool GameDataFolder::AddPrefab(const std::string& resourcePath, const std::string& file, const nlohmann::json& source,
                               std::string& error)
{
    std::map<std::string, GameObject*> byPath;
    std::vector<PendingReference> references;
    GameObject* root = ReadObject(file, "", source, kResourcesFile, nullptr, "", byPath, references, error);
    if (root == nullptr)
        return false;
    // Inside a prefab a path starts below its root, as a Find on the root's transform reads it; ""
    // is the root itself.
    const std::string rootName = root->GetName();
    std::map<std::string, GameObject*> belowRoot;
    for (const auto& [path, object] : byPath)
        belowRoot[path == rootName ? std::string() : path.substr(rootName.size() + 1)] = object;
    if (!ResolveReferences(references, belowRoot, "the prefab", error))
        return false;
    m_Resources->AddResource(LowerAscii(resourcePath), root);
    m_ResourcePaths.push_back(resourcePath);
    return true;
}

GameObject* GameDataFolder::ReadObject(const std::string& file, const std::string& path, const nlohmann::json& source,
                                       const std::string& levelFile, GameObject* parent, const std::string& parentPath,
                                       std::map<std::string, GameObject*>& byPath,
                                       std::vector<PendingReference>& references, std::string& error)
{
    JsonFields fields(file, path, source, error);
    std::string name, layer, tag;
    bool active = true;
    double position[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    if (!fields.Text("name", name, true) || !fields.Text("layer", layer, false) || !fields.Text("tag", tag, false) ||
        !fields.Boolean("active", active, false) || !fields.Numbers("position", position, 3, false) ||
        !fields.Numbers("scale", scale, 3, false))
        return nullptr;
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

    GameObject* object = m_Made.Keep(CreateActiveGameObjectWithComponents(name, "Transform", nullptr));
    byPath[parentPath + name] = object;
    Transform* transform = object->QueryComponent<Transform>();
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
        double size = 5, nearPlane = 0.3, farPlane = 1000, depth = 0, background[4] = {0.19, 0.30, 0.47, 1};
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

bool GameDataFolder::ReadScript(const std::string& file, const std::string& path, const nlohmann::json& source,
                                const std::string& levelFile, GameObject& object,
                                std::vector<PendingReference>& references, std::string& error)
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
    SerializationCommandList list;
    if (!ScriptCommands(*behaviour, list))
        return fields.Fail("class", "the script runtime made no instance of \"" + className + "\"");
    ScriptingObject* instance = InstanceOf(*behaviour);
    JsonFields setters(file, fields.PathOf("fields"), *values, error);
    for (auto it = values->begin(); it != values->end(); ++it)
    {
        const std::string& name = it.key();
        const SerializationCommand* command = FindFieldCommand(list, name);
        if (command == nullptr)
            return setters.Fail(name, "\"" + className + "\" has no serialized field of that name");
        if (!IsSingleValue(*command))
            return setters.Fail(name, "arrays, lists and nested classes are not set from the content");
        if (command->field.valueKind == ScriptValueKind::ObjectReference)
        {
            if (!it.value().is_string())
                return setters.Fail(name, "the path of an object of the level is expected");
            references.push_back({behaviour, name, it.value().get<std::string>(), file, setters.PathOf(name)});
            continue;
        }
        std::string expected;
        if (!StoreValue(*command, ScriptingFieldAddress(instance, name.c_str()), it.value(), expected))
            return setters.Fail(name, expected + " is expected");
    }
    return true;
}

void GameDataFolder::AddPackagedResource(const std::string& path, const std::vector<Object*>& objects)
{
    if (objects.empty() || objects.front() == nullptr)
        return;
    for (Object* object : objects)
        if (object != nullptr && m_PlacedResources.insert(object->GetInstanceID()).second)
            Place(*object, kResourcesFile);
    m_Resources->AddResource(LowerAscii(path), objects.front());
    m_ResourcePaths.push_back(path);
}

bool GameDataFolder::Write(const std::string& folder)
{
    std::vector<std::string> levels;
    for (const std::string& name : m_LevelNames)
        levels.push_back("Scenes/" + name + ".unity");
    m_BuildSettings->levels = levels;
    DefaultResources defaults;
    if (!PlaceDefaultResources(*m_Files, m_Made, m_ScriptMapper, {}, defaults))
        return false;
    return CreateDirectoryRecursive(folder) && m_Files->WriteAll(folder);
}
}
