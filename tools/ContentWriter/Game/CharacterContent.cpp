/*
 * Turns a content folder's character sources and model list into engine objects, packaged
 * resources and bundle bytes. AddCharacterResources compiles each character into a text asset and
 * an atlas, plus a material when there is an atlas shader, and keeps them in a map by character
 * name. ReadModelList checks the list against that map, so the characters have to be read first.
 * Each model's prefab is then made twice over the same shared assets, once for the packaged
 * resources and once in WriteModelBundle with a script made for the bundle. A fault travels up as
 * false with the error text set.
 */
#include "tools/ContentWriter/Game/CharacterContent.h"

#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/ContentWriter/AssetBundleWriter.h"
#include "tools/ContentWriter/Game/CharacterSource.h"
#include "tools/ContentWriter/Game/ContentJson.h"
#include "tools/ContentWriter/Game/GameDataFolder.h"
#include "tools/ContentWriter/Game/PlaceholderArt.h"
#include "tools/ContentWriter/Kit/KitObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gamecontent
{
namespace
{
const char* const kCharacterFolder = "Characters";
const char* const kAnimationScript = "BoneKit.BoneAnimation";
const char* const kAnimationClass = "BoneAnimation";
const char* const kAnimationNamespace = "BoneKit";
const char* const kAnimationAssembly = "BoneKit.dll";
const char* const kModelListFile = "Models/Models.json";
// The placeholder atlas's side: every image's region is painted at this scale.
constexpr int kAtlasSize = 128;

// Creates an object by T's class ID, resets it and hands it to made, which keeps it. The cast down
// holds because the ID is T's own.
template <class T> T* Make(datafolder::MadeObjects& made)
{
    Object* object = Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    return static_cast<T*>(made.Keep(object));
}

// A flat colour of the image's own: the same name paints the same.
void ImageColour(const std::string& name, uint8_t (&rgb)[3])
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    // Each channel shifts the hash by another 8 bits and lands between 96 and 255, so no part is
    // painted near black. A shifted value of 1000, for instance, gives 96 + 1000 % 160 = 136.
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<uint8_t>(96 + (hash >> (8 * i)) % 160);
}

// The atlas with each image's region painted as a named placeholder (rows bottom up, as v counts).
Texture2D* MakeAtlas(datafolder::MadeObjects& made, const bonekit::BoneCharacter& character, const PlaceholderPainter& painter)
{
    // Starts as all zero bytes, four to a pixel, and stays so wherever no image's region lies.
    std::vector<uint8_t> pixels(size_t(kAtlasSize) * kAtlasSize * 4, 0);
    for (const bonekit::AtlasImage& image : character.images)
    {
        // Taking the smaller and larger edge lets a region be given in either direction, and the
        // clamp keeps the row copies below inside the buffer. An image from u 0.25 to 0.5 covers
        // the columns 32 up to, but not including, 64.
        const int x0 = std::clamp(int(std::lround(std::min(image.u0, image.u1) * kAtlasSize)), 0, kAtlasSize);
        const int x1 = std::clamp(int(std::lround(std::max(image.u0, image.u1) * kAtlasSize)), 0, kAtlasSize);
        const int y0 = std::clamp(int(std::lround(std::min(image.v0, image.v1) * kAtlasSize)), 0, kAtlasSize);
        const int y1 = std::clamp(int(std::lround(std::max(image.v0, image.v1) * kAtlasSize)), 0, kAtlasSize);
        // A region too thin for the atlas rounds to nothing and is left out: u from 0 to 0.003 is
        // 0.38 of a pixel, so both edges become 0.
        if (x1 <= x0 || y1 <= y0)
            continue;
        uint8_t rgb[3];
        ImageColour(image.name, rgb);
        // The part's rows are packed at its own width while the atlas's are 128 pixels apart,
        // hence the copy row by row. With x0 = 32 and y0 = 64, row 1 starts at byte (65 * 128 +
        // 32) * 4 = 33408. Where regions overlap, the later image wins.
        const std::vector<uint8_t> part = painter.Paint(image.name, x1 - x0, y1 - y0, rgb);
        for (int row = 0; row < y1 - y0; ++row)
            std::memcpy(&pixels[(size_t(y0 + row) * kAtlasSize + x0) * 4], &part[size_t(row) * (x1 - x0) * 4],
                        size_t(x1 - x0) * 4);
    }
    auto* texture = Make<Texture2D>(made);
    texture->SetName(character.atlasTexture.c_str());
    texture->InitTexture(kAtlasSize, kAtlasSize, kTexFormatARGB32, 0, 1, 0);
    texture->SetWrapMode(1); // clamp: a part's edge never samples the other side
    texture->SetIsReadable(true);
    // The buffer's 65536 bytes rely on the texture having the same side and a format of four bytes
    // a pixel; a change to either has to be made in both places.
    std::memcpy(texture->GetRawImageData(), pixels.data(), pixels.size());
    return texture;
}

// A character read and checked, with the assets its models share: its compiled asset and atlas.
struct CharacterAssets
{
    std::string file;
    TextAsset* asset = nullptr;
    Texture2D* texture = nullptr;
    Material* material = nullptr; // none without the kit's shaders: the kit then makes one when the model wakes
};

bool ReadCharacter(const std::string& file, const std::string& name, Shader* atlasShader, GameDataFolder& folder,
                   const PlaceholderPainter& painter, CharacterAssets& assets, std::string& error)
{
    std::string text;
    if (!ReadContentSource(file, text, error))
        return false;
    assets.file = file;
    if (!CompileCharacter(file, text, name, painter, folder.Made(), assets.asset, assets.texture, error))
        return false;
    // Without a shader the material stays null, and MakeModel then leaves the behaviour's
    // atlasMaterial field unset.
    if (atlasShader != nullptr)
    {
        assets.material = Make<Material>(folder.Made());
        assets.material->SetName(assets.texture->GetName());
        assets.material->SetShader(atlasShader);
        assets.material->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture =
            PPtr<Texture>(assets.texture);
    }
    return true;
}

// The model's prefab: its objects in file order, the root game object first. The assets come
// ahead of the behaviour that references them: a first load reads the file in this order, and a
// reference to an object not yet read comes back null.
bool MakeModel(const std::string& name, const CharacterAssets& assets, MonoScript& script, Material* material,
               GameDataFolder& folder, std::vector<Object*>& objects, std::string& error)
{
    GameObject* object = folder.Made().Keep(
        CreateActiveGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr));
    MonoBehaviour* behaviour = kitcontent::AddScriptBehaviour(*object, script);
    // The fields below are set on the script instance, so a behaviour that is not bound to one
    // cannot become a model.
    ScriptingObject* instance = behaviour->IsInstanceBound() ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        error = assets.file + ": the kit's BoneAnimation could not be made (no script runtime)";
        return false;
    }
    kitcontent::SetScriptField(instance, "characterAsset", kitcontent::EngineWrapper(assets.asset, "TextAsset"));
    kitcontent::SetScriptField(instance, "atlasTexture", kitcontent::EngineWrapper(assets.texture, "Texture2D"));
    // WriteModelBundle inserts at index 3 and counts on exactly these three coming first.
    objects = {object, assets.asset, assets.texture};
    if (material != nullptr)
    {
        kitcontent::SetScriptField(instance, "atlasMaterial", kitcontent::EngineWrapper(material, "Material"));
        objects.push_back(material);
    }
    objects.insert(objects.end(), {object->QueryComponent<Transform>(), object->QueryComponent<MeshFilter>(),
                                   object->QueryComponent<MeshRenderer>(), behaviour});
    return true;
}

