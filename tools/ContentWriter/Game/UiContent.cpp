/*
 * Turns the JSON sources of atlases, pictures, sounds, characters and screen prefabs into engine
 * objects, and puts the result into a content file or a bundle. BuildUiContent reads the texts and
 * UiBuilder::Build parses them before it makes sounds, shared shaders and font, pictures, atlases
 * and then screens, since a screen's fields may name what came before. Script fields go through
 * TransferFields, which walks a class's serialization commands beside the JSON and either stores
 * or compares, so ScriptFieldsMatch judges by the rules that wrote. UiContent::objects gathers the
 * objects for both writers. The script runtime must be running before atlases or screens are
 * built, and the first fault ends a build with its error set.
 */
#include "tools/ContentWriter/Game/UiContent.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Image/TextureAtlas.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/Serialization/ScriptArrayConversion.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Object.h"
#include "tools/ContentWriter/AssetBundleWriter.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/ContentWriter/Game/CharacterContent.h"
#include "tools/ContentWriter/Game/ContentJson.h"
#include "tools/ContentWriter/Kit/KitObjects.h"
#include "tools/ContentWriter/Kit/ToneClip.h"
#include "tools/ContentWriter/Game/PlaceholderArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <functional>
#include <limits>
#include <memory>
#include <regex>
#include <set>
#include <type_traits>

namespace gamecontent
{
const char* const kUiFontResourcePath = "Fonts/UIFont";
// The effect shader carries this name twice: as its object name and in shaderNames, which
// PlaceUiResources hands to the script mapper. A lookup by name depends on the second.
const char* const kEffectShaderName = "Particles/Alpha Blended";

namespace
{
// Joined with the atlas's name to make its resource path: the atlas "Common" is listed as
// "Atlases/Common".
const char* const kAtlasResourceFolder = "Atlases/";
constexpr int kUiFontSize = 20;
// Samples per second of the made tones. Build multiplies a sound's seconds by it to get the clip's
// length, so half a second is 11025 samples.
constexpr int kToneRate = 22050;

// The last path part without its last extension: "Characters/hero.json" gives "hero", and
// "Icons/gem" gives "gem", because substr takes the whole text when rfind finds no dot. Only the
// last dot counts, so "a.b.json" gives "a.b". Characters are keyed by this name, and pictures
// print it.
std::string StemOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return base.substr(0, base.rfind('.'));
}

// The ".json" files of a content subfolder, in name order; an absent folder holds none.
bool JsonFilesIn(const std::string& folder, std::vector<std::string>& files, std::string& error)
{
    files.clear();
    if (!IsDirectory(folder))
        return true;
    std::set<std::string> entries;
    if (!CollectDirectoryEntries(folder, entries))
    {
        error = folder + ": cannot be read";
        return false;
    }
    // The set yields the entries sorted, and this order carries through to the build: a screen
    // from "A.json" exists when "B.json" is built and can be named there as a prefab, but not the
    // other way round. Renaming a source can therefore break a reference.
    for (const std::string& entry : entries)
    {
        // An entry without a slash is taken whole, since npos + 1 wraps round to 0.
        const std::string name = entry.substr(entry.find_last_of('/') + 1);
        if (name == "README")
            continue;
        // A name of five characters or fewer has no stem before ".json", so a bare ".json" is
        // refused too; the length test also keeps the subtraction from wrapping. A stray file
        // fails the whole read instead of being passed over, README being the one exception.
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0)
        {
            error = JoinPath(folder, name) + ": not a source (a source is \"<name>.json\")";
            return false;
        }
        files.push_back(JoinPath(folder, name));
    }
    return true;
}


// "<file>: <path>/<name>: <message>", the error form of the JSON front.
std::string ErrorAt(const std::string& file, const std::string& path, const std::string& message)
{
    // An empty path is shown as "/", the root of the JSON document, so the message keeps its three
    // parts.
    return file + ": " + (path.empty() ? "/" : path) + ": " + message;
}

// The managed object that stands for an engine object: a behaviour's script instance, an engine
// object's wrapper.
ScriptingObject* ManagedOf(Object* object)
{
    // Null is an ordinary answer here: IsOfClass turns it down, and ResolveReference then goes on
    // to its next candidate. A behaviour without a bound instance gives null as well, and is never
    // handed on as a plain engine wrapper.
    if (object == nullptr)
        return nullptr;
    if (auto* behaviour = dynamic_cast<MonoBehaviour*>(object))
        return behaviour->IsInstanceBound() ? behaviour->GetInstance() : nullptr;
    return kitcontent::EngineWrapper(object, object->GetClassName().c_str());
}

bool IsOfClass(ScriptingObject* managed, TavrecClass* klass)
{
    if (managed == nullptr || klass == nullptr)
        return false;
    return ScriptingClassIsSubclassOf(ScriptingClassFor(tavrec::vm::Object::GetClass(ToManagedObject(managed))),
                                      ScriptingClassFor(klass));
}

// Walks down one child name at a time and takes the first child of that name at each level. An
// empty path is the root itself. Where two siblings share a name the second cannot be reached,
// which is why CheckPaths refuses such paths before a screen is built.
GameObject* FindChildPath(GameObject& root, const std::string& path)
{
    Transform* at = root.QueryComponent<Transform>();
    size_t start = 0;
    while (at != nullptr && start < path.size())
    {
        // For "Box/Label" the first round has start 0 and end 3 and looks for "Box"; the second
        // has start 4 and end 9, the text's size, and looks for "Label"; start is then 10 and the
        // loop ends. A name that is not found leaves the position null, which ends the walk as
        // well.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        Transform* next = nullptr;
        for (int i = 0; i < at->GetChildrenCount() && next == nullptr; ++i)
            if (at->GetChild(i)->GetGameObject().GetName() == name)
                next = at->GetChild(i);
        at = next;
        start = end + 1;
    }
    return at != nullptr ? &at->GetGameObject() : nullptr;
}

// The object a reference value names, as the field's class takes it. Null with the problem set
// when it names nothing fitting; null without one for JSON null.
ScriptingObject* ResolveReference(const nlohmann::json& value, TavrecClass* fieldClass, const UiReferenceScope& scope,
                                  std::string& problem)
{
    // Null is returned both for JSON null and for a failure, and the caller tells them apart by
    // whether problem is empty. So problem must come in empty: an old text in it would turn a
    // plain null reference into an error.
    if (value.is_null())
        return nullptr;
    // A level names its objects by their paths alone, and the UI content's (atlases, the font,
    // pictures, sounds) by the value forms.
    const bool levelPath = scope.paths != nullptr && value.is_string();
    // Exactly one key with a string value. A level writes a path as a bare string, so {"path": …}
    // is refused there, while a screen must write {"path": …} and may not use the bare string. An
    // unknown key gets through this test and is refused at the end of the chain of kinds.
    const bool valueForm = value.is_object() && value.size() == 1 && value.begin()->is_string() &&
                           (scope.paths == nullptr || value.begin().key() != "path");
    if (scope.paths != nullptr && !levelPath && !valueForm)
    {
        problem = std::string("the path of an object of ") + scope.pathsOwner +
                  " is expected, or one of {\"atlas\": …}, {\"font\": \"default\"}, {\"texture\": …}, {\"sound\": …}, "
                  "{\"prefab\": …}, {\"character\": …}";
        return nullptr;
    }
    if (scope.paths == nullptr && !valueForm)
    {
        problem = "a reference is null or one of {\"path\": …}, {\"atlas\": …}, {\"font\": \"default\"}, {\"texture\": …}, "
                  "{\"sound\": …}, {\"prefab\": …}, {\"character\": …}";
        return nullptr;
    }
    const std::string kind = levelPath ? "path" : value.begin().key();
    const std::string name = levelPath ? value.get<std::string>() : value.begin()->get<std::string>();
    std::vector<Object*> candidates;
    if (kind == "path")
    {
        // With a level's path map the map alone decides: its object replaces whatever the walk
        // from the root gave, and a path missing from it is an error. Without one, the path is
        // followed below the tree's root.
        GameObject* target = scope.root != nullptr ? FindChildPath(*scope.root, name) : nullptr;
        if (scope.paths != nullptr)
        {
            const auto found = scope.paths->find(name);
            if (found == scope.paths->end())
            {
                problem = "no object \"" + name + "\" in " + scope.pathsOwner;
                return nullptr;
            }
            target = found->second;
        }
        if (target == nullptr)
        {
            problem = "\"" + name + "\" is not a path inside the tree";
            return nullptr;
        }
        // The game object comes first and its components after it in their order, so one path
        // serves a field of either sort. With two fitting components on the object, the earlier
        // one is taken.
        candidates.push_back(target);
        for (int i = 0; i < target->GetComponentCount(); ++i)
            candidates.push_back(target->GetComponentAtIndex(i));
    }
    else if (kind == "atlas")
    {
        // When the scope has no atlases, found is an empty iterator that must not be compared. The
        // next test checks the map for null first and stops there. The pictures and sounds below
        // follow the same pattern.
        const auto found = scope.atlases != nullptr ? scope.atlases->find(name) : decltype(scope.atlases->end()){};
        if (scope.atlases == nullptr || found == scope.atlases->end())
        {
            problem = "\"" + name + "\" is not an atlas of the content";
            return nullptr;
        }
        // Only the components are offered, not the game object, so {"atlas": …} fits a field of a
        // component class such as UIAtlas and fails for a field that wants a GameObject.
        for (int i = 0; i < found->second->GetComponentCount(); ++i)
            candidates.push_back(found->second->GetComponentAtIndex(i));
    }
    else if (kind == "font" && name == "default")
        candidates.push_back(scope.font);
    else if (kind == "texture")
    {
        const auto found = scope.textures != nullptr ? scope.textures->find(name) : decltype(scope.textures->end()){};
        if (scope.textures == nullptr || found == scope.textures->end())
        {
            problem = "\"" + name + "\" is not a picture of the content";
            return nullptr;
        }
        candidates.push_back(found->second);
    }
    else if (kind == "sound")
    {
        const auto found = scope.sounds != nullptr ? scope.sounds->find(name) : decltype(scope.sounds->end()){};
        if (scope.sounds == nullptr || found == scope.sounds->end())
        {
            problem = "\"" + name + "\" is not a sound of the content";
            return nullptr;
        }
        candidates.push_back(found->second);
    }
    else if (kind == "prefab" && scope.prefabs != nullptr)
    {
        // A reference to a screen prefab instantiated at run time (a tip's template, a bar's
        // floating text). A screen names only the screens of the files before its own.
        const auto found = scope.prefabs->find(name);
        if (found == scope.prefabs->end())
        {
            problem = "\"" + name + "\" is not a screen prefab of the UI content" +
                      (scope.paths == nullptr ? std::string(" written before this screen") : std::string());
            return nullptr;
        }
        candidates.push_back(found->second);
        for (int i = 0; i < found->second->GetComponentCount(); ++i)
            candidates.push_back(found->second->GetComponentAtIndex(i));
    }
    else if (kind == "character" && scope.character)
    {
        // A bone-animated prefab's character: its compiled asset or its atlas, as the field takes.
        const std::vector<Object*>* assets = scope.character(name, problem);
        // The character lookup has set the problem itself when it gives null, for an unknown name
        // or a source that did not compile, so that text is passed on unchanged.
        if (assets == nullptr)
            return nullptr;
        candidates = *assets;
    }
    else
    {
        problem = "\"" + kind + "\" is not a kind of reference";
        return nullptr;
    }
    // The field's class picks among the candidates: the first whose managed object fits is the
    // value. A candidate that is null or has no managed object is skipped, and when none fits the
    // error names the class that was wanted.
    for (Object* candidate : candidates)
        if (ScriptingObject* managed = ManagedOf(candidate); IsOfClass(managed, fieldClass))
            return managed;
    problem = std::string("names no ") + tavrec::api::ClassName(fieldClass);
    return nullptr;
}

