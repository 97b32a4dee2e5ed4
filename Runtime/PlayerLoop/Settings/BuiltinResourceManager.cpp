#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Persistent/UnloadUnusedAssets.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"

#include <algorithm>
#include <cstring>

namespace
{
BuiltinResourceManager* s_BuiltinResources = nullptr;

void CreateBuiltinResourceManager()
{
    s_BuiltinResources = new BuiltinResourceManager();
}

void DestroyBuiltinResourceManager()
{
    delete s_BuiltinResources;
    s_BuiltinResources = nullptr;
}

[[maybe_unused]] const int s_BuiltinResourcesEntry =
    AddRuntimeInitCleanupEntry(0, &CreateBuiltinResourceManager, &DestroyBuiltinResourceManager, 0);

bool ResourceLess(const BuiltinResource& resource, const char* name, int32_t classID)
{
    const int order = std::strcmp(resource.name, name);
    return order != 0 ? order < 0 : resource.classID < classID;
}

std::vector<BuiltinResourceRow> MakeTable()
{
    std::vector<BuiltinResourceRow> rows = {
        {17, "Internal-ErrorShader.shader", "Shader"},
        {60, "Shadow-ScreenBlur.shader", "Shader"},
        {61, "Camera-DepthTexture.shader", "Shader"},
        {62, "Camera-DepthNormalTexture.shader", "Shader"},
        {63, "Internal-PrePassLighting.shader", "Shader"},
        {64, "Internal-PrePassCollectShadows.shader", "Shader"},
        {65, "Internal-CombineDepthNormals.shader", "Shader"},
        {66, "Internal-BlitCopy.shader", "Shader"},
        {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
        {68, "Internal-Clear.shader", "Shader"},
        {102, "Internal-Flare.shader", "Shader"},
        {105, "Internal-Halo.shader", "Shader"},
        {10001, "Soft.psd", "Texture2D"},
        {9000, "Internal-GUITextureClip.shader", "Shader"},
        {9001, "Internal-GUITextureClipText.shader", "Shader"},
        {9002, "Internal-GUITexture.shader", "Shader"},
        {9003, "Internal-GUITextureBlit.shader", "Shader"},
        {10100, "Arial.ttf", "Material"},
        {10101, "Font.shader", "Shader"},
        {10102, "Arial.ttf", "Font"},
        {10103, "Arial.ttf", "Texture2D"},
        {10202, "Cube.fbx", "Mesh"},
        {10206, "New-Cylinder.fbx", "Mesh"},
        {10207, "New-Sphere.fbx", "Mesh"},
        {10208, "New-Capsule.fbx", "Mesh"},
        {10209, "New-Plane.fbx", "Mesh"},
        {10210, "Quad.fbx", "Mesh"},
        {10211, "icosphere.fbx", "Mesh"},
        {10212, "icosahedron.fbx", "Mesh"},
        {10213, "pyramid.fbx", "Mesh"},
        {10200, "Sphere.fbx", "Mesh"},
        {10203, "Cylinder.fbx", "Mesh"},
        {10204, "Plane.fbx", "Mesh"},
        {10205, "Capsule.fbx", "Mesh"},
        {10401, "EscToExit_back.png", "Texture2D"},
        {10402, "EscToExit_text.png", "Texture2D"},
        {10411, "WarningSign.psd", "Texture2D"},
        {10753, "Sprites-Default.shader", "Shader"},
        {10754, "Sprites-Default.mat", "Material"},
        {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    };
    // The default skin's textures, 11001 on; "slidert humb hover" is the key as it is.
    const char* const skinTextures[] = {
        "GameSkin/box.png", "GameSkin/button active.png", "GameSkin/button hover.png",
        "GameSkin/button on hover.png", "GameSkin/button on.png", "GameSkin/button.png",
        "GameSkin/horizontal scrollbar thumb.png", "GameSkin/horizontal scrollbar.png",
        "GameSkin/horizontalslider.png", "GameSkin/slider thumb active.png", "GameSkin/slider thumb.png",
        "GameSkin/slidert humb hover.png", "GameSkin/toggle active.png", "GameSkin/toggle hover.png",
        "GameSkin/toggle on hover.png", "GameSkin/toggle on.png", "GameSkin/toggle on active.png",
        "GameSkin/toggle.png", "GameSkin/vertical scrollbar thumb.png", "GameSkin/vertical scrollbar.png",
        "GameSkin/verticalslider.png", "GameSkin/window on.png", "GameSkin/window.png",
        "GameSkin/textfield.png", "GameSkin/textfield on.png", "GameSkin/textfield hover.png",
    };
    int32_t localID = 11001;
    for (const char* texture : skinTextures)
        rows.push_back({localID++, texture, "Texture2D"});
    rows.push_back({11998, "DeveloperConsole", "MonoScript"});
    rows.push_back({11999, "UserAuthorizationDialog", "MonoScript"});
    rows.push_back({12000, "Terrain", "MonoScript"});
    rows.push_back({12001, "GUISkin", "MonoScript"});
    return rows;
}
}

const std::vector<BuiltinResourceRow>& BuiltinResourceTable()
{
    static const std::vector<BuiltinResourceRow> s_Table = MakeTable();
    return s_Table;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return *s_BuiltinResources;
}

void InitializeBuiltinResources()
{
    GetBuiltinResourceManager().InitializeResources();
}

void BuiltinResourceManager::InitializeResources()
{
    m_ResourceFilePath = kResourceFilePath;
    m_Resources.clear();
    for (const BuiltinResourceRow& row : BuiltinResourceTable())
        RegisterResource(row.localFileID, row.name, row.className);
    SortResources();
    ++m_Generation;
}

void BuiltinResourceManager::UnloadResources()
{
    // Unloaded as unused assets are: the persistent manager keeps where each lives, to read it again.
    std::vector<int32_t> loaded;
    for (const BuiltinResource& resource : m_Resources)
        if (Object::FindByInstanceIDLocked(resource.instanceID) != nullptr)
            loaded.push_back(resource.instanceID);
    DestroyObjectsByInstanceID(loaded.data(), static_cast<int>(loaded.size()));
    ++m_Generation;
}

void BuiltinResourceManager::RegisterResource(int32_t localFileID, const char* name, const char* className)
{
    PersistentManager* persistent = GetPersistentManager();
    const int32_t instanceID =
        persistent != nullptr ? persistent->InstanceIDFromPathAndLocalID(m_ResourceFilePath, localFileID) : 0;
    m_Resources.push_back({name, Object::ClassNameToID(className), localFileID, instanceID});
}

void BuiltinResourceManager::SortResources()
{
    std::sort(m_Resources.begin(), m_Resources.end(), [](const BuiltinResource& a, const BuiltinResource& b) {
        return ResourceLess(a, b.name, b.classID);
    });
}

const BuiltinResource* BuiltinResourceManager::FindResource(const char* name, int32_t classID) const
{
    auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), 0,
                                  [&](const BuiltinResource& resource, int) { return ResourceLess(resource, name, classID); });
    if (found == m_Resources.end() || found->classID != classID || std::strcmp(found->name, name) != 0)
        return nullptr;
    return &*found;
}

Object* BuiltinResourceManager::GetResource(int32_t classID, const char* name) const
{
    const BuiltinResource* resource = FindResource(name, classID);
    if (resource == nullptr)
        return nullptr;
    Object* object = InstanceIDToObjectOrLoad(resource->instanceID);
    if (object != nullptr && IsDerivedFromClassID(object->GetCachedClassID(), classID))
        return object;
    LogEngineMessage(("The resource " + std::string(name) + " could not be loaded from the resource file!").c_str(), 0,
                     "", 0, kLogModeError);
    return nullptr;
}
