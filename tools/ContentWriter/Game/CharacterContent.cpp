#include "tools/ContentWriter/Game/CharacterContent.h"

#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/ContentWriter/Game/CharacterSource.h"
#include "tools/ContentWriter/Game/GameDataFolder.h"
#include "tools/ContentWriter/Game/PlaceholderArt.h"
#include "tools/ContentWriter/Kit/KitObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace gamecontent
{
namespace
{
const char* const kCharacterFolder = "Characters";
const char* const kAnimationScript = "BoneKit.BoneAnimation";
// The placeholder atlas's side: every image's region is painted at this scale.
constexpr int kAtlasSize = 128;

template <class T> T* Make(GameDataFolder& folder)
{
    Object* object = Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    return static_cast<T*>(folder.Made().Keep(object));
}

// A flat colour of the image's own: the same name paints the same.
void ImageColour(const std::string& name, uint8_t (&rgb)[3])
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<uint8_t>(96 + (hash >> (8 * i)) % 160);
}

// The atlas with each image's region painted as a named placeholder (rows bottom up, as v counts).
Texture2D* MakeAtlas(GameDataFolder& folder, const bonekit::BoneCharacter& character, const PlaceholderPainter& painter)
{
    std::vector<uint8_t> pixels(size_t(kAtlasSize) * kAtlasSize * 4, 0);
    for (const bonekit::AtlasImage& image : character.images)
    {
        const int x0 = std::clamp(int(std::lround(std::min(image.u0, image.u1) * kAtlasSize)), 0, kAtlasSize);
        const int x1 = std::clamp(int(std::lround(std::max(image.u0, image.u1) * kAtlasSize)), 0, kAtlasSize);
        const int y0 = std::clamp(int(std::lround(std::min(image.v0, image.v1) * kAtlasSize)), 0, kAtlasSize);
        const int y1 = std::clamp(int(std::lround(std::max(image.v0, image.v1) * kAtlasSize)), 0, kAtlasSize);
        if (x1 <= x0 || y1 <= y0)
            continue;
        uint8_t rgb[3];
        ImageColour(image.name, rgb);
        const std::vector<uint8_t> part = painter.Paint(image.name, x1 - x0, y1 - y0, rgb);
        for (int row = 0; row < y1 - y0; ++row)
            std::memcpy(&pixels[(size_t(y0 + row) * kAtlasSize + x0) * 4], &part[size_t(row) * (x1 - x0) * 4],
                        size_t(x1 - x0) * 4);
    }
    auto* texture = Make<Texture2D>(folder);
    texture->SetName(character.atlasTexture.c_str());
    texture->InitTexture(kAtlasSize, kAtlasSize, kTexFormatARGB32, 0, 1, 0);
    texture->SetWrapMode(1); // clamp: a part's edge never samples the other side
    texture->SetIsReadable(true);
    std::memcpy(texture->GetRawImageData(), pixels.data(), pixels.size());
    return texture;
}

bool AddCharacter(const std::string& file, const std::string& name, Shader* atlasShader, GameDataFolder& folder,
                  const PlaceholderPainter& painter, std::string& error)
{
    std::string text;
    if (!ReadFileToString(&text, file))
    {
        error = file + ": cannot be read";
        return false;
    }
    bonekit::BoneCharacter character;
    if (!ReadCharacterSource(file, text, character, error))
        return false;
    const std::vector<uint8_t> bytes = bonekit::EncodeCharacter(character);
    MonoScript* script = folder.Script(kAnimationScript, error);
    if (script == nullptr)
        return false;

    auto* asset = Make<TextAsset>(folder);
    asset->SetName(name.c_str());
    asset->SetScriptText(std::string(bytes.begin(), bytes.end()));
    Texture2D* texture = MakeAtlas(folder, character, painter);
    Material* material = nullptr;
    if (atlasShader != nullptr)
    {
        material = Make<Material>(folder);
        material->SetName(character.atlasTexture.c_str());
        material->SetShader(atlasShader);
        material->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture = PPtr<Texture>(texture);
    }

    GameObject* object = folder.Made().Keep(
        CreateActiveGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr));
    MonoBehaviour* behaviour = kitcontent::AddScriptBehaviour(*object, *script);
    ScriptingObject* instance = behaviour->IsInstanceBound() ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        error = file + ": the kit's BoneAnimation could not be made (no script runtime)";
        return false;
    }
    kitcontent::SetScriptField(instance, "characterAsset", kitcontent::EngineWrapper(asset, "TextAsset"));
    kitcontent::SetScriptField(instance, "atlasTexture", kitcontent::EngineWrapper(texture, "Texture2D"));
    // The assets ahead of the behaviour that references them: a first load reads the file in this
    // order, and a reference to an object not yet read comes back null.
    std::vector<Object*> objects{object, asset, texture};
    if (material != nullptr)
    {
        kitcontent::SetScriptField(instance, "atlasMaterial", kitcontent::EngineWrapper(material, "Material"));
        objects.push_back(material);
    }
    objects.insert(objects.end(), {object->QueryComponent<Transform>(), object->QueryComponent<MeshFilter>(),
                                   object->QueryComponent<MeshRenderer>(), behaviour});
    folder.AddPackagedResource(CharacterResourcePath(name), objects);
    return true;
}
}

std::string CharacterResourcePath(const std::string& name)
{
    return "Zemmo/" + name;
}

bool AddCharacterResources(const std::string& contentFolder, Shader* atlasShader, GameDataFolder& folder,
                           std::string& error)
{
    const std::string characters = JoinPath(contentFolder, kCharacterFolder);
    std::set<std::string> entries;
    if (!IsDirectory(characters))
        return true;
    if (!CollectDirectoryEntries(characters, entries))
    {
        error = characters + ": the characters' folder cannot be read";
        return false;
    }
    PlaceholderPainter painter;
    for (const std::string& entry : entries)
    {
        const std::string fileName = entry.substr(entry.find_last_of('/') + 1);
        if (fileName.size() <= 5 || fileName.compare(fileName.size() - 5, 5, ".json") != 0)
            continue;
        if (!AddCharacter(JoinPath(characters, fileName), fileName.substr(0, fileName.size() - 5), atlasShader, folder,
                          painter, error))
            return false;
    }
    return true;
}
}