// A field's value described for errors and differences.
std::string Shown(const nlohmann::json& value)
{
    // A text of more than 80 bytes is cut to 77 plus three dots, so a long array does not swamp an
    // error message.
    std::string text = value.dump();
    return text.size() > 80 ? text.substr(0, 77) + "..." : text;
}

// Reads an integer only when the target type can hold it, leaving out untouched otherwise. 300 is
// refused for uint8_t, whose largest value is 255, and 1.0 is refused for every type because JSON
// keeps it as a float. There is no rounding or wrapping.
template <class T> bool ReadInteger(const nlohmann::json& value, T& out)
{
    if (!value.is_number_integer())
        return false;
    if (value.is_number_unsigned())
    {
        const uint64_t number = value.get<uint64_t>();
        if (number > uint64_t(std::numeric_limits<T>::max()))
            return false;
        out = T(number);
        return true;
    }
    // Parsed JSON keeps negative numbers as signed, so -1 for an unsigned type fails here against
    // the minimum of 0. JSON built in code from a signed int may be positive and still arrive
    // here, hence the upper test. That one compares as unsigned, since the maximum of uint64_t
    // cast to int64_t would become -1.
    const int64_t number = value.get<int64_t>();
    if (number < int64_t(std::numeric_limits<T>::min()) ||
        (number > 0 && uint64_t(number) > uint64_t(std::numeric_limits<T>::max())))
        return false;
    out = T(number);
    return true;
}

// The array must have exactly count numbers. Each is tested after its conversion to float, so a
// finite JSON number too large for one, such as 1e300, is refused instead of being stored as
// infinity. On failure out may already hold the earlier numbers, so callers read into a temporary.
bool ReadFloats(const nlohmann::json& value, float* out, size_t count)
{
    if (!value.is_array() || value.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!value[i].is_number())
            return false;
        out[i] = value[i].get<float>();
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

// How many floats a kind is made of; 0 marks a kind that is not such a group and sends
// TransferValue on to its last error.
size_t FloatCount(ScriptValueKind kind)
{
    switch (kind)
    {
    case ScriptValueKind::Vector2: return 2;
    case ScriptValueKind::Vector3: return 3;
    case ScriptValueKind::Vector4:
    case ScriptValueKind::Quaternion:
    case ScriptValueKind::Rect:
    case ScriptValueKind::Color: return 4;
    default: return 0;
    }
}

}

// One serialized field of a script class: its command and what it holds.
struct FieldSlot
{
    // Points into a command list held by ScriptFieldTables, as do the two nested pointers, so a
    // slot is good only as long as those tables live.
    const SerializationCommand* command = nullptr;
    enum Shape
    {
        kSingle,      // one value
        kValueArray,  // an array or List of values (numbers, strings, references)
        kNested,      // a serializable class or struct: its fields' commands follow
        kNestedArray  // an array or List of them
    } shape = kSingle;
    // The nested class's commands (kNested, kNestedArray).
    const SerializationCommand* nestedBegin = nullptr;
    // One past the last nested command. A field with nothing nested has begin and end equal, which
    // is an empty run.
    const SerializationCommand* nestedEnd = nullptr;
};

// The serialized fields of a run of write-pass commands by name: a class's top level, or a nested
// class's run that follows its field's command.
class FieldsOfRun
{
public:
    FieldsOfRun(const SerializationCommand* begin, const SerializationCommand* end)
    {
        // The step jumps over a field's nested commands, so only names of this level are entered.
        // A field at index 2 with nestedCount 3 owns the run from 3 up to 6, and the walk goes on
        // at 6. Without the jump, a nested class's fields would appear as fields of the outer one.
        for (const SerializationCommand* command = begin; command < end; command += 1 + command->field.nestedCount)
        {
            // A command that carries a method, or that has no field name, is not something JSON
            // can name.
            if (command->method != nullptr || command->field.name == nullptr)
                continue;
            FieldSlot slot;
            slot.command = command;
            slot.nestedBegin = command + 1;
            slot.nestedEnd = command + 1 + command->field.nestedCount;
            // The shape is recognised by comparing callbacks with those of the write pass. The
            // commands must therefore have been built with kScriptWritePass, as ScriptFieldTables
            // does; with another pass's callbacks the fields would pass for single values.
            if (command->callback == kScriptWritePass.nestedField)
                slot.shape = FieldSlot::kNested;
            else if (command->callback == kScriptWritePass.arrayField)
                slot.shape = command->field.elementCallback == kScriptWritePass.nestedArray ? FieldSlot::kNestedArray
                                                                                             : FieldSlot::kValueArray;
            // If a run holds one name twice, the later command replaces the earlier and is the one
            // JSON reaches.
            m_Fields[command->field.name] = slot;
        }
    }
    const FieldSlot* Find(const std::string& name) const
    {
        const auto found = m_Fields.find(name);
        return found != m_Fields.end() ? &found->second : nullptr;
    }

private:
    std::map<std::string, FieldSlot> m_Fields;
};

// Built at first use and kept: the commands by class, the fields by their run's first command
// (a run lies inside its class's commands, which do not move once built).
class ScriptFieldTables
{
public:
    const SerializationCommandList& Commands(TavrecClass* klass)
    {
        auto found = m_Commands.find(klass);
        if (found == m_Commands.end())
        {
            // The list is put into the map first and filled in place. Entries of a std::map do not
            // move when others are added, so the command pointers kept in slots and used as keys
            // of m_Runs stay good while further classes are built.
            found = m_Commands.try_emplace(klass).first;
            BuildScriptCommands(kScriptWritePass, klass, 0, found->second);
        }
        return found->second;
    }
    const FieldsOfRun& Fields(const SerializationCommand* begin, const SerializationCommand* end)
    {
        // The run's start alone is the key, since the same start comes with the same end. Every
        // run asked for must come from m_Commands: the address of a short-lived list could be
        // reused later and find the fields of another class.
        auto found = m_Runs.find(begin);
        if (found == m_Runs.end())
            found = m_Runs.try_emplace(begin, begin, end).first;
        return found->second;
    }

private:
    std::map<TavrecClass*, SerializationCommandList> m_Commands;
    std::map<const SerializationCommand*, FieldsOfRun> m_Runs;
};