// The hero-model bundle: the prefab as its main asset, with what it draws with and a script of its
// own: a bundle carries its dependencies, as it loads before anything else of the content.
bool WriteModelBundle(const std::string& name, const CharacterAssets& assets, GameDataFolder& folder,
                      std::vector<uint8_t>& bytes, std::string& error)
{
    MonoScript* script = folder.Made().Keep(kitcontent::MakeScript(kAnimationClass, kAnimationAssembly, kAnimationNamespace));
    // Registered before MakeModel adds a behaviour of this script, as MakeModel fails when the
    // behaviour has no script instance.
    if (auto* scripting = AccessMonoManager())
        scripting->RegisterScript(*script);
    std::vector<Object*> objects;
    if (!MakeModel(name, assets, *script, assets.material, folder, objects, error))
        return false;
    // The shader goes in at the same index after the script and so ends up ahead of it. With a
    // material the order becomes game object, text asset, atlas, shader, script, material, then
    // the components, which puts the script before the behaviour and the shader before the
    // material that uses it.
    objects.insert(objects.begin() + 3, script);
    if (assets.material != nullptr && assets.material->GetShader() != nullptr)
        objects.insert(objects.begin() + 3, assets.material->GetShader());
    bundlewriter::BundleDirectory directory;
    directory.name = name;
    for (Object* object : objects)
        directory.preloadTable.push_back({object->GetInstanceID(), 0});
    const bundlewriter::FileReference root{objects[0]->GetInstanceID(), 0};
    // The container entry and the main asset both span the preload table from 0 to its full size,
    // so either one covers every object of the bundle. The container's name is in lower case,
    // while the directory and the stream keep the name as given.
    directory.container.push_back({ToLowerASCIICopy(name), 0, int32_t(objects.size()), root});
    directory.mainAsset = {"", 0, int32_t(objects.size()), root};
    bytes = bundlewriter::WriteBundleStream("CAB-" + name, directory, objects);
    return true;
}

