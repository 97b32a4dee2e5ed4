#pragma once
// The game's UI content built into engine objects for the packaged resources: each atlas of
// "Atlases/" (its sprites drawn as placeholders and packed by the engine's atlas packer into one
// texture, a material over it and a game object with the kit's UIAtlas listing the sprites), each
// screen prefab of "UI/" (a tree of game objects with kit and game components whose serialized
// fields are set by name on live script instances, so that the behaviours' own transfers write
// exactly what the JSON says; of the engine's, a box collider and an effect's particle system), each
// placeholder picture of "Textures/", each generated tone of "Sounds/", and the characters of
// "Characters/" that a prefab's bone animation names.
//
// Needs the engine and the script runtime started, with a scripting manager listing the engine's,
// the kit's and the game's assemblies (StartUiScripting). Every source is checked before anything
// is returned: a component or field a class does not declare, a value of the wrong type, a
// reference outside the tree, a sprite its atlas lacks, a duplicate child name a path reads
// through: each an error naming the file and the JSON path.

#include "tools/ContentWriter/Game/UiSources.h"
#include "tools/SampleContent/DataFolderParts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ContentFileSet;
class GameObject;
class MonoScript;
class Object;
class ResourceManager;
class ScriptMapper;
class Shader;
struct ScriptingObject;
struct TavrecClass;

namespace gamecontent
{
class ScriptFieldTables;
// The UI font's resource path.
extern const char* const kUiFontResourcePath;
// The shader the battle's scenery layers and sprite-sheet effects find by name.
extern const char* const kEffectShaderName;
// The assemblies UI components come from, in the scripting manager's order.
const std::vector<std::string>& UiScriptAssemblies();
// Makes the scripting manager of the writer's process listing UiScriptAssemblies (the script
// runtime must be started). False when an assembly does not open.
bool StartUiScripting(std::string& error);
// For a process that builds UI content and opens it again (tests, benchmarks, fuzzing): the engine
// runtime, a persistent manager (which bundles load through), the engine, the script runtime and
// StartUiScripting, once. False when the scripting manager cannot be made.
bool StartUiContentProcess(std::string& error);

struct UiResource
{
    std::string path; // for Resources.Load, without extension
    Object* object = nullptr;
};

class UiContent
{
public:
    UiContent() = default;
    UiContent(const UiContent&) = delete;
    UiContent& operator=(const UiContent&) = delete;

    // Every object to place, in a fixed order: scripts, textures, materials, fonts, then each
    // tree's game objects with their components.
    std::vector<Object*> objects;
    // Prefab roots (atlases under "Atlases/<name>", screens at their resource path), the UI font
    // ("Fonts/UIFont"), pictures and sounds.
    std::vector<UiResource> resources;
    // Sources as read, for the checks and the round trip.
    std::vector<AtlasSource> atlases;
    std::vector<ScreenSource> screens;
    std::vector<TextureSource> textures;
    std::vector<SoundSource> sounds;
    // The kit's shaders (kitcontent::kKitShaderNames, in their order) and then the battle effects'
    // (kEffectShaderName), among the objects, with their names.
    std::vector<Shader*> shaders;
    std::vector<std::string> shaderNames;
    std::map<std::string, GameObject*> atlasObjects; // by atlas name
    // Where the behaviours' scripts come from when set (a data folder's own, listed by its
    // scripting manager and placed by it); else the builder makes them among the objects.
    std::function<MonoScript*(const std::string& className)> scriptSource;

private:
    datafolder::MadeObjects m_Made; // every object made, destroyed with the content
    friend class UiBuilder;
};

// Reads, checks and builds every UI source under the content folder (a missing folder holds none).
bool BuildUiContent(const std::string& contentFolder, UiContent& content, std::string& error);
// The same over the sources' texts, each with the file its errors name, in order.
struct UiSourceTexts
{
    std::vector<std::pair<std::string, std::string>> atlases, screens, textures, sounds, characters;
};
bool BuildUiContentFromTexts(const UiSourceTexts& sources, UiContent& content, std::string& error);

// Places every object into the file at local IDs from localID on, lists the resources with the
// resource manager under their lower-case paths and, given the script mapper, maps the kit's
// shaders by name (clipped panels find their soft-clip variants so): the one step a data folder's
// writer calls to ship the UI content.
void PlaceUiResources(const UiContent& content, ContentFileSet& files, const std::string& file, int32_t& localID,
                      ResourceManager& resources, ScriptMapper* mapper = nullptr);

// One uncompressed bundle of every object, each resource in its container by its lower-case path
// (with the whole preload table): what a test or a bundle list opens with the engine's loader. The
// resource at mainResource, when given, is the bundle's main asset (an atlas's bundle, as the atlas
// manager loads it).
std::vector<uint8_t> WriteUiBundle(const UiContent& content, const std::string& name, const std::string& mainResource = "");

// What a reference value names once objects exist: {"path": "A/B"} a game object (or its
// component of the field's class) at the path below the tree's root, {"atlas": "<name>"} the atlas's
// UIAtlas, {"font": "default"} the UI font, {"texture": "<resource path>"} a placeholder picture,
// {"character": "<name>"} a character's asset or atlas; null for JSON null.
struct UiReferenceScope
{
    GameObject* root = nullptr;
    const std::map<std::string, GameObject*>* atlases = nullptr;
    Object* font = nullptr;
    const std::map<std::string, Object*>* textures = nullptr;
    const std::map<std::string, Object*>* sounds = nullptr;
    // A level's form instead, when set: a reference is the path of an object among these (by its
    // whole path, or below a prefab's root), given as a plain string; owner names them in errors.
    const std::map<std::string, GameObject*>* paths = nullptr;
    const char* pathsOwner = "the level";
    // The screen prefabs by resource path, which a level's object may be a copy of.
    const std::map<std::string, GameObject*>* prefabs = nullptr;
    // {"character": "<name>"}: the character's compiled asset and atlas (Characters/<name>.json),
    // null with the problem for a name the content lacks.
    std::function<const std::vector<Object*>*(const std::string& name, std::string& problem)> character;
    // The classes' serialized fields, kept across calls by the one who sets many instances' fields;
    // null: looked up for each call.
    ScriptFieldTables* fieldTables = nullptr;
};

// Sets (store) or compares every field the JSON names on the instance: values of the field's
// kind, arrays and Lists of them, references as the scope reads them, and serializable classes and
// structs as JSON objects of their fields (arrays and Lists of them as arrays of objects), as deep
// as they nest. False with the failed field's JSON path below the fields ("toggleList/1/type") and
// the problem.
bool TransferFields(ScriptingObject* instance, const nlohmann::json& fields, const UiReferenceScope& scope, bool store,
                    std::string& failedField, std::string& problem);

// Compares every field the JSON names with the instance's value (references by the object they
// name in the scope). False with the first difference described.
bool ScriptFieldsMatch(ScriptingObject* instance, const nlohmann::json& fields, const UiReferenceScope& scope,
                       std::string& difference);

}