namespace
{

// What a run of fields lies in: a managed object, or a struct's data in place.
ScriptTransferContext HolderContext(bool isObject, void* instance, TavrecClass* klass)
{
    return ScriptTransferContext{isObject, instance, klass, nullptr, nullptr, {nullptr, -1}};
}

// A sprite name given as {"sprite": "<name>"}: the string it stands for.
const nlohmann::json& SpriteNameOf(const nlohmann::json& value)
{
    // {"sprite": "bt_close"} gives the string "bt_close", and any other value comes back as it is.
    // The result refers into the value passed in, so it must not outlive it.
    if (value.is_object() && value.size() == 1 && value.contains("sprite"))
        return value["sprite"];
    return value;
}

// Writes (store) or compares (!store) one value; false with the problem.
// Writes (store) or compares (!store) one value of the kind at the address (a field's or an array
// element's); references are of the class. False with the problem.
bool TransferValue(void* address, ScriptValueKind kind, TavrecClass* referenceClass, const nlohmann::json& given,
                   const UiReferenceScope& scope, bool store, std::string& problem)
{
    // The type of parsed decides how many bytes are copied or compared, so each call must pass a
    // type exactly as wide as the field: a Bool goes in as uint8_t. The comparison is of bytes, so
    // 0.0 and -0.0 count as different.
    const auto plain = [&](auto parsed, bool ok) {
        using T = decltype(parsed);
        if (!ok)
            return false;
        if (store)
            std::memcpy(address, &parsed, sizeof(T));
        else
        {
            T held;
            std::memcpy(&held, address, sizeof(T));
            if (std::memcmp(&held, &parsed, sizeof(T)) != 0)
            {
                problem = "differs from " + Shown(given);
                return false;
            }
        }
        return true;
    };
    // Keeps a problem that is already set and adds its own only when there is none. It returns
    // false so that a case can return its result directly.
    const auto wrongType = [&](const char* expected) {
        if (problem.empty())
            problem = std::string(expected) + " is expected, not " + Shown(given);
        return false;
    };
    switch (kind)
    {
    case ScriptValueKind::Bool:
        if (!given.is_boolean())
            return wrongType("true or false");
        return plain(uint8_t(given.get<bool>() ? 1 : 0), true);
// Each kind is read into its own C++ type, which makes ReadInteger check the range: 70000 for a
// UInt16 field fails with "an integer of uint16_t is expected, not 70000".
#define OVRIN_INTEGER_KIND(KIND, TYPE)                                                                                      \
    case ScriptValueKind::KIND:                                                                                            \
    {                                                                                                                      \
        TYPE number = 0;                                                                                                   \
        if (!ReadInteger(given, number))                                                                                   \
            return wrongType("an integer of " #TYPE);                                                                      \
        return plain(number, true);                                                                                        \
    }
        // A LayerMask is given as its bits, not by layer names: layer 5 alone is 32. It is read as
        // unsigned, so a mask of all layers is 4294967295, and -1 is refused.
        OVRIN_INTEGER_KIND(UInt16, uint16_t)
        OVRIN_INTEGER_KIND(SInt8, int8_t)
        OVRIN_INTEGER_KIND(UInt8, uint8_t)
        OVRIN_INTEGER_KIND(SInt16, int16_t)
        OVRIN_INTEGER_KIND(SInt32, int32_t)
        OVRIN_INTEGER_KIND(UInt32, uint32_t)
        OVRIN_INTEGER_KIND(SInt64, int64_t)
        OVRIN_INTEGER_KIND(UInt64, uint64_t)
        OVRIN_INTEGER_KIND(LayerMask, uint32_t)
#undef OVRIN_INTEGER_KIND
    case ScriptValueKind::Float:
    {
        // The number is wrapped into an array of one so that it passes the same finite test as the
        // vectors.
        float number = 0;
        if (!ReadFloats(nlohmann::json::array({given}), &number, 1))
            return wrongType("a number");
        return plain(number, true);
    }
    case ScriptValueKind::Double:
        if (!given.is_number() || !std::isfinite(given.get<double>()))
            return wrongType("a number");
        return plain(given.get<double>(), true);
    case ScriptValueKind::String:
    {
        const nlohmann::json& text = SpriteNameOf(given);
        if (!text.is_string() && !text.is_null())
            return wrongType("a string");
        // JSON null and "" are different values: null stores a null string and "" an empty one.
        // The comparison keeps them apart as well, so a null field does not match "".
        auto** field = static_cast<TavrecString**>(address);
        if (store)
            *field = text.is_null() ? nullptr : ScriptingStringNew(text.get<std::string>().c_str());
        else if ((text.is_null() ? *field != nullptr : (*field == nullptr || ScriptingStringToUtf8(*field) != text.get<std::string>())))
        {
            problem = "\"" + ScriptingStringToUtf8(*field) + "\" differs from " + Shown(given);
            return false;
        }
        return true;
    }
    case ScriptValueKind::Color32:
    {
        // Four integers of 0 to 255, unlike a Color, which takes four floats. The struct exists
        // because an array cannot be passed by value, and it lets plain copy the four bytes at
        // once.
        uint8_t bytes[4] = {};
        if (!given.is_array() || given.size() != 4)
            return wrongType("an array of 4 integers 0..255");
        for (size_t i = 0; i < 4; ++i)
            if (!ReadInteger(given[i], bytes[i]))
                return wrongType("an array of 4 integers 0..255");
        struct Bytes4
        {
            uint8_t v[4];
        } parsed{{bytes[0], bytes[1], bytes[2], bytes[3]}};
        return plain(parsed, true);
    }
    case ScriptValueKind::ObjectReference:
    {
        // A null target is an error only when a problem came with it; otherwise the JSON said
        // null, and null is stored or compared like any other target. Comparing is by identity:
        // the field must hold that very managed object, not one with equal contents.
        ScriptingObject* target = ResolveReference(given, referenceClass, scope, problem);
        if (target == nullptr && !problem.empty())
            return false;
        auto** field = static_cast<ScriptingObject**>(address);
        if (store)
            *field = target;
        else if (*field != target)
        {
            problem = "holds another object than " + Shown(given);
            return false;
        }
        return true;
    }
    default:
        break;
    }
    // The buffer has room for four floats, but only count of them are copied: a Vector2 takes 8 of
    // the 16 bytes. Passing the whole struct to plain would write past the end of a shorter vector
    // into the memory after it.
    if (const size_t count = FloatCount(kind); count != 0)
    {
        struct Floats
        {
            float v[4];
        } parsed{};
        if (!ReadFloats(given, parsed.v, count))
            return wrongType(("an array of " + std::to_string(count) + " numbers").c_str());
        if (store)
            std::memcpy(address, parsed.v, count * sizeof(float));
        else if (std::memcmp(address, parsed.v, count * sizeof(float)) != 0)
        {
            problem = "differs from " + Shown(given);
            return false;
        }
        return true;
    }
    problem = "a field of this type is not written from JSON";
    return false;
}

// The array of an array or List field: a new one of count elements when storing (a null List
// field gets a new List), the field's own when comparing, whose count must be the JSON's.
bool FieldArray(const ScriptTransferContext& holder, const SerializationCommand& command, size_t count, bool store,
                ScriptingArrayRef& array, std::string& problem)
{
    const ScriptArrayFieldAccessor accessor(holder, command);
    // Storing always makes a new array of the JSON's length, so the JSON replaces the old elements
    // and does not merge with them: a list of five given [1, 2] ends with two.
    if (store)
    {
        // The field holds the array before its elements are made: each is reachable at once.
        array = {tavrec::api::ArrayNew(command.field.transferClass, int32_t(count)), int32_t(count)};
        accessor.Set(array);
        return true;
    }
    array = accessor.Get();
    // A negative count is read as 0, so it matches the JSON [] and no other length. The lengths
    // are settled before any element is compared, so the caller's loop can use the JSON's size for
    // both.
    const size_t held = array.count < 0 ? 0 : size_t(array.count);
    if (held != count)
    {
        problem = "holds " + std::to_string(held) + " elements, not " + std::to_string(count);
        return false;
    }
    return true;
}

// Declared ahead because the functions call each other in a circle: TransferRun goes through
// TransferSlot to TransferNested, which runs the nested class's fields through TransferRun again.
// The depth follows the nesting of the JSON, and each level puts its own key in front of the
// failed path.
bool TransferRun(const ScriptTransferContext& holder, const SerializationCommand* begin, const SerializationCommand* end,
                 const nlohmann::json& fields, const UiReferenceScope& scope, ScriptFieldTables& tables, bool store,
                 std::string& failedField, std::string& problem);

// The fields of one nested object (a struct in place, or a class's object: a null one made and
// stored when storing) from the JSON object of its fields. "<name>/<field>" fails as failedField.
bool TransferNested(void* slotAddress, TavrecClass* klass, const FieldSlot& slot, const nlohmann::json& given,
                    const UiReferenceScope& scope, ScriptFieldTables& tables, bool store, std::string& failedField,
                    std::string& problem)
{
    // JSON null is refused here too, so a nested object cannot be set to null; leaving its key out
    // keeps what the instance holds. failedField stays empty for this fault, and the caller then
    // reports just its own key or index.
    if (!given.is_object())
    {
        problem = std::string("an object of the fields of ") + tavrec::api::ClassName(klass) + " is expected, not " + Shown(given);
        return false;
    }
    ScriptTransferContext nested = HolderContext(false, slotAddress, klass);
    // A value type's data lies in the slot itself, so the slot's address is the holder. For a
    // class the slot holds a pointer to the object, which has to be followed first.
    if (!tavrec::api::ClassIsValueType(klass))
    {
        auto*& object = *static_cast<TavrecObjectHeader**>(slotAddress);
        // Only a null slot gets a new object. One that is already there is kept, and with it the
        // values of the fields the JSON does not name. When comparing nothing is made, and a null
        // slot counts as a difference.
        if (object == nullptr && store)
            object = NewScriptObject(klass);
        if (object == nullptr)
        {
            problem = std::string("holds no ") + tavrec::api::ClassName(klass);
            return false;
        }
        nested = HolderContext(true, object, klass);
    }
    std::string inner;
    if (TransferRun(nested, slot.nestedBegin, slot.nestedEnd, given, scope, tables, store, inner, problem))
        return true;
    failedField = inner;
    return false;
}

// Sets or compares one field of the holder from its JSON value. The failed part below the field
// ("3/toggle" of a list of nested objects) is set in failedField.
bool TransferSlot(const ScriptTransferContext& holder, const FieldSlot& slot, const nlohmann::json& given,
                  const UiReferenceScope& scope, ScriptFieldTables& tables, bool store, std::string& failedField,
                  std::string& problem)
{
    const SerializationCommand& command = *slot.command;
    const ScriptFieldDescriptor& field = command.field;
    void* address = ScriptFieldAddress(holder, field.offset);
    switch (slot.shape)
    {
    case FieldSlot::kSingle:
        return TransferValue(address, field.valueKind, field.fieldClass, given, scope, store, problem);
    case FieldSlot::kNested:
        return TransferNested(address, field.fieldClass, slot, given, scope, tables, store, failedField, problem);
    case FieldSlot::kValueArray:
    case FieldSlot::kNestedArray:
        break;
    }
    if (!given.is_array())
    {
        problem = "an array is expected, not " + Shown(given);
        return false;
    }
    const ScriptValueKind kind = field.valueKind;
    // Strings and references are handled as pointers by TransferValue, while other elements need a
    // known plain size to be written in place. Testing this before FieldArray means an unsupported
    // type is refused while the field still has its old array.
    if (slot.shape == FieldSlot::kValueArray && kind != ScriptValueKind::String && kind != ScriptValueKind::ObjectReference &&
        GetScriptValueKindInfo(kind).plainSize == 0)
    {
        problem = "an array of this element type is not written from JSON";
        return false;
    }
    ScriptingArrayRef array{};
    if (!FieldArray(holder, command, given.size(), store, array, problem))
        return false;
    for (size_t i = 0; i < given.size(); ++i)
    {
        void* element = ScriptArrayElementAddress(array.array, int32_t(i));
        if (slot.shape == FieldSlot::kValueArray)
        {
            // The class passed for an element is transferClass, the element's own, which also made
            // the array in FieldArray. A single field passes fieldClass instead.
            if (!TransferValue(element, kind, field.transferClass, given[i], scope, store, problem))
            {
                // A plain element's index goes into the message and a nested object's into the
                // path. A number as the third entry of a string list reads "mList: [2]: a string
                // is expected, not 5", while a bad field of the second nested object reads
                // "toggleList/1/type".
                problem = "[" + std::to_string(i) + "]: " + problem;
                return false;
            }
            continue;
        }
        std::string inner;
        if (!TransferNested(element, field.transferClass, slot, given[i], scope, tables, store, inner, problem))
        {
            // For a bad "type" in the second element inner is "type", so this gives "1/type", and
            // TransferRun puts "toggleList/" before it. When the element as a whole is wrong inner
            // is empty, and the index stands alone.
            failedField = inner.empty() ? std::to_string(i) : std::to_string(i) + "/" + inner;
            return false;
        }
    }
    return true;
}

// Sets or compares every field the JSON object names on the holder; failedField is the JSON path
// below the object ("toggleList/1/type").
bool TransferRun(const ScriptTransferContext& holder, const SerializationCommand* begin, const SerializationCommand* end,
                 const nlohmann::json& fields, const UiReferenceScope& scope, ScriptFieldTables& tables, bool store,
                 std::string& failedField, std::string& problem)
{
    const FieldsOfRun& declared = tables.Fields(begin, end);
    // Only the fields the JSON names are touched; the others keep what the instance already has.
    // Fields are stored one after another, so when one fails, those before it have been written.
    for (auto it = fields.begin(); it != fields.end(); ++it)
    {
        // Set before anything can fail, so each false return below already names the field. It is
        // cleared again once all fields are done.
        failedField = it.key();
        const FieldSlot* slot = declared.Find(it.key());
        // An unknown name is an error and not ignored, so a misspelt key cannot silently leave a
        // field at its default.
        if (slot == nullptr)
        {
            problem = std::string("not a serialized field of ") + tavrec::api::ClassName(holder.klass);
            return false;
        }
        std::string inner;
        if (!TransferSlot(holder, *slot, it.value(), scope, tables, store, inner, problem))
        {
            if (!inner.empty())
                failedField += "/" + inner;
            return false;
        }
    }
    failedField.clear();
    return true;
}

}

// Sets or compares every field the JSON names on the instance. The error is "<path>: <problem>".
bool TransferFields(ScriptingObject* instance, const nlohmann::json& fields, const UiReferenceScope& scope, bool store,
                    std::string& failedField, std::string& problem)
{
    // The instance must not be null, because its class is read from the object itself;
    // ScriptFieldsMatch tests for that before it calls. The class is the instance's actual one, so
    // a derived class's fields are found as well.
    TavrecObjectHeader* object = ToManagedObject(instance);
    TavrecClass* klass = tavrec::vm::Object::GetClass(object);
    // Without shared tables in the scope, the class's commands are built for this one call and
    // dropped at its end. SetFields passes the builder's tables, so a class that many screens use
    // is worked out once.
    ScriptFieldTables own;
    ScriptFieldTables& tables = scope.fieldTables != nullptr ? *scope.fieldTables : own;
    const SerializationCommandList& list = tables.Commands(klass);
    const SerializationCommand* begin = list.commands.data();
    return TransferRun(HolderContext(true, object, klass), begin, begin + list.commands.size(), fields, scope, tables, store,
                       failedField, problem);
}

namespace
{
// A one-key object that stands for a value ({"path": …}, {"sprite": …} …) rather than a nested
// object's fields.
bool IsValueForm(const nlohmann::json& value)
{
    // These are the kinds ResolveReference knows, plus "sprite". A kind added there has to be
    // added here too: otherwise ForEachFieldValue would go into the object as if it held nested
    // fields, and CheckPaths or CheckSprites would see its inner string as a field value.
    static const std::set<std::string> kinds = {"path", "atlas", "font", "texture", "sound", "sprite", "prefab", "character"};
    return value.is_object() && value.size() == 1 && kinds.count(value.begin().key()) != 0;
}

// Where a visited value lies in a component's fields: the keys and array indices down to it, joined
// into a JSON path ("/root/components/1/fields/mList/0") only for an error, which few visits have.
class FieldValuePath
{
public:
    explicit FieldValuePath(const ComponentSource& component) : m_Component(component) {}