// A model's name becomes a file name and a bundle URL's last part: a plain name only.
bool IsPlainName(const std::string& name)
{
    // Bytes are compared as unsigned, so those above 0x7f, as in UTF-8 letters, pass instead of
    // counting as negative. Spaces and control characters do not: "archer 2" is refused.
    return !name.empty() && name != "." && name != ".." &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) {
               return c > 0x20 && c != 0x7f && c != '/' && c != '\\' && c != ':';
           });
}

// The models of Models/Models.json, in list order: a hero model's name and the character it shows.
bool ReadModelList(const std::string& contentFolder, const std::map<std::string, CharacterAssets>& characters,
                   std::vector<std::pair<std::string, std::string>>& models, std::string& error)
{
    const std::string file = JoinPath(contentFolder, kModelListFile);
    // Content without a model list is valid and simply yields no models.
    if (!IsRegularFile(file))
        return true;
    nlohmann::json document;
    if (!ReadJsonFile(file, document, error))
        return false;
    JsonFields fields(file, "", document, error);
    const nlohmann::json* list = fields.Array("models", true);
    if (list == nullptr || !fields.Finish())
        return false;
    std::set<std::string> names;
    for (size_t i = 0; i < list->size(); ++i)
    {
        JsonFields entry(file, "/models/" + std::to_string(i), (*list)[i], error);
        std::string name, character;
        if (!entry.Text("name", name, true) || !entry.Text("character", character, false) || !entry.Finish())
            return false;
        if (character.empty())
            character = name;
        if (!IsPlainName(name))
            return entry.Fail("name", "\"" + name + "\" is not a plain file name");
        // A repeated name would give two models the same resource path and bundle name.
        if (!names.insert(name).second)
            return entry.Fail("name", "\"" + name + "\" is listed twice");
        // The error points at the field that holds the wrong name. An entry with just "name":
        // "archer" and no such character fails on "name", as there is no "character" field to
        // blame.
        if (characters.count(character) == 0)
            return entry.Fail(character == name ? "name" : "character",
                              "no character \"" + character + "\" (" + kCharacterFolder + "/" + character + ".json)");
        models.emplace_back(name, character);
    }
    return true;
}
}

