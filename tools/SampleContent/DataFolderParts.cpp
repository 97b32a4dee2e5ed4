/*
 * Makes the objects that player data folders share and places them in a ContentFileSet: the
 * managers of the main data and of a level, and the default resources. What is made here is kept
 * by a MadeObjects, which destroys it at the end, so that has to outlive whatever still uses the
 * objects. Both kinds of manager go through one walk over the slots that numbers them as it places
 * them. The script listing has to be filled before the global managers are placed, since the
 * scripting manager takes it while being made. The default resources are made row by row from a
 * table, then the font, materials and skin that depend on several rows are joined up.
 */
#include "tools/SampleContent/DataFolderParts.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/ContentWriter/Kit/KitObjects.h"
#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"
#include "tools/SampleContent/DefaultSkin.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace datafolder
{
const char* const kMainData = "mainData";
const char* const kDefaultResourcesFile = "ovrin default resources";
const char* const kDefaultResourcesPath = "library/ovrin default resources";
const char* const kContentVersion = "4.6.3p4";
const char* const kBuiltinFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

namespace
{
// The default resources' shaders that the rendering looks up through the script mapper, and the
// names it looks them up by.
struct MappedBuiltinShader
{
    const char* file;
    const char* name;
};
// The second name cannot be derived from the first: Internal-BlitCopy.shader is looked up as
// Hidden/BlitCopy. The first has to match the resource table's row name exactly.
const MappedBuiltinShader kMappedBuiltinShaders[] = {
    {"Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur"},
    {"Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated"},
    {"Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture"},
    {"Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture"},
    {"Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting"},
    {"Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows"},
    {"Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals"},
    {"Internal-BlitCopy.shader", "Hidden/BlitCopy"},
    {"Internal-Flare.shader", "Hidden/Internal-Flare"},
    {"Internal-Halo.shader", "Hidden/Internal-Halo"}};

// The scripting manager lists the folder's assemblies (and its scripts) before it wakes.
void PrepareScriptingManager(GameManager& manager, void* context)
{
    // PlaceManagers passes this callback for each global manager it makes, so the others have to
    // fall through here untouched.
    MonoManager* scripting = ObjectCast<MonoManager>(&manager);
    if (scripting == nullptr)
        return;
    // The context carries no type: it has to be the ScriptListing that PlaceManagers handed over.
    const auto& listing = *static_cast<const ScriptListing*>(context);
    scripting->SetAssemblyNames(listing.assemblies);
    for (MonoScript* script : listing.scripts)
        scripting->RegisterScript(*script);
}
}

// Instance IDs are kept instead of pointers because destroying a parent also destroys objects
// later in the list; their lookup then gives null and they are passed over.
MadeObjects::~MadeObjects()
{
    // In the order made, so parents go first and take their components and children along: a child
    // destroyed on its own is detached from its parent first, and its rect transform's change would
    // reach UI behaviours that never woke (a toolkit graphic then throws, having no game object).
    for (const int32_t id : m_Objects)
        if (Object* object = Object::FindByInstanceIDUnlocked(id))
            DestroyObjectImmediate(object);
}

// classID has to name a class that can be created, as the object is reset straight away. It
// belongs to made from before the reset.
Object* MakeUnawakenedOfClass(MadeObjects& made, int classID)
{
    Object* object = made.Keep(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

ScriptingObject* InstanceOf(MonoBehaviour& behaviour)
{
    // The instance is asked for once the behaviour is known to have one, so callers can test the
    // result for null.
    return behaviour.IsInstanceBound() ? behaviour.GetInstance() : nullptr;
}

MonoScript* MakeScript(MadeObjects& made, const char* className, const char* assembly)
{
    return made.Keep(kitcontent::MakeScript(className, assembly));
}

void ScriptListing::List(const std::string& assembly)
{
    // Keeps the order in which assemblies were first listed; a repeated name changes nothing.
    if (std::find(assemblies.begin(), assemblies.end(), assembly) == assemblies.end())
        assemblies.push_back(assembly);
}

namespace
{
// The managers of the slots [first, end) from localID on, made (the scripting manager with the
// listing) and placed in slot order.
int32_t PlaceManagers(ContentFileSet& files, MadeObjects& made, const std::string& file, int32_t localID, int first,
                      int end, const ScriptListing* listing, const std::function<bool(int slot)>& include,
                      const std::function<void(GameManager&)>& adjust)
{
    for (int slot = first; slot < end; ++slot)
    {
        // Slots without a class, and those include turns down, are passed over before anything is
        // made.
        const int classID = GetManagerSlotClassID(slot);
        if (classID <= 0 || (include && !include(slot)))
            continue;
        // With a listing, the manager is created with the callback that fills the scripting
        // manager. The const_cast is there to fit the untyped context; the callback reads the
        // listing as const.
        GameManager* manager = made.Keep(listing != nullptr ? CreateGameManagerFromCode(classID, &PrepareScriptingManager,
                                                                                        const_cast<ScriptListing*>(listing))
                                                            : CreateGameManagerFromCode(classID));
        if (manager == nullptr)
            continue;
        if (adjust)
            adjust(*manager);
        // The ID moves on for placed managers alone, so skipped slots leave no gap: from 1, with
        // the second of three slots left out, the managers get 1 and 2, and 3 is returned.
        files.Place(*manager, file, localID++);
    }
    return localID;
}
}

int32_t PlaceGlobalManagers(ContentFileSet& files, MadeObjects& made, const std::string& file,
                            const ScriptListing& listing, const std::function<bool(int slot)>& include,
                            const std::function<void(GameManager&)>& adjust)
{
    return PlaceManagers(files, made, file, 1, 0, kGlobalManagerSlotCount, &listing, include, adjust);
}

int32_t PlaceLevelManagers(ContentFileSet& files, MadeObjects& made, const std::string& file, int32_t localID,
                           const std::function<void(GameManager&)>& adjust)
{
    // Level slots follow straight after the global ones. There is no listing, so no callback runs,
    // and the empty include leaves no slot out.
    return PlaceManagers(files, made, file, localID, kGlobalManagerSlotCount, kManagerSlotCount, nullptr, {}, adjust);
}

bool PlaceDefaultResources(ContentFileSet& files, MadeObjects& made, ScriptMapper* mapper,
                           const std::function<void(Object& object, const char* name)>& each,
                           DefaultResources& placed)
{
    // Read before any object is made, so a missing font file fails with nothing placed.
    std::string fontData;
    if (!ReadFileToString(&fontData, kBuiltinFontFile))
        return false;
    Font* builtinFont = nullptr;
    Texture2D* builtinFontTexture = nullptr;
    Material* builtinFontMaterial = nullptr;
    Shader* fontShader = nullptr;
    Material* spriteMaterial = nullptr;
    Shader* spriteShader = nullptr;
    MonoBehaviour* skinHost = nullptr;
    MonoScript* skinScript = nullptr;
    std::map<std::string, Texture2D*> skinImages;
    // The pointers above are gathered on the way and joined up after the loop, so the rows may
    // come in any order.
    for (const BuiltinResourceRow& row : BuiltinResourceTable())
    {
        Object* object = made.Keep(Object::CreateByClassID(Object::ClassNameToID(row.className), 0, kMemBaseObject,
                                                           kCreateObjectDefault));
        if (object == nullptr)
            continue;
        object->Reset();
        PrimitiveMeshKind primitive;
        // Meshes whose name stands for no primitive keep the state Reset gave them.
        if (object->GetClassID() == Mesh::kClassID && PrimitiveMeshKindForResource(row.name, primitive))
            BuildPrimitiveMesh(static_cast<Mesh&>(*object), primitive);
        object->SetName(row.name);
        // The hook sees the object with its name and primitive geometry, but before its skin image
        // is drawn or its shader text is set.
        if (each)
            each(*object, row.name);
        const std::string name = row.name;
        // The font, its texture and its material share this name, so the class tells them apart.
        if (name == "Arial.ttf")
        {
            if (Font* font = ObjectCast<Font>(object))
                builtinFont = font;
            else if (Texture2D* texture = ObjectCast<Texture2D>(object))
                builtinFontTexture = texture;
            else if (Material* material = ObjectCast<Material>(object))
                builtinFontMaterial = material;
        }
        if (name == "Font.shader")
            fontShader = ObjectCast<Shader>(object);
        if (name == "Sprites-Default.shader")
            spriteShader = ObjectCast<Shader>(object);
        if (name == "Sprites-Default.mat")
            spriteMaterial = ObjectCast<Material>(object);
        if (name == "GameSkin/GameSkin.guiskin")
            skinHost = ObjectCast<MonoBehaviour>(object);
        if (name == "GUISkin")
            skinScript = ObjectCast<MonoScript>(object);
        // 9 is the length of "GameSkin/". The images are kept under their full row names, prefix
        // included, for FillDefaultSkin.
        if (Texture2D* image = ObjectCast<Texture2D>(object);
            image != nullptr && (name.compare(0, 9, "GameSkin/") == 0 || name == "WarningSign.psd"))
        {
            DrawSkinImage(*image);
            skinImages[name] = image;
        }
        // The default resources' shaders carry their texts (the error shader at local ID 17); the
        // ones the rendering finds by name (the shadow blurs, the depth textures, the pre-pass
        // lighting, shadow collection and depth-normals combine, the blit copy, the flare, the halo)
        // are in the mapper.
        if (const char* shaderText = FindContentShaderText(row.name);
            shaderText != nullptr && std::strcmp(row.className, "Shader") == 0)
        {
            // The row's class name was tested first because the casts here do not check the
            // object's class.
            static_cast<TextAsset*>(object)->SetScriptText(shaderText);
            // Without a mapper the shaders still get their texts; they are just not registered by
            // name.
            for (const MappedBuiltinShader& hidden : kMappedBuiltinShaders)
                if (mapper != nullptr && name == hidden.file)
                    mapper->AddShader(static_cast<Shader*>(object), hidden.name);
        }
        // The ID comes from the table, not from a running count, so a row that made no object
        // leaves the others' IDs as they are.
        files.Place(*object, kDefaultResourcesFile, row.localFileID);
    }
    if (builtinFont != nullptr)
    {
        builtinFont->SetConvertCase(Font::kDynamicConvertCase);
        // The whole font file is stored in the font object.
        builtinFont->GetFontData().Assign(fontData.data(), fontData.data() + fontData.size());
        builtinFont->GetFontNames() = {"Arial"};
        // 16 pixels, with the face's line height (2355) and ascender (1854) of its 2048 units.
        builtinFont->SetFontSize(16);
        // Gives about 18.4 pixels a line, and the ascent below about 14.5.
        builtinFont->SetLineSpacing(16.0f * 2355.0f / 2048.0f);
        builtinFont->SetAscent(16.0f * 1854.0f / 2048.0f);
        builtinFont->SetTexture(PPtr<Texture>(builtinFontTexture));
        builtinFont->SetMaterial(PPtr<Material>(builtinFontMaterial));
    }
    // The built-in font's material: "Font.shader" over the font's glyph texture.
    if (builtinFontMaterial != nullptr)
    {
        builtinFontMaterial->SetShader(fontShader);
        // The texture slot is added if the material does not have it yet.
        builtinFontMaterial->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture =
            PPtr<Texture>(builtinFontTexture);
    }
    // The sprite renderers' default material draws with the sprite shader.
    if (spriteMaterial != nullptr)
        spriteMaterial->SetShader(spriteShader);
    // The default skin: the engine API's GUISkin over the skin's images.
    if (skinHost != nullptr && skinScript != nullptr)
    {
        // The script is named before AfterLoad runs, and the skin is filled after that. By now the
        // loop has gathered all the images.
        skinScript->SetScriptClassName("GUISkin");
        skinScript->SetNameSpace("OvrinEngine");
        skinScript->SetAssemblyName("OvrinEngine.dll");
        skinScript->AfterLoad(0);
        FillDefaultSkin(*skinHost, *skinScript, skinImages);
    }
    // Null when the table gave no such material; made still owns it.
    placed.fontMaterial = builtinFontMaterial;
    return true;
}
}