    // Stores the address of the key, not a copy, so the string must live until the matching Pop.
    // The keys of the JSON object being walked do, as long as nobody changes that object during
    // the walk.
    void Push(const std::string& key) { m_Steps.push_back({&key, 0}); }
    void Push(size_t index) { m_Steps.push_back({nullptr, index}); }
    void Pop() { m_Steps.pop_back(); }
    std::string Text() const
    {
        std::string text = m_Component.jsonPath + "/fields";
        for (const Step& step : m_Steps)
            text += "/" + (step.key != nullptr ? *step.key : std::to_string(step.index));
        return text;
    }

private:
    struct Step
    {
        const std::string* key; // null for an array element
        size_t index;
    };
    const ComponentSource& m_Component;
    std::vector<Step> m_Steps;
};

// Visits every field value of a component's fields and of the nested objects in them, and every
// element of their arrays: visit(key, value, its path, the fields object holding it). False as
// soon as a visit is.
template <class Visit>
bool ForEachFieldValue(const nlohmann::json& fields, FieldValuePath& path, Visit&& visit)
{
    // For "toggleList": [{"type": 1}] the visits are the element under the key "toggleList" at
    // ".../toggleList/0", then 1 under "type" at ".../toggleList/0/type" with the inner object as
    // holder. An array field is not visited as a whole, only its elements. An array inside an
    // array is visited as one value and not entered.
    for (auto it = fields.begin(); it != fields.end(); ++it)
    {
        const auto nested = [&](const nlohmann::json& value) {
            if (!visit(it.key(), value, path, fields))
                return false;
            return !value.is_object() || IsValueForm(value) || ForEachFieldValue(value, path, visit);
        };
        path.Push(it.key());
        // After a failed visit the remaining elements are skipped, but the pops still run, so
        // pushes and pops stay paired. A visit that reports an error must therefore take the
        // path's text itself, before it returns false.
        bool visited = true;
        if (!it->is_array())
            visited = nested(*it);
        for (size_t i = 0; visited && it->is_array() && i < it->size(); ++i)
        {
            path.Push(i);
            visited = nested((*it)[i]);
            path.Pop();
        }
        path.Pop();
        if (!visited)
            return false;
    }
    return true;
}
}

// Fills one UiContent and reports through one error string; it keeps references to both, so they
// must outlive it. The maps grow as Build goes on and are what later sources' names are looked up
// in, while m_Nodes and m_Behaviours describe just the screen being built. After a false result
// the content holds whatever was made up to the fault.
class UiBuilder
{
public:
    UiBuilder(UiContent& content, std::string& error) : m_Content(content), m_Error(error) {}

    bool Build(const UiSourceTexts& sources);

private:
    // For objects that stand on their own, such as textures, materials and shaders. Reset gives
    // them their default state before the caller sets anything, so it must not be called again
    // after that. Components are made on their game object instead and go through KeepComponent.
    template <class T> T* Make()
    {
        Object* object = Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        Keep(object);
        return static_cast<T*>(object);
    }
    // Two lists with two tasks: m_Made owns the object and destroys it, and objects is what
    // PlaceUiResources and WriteUiBundle write. An object entered only in the first would be
    // missing from the written file, though others refer to it.
    void Keep(Object* object)
    {
        m_Content.m_Made.Keep(object);
        m_Content.objects.push_back(object);
    }
    // A component goes with its game object: placed, never destroyed on its own.
    void KeepComponent(Object* component) { m_Content.objects.push_back(component); }
    // A readable ARGB32 texture whose pixels the caller writes, every byte (GetRawImageData).
    Texture2D* MakeTexture(const std::string& name, int width, int height);
    MonoScript* ScriptFor(TavrecClass* klass);
    bool MakeShared();
    bool BuildAtlas(const AtlasSource& atlas);
    bool BuildScreen(const ScreenSource& screen);
    GameObject* MakeNode(const ScreenNode& node, Transform* parent);
    bool AddComponents(const ScreenSource& screen, const ScreenNode& node, GameObject& object);
    bool SetFields(const ScreenSource& screen);
    bool CheckSprites(const ScreenSource& screen, const ScreenNode& node);
    bool CheckPaths(const ScreenSource& screen, const ScreenNode& node);
    bool AddParticleSystem(const ScreenSource& screen, const ComponentSource& component, GameObject& object);
    const std::vector<Object*>* Character(const std::string& name, std::string& problem);