bool CompileCharacter(const std::string& file, const std::string& text, const std::string& name,
                      const PlaceholderPainter& painter, datafolder::MadeObjects& made, TextAsset*& asset,
                      Texture2D*& texture, std::string& error)
{
    bonekit::BoneCharacter character;
    // Reading comes before anything is made, so a faulty source leaves asset and texture as the
    // caller had them.
    if (!ReadCharacterSource(file, text, character, error))
        return false;
    const std::vector<uint8_t> bytes = bonekit::EncodeCharacter(character);
    asset = Make<TextAsset>(made);
    asset->SetName(name.c_str());
    // The encoded character is binary although it is stored as text. Building the string from the
    // two iterators keeps zero bytes, where a plain C string would end at the first one.
    asset->SetScriptText(std::string(bytes.begin(), bytes.end()));
    texture = MakeAtlas(made, character, painter);
    return true;
}

std::string CharacterResourcePath(const std::string& name)
{
    return "Zemmo/" + name;
}

bool AddCharacterResources(const std::string& contentFolder, Shader* atlasShader, GameDataFolder& folder,
                           std::vector<HeroModelBundle>& bundles, std::string& error)
{
    bundles.clear();
    const std::string charactersFolder = JoinPath(contentFolder, kCharacterFolder);
    // The set sorts the entries, so the order in which characters are compiled, and which fault is
    // reported first, does not depend on the file system.
    std::set<std::string> entries;
    // A missing folder just means no characters; a folder that exists but cannot be listed is an
    // error.
    if (IsDirectory(charactersFolder) && !CollectDirectoryEntries(charactersFolder, entries))
    {
        error = charactersFolder + ": the characters' folder cannot be read";
        return false;
    }
    // Every character is checked, listed as a model or not.
    PlaceholderPainter painter;
    std::map<std::string, CharacterAssets> characters;
    for (const std::string& entry : entries)
    {
        // Works for an entry with or without a folder in front: when there is no slash, npos + 1
        // wraps to 0 and the whole entry is taken.
        const std::string fileName = entry.substr(entry.find_last_of('/') + 1);
        // The length test keeps the subtraction from wrapping and also passes over a file called
        // just ".json", whose character would have an empty name.
        if (fileName.size() <= 5 || fileName.compare(fileName.size() - 5, 5, ".json") != 0)
            continue;
        const std::string name = fileName.substr(0, fileName.size() - 5);
        // characters[name] creates the entry that ReadCharacter fills in place. A half-filled one
        // is never used, because a failed read ends the whole run.
        if (!ReadCharacter(JoinPath(charactersFolder, fileName), name, atlasShader, folder, painter, characters[name], error))
            return false;
    }
    std::vector<std::pair<std::string, std::string>> models;
    if (!ReadModelList(contentFolder, characters, models, error))
        return false;
    // The script is looked up only when a model needs it, so content with characters alone does
    // not fail for lack of it.
    MonoScript* script = models.empty() ? nullptr : folder.Script(kAnimationScript, error);
    if (!models.empty() && script == nullptr)
        return false;
    for (const auto& [name, character] : models)
    {
        // ReadModelList has refused every model whose character is not in the map, so at finds its
        // entry.
        const CharacterAssets& assets = characters.at(character);
        std::vector<Object*> objects;
        if (!MakeModel(name, assets, *script, assets.material, folder, objects, error))
            return false;
        // This prefab uses the folder's shared script. WriteModelBundle does not take these
        // objects but makes a prefab again with its own script.
        folder.AddPackagedResource(CharacterResourcePath(name), objects);
        HeroModelBundle bundle;
        bundle.name = name;
        if (!WriteModelBundle(name, assets, folder, bundle.bytes, error))
            return false;
        // If a later model fails, the bundles and resources added before it stay in place, so the
        // return value has to be checked before either is used.
        bundles.push_back(std::move(bundle));
    }
    return true;
}
}