    UiContent& m_Content;
    std::string& m_Error;
    PlaceholderPainter m_Painter;
    Shader* m_ColouredShader = nullptr;
    Shader* m_EffectShader = nullptr;
    Font* m_Font = nullptr;
    // Keyed by the resource path as the list spells it, so {"texture": …} and a particle system's
    // "texture" must match it in case too. Lower-casing happens later, when the resources are
    // placed.
    std::map<std::string, Object*> m_Textures;
    std::map<std::string, Object*> m_Sounds;
    std::map<TavrecClass*, MonoScript*> m_Scripts;
    // The objects of the tree being built, with the source node each came from.
    std::vector<std::pair<const ScreenNode*, GameObject*>> m_Nodes;
    // The source pointers in both lists lead into m_Content.screens. Build reads all screens
    // before it builds the first, and that list must not change while a screen is being built.
    std::vector<std::pair<const ComponentSource*, MonoBehaviour*>> m_Behaviours;
    // The screens built so far by resource path, which a later screen's fields may name.
    std::map<std::string, GameObject*> m_Screens;
    // The characters' sources by name, compiled when a prefab first names one: its asset and atlas.
    std::map<std::string, std::pair<std::string, std::string>> m_CharacterSources;
    std::map<std::string, std::vector<Object*>> m_Characters;
    // Kept across all screens, so each script class's commands are built at most once per build.
    ScriptFieldTables m_FieldTables;
};

Texture2D* UiBuilder::MakeTexture(const std::string& name, int width, int height)
{
    auto* texture = Make<Texture2D>();
    texture->SetName(name.c_str());
    texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, 0);
    // The texture is returned with its pixels not yet set by this method. BuildAtlas clears them
    // before painting because sprites leave gaps; for a single picture PaintInto writes every
    // byte, so no clearing is needed.
    texture->SetWrapMode(1); // clamp: a sprite's edge never samples the other side
    // Kept readable: the pixels stay inspectable after loading (placeholders are small).
    texture->SetIsReadable(true);
    return texture;
}

MonoScript* UiBuilder::ScriptFor(TavrecClass* klass)
{
    if (const auto found = m_Scripts.find(klass); found != m_Scripts.end())
        return found->second;
    // The supplier of scripts is asked first, and only for a class without a namespace, since it
    // is given the bare class name. A script from it is remembered but not added to this content's
    // objects. When it answers null, a script is made here and kept.
    const std::string nameSpace = tavrec::api::ClassNamespace(klass);
    if (m_Content.scriptSource && nameSpace.empty())
        if (MonoScript* script = m_Content.scriptSource(tavrec::api::ClassName(klass)))
            return m_Scripts[klass] = script;
    // The image name is brought to the form with an extension: "UIKit" becomes "UIKit.dll", and
    // "UIKit.dll" stays. The length test keeps the subtraction from wrapping for names shorter
    // than four characters.
    std::string assembly = tavrec::api::ClassImageName(klass);
    if (assembly.size() < 4 || assembly.compare(assembly.size() - 4, 4, ".dll") != 0)
        assembly += ".dll";
    MonoScript* script = kitcontent::MakeScript(tavrec::api::ClassName(klass), assembly.c_str(), tavrec::api::ClassNamespace(klass));
    Keep(script);
    if (auto* scripting = AccessMonoManager())
        scripting->RegisterScript(*script);
    return m_Scripts[klass] = script;
}

bool UiBuilder::MakeShared()
{
    // The kit's shaders with their soft-clip variants, which clipped panels find by name.
    for (size_t i = 0; i < std::size(kitcontent::kKitShaderFiles); ++i)
    {
        // Shaders and their names are pushed in pairs, because PlaceUiResources reads both lists
        // by one index. A shader added without its name would shift all names after it.
        auto* shader = Make<Shader>();
        shader->SetName(kitcontent::kKitShaderNames[i]);
        shader->SetScriptText(FindContentShaderText(kitcontent::kKitShaderFiles[i]));
        m_Content.shaders.push_back(shader);
        m_Content.shaderNames.push_back(kitcontent::kKitShaderNames[i]);
    }
    // The battle's scenery layers and sprite-sheet effects find theirs by name: a tinted texture.
    auto* effectShader = Make<Shader>();
    effectShader->SetName(kEffectShaderName);
    effectShader->SetScriptText(FindContentShaderText("Particles-AlphaBlended.shader"));
    m_Content.shaders.push_back(effectShader);
    m_Content.shaderNames.push_back(kEffectShaderName);
    m_EffectShader = effectShader;
    // kKitColouredShader and kKitTextShader are positions in the kit's file list, used here as
    // positions in m_Content.shaders. This holds because the kit's shaders are added first and in
    // that order; a shader put in front of them would give atlases and the font the wrong one.
    m_ColouredShader = m_Content.shaders[kitcontent::kKitColouredShader];
    Shader* textShader = m_Content.shaders[kitcontent::kKitTextShader];
    std::string fontData;
    // The same file the painter prints with. The painter can do without it and leaves the names
    // off, but here a missing file ends the build, since the font is made from its bytes.
    if (!ReadFileToString(&fontData, kPlaceholderFontFile))
    {
        m_Error = std::string(kPlaceholderFontFile) + ": the UI font's face cannot be read";
        return false;
    }
    // The font's maker reports the objects it makes through the callback, which puts them under
    // Keep like the builder's own.
    m_Font = kitcontent::MakeDynamicFont("UIFont", fontData, kUiFontSize, *textShader,
                                         [this](Object* object) { Keep(object); });
    m_Content.resources.push_back({kUiFontResourcePath, m_Font});
    return true;
}

bool UiBuilder::BuildAtlas(const AtlasSource& atlas)
{
    // inputs, atlas.sprites and plan.placements share one index throughout this method, so no
    // sprite may be left out or reordered on the way. Each input's name also points into its
    // source sprite and is good only while the atlas source is.
    std::vector<AtlasInput> inputs;
    for (const AtlasSpriteSource& sprite : atlas.sprites)
    {
        AtlasInput input;
        input.width = sprite.width;
        input.height = sprite.height;
        input.format = kTexFormatARGB32;
        input.name = sprite.name.c_str();
        inputs.push_back(input);
    }
    AtlasPlan plan;
    // An atlas without sprites is allowed: planning is skipped, and it gets a texture of 1 by 1
    // pixel, so its material still has a picture.
    if (!inputs.empty() && !PlanTextureAtlas(inputs, atlas.maximumSize, atlas.padding, AtlasFormatSupport{}, plan))
    {
        m_Error = ErrorAt(atlas.file, "/sprites", "the sprites do not fit into " + std::to_string(atlas.maximumSize) + " pixels");
        return false;
    }
    for (size_t i = 0; i < inputs.size(); ++i)
        if (plan.placements[i].width != inputs[i].width || plan.placements[i].height != inputs[i].height)
        {
            // The packer shrinks what does not fit; a sprite must keep its pixel size.
            m_Error = ErrorAt(atlas.file, "/sprites/" + std::to_string(i),
                              "does not fit at its size into " + std::to_string(atlas.maximumSize) + " pixels");
            return false;
        }
    // Each sprite painted straight into its place in the texture's own pixels: an atlas is
    // megabytes, and the sprites painted apart and then copied in were a second such block touched.
    const int width = inputs.empty() ? 1 : plan.width, height = inputs.empty() ? 1 : plan.height;
    Texture2D* texture = MakeTexture(atlas.name, width, height);
    uint8_t* pixels = texture->GetRawImageData();
    const size_t rowBytes = size_t(width) * 4;
    // The painter fills only the sprites' own rectangles. Clearing first makes the padding and
    // unused areas fully transparent, and the same sources then give the same bytes.
    std::memset(pixels, 0, rowBytes * size_t(height));
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const AtlasSpriteSource& sprite = atlas.sprites[i];
        const AtlasPlacement& place = plan.placements[i];
        // The start of the sprite's lowest row: in an atlas 256 pixels wide a place at x 10, y 4
        // is 4 * 1024 + 40 = 4136 bytes in. Passing rowBytes makes the painter step by the atlas's
        // rows; with its default of the sprite's own width the rows would land side by side.
        m_Painter.PaintInto(pixels + size_t(place.y) * rowBytes + size_t(place.x) * 4, sprite.name, sprite.width, sprite.height,
                            sprite.rgb, rowBytes);
    }
    auto* material = Make<Material>();
    material->SetName(atlas.name.c_str());
    material->SetShader(m_ColouredShader);
    material->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture = PPtr<Texture>(texture);

    GameObject* object = CreateActiveGameObjectWithComponents(atlas.name, "Transform", nullptr);
    Keep(object);
    KeepComponent(object->QueryComponent<Transform>());
    TavrecClass* atlasClass = ScriptingFindClass("", "UIAtlas");
    if (atlasClass == nullptr)
    {
        m_Error = atlas.file + ": the kit's UIAtlas class is not loaded";
        return false;
    }
    MonoBehaviour* behaviour = kitcontent::AddScriptBehaviour(*object, *ScriptFor(atlasClass));
    KeepComponent(behaviour);
    ScriptingObject* instance = behaviour->IsInstanceBound() ? behaviour->GetInstance() : nullptr;
    kitcontent::SetScriptField(instance, "material", kitcontent::EngineWrapper(material, "Material"));
    std::vector<kitcontent::KitSpriteRect> rects;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // Sprite rectangles count from the top left, texture rows from the bottom.
        const AtlasPlacement& place = plan.placements[i];
        // Turns the place over: in a texture 256 high, a sprite 32 high placed at y 4 from the
        // bottom has its top at 256 - 4 - 32 = 220 rows from the top.
        rects.push_back({atlas.sprites[i].name, int(place.x), height - int(place.y) - atlas.sprites[i].height,
                         atlas.sprites[i].width, atlas.sprites[i].height});
    }
    kitcontent::SetAtlasSprites(instance, rects);
    // Entered twice for two uses: by bare name for {"atlas": "Common"} in fields, and by resource
    // path for loading. Both happen only after the atlas is complete.
    m_Content.atlasObjects[atlas.name] = object;
    m_Content.resources.push_back({kAtlasResourceFolder + atlas.name, object});
    return true;
}

GameObject* UiBuilder::MakeNode(const ScreenNode& node, Transform* parent)
{
    GameObject* object = CreateActiveGameObjectWithComponents(node.name, "Transform", nullptr);
    Keep(object);
    Transform* transform = object->QueryComponent<Transform>();
    KeepComponent(transform);
    if (parent != nullptr)
        transform->SetParent(parent, kLocalPositionStays);
    // Position and scale are set after the parent, as values local to it. The source's numbers
    // therefore count from the parent node, not from the root.
    transform->SetLocalPosition(Vector3f(node.position[0], node.position[1], node.position[2]));
    transform->SetLocalScale(Vector3f(node.scale[0], node.scale[1], node.scale[2]));
    object->SetLayer(uint32_t(node.layer));
    object->SetTag(node.tag);
    // Entered before the children, so the list runs from parents to children and its first entry
    // is the tree's root, which SetFields relies on when it resolves paths.
    m_Nodes.emplace_back(&node, object);
    for (const ScreenNode& child : node.children)
        MakeNode(child, transform);
    return object;
}

bool UiBuilder::AddComponents(const ScreenSource& screen, const ScreenNode& node, GameObject& object)
{
    // Null when the engine's assembly is not loaded; each script component is then refused below,
    // while colliders and particle systems do not need it.
    TavrecClass* behaviourClass = ScriptingFindClass("OvrinEngine", "MonoBehaviour");
    for (size_t i = 0; i < node.components.size(); ++i)
    {
        const ComponentSource& component = node.components[i];
        // Prepared for each component but read only for a BoxCollider. A script's fields are set
        // later by SetFields, and a particle system makes its own reader.
        JsonFields fields(screen.file, component.jsonPath + "/fields", component.fields, m_Error);
        if (component.className == "ParticleSystem")
        {
            if (!AddParticleSystem(screen, component, object))
                return false;
            continue;
        }
        if (component.className == "BoxCollider")
        {
            // The one engine component a screen needs: what the UI camera's ray hits.
            if (!component.enabled)
            {
                m_Error = ErrorAt(screen.file, component.jsonPath + "/enabled", "a BoxCollider is always enabled");
                return false;
            }
            // A collider without fields is a box of size 1 around the object's own origin. Each of
            // the two fields may be left out by itself.
            float size[3] = {1, 1, 1}, centre[3] = {0, 0, 0};
            if (!fields.Numbers("m_Size", size, 3, false) || !fields.Numbers("m_Center", centre, 3, false) || !fields.Finish())
                return false;
            std::string problem;
            auto* box = static_cast<BoxCollider*>(AddComponentByClassName(object, "BoxCollider", problem));
            if (box == nullptr)
            {
                m_Error = ErrorAt(screen.file, component.jsonPath + "/class", "BoxCollider: " + problem);
                return false;
            }
            KeepComponent(box);
            box->SetSize(Vector3f(size[0], size[1], size[2]));
            box->SetCenter(Vector3f(centre[0], centre[1], centre[2]));
            continue;
        }
        // Split at the last dot: "Game.UI.Panel" is the class "Panel" in the namespace "Game.UI",
        // and "UISprite" has an empty namespace.
        const size_t dot = component.className.rfind('.');
        const std::string nameSpace = dot == std::string::npos ? "" : component.className.substr(0, dot);
        const std::string name = dot == std::string::npos ? component.className : component.className.substr(dot + 1);
        TavrecClass* klass = ScriptingFindClass(nameSpace.c_str(), name.c_str());
        // The class must exist, derive from MonoBehaviour and not be abstract, as an abstract
        // class can have no instance. All these cases share one message, so it does not tell which
        // test failed.
        if (klass == nullptr || behaviourClass == nullptr ||
            !ScriptingClassIsSubclassOf(ScriptingClassFor(klass), ScriptingClassFor(behaviourClass)) ||
            tavrec::api::ClassIsAbstract(klass))
        {
            m_Error = ErrorAt(screen.file, component.jsonPath + "/class",
                              "\"" + component.className + "\" is not a component of the kit or the game");
            return false;
        }
        MonoBehaviour* behaviour = kitcontent::AddScriptBehaviour(object, *ScriptFor(klass));
        KeepComponent(behaviour);
        if (!behaviour->IsInstanceBound())
        {
            m_Error = ErrorAt(screen.file, component.jsonPath + "/class", "no instance of \"" + component.className + "\"");
            return false;
        }
        if (!component.enabled)
            behaviour->SetEnabled(false);
        // Only noted here. The fields wait until every node has its components, because a
        // reference may point to an object further down the tree whose components do not exist
        // yet.
        m_Behaviours.emplace_back(&component, behaviour);
    }
    return true;
}

// An effect's particle system with its renderer, drawing the picture it names through the effects'
// shader: what a particle effect prefab sets of the system, each optional but the picture. Its
// random seed is fixed (1 unless given): every run of a battle shows the same particles.
bool UiBuilder::AddParticleSystem(const ScreenSource& screen, const ComponentSource& component, GameObject& object)
{
    JsonFields fields(screen.file, component.jsonPath + "/fields", component.fields, m_Error);
    ParticleSystemReadOnlyState settings;
    // The values used when the source leaves a field out. Only "texture" is required, so a system
    // that names nothing else emits at a rate of 10, with a lifetime of 1 and a size of 16.
    float lifetime = 1.0f, speed = 100.0f, size = 16.0f, rate = 10.0f, sphereRadius = 0.0f, tint[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    int64_t maxParticles = 100, seed = 1;
    std::string picture;
    if (!fields.Number("duration", settings.lengthInSec, false) || !fields.Boolean("looping", settings.looping, false) ||
        !fields.Number("startLifetime", lifetime, false) || !fields.Number("startSpeed", speed, false) ||
        !fields.Number("startSize", size, false) || !fields.Number("rate", rate, false) ||
        !fields.Integer("maxParticles", maxParticles, false, 0, InitialModule::kMaxParticlesCap) ||
        !fields.Integer("seed", seed, false, 1, std::numeric_limits<uint32_t>::max()) ||
        !fields.Number("sphereRadius", sphereRadius, false) ||
        !fields.Numbers("tint", tint, 4, false) || !fields.Text("texture", picture, true) || !fields.Finish())
        return false;
    // The picture and the ranges are checked before any component is added, so a faulty source
    // leaves no particle system on the object.
    const auto texture = m_Textures.find(picture);
    if (texture == m_Textures.end())
    {
        m_Error = ErrorAt(screen.file, component.jsonPath + "/fields/texture", "\"" + picture + "\" is not a picture of the content");
        return false;
    }
    // A size or rate of 0 is accepted, a duration or lifetime of 0 is not. The start speed is not
    // limited, so it may be negative.
    if (settings.lengthInSec <= 0.0f || lifetime <= 0.0f || size < 0.0f || rate < 0.0f)
    {
        m_Error = ErrorAt(screen.file, component.jsonPath + "/fields",
                          "a particle system needs a positive duration and lifetime, and a size and rate of at least 0");
        return false;
    }
    std::string problem;
    auto* system = static_cast<ParticleSystem*>(AddComponentByClassName(object, "ParticleSystem", problem));
    // The system brings its renderer.
    auto* renderer = system != nullptr ? object.QueryComponent<ParticleSystemRenderer>() : nullptr;
    if (renderer == nullptr)
    {
        m_Error = ErrorAt(screen.file, component.jsonPath + "/class", "ParticleSystem: " + problem);
        return false;
    }
    // Both are listed for writing. The source names only the system, so the renderer that came
    // with it would otherwise have no place in the file.
    KeepComponent(system);
    KeepComponent(renderer);
    // Only the duration, looping and seed are copied over; the rest of the system's own state
    // keeps its defaults. Assigning the whole local settings object would replace those as well.
    ParticleSystemReadOnlyState& state = system->GetReadOnlyState();
    state.lengthInSec = settings.lengthInSec;
    state.looping = settings.looping;
    state.randomSeed = uint32_t(seed);
    // A sphere scatters the particles across the screen; the default cone sends them along the
    // view's depth, where a battle camera shows no spread.
    if (sphereRadius > 0.0f)
    {
        system->GetShapeModule().type = kShapeSphere;
        system->GetShapeModule().radius = sphereRadius;
    }
    InitialModule& initial = system->GetInitialModule();
    initial.startLifetime.scalar = lifetime;
    initial.startSpeed.scalar = speed;
    initial.startSize.scalar = size;
    initial.maxNumParticles = int32_t(maxParticles);
    system->GetEmissionModule().GetEmissionData().rate.scalar = rate;
    // Each particle system gets its own material, so its tint does not change another effect that
    // draws the same picture.
    auto* material = Make<Material>();
    material->SetName(StemOf(picture).c_str());
    material->SetShader(m_EffectShader);
    material->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture =
        PPtr<Texture>(static_cast<Texture*>(texture->second));
    material->GetSavedProperties().GetOrAddColor(Fragmora::PropertyID("_TintColor")) = ColorRGBAf(tint[0], tint[1], tint[2], tint[3]);
    // The count comes first, so that index 0 exists when the material is put there.
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
    return true;
}

const std::vector<Object*>* UiBuilder::Character(const std::string& name, std::string& problem)
{
    // Two prefabs that name one character share its objects. A character no prefab names is never
    // compiled, so a fault in its source goes unreported until one does.
    if (const auto made = m_Characters.find(name); made != m_Characters.end())
        return &made->second;
    const auto source = m_CharacterSources.find(name);
    if (source == m_CharacterSources.end())
    {
        problem = "\"" + name + "\" is not a character of the content";
        return nullptr;
    }
    TextAsset* asset = nullptr;
    Texture2D* texture = nullptr;
    if (!CompileCharacter(source->second.first, source->second.second, name, m_Painter, m_Content.m_Made, asset, texture, problem))
        return nullptr;
    // Added to the list of written objects directly and not through Keep, because CompileCharacter
    // was handed m_Made itself.
    m_Content.objects.push_back(asset);
    m_Content.objects.push_back(texture);
    // The address of a map entry, which stays good when more characters are added.
    // ResolveReference picks the asset or the texture from the pair by the field's class.
    return &(m_Characters[name] = {asset, texture});
}

// Fields without which a game component does nothing useful: at run time it only logs the lack,
// so a prefab that leaves one unset is refused here.
struct RequiredFields
{
    const char* className;
    std::initializer_list<const char*> fields;
};
// Matched by the class name exactly as the source writes it, so a class derived from UIItemCard is
// not covered and would need an entry of its own.
constexpr RequiredFields kRequiredFields[] = {
    {"UIItemCard", {"item", "tw", "sp_itemColor"}},
};

// Once every component of the tree exists, so that a reference may name any of them.
bool UiBuilder::SetFields(const ScreenSource& screen)
{
    // The root is the first node made, so MakeNode must have run. No path map is given, which
    // selects the screens' rules in ResolveReference: {"path": …} counted from this root, and no
    // bare strings.
    UiReferenceScope scope{m_Nodes.front().second, &m_Content.atlasObjects, m_Font, &m_Textures, &m_Sounds};
    // A screen is added to this map only when it is finished, so it cannot name itself or a later
    // one as a prefab.
    scope.prefabs = &m_Screens;
    scope.fieldTables = &m_FieldTables;
    scope.character = [this](const std::string& name, std::string& problem) { return Character(name, problem); };
    for (const auto& [component, behaviour] : m_Behaviours)
    {
        for (const RequiredFields& required : kRequiredFields)
        {
            if (component->className != required.className)
                continue;
            for (const char* name : required.fields)
            {
                // A required field given as null counts as missing, since it would leave the
                // reference unset just the same. The path in the error is that of the field that
                // should be there.
                const auto given = component->fields.find(name);
                if (given == component->fields.end() || given->is_null())
                {
                    m_Error = ErrorAt(screen.file, component->jsonPath + "/fields/" + name,
                                      std::string("a ") + required.className + " needs it set");
                    return false;
                }
            }
        }
        std::string field, problem;
        // The field comes back with its full path below "fields", such as "toggleList/1/type", and
        // goes straight into the JSON path of the error.
        if (!TransferFields(behaviour->GetInstance(), component->fields, scope, true, field, problem))
        {
            m_Error = ErrorAt(screen.file, component->jsonPath + "/fields/" + field, problem);
            return false;
        }
    }
    return true;
}

// Every sprite name a component gives ("mSpriteName", or {"sprite": …} in any string field) must be
// a sprite of the atlas it draws from: the component's own "mAtlas", else the object's UISprite's.
bool UiBuilder::CheckSprites(const ScreenSource& screen, const ScreenNode& node)
{
    // {"atlas": "<name>"} of a component's "mAtlas"; empty for anything else.
    const auto atlasOf = [](const nlohmann::json& fields) {
        const auto found = fields.find("mAtlas");
        if (found == fields.end() || !found->is_object() || found->size() != 1 || !found->contains("atlas") ||
            !(*found)["atlas"].is_string())
            return std::string();
        return (*found)["atlas"].get<std::string>();
    };
    // Worked out before any component is checked, so a component may stand before the UISprite it
    // borrows the atlas from. With a UISprite that draws from "Common", a button without its own
    // "mAtlas" has its sprite names looked up in "Common". If there are several UISprites, the
    // last one decides.
    std::string objectAtlas;
    for (const ComponentSource& component : node.components)
        if (component.className == "UISprite")
            objectAtlas = atlasOf(component.fields);
    for (const ComponentSource& component : node.components)
    {
        const std::string own = atlasOf(component.fields);
        const std::string componentAtlas = own.empty() ? objectAtlas : own;
        FieldValuePath fieldPath(component);
        const bool ok = ForEachFieldValue(component.fields, fieldPath, [&](const std::string& key, const nlohmann::json& value,
                                                                           const FieldValuePath& at, const nlohmann::json& holder) {
            // A tagged value is checked under any key, a plain string only under "mSpriteName". A
            // sprite name written as a plain string in another field is not noticed here.
            const bool tagged = value.is_object() && value.size() == 1 && value.contains("sprite");
            if (!tagged && key != "mSpriteName")
                return true;
            const nlohmann::json& text = SpriteNameOf(value);
            const std::string sprite = text.is_string() ? text.get<std::string>() : std::string();
            // An empty or null name means no sprite, so it needs no atlas.
            if (sprite.empty())
                return true;
            // A nested object's own "mAtlas" holds for its sprites.
            const std::string nestedAtlas = &holder != &component.fields ? atlasOf(holder) : std::string();
            // The nearest atlas wins: the nested object's own, then the component's, then the
            // object's UISprite's. Whether the value is nested is told by comparing the holder's
            // address with the component's fields, which works because the walk passes the objects
            // themselves and not copies.
            const std::string atlas = nestedAtlas.empty() ? componentAtlas : nestedAtlas;
            const auto source = std::find_if(m_Content.atlases.begin(), m_Content.atlases.end(),
                                             [&](const AtlasSource& a) { return a.name == atlas; });
            if (source == m_Content.atlases.end())
            {
                m_Error = ErrorAt(screen.file, at.Text(), "the sprite \"" + sprite + "\" has no atlas to come from");
                return false;
            }
            if (std::none_of(source->sprites.begin(), source->sprites.end(), [&](const AtlasSpriteSource& s) { return s.name == sprite; }))
            {
                m_Error = ErrorAt(screen.file, at.Text(), "the atlas \"" + atlas + "\" has no sprite \"" + sprite + "\"");
                return false;
            }
            return true;
        });
        if (!ok)
            return false;
    }
    return true;
}

// Reference paths must lead to one object: a path that passes two children of one name is an error.
bool UiBuilder::CheckPaths(const ScreenSource& screen, const ScreenNode& node)
{
    for (const ComponentSource& component : node.components)
    {
        FieldValuePath fieldPath(component);
        const bool ok = ForEachFieldValue(component.fields, fieldPath, [&](const std::string&, const nlohmann::json& value,
                                                                           const FieldValuePath& at, const nlohmann::json&) {
            if (!IsValueForm(value) || !value.contains("path") || !value["path"].is_string())
                return true;
            bool ambiguous = false;
            const std::string path = value["path"].get<std::string>();
            // Searched from the screen's root whatever node the component sits on, as
            // FindChildPath does when the field is set. This works on the source alone, so a bad
            // path is reported before any object of the screen is made.
            if (FindScreenNode(screen.root, path, ambiguous) == nullptr)
            {
                m_Error = ErrorAt(screen.file, at.Text(), "\"" + path + "\" is not a path inside the tree");
                return false;
            }
            // FindChildPath would quietly take the first of two children of one name and might
            // bind the field to the wrong object, so the source has to use distinct names along
            // the path.
            if (ambiguous)
            {
                m_Error = ErrorAt(screen.file, at.Text(), "\"" + path + "\" passes two children of one name");
                return false;
            }
            return true;
        });
        if (!ok)
            return false;
    }
    // Goes through the whole tree by itself, unlike CheckSprites, which looks at one node and is
    // called by BuildScreen for each.
    for (const ScreenNode& child : node.children)
        if (!CheckPaths(screen, child))
            return false;
    return true;
}

bool UiBuilder::BuildScreen(const ScreenSource& screen)
{
    if (!CheckPaths(screen, screen.root))
        return false;
    // The lists still hold the previous screen. Left uncleared, the front entry would be that
    // screen's root, and its fields would be set a second time against the wrong tree.
    m_Nodes.clear();
    m_Behaviours.clear();
    // The order is fixed: all nodes, then all components, then all fields. Each step needs the one
    // before it to be complete for the whole tree, not just for one node.
    GameObject* root = MakeNode(screen.root, nullptr);
    for (const auto& [node, object] : m_Nodes)
        if (!CheckSprites(screen, *node) || !AddComponents(screen, *node, *object))
            return false;
    if (!SetFields(screen))
        return false;
    // Active states last: a child made inactive under an active parent stays so when loaded.
    for (const auto& [node, object] : m_Nodes)
        object->SetActive(node->active);
    // Reached only when everything succeeded, so other screens can name finished prefabs alone.
    m_Content.resources.push_back({screen.resourcePath, root});
    m_Screens[screen.resourcePath] = root;
    return true;
}

bool UiBuilder::Build(const UiSourceTexts& sources)
{
    // Only remembered here, by the file's stem: "Characters/hero.json" is what {"character":
    // "hero"} finds. Its text is not parsed before a prefab names it.
    for (const auto& [file, text] : sources.characters)
        m_CharacterSources[StemOf(file)] = {file, text};
    // Every source is read and checked as text first.
    for (const auto& [file, text] : sources.atlases)
    {
        m_Content.atlases.emplace_back();
        if (!ReadAtlasSource(file, text, m_Content.atlases.back(), m_Error))
            return false;
    }
    // A resource path names one resource across every list and screen.
    std::set<std::string> resourcePaths;
    // One reader for the lists of pictures and of sounds. key is the list's name in the JSON and
    // serves only the error path: the third picture with a path already taken gives
    // "/textures/2/path".
    const auto readLists = [&](const std::vector<std::pair<std::string, std::string>>& listFiles, const char* key, auto& all,
                               auto read) {
        for (const auto& [file, text] : listFiles)
        {
            // Each file is read into a list of its own, so the index in an error counts within
            // that file and not within the merged list.
            std::remove_reference_t<decltype(all)> list;
            if (!read(file, text, list, m_Error))
                return false;
            for (size_t i = 0; i < list.size(); ++i)
                if (!resourcePaths.insert(list[i].resourcePath).second)
                {
                    m_Error = ErrorAt(file, std::string("/") + key + "/" + std::to_string(i) + "/path", "another list has this path already");
                    return false;
                }
            all.insert(all.end(), list.begin(), list.end());
        }
        return true;
    };
    if (!readLists(sources.textures, "textures", m_Content.textures, &ReadTextureList) ||
        !readLists(sources.sounds, "sounds", m_Content.sounds, &ReadSoundList))
        return false;
    for (const auto& [file, text] : sources.screens)
    {
        m_Content.screens.emplace_back();
        if (!ReadScreenSource(file, text, m_Content.screens.back(), m_Error))
            return false;
        if (!resourcePaths.insert(m_Content.screens.back().resourcePath).second)
        {
            m_Error = ErrorAt(file, "/resource", "another source has this resource path already");
            return false;
        }
    }
    // Sounds need neither the script runtime nor the shaders and font, so they are made first, and
    // content with sounds alone is finished by the return that follows.
    for (const SoundSource& sound : m_Content.sounds)
    {
        AudioClip* clip = kitcontent::MakeToneClip(
            StemOf(sound.resourcePath).c_str(), sound.frequency, sound.amplitude, int(sound.seconds * float(kToneRate)),
            kToneRate, sound.compressedInMemory ? AudioClip::kCompressedInMemory : AudioClip::kDecompressOnLoad);
        Keep(clip);
        m_Sounds[sound.resourcePath] = clip;
        m_Content.resources.push_back({sound.resourcePath, clip});
    }
    // Nothing further to make, so the shared shaders and font are left out and the font file need
    // not exist. Characters alone do not count, since only a prefab's field can bring one in.
    if (sources.atlases.empty() && sources.screens.empty() && sources.textures.empty())
        return true;
    // UIAtlas stands for the kit's assembly being loaded. Content with pictures but no atlas or
    // screen needs no scripts and passes this test.
    if ((!sources.atlases.empty() || !sources.screens.empty()) && ScriptingFindClass("", "UIAtlas") == nullptr)
    {
        m_Error = "the UI sources need the script runtime with the kit's and the game's assemblies";
        return false;
    }
    if (!MakeShared())
        return false;
    // Before the screens, whose fields and particle systems look pictures up in m_Textures.
    for (const TextureSource& picture : m_Content.textures)
    {
        Texture2D* texture = MakeTexture(StemOf(picture.resourcePath), picture.width, picture.height);
        m_Painter.PaintInto(texture->GetRawImageData(), StemOf(picture.resourcePath), picture.width, picture.height, picture.rgb);
        m_Textures[picture.resourcePath] = texture;
        m_Content.resources.push_back({picture.resourcePath, texture});
    }
    for (const AtlasSource& atlas : m_Content.atlases)
        if (!BuildAtlas(atlas))
            return false;
    for (const ScreenSource& screen : m_Content.screens)
        if (!BuildScreen(screen))
            return false;
    return true;
}

const std::vector<std::string>& UiScriptAssemblies()
{
    static const std::vector<std::string> names = {"OvrinEngine.dll", "UIKit.dll", "BoneKit.dll", "Game.dll"};
    return names;
}

bool StartUiScripting(std::string& error)
{
    // A manager that is already there is taken as it is: its assembly names are not set again.
    if (AccessMonoManager() != nullptr)
        return true;
    // The assembly names go in through the creation's callback, so the manager has them before it
    // is put into its slot and before the UIAtlas lookup depends on them.
    const auto prepare = [](GameManager& manager, void*) {
        if (auto* scripting = ObjectCast<MonoManager>(&manager))
            scripting->SetAssemblyNames(UiScriptAssemblies());
    };
    auto* scripting = ObjectCast<MonoManager>(CreateGameManagerFromCode(MonoManager::kClassID, prepare, nullptr));
    if (scripting == nullptr)
    {
        error = "the scripting manager could not be made";
        return false;
    }
    SetGameManagerSlot(kMonoManagerSlot, scripting);
    if (ScriptingFindClass("", "UIAtlas") == nullptr)
    {
        error = "the kit's assembly did not open";
        return false;
    }
    return true;
}

bool StartUiContentProcess(std::string& error)
{
    static bool s_Started = false;
    // The engine is started once per process, with the scripting runtime last, because the manager
    // made by StartUiScripting needs it. That function is called every time and returns at once
    // when the manager exists.
    if (!s_Started)
    {
        s_Started = true;
        InitEngineRuntimeOnce();
        CreatePersistentManager();
        InitializeEngine();
        StartScriptingRuntime(0, nullptr);
    }
    return StartUiScripting(error);
}

bool BuildUiContent(const std::string& contentFolder, UiContent& content, std::string& error)
{
    UiSourceTexts sources;
    // The order of this table decides only which folder's read fault is reported first; Build sets
    // its own order of making. A folder that is absent gives an empty list, so a content folder
    // without any of them builds to nothing without an error.
    const std::pair<const char*, std::vector<std::pair<std::string, std::string>>*> folders[] = {
        {"Atlases", &sources.atlases}, {"UI", &sources.screens}, {"Textures", &sources.textures}, {"Sounds", &sources.sounds},
        {"Characters", &sources.characters}};
    for (const auto& [folder, texts] : folders)
    {
        std::vector<std::string> files;
        if (!JsonFilesIn(JoinPath(contentFolder, folder), files, error))
            return false;
        for (const std::string& file : files)
        {
            texts->emplace_back(file, std::string());
            if (!ReadContentSource(file, texts->back().second, error))
                return false;
        }
    }
    return BuildUiContentFromTexts(sources, content, error);
}

bool BuildUiContentFromTexts(const UiSourceTexts& sources, UiContent& content, std::string& error)
{
    // The builder lives for this call alone. Its lookup maps and field tables go with it, while
    // the objects stay, because the content owns them.
    UiBuilder builder(content, error);
    return builder.Build(sources);
}

void PlaceUiResources(const UiContent& content, ContentFileSet& files, const std::string& file, int32_t& localID,
                      ResourceManager& resources, ScriptMapper* mapper)
{
    // By the kit's names: a shader's own name comes from its text, which the player parses.
    if (mapper != nullptr)
        for (size_t i = 0; i < content.shaders.size(); ++i)
            mapper->AddShader(content.shaders[i], content.shaderNames[i].c_str());
    // Local IDs run on in the order of creation, and localID is left at the next free one: three
    // objects starting from 10 take 10, 11 and 12, and the caller goes on with 13. Placing
    // anything else in this file must continue from there, or two objects would share an ID.
    for (Object* object : content.objects)
        files.Place(*object, file, localID++);
    // The resource manager keys its table by lower-case paths, as loads look them up.
    for (const UiResource& resource : content.resources)
        resources.AddResource(ToLowerASCIICopy(resource.path), resource.object);
}

std::vector<uint8_t> WriteUiBundle(const UiContent& content, const std::string& name, const std::string& mainResource)
{
    bundlewriter::BundleDirectory directory;
    directory.name = name;
    // The preload table lists every object of the content, and each container entry below covers
    // it from 0 to its full size. With 12 objects each entry says 0 and 12, so loading any one
    // resource brings in all of them, and none can miss an object it refers to.
    for (Object* object : content.objects)
        directory.preloadTable.push_back({object->GetInstanceID(), 0});
    for (const UiResource& resource : content.resources)
    {
        const bundlewriter::FileReference reference{resource.object->GetInstanceID(), 0};
        // Entries are keyed in lower case, the same form PlaceUiResources gives the resource
        // manager.
        directory.container.push_back({ToLowerASCIICopy(resource.path), 0, int32_t(content.objects.size()), reference});
        // Compared with the path as the source spells it, before lower-casing, so mainResource
        // must match in case. When no resource matches, the bundle's main asset keeps its default
        // value.
        if (resource.path == mainResource)
            directory.mainAsset = {"", 0, int32_t(content.objects.size()), reference};
    }
    return bundlewriter::WriteBundleStream("CAB-" + name, directory, content.objects);
}

bool ScriptFieldsMatch(ScriptingObject* instance, const nlohmann::json& fields, const UiReferenceScope& scope,
                       std::string& difference)
{
    std::string field, problem;
    // Tested here because TransferFields reads the class from the instance.
    if (instance == nullptr)
    {
        difference = "no script instance";
        return false;
    }
    // With store false the instance is only read. Just the fields named in the JSON are compared,
    // so a match says nothing about the others. The scope must resolve names to the objects the
    // instance is expected to hold, as references are compared by identity.
    if (TransferFields(instance, fields, scope, false, field, problem))
        return true;
    // Reads like "toggleList/1/type: differs from 3", the field's path first and then what is
    // wrong with it.
    difference = field + ": " + problem;
    return false;
}

}
