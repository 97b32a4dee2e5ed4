#include "tools/SampleContent/SampleDataFolder.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"

#include "Runtime/AssetFiles/Preload/PreloadData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/ContentWriter/WavFileWriter.h"
#include "tools/NavMeshContent/SampleNavMesh.h"
#include "tools/SampleContent/DefaultSkin.h"
#include "tools/SampleContent/SampleBobClip.h"
#include "tools/SampleContent/SampleScene.h"
#include "Game/Sample/SamplePhysicsCheck.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

const char* const kSampleLevel1File = "level0";
const char* const kSampleDefaultResourcesFile = "ovrin default resources";
const char* const kSampleGreetingPath = "sample/greeting";
const char* const kSampleDiffuseShader = "Diffuse";
const char* const kSampleScriptClass = "Mover";
const char* const kSampleScriptAssembly = "SampleGame.dll";
const char* const kSampleNetworkObject = "Network";
const char* const kSampleNetworkClass = "NetworkMgr";
const char* const kSampleNetworkAssembly = "Game.dll";
const char* const kSampleSignInClass = "SampleSignIn";
const char* const kSampleRayProbeClass = "RayProbe";
const char* const kSampleSoundCheckClass = "SoundCheck";
const char* const kSampleWebcamScreen = "Webcam Screen";
const char* const kSampleTapClass = "SampleTapBox";
const char* const kSampleBobberClass = "Bobber";
const char* const kSampleCollisionLogClass = "CollisionLog";
const char* const kSampleHitLogClass = "ControllerHitLog";
const char* const kSampleWalkerDriverClass = "WalkerDriver";
const float kSampleMoverStep = 0.25f;
const float kSampleMoverTurnAt = 1.0f;
const char* const kSampleMoverLabel = "sample mover";

namespace
{
const char* const kMainData = "mainData";
const char* const kContentVersion = "4.6.3p4";
// The built-in "Arial.ttf" is Liberation Sans (Debian fonts-liberation), metric-compatible with Arial.
const char* const kBuiltinFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const int kPreloadedSlots[] = {0, 1, 10, 6, 11};

// The objects made for writing, destroyed when the folder is written.
class MadeObjects
{
public:
    ~MadeObjects()
    {
        // A game object takes its components and children along.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(*it));
    }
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

// The sample script's tuning values, stored as its serialized fields. Without the script runtime
// (tests of the loading path) the behaviour has no instance and is written without fields.
void SetMoverTuning(MonoBehaviour& behaviour)
{
    ScriptingObject* instance = behaviour.IsInstanceBound() ? behaviour.GetInstance() : nullptr;
    if (auto* step = static_cast<float*>(ScriptingFieldAddress(instance, "step")))
        *step = kSampleMoverStep;
    if (auto* turnAt = static_cast<float*>(ScriptingFieldAddress(instance, "turnAt")))
        *turnAt = kSampleMoverTurnAt;
    if (auto* label = static_cast<TavrecString**>(ScriptingFieldAddress(instance, "label")))
        *label = ScriptingStringNew(kSampleMoverLabel);
}

// The connection manager's gate, stored as its serialized fields.
void SetNetworkGate(MonoBehaviour& behaviour, const SampleDataOptions& options)
{
    ScriptingObject* instance = behaviour.IsInstanceBound() ? behaviour.GetInstance() : nullptr;
    if (auto* ip = static_cast<TavrecString**>(ScriptingFieldAddress(instance, "GateIP")))
        *ip = ScriptingStringNew(options.networkGateIP.c_str());
    if (auto* port = static_cast<int32_t*>(ScriptingFieldAddress(instance, "GatePort")))
        *port = options.networkGatePort;
}

MonoScript* MakeScript(MadeObjects& made, const char* className, const char* assembly)
{
    MonoScript* script = made.Keep(CreateObjectFromCode<MonoScript>());
    script->SetName(className);
    script->SetScriptClassName(className);
    script->SetAssemblyName(assembly);
    return script;
}

// A behaviour bound to the script, listed on the game object without waking: writing runs no
// script message (no Awake, no Start).
MonoBehaviour* AddScriptBehaviour(GameObject& gameObject, MonoScript& script)
{
    auto* behaviour = CreateObjectFromCode<MonoBehaviour>();
    script.AfterLoad(0);
    behaviour->SetScript(&script);
    gameObject.AddComponentToList(*behaviour);
    return behaviour;
}

// What the scripting manager lists: the assemblies and the scripts of the level.
struct ScriptListing
{
    std::vector<const char*> assemblies;
    std::vector<MonoScript*> scripts;
};

// The scripting manager lists the sample's assemblies (and its scripts) before it wakes, which
// opens them so that the scripts' fields can be written.
void PrepareScriptingManager(GameManager& manager, void* context)
{
    MonoManager* scripting = ObjectCast<MonoManager>(&manager);
    if (scripting == nullptr)
        return;
    const auto& listing = *static_cast<const ScriptListing*>(context);
    std::vector<std::string> names;
    for (const char* assembly : listing.assemblies)
        names.emplace_back(assembly);
    scripting->SetAssemblyNames(names);
    for (MonoScript* script : listing.scripts)
        scripting->RegisterScript(*script);
}

bool IsPreloadedSlot(int slot)
{
    for (int preloaded : kPreloadedSlots)
    {
        if (preloaded == slot)
            return true;
    }
    return false;
}

// A root game object with count - 1 children, each with its transform, placed from localID on.
int32_t PlaceLevelObjects(ContentFileSet& files, MadeObjects& made, const std::string& file, const std::string& prefix,
                          int count, int32_t localID)
{
    Transform* root = nullptr;
    for (int i = 0; i < count; ++i)
    {
        GameObject* gameObject =
            made.Keep(CreateActiveGameObjectWithComponents(prefix + std::to_string(i), "Transform", nullptr));
        Transform* transform = gameObject->QueryComponent<Transform>();
        if (root == nullptr)
            root = transform;
        else
            transform->SetParent(root);
        files.Place(*gameObject, file, localID++);
        files.Place(*transform, file, localID++);
    }
    return localID;
}

// The default resources' shaders that the rendering looks up through the script mapper, by their
// names ("Hidden/" and the file's name without ".shader").
const char* const kMappedBuiltinShaders[] = {"Shadow-ScreenBlur.shader", "Shadow-ScreenBlurRotated.shader",
                                             "Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader"};

ColorRGBAf ToColor(const float (&c)[4])
{
    return ColorRGBAf(c[0], c[1], c[2], c[3]);
}

// The level managers of a scene, from slot 17 on; with the rendered scene, its render settings
// hold the scene's ambient light and linear fog; its navigation settings name its NavMesh, if any.
int32_t PlaceLevelManagers(ContentFileSet& files, MadeObjects& made, const std::string& file, int32_t localID,
                           bool scene = false, NavMesh* navMesh = nullptr)
{
    for (int slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
    {
        const int classID = GetManagerSlotClassID(slot);
        if (classID <= 0)
            continue;
        GameManager* manager = made.Keep(CreateGameManagerFromCode(classID));
        if (manager == nullptr)
            continue;
        if (RenderSettings* settings = ObjectCast<RenderSettings>(manager); settings != nullptr && scene)
        {
            settings->m_AmbientLight = ToColor(kSampleAmbient);
            settings->m_Fog = true;
            settings->m_FogMode = 1; // linear
            settings->m_FogColor = ToColor(kSampleBackground);
            settings->m_LinearFogStart = kSampleFogStart;
            settings->m_LinearFogEnd = kSampleFogEnd;
        }
        if (NavMeshSettings* navigation = ObjectCast<NavMeshSettings>(manager); navigation != nullptr && navMesh != nullptr)
            navigation->SetNavMesh(navMesh);
        files.Place(*manager, file, localID++);
    }
    return localID;
}

// The rendered scene's assets: the "Diffuse" shader and a material of each shape's colour.
struct SceneAssets
{
    Shader* diffuse = nullptr;
    std::vector<Material*> materials; // in the order of kSampleShapes
    // The shapes' mesh filters, given their default-resources meshes once those are made.
    std::vector<MeshFilter*> filters;
    // The ray probe's script, when the camera carries it.
    MonoScript* probeScript = nullptr;
    // The sample tap's box: its material, and the mesh filter and the label's renderer that take
    // the default resources' cube and font material once those are made.
    Material* boxMaterial = nullptr;
    MeshFilter* boxFilter = nullptr;
    MeshRenderer* labelRenderer = nullptr;
    // The speaker's clip, and the sound check's script and second clip when the level has it.
    AudioClip* tone = nullptr;
    MonoScript* soundCheckScript = nullptr;
    AudioClip* chime = nullptr;
    // The sound check's screen: an unlit quad its script shows the webcam on.
    Shader* unlitTexture = nullptr;
    Material* webcamMaterial = nullptr;
    MeshFilter* webcamFilter = nullptr;
    // The sphere's clip "Bob", and the script that takes its event, when the sphere bobs.
    Object* bob = nullptr;
    MonoScript* bobberScript = nullptr;
    // The physics check's scripts, when the level has it; its floor collider and the mesh filters
    // that take a default-resources mesh (by its name) once those are made.
    MonoScript* collisionLogScript = nullptr;
    MonoScript* hitLogScript = nullptr;
    MonoScript* walkerDriverScript = nullptr;
    MeshCollider* floorCollider = nullptr;
    std::vector<std::pair<MeshFilter*, const char*>> checkFilters;
};

// Made as the default resources' objects are, without waking: the writer has no device to parse
// the shader's text for, and the player parses it when it loads the level.
template <class T>
T* MakeUnawakened(MadeObjects& made)
{
    Object* object = made.Keep(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return static_cast<T*>(object);
}

// A 2D clip of frames of a sine at the sample tone's rate, as 16-bit mono WAV.
AudioClip* MakeSineClip(MadeObjects& made, const char* name, float frequency, float amplitude, int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / kSampleToneRate));
    std::vector<uint8_t> wav = WriteWavFile(samples, 1, kSampleToneRate, false);
    auto* clip = MakeUnawakened<AudioClip>(made);
    clip->SetName(name);
    clip->SetData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, audiokit::kSoundWAV, 0);
    return clip;
}

SceneAssets MakeSceneAssets(MadeObjects& made)
{
    SceneAssets assets;
    assets.diffuse = MakeUnawakened<Shader>(made);
    assets.diffuse->SetName(kSampleDiffuseShader);
    assets.diffuse->SetScriptText(FindContentShaderText("Diffuse.shader"));
    for (const SampleShape& shape : kSampleShapes)
    {
        auto* material = MakeUnawakened<Material>(made);
        material->SetName(shape.name);
        material->SetShader(assets.diffuse);
        material->GetSavedProperties().GetOrAddColor(Fragmora::PropertyID("_Color")) = ToColor(shape.color);
        assets.materials.push_back(material);
    }
    assets.tone = MakeSineClip(made, "Tone", kSampleToneFrequency, kSampleToneAmplitude, kSampleToneRate);
    return assets;
}

// A game object with a transform and the named components at the position, placed with them.
GameObject* PlaceSceneObject(ContentFileSet& files, MadeObjects& made, int32_t& localID, const char* name,
                             const float (&position)[3], const char* component, const char* renderer = nullptr)
{
    GameObject* object =
        made.Keep(CreateActiveGameObjectWithComponents(name, "Transform", component, renderer, nullptr));
    Transform* transform = object->QueryComponent<Transform>();
    transform->SetLocalPosition(Vector3f(position[0], position[1], position[2]));
    files.Place(*object, kMainData, localID++);
    files.Place(*transform, kMainData, localID++);
    return object;
}

// The sample tap under the network carrier, both hidden until the sign-in shows the box: "Box", a
// half-size cube of its own colour with a box collider (what the tap's ray hits) and the tap's
// script, and its child "Nickname", a TextMesh above it in the built-in font.
void PlaceTapBox(ContentFileSet& files, MadeObjects& made, int32_t& localID, Transform& carrier, MonoScript& script,
                 SceneAssets& assets)
{
    GameObject* box = PlaceSceneObject(files, made, localID, "Box", kSampleTapBoxPosition, "MeshFilter", "MeshRenderer");
    Transform* boxTransform = box->QueryComponent<Transform>();
    boxTransform->SetParent(&carrier);
    boxTransform->SetLocalScale(Vector3f(kSampleTapBoxSize, kSampleTapBoxSize, kSampleTapBoxSize));
    assets.boxFilter = box->QueryComponent<MeshFilter>();
    auto* renderer = box->QueryComponent<MeshRenderer>();
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(PPtr<Material>(assets.boxMaterial), 0);
    files.Place(*assets.boxFilter, kMainData, localID++);
    files.Place(*renderer, kMainData, localID++);
    std::string error;
    if (Component* collider = AddComponentByClassName(*box, "BoxCollider", error))
        files.Place(*collider, kMainData, localID++);
    files.Place(*AddScriptBehaviour(*box, script), kMainData, localID++);

    GameObject* label = PlaceSceneObject(files, made, localID, "Nickname", kSampleTapLabelPosition, "TextMesh", "MeshRenderer");
    label->QueryComponent<Transform>()->SetParent(boxTransform, kLocalPositionStays);
    auto* text = label->QueryComponent<TextMesh>();
    text->SetAnchor(4); // middle centre
    text->SetAlignment(1);
    text->SetCharacterSize(kSampleTapLabelCharacterSize);
    files.Place(*text, kMainData, localID++);
    assets.labelRenderer = label->QueryComponent<MeshRenderer>();
    files.Place(*assets.labelRenderer, kMainData, localID++);
    label->SetActive(false);
    box->SetActive(false);
}

// The clip's managed wrapper, made from the engine assembly's class: the writer's scripting manager
// is not the one the class-ID lookup reads.
ScriptingObject* ClipWrapper(AudioClip* clip)
{
    if (ScriptingObject* cached = clip->GetCachedScriptObject())
        return cached;
    TavrecClass* klass = ScriptingFindClass("OvrinEngine", "AudioClip");
    return klass != nullptr ? CreateScriptingWrapperFor(MonoManager::NewObjectOfClass(ScriptingClassFor(klass)), clip) : nullptr;
}

// The sound check's clips, stored as its serialized fields.
void SetSoundCheckClips(MonoBehaviour& behaviour, const SceneAssets& assets)
{
    ScriptingObject* instance = behaviour.IsInstanceBound() ? behaviour.GetInstance() : nullptr;
    if (auto* tone = static_cast<ScriptingObject**>(ScriptingFieldAddress(instance, "tone")))
        *tone = ClipWrapper(assets.tone);
    if (auto* chime = static_cast<ScriptingObject**>(ScriptingFieldAddress(instance, "chime")))
        *chime = ClipWrapper(assets.chime);
}

// A shape of the physics check: a default-resources mesh of the material at the position and scale.
GameObject* PlaceCheckShape(ContentFileSet& files, MadeObjects& made, int32_t& localID, const std::string& name,
                            const float (&position)[3], const Vector3f& scale, const char* mesh, Material* material,
                            SceneAssets& assets)
{
    GameObject* object = PlaceSceneObject(files, made, localID, name.c_str(), position, "MeshFilter", "MeshRenderer");
    object->QueryComponent<Transform>()->SetLocalScale(scale);
    auto* filter = object->QueryComponent<MeshFilter>();
    auto* renderer = object->QueryComponent<MeshRenderer>();
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
    assets.checkFilters.emplace_back(filter, mesh);
    files.Place(*filter, kMainData, localID++);
    files.Place(*renderer, kMainData, localID++);
    return object;
}

// Adds the named component and places it; null when the class refuses.
Component* PlaceComponent(ContentFileSet& files, int32_t& localID, GameObject& object, const char* className)
{
    std::string error;
    Component* component = AddComponentByClassName(object, className, error);
    if (component != nullptr)
        files.Place(*component, kMainData, localID++);
    return component;
}

// The physics check of SamplePhysicsCheck.h, after the scene: the floor's mesh collider, the ten
// boxes, the step, the wall and the walker with its scripts.
int32_t PlacePhysicsCheck(ContentFileSet& files, MadeObjects& made, int32_t localID, SceneAssets& assets)
{
    GameObject& floor = assets.filters[2]->GetGameObject();
    assets.floorCollider = static_cast<MeshCollider*>(PlaceComponent(files, localID, floor, "MeshCollider"));
    const Vector3f boxScale(kSamplePhysicsBoxSize, kSamplePhysicsBoxSize, kSamplePhysicsBoxSize);
    for (int i = 0; i < kSamplePhysicsBoxCount; ++i)
    {
        const float position[3] = {kSamplePhysicsBoxFirst[0] + kSamplePhysicsBoxSpacing * float(i),
                                   kSamplePhysicsBoxFirst[1] + kSamplePhysicsBoxRise * float(i), kSamplePhysicsBoxFirst[2]};
        GameObject* box = PlaceCheckShape(files, made, localID, "Box " + std::to_string(i), position, boxScale,
                                          "Cube.fbx", assets.materials[0], assets);
        PlaceComponent(files, localID, *box, "BoxCollider");
        PlaceComponent(files, localID, *box, "Rigidbody");
        files.Place(*AddScriptBehaviour(*box, *assets.collisionLogScript), kMainData, localID++);
    }
    struct Block
    {
        const char* name;
        const float (&center)[3];
        const float (&size)[3];
    };
    for (const Block& block : {Block{"Step", kSampleStepCenter, kSampleStepSize}, Block{"Wall", kSampleWallCenter, kSampleWallSize}})
    {
        GameObject* object = PlaceCheckShape(files, made, localID, block.name, block.center,
                                             Vector3f(block.size[0], block.size[1], block.size[2]), "Cube.fbx",
                                             assets.materials[1], assets);
        PlaceComponent(files, localID, *object, "BoxCollider");
    }
    GameObject* walker = PlaceSceneObject(files, made, localID, "Walker", kSampleWalkerStart, "CharacterController");
    auto* controller = walker->QueryComponent<CharacterController>();
    controller->SetHeight(kSampleWalkerHeight);
    controller->SetRadius(kSampleWalkerRadius);
    controller->SetStepOffset(kSampleWalkerStepOffset);
    files.Place(*controller, kMainData, localID++);
    files.Place(*AddScriptBehaviour(*walker, *assets.hitLogScript), kMainData, localID++);
    files.Place(*AddScriptBehaviour(*walker, *assets.walkerDriverScript), kMainData, localID++);
    // Its body: the unit sphere stretched to the capsule's width and height.
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const Vector3f bodyScale(2.0f * kSampleWalkerRadius, kSampleWalkerHeight, 2.0f * kSampleWalkerRadius);
    GameObject* body = PlaceCheckShape(files, made, localID, "Walker Body", origin, bodyScale, "New-Sphere.fbx",
                                       assets.materials[0], assets);
    body->QueryComponent<Transform>()->SetParent(walker->QueryComponent<Transform>(), kLocalPositionStays);
    return localID;
}

// The camera, the two lights and the three shapes of SampleScene.h, in level 0.
int32_t PlaceScene(ContentFileSet& files, MadeObjects& made, int32_t localID, SceneAssets& assets, int sunShadows)
{
    GameObject* eye = PlaceSceneObject(files, made, localID, "Main Camera", kSampleCameraPosition, "Camera");
    eye->SetTag(5); // "MainCamera": what scripts and input scripts find the view by
    auto* camera = eye->QueryComponent<Camera>();
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ToColor(kSampleBackground));
    files.Place(*camera, kMainData, localID++);
    if (assets.probeScript != nullptr)
        files.Place(*AddScriptBehaviour(*eye, *assets.probeScript), kMainData, localID++);
    std::string audioError;
    if (Component* listener = AddComponentByClassName(*eye, "AudioListener", audioError))
        files.Place(*listener, kMainData, localID++);
    if (assets.tone != nullptr)
    {
        GameObject* speaker = PlaceSceneObject(files, made, localID, "Speaker", kSampleCameraPosition, "AudioSource");
        auto* source = speaker->QueryComponent<AudioSource>();
        if (assets.soundCheckScript != nullptr)
        {
            // Its script sets the clip and plays.
            source->SetPlayOnAwake(false);
            files.Place(*source, kMainData, localID++);
            MonoBehaviour* check = AddScriptBehaviour(*speaker, *assets.soundCheckScript);
            SetSoundCheckClips(*check, assets);
            files.Place(*check, kMainData, localID++);
        }
        else
        {
            source->SetClip(PPtr<AudioClip>(assets.tone));
            source->SetLoop(true);
            files.Place(*source, kMainData, localID++);
        }
    }
    if (assets.soundCheckScript != nullptr)
        files.Place(*PlaceSceneObject(files, made, localID, "Reverb Zone", kSampleShapes[0].position, "AudioReverbZone")
                         ->QueryComponent<AudioReverbZone>(),
                    kMainData, localID++);
    if (assets.webcamMaterial != nullptr)
    {
        GameObject* screen =
            PlaceSceneObject(files, made, localID, kSampleWebcamScreen, kSampleWebcamScreenPosition, "MeshFilter", "MeshRenderer");
        screen->QueryComponent<Transform>()->SetLocalScale(
            Vector3f(kSampleWebcamScreenSize[0], kSampleWebcamScreenSize[1], 1.0f));
        auto* renderer = screen->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterialAtIndex(PPtr<Material>(assets.webcamMaterial), 0);
        assets.webcamFilter = screen->QueryComponent<MeshFilter>();
        files.Place(*assets.webcamFilter, kMainData, localID++);
        files.Place(*renderer, kMainData, localID++);
    }

    const float origin[3] = {0.0f, 0.0f, 0.0f};
    GameObject* sunObject = PlaceSceneObject(files, made, localID, "Sun", origin, "Light");
    const float* turn = kSampleSunRotation;
    sunObject->QueryComponent<Transform>()->SetLocalRotation(
        NormalizeSafe(Quaternionf(turn[0], turn[1], turn[2], turn[3])));
    auto* sun = sunObject->QueryComponent<Light>();
    sun->SetType(kLightDirectional);
    sun->m_Color = ToColor(kSampleSunColor);
    sun->SetIntensity(kSampleSunIntensity);
    sun->m_Shadows.m_Type = sunShadows;
    files.Place(*sun, kMainData, localID++);
    auto* lamp = PlaceSceneObject(files, made, localID, "Lamp", kSampleLampPosition, "Light")->QueryComponent<Light>();
    lamp->SetType(kLightPoint);
    lamp->m_Color = ToColor(kSampleLampColor);
    lamp->SetIntensity(kSampleLampIntensity);
    lamp->SetRange(kSampleLampRange);
    lamp->SetRenderMode(kLightRenderNotImportant);
    files.Place(*lamp, kMainData, localID++);

    for (size_t i = 0; i < std::size(kSampleShapes); ++i)
    {
        const SampleShape& shape = kSampleShapes[i];
        GameObject* object =
            PlaceSceneObject(files, made, localID, shape.name, shape.position, "MeshFilter", "MeshRenderer");
        auto* filter = object->QueryComponent<MeshFilter>();
        auto* renderer = object->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterialAtIndex(PPtr<Material>(assets.materials[i]), 0);
        assets.filters.push_back(filter);
        files.Place(*filter, kMainData, localID++);
        files.Place(*renderer, kMainData, localID++);
        // The sphere plays "Bob" from its start, whether seen or not; its script logs the event.
        if (Object* animation = assets.bob != nullptr && i == 1 ? AddBobAnimation(*object, *assets.bob) : nullptr)
        {
            files.Place(*animation, kMainData, localID++);
            if (assets.bobberScript != nullptr)
                files.Place(*AddScriptBehaviour(*object, *assets.bobberScript), kMainData, localID++);
        }
        // The probe's target: a unit box, the cube's own size.
        if (assets.probeScript != nullptr && i == 0)
        {
            std::string error;
            if (Component* box = AddComponentByClassName(*object, "BoxCollider", error))
                files.Place(*box, kMainData, localID++);
        }
    }
    return localID;
}
}

bool WriteSampleDataFolder(const std::string& bundleFolder, const SampleDataOptions& options)
{
    const std::string dataFolder = JoinPath(bundleFolder, "Data");
    if (!CreateDirectoryRecursive(dataFolder))
        return false;
    MadeObjects made;
    ContentFileSet files;
    files.AddFile(kMainData, kMainData);
    files.AddFile("sharedassets0.assets", "sharedassets0.assets");
    files.AddFile(kSampleLevel1File, kSampleLevel1File);
    files.AddFile("sharedassets1.assets", "sharedassets1.assets");
    files.AddFile(kSampleDefaultResourcesFile, "library/ovrin default resources");

    // Shared assets: the preload data at local ID 1 lists what the level needs.
    TextAsset* greeting = made.Keep(CreateObjectFromCode<TextAsset>());
    greeting->SetName("greeting");
    PreloadData* preload0 = made.Keep(CreateObjectFromCode<PreloadData>());
    preload0->m_Assets.emplace_back(greeting);
    files.Place(*preload0, "sharedassets0.assets", 1);
    files.Place(*greeting, "sharedassets0.assets", 2);
    TextAsset* note = made.Keep(CreateObjectFromCode<TextAsset>());
    note->SetName("note");
    PreloadData* preload1 = made.Keep(CreateObjectFromCode<PreloadData>());
    preload1->m_Assets.emplace_back(note);
    files.Place(*preload1, "sharedassets1.assets", 1);
    files.Place(*note, "sharedassets1.assets", 2);
    // The rendered scene's shader and materials, listed by level 0's preload data after the greeting.
    SceneAssets scene;
    NavMesh* navMesh = nullptr;
    const bool network = options.networkGatePort > 0 && options.networkGatePort <= 65535;
    if (options.scene)
    {
        scene = MakeSceneAssets(made);
        std::vector<Material*> materials = scene.materials;
        if (network && options.sampleScript)
        {
            scene.boxMaterial = MakeUnawakened<Material>(made);
            scene.boxMaterial->SetName("Box");
            scene.boxMaterial->SetShader(scene.diffuse);
            scene.boxMaterial->GetSavedProperties().GetOrAddColor(Fragmora::PropertyID("_Color")) =
                ToColor(kSampleTapBoxColor);
            materials.push_back(scene.boxMaterial);
        }
        int32_t assetID = 3;
        preload0->m_Assets.emplace_back(scene.diffuse);
        files.Place(*scene.diffuse, "sharedassets0.assets", assetID++);
        for (Material* material : materials)
        {
            preload0->m_Assets.emplace_back(material);
            files.Place(*material, "sharedassets0.assets", assetID++);
        }
        preload0->m_Assets.emplace_back(scene.tone);
        files.Place(*scene.tone, "sharedassets0.assets", assetID++);
        if (options.bobbingSphere)
        {
            scene.bob = made.Keep(MakeBobClip());
            preload0->m_Assets.emplace_back(scene.bob);
            files.Place(*scene.bob, "sharedassets0.assets", assetID++);
        }
        if (options.navMesh)
        {
            const std::vector<unsigned char> blob = WriteFloorNavMeshSet(SampleNavMeshPlan());
            navMesh = made.Keep(CreateObjectFromCode<NavMesh>());
            navMesh->SetName("NavMesh");
            navMesh->SetMeshData(blob.data(), blob.size());
            preload0->m_Assets.emplace_back(navMesh);
            files.Place(*navMesh, "sharedassets0.assets", assetID++);
        }
        if (options.soundCheck && options.sampleScript)
        {
            scene.chime = MakeSineClip(made, "Chime", kSampleChimeFrequency, kSampleChimeAmplitude, kSampleChimeFrames);
            preload0->m_Assets.emplace_back(scene.chime);
            files.Place(*scene.chime, "sharedassets0.assets", assetID++);
            scene.unlitTexture = MakeUnawakened<Shader>(made);
            scene.unlitTexture->SetName("Unlit/Texture");
            scene.unlitTexture->SetScriptText(FindContentShaderText("Unlit-Texture.shader"));
            preload0->m_Assets.emplace_back(scene.unlitTexture);
            files.Place(*scene.unlitTexture, "sharedassets0.assets", assetID++);
            scene.webcamMaterial = MakeUnawakened<Material>(made);
            scene.webcamMaterial->SetName(kSampleWebcamScreen);
            scene.webcamMaterial->SetShader(scene.unlitTexture);
            preload0->m_Assets.emplace_back(scene.webcamMaterial);
            files.Place(*scene.webcamMaterial, "sharedassets0.assets", assetID++);
        }
    }

    // The sample scripts' assets, in the main data beside the scripting manager that lists them.
    ScriptListing listing;
    listing.assemblies = {"OvrinEngine.dll", kSampleScriptAssembly};
    MonoScript* moverScript = nullptr;
    if (options.sampleScript)
    {
        moverScript = MakeScript(made, kSampleScriptClass, kSampleScriptAssembly);
        listing.scripts.push_back(moverScript);
    }
    MonoScript* probeScript = nullptr;
    if (options.rayProbe && options.scene && options.sampleScript)
    {
        probeScript = MakeScript(made, kSampleRayProbeClass, kSampleScriptAssembly);
        listing.scripts.push_back(probeScript);
        scene.probeScript = probeScript;
    }
    MonoScript* soundCheckScript = nullptr;
    if (scene.chime != nullptr)
    {
        soundCheckScript = MakeScript(made, kSampleSoundCheckClass, kSampleScriptAssembly);
        listing.scripts.push_back(soundCheckScript);
        scene.soundCheckScript = soundCheckScript;
    }
    MonoScript* bobberScript = nullptr;
    if (scene.bob != nullptr && options.sampleScript)
    {
        bobberScript = MakeScript(made, kSampleBobberClass, kSampleScriptAssembly);
        listing.scripts.push_back(bobberScript);
        scene.bobberScript = bobberScript;
    }
    if (options.physics && options.scene && options.sampleScript)
    {
        scene.collisionLogScript = MakeScript(made, kSampleCollisionLogClass, kSampleScriptAssembly);
        scene.hitLogScript = MakeScript(made, kSampleHitLogClass, kSampleScriptAssembly);
        scene.walkerDriverScript = MakeScript(made, kSampleWalkerDriverClass, kSampleScriptAssembly);
        for (MonoScript* script : {scene.collisionLogScript, scene.hitLogScript, scene.walkerDriverScript})
            listing.scripts.push_back(script);
    }
    MonoScript* networkScript = nullptr;
    MonoScript* signInScript = nullptr;
    MonoScript* tapScript = nullptr;
    if (network)
    {
        listing.assemblies.push_back(kSampleNetworkAssembly);
        networkScript = MakeScript(made, kSampleNetworkClass, kSampleNetworkAssembly);
        signInScript = MakeScript(made, kSampleSignInClass, kSampleScriptAssembly);
        listing.scripts.push_back(networkScript);
        listing.scripts.push_back(signInScript);
        if (scene.boxMaterial != nullptr)
        {
            tapScript = MakeScript(made, kSampleTapClass, kSampleScriptAssembly);
            listing.scripts.push_back(tapScript);
        }
    }

    // Main data: every global manager, then level 0.
    int32_t localID = 1;
    ScriptMapper* scriptMapper = nullptr;
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        const int classID = GetManagerSlotClassID(slot);
        if (classID <= 0 || (options.omitPreloadedManagers && IsPreloadedSlot(slot)))
            continue;
        GameManager* manager = made.Keep(CreateGameManagerFromCode(classID, &PrepareScriptingManager, &listing));
        if (manager == nullptr)
            continue;
        if (BuildSettings* buildSettings = ObjectCast<BuildSettings>(manager))
        {
            buildSettings->levels = {"Assets/Scenes/Main.unity", "Assets/Scenes/Second.unity"};
            buildSettings->m_Version = kContentVersion;
        }
        if (ResourceManager* resources = ObjectCast<ResourceManager>(manager))
            resources->AddResource(kSampleGreetingPath, greeting);
        if (ScriptMapper* mapper = ObjectCast<ScriptMapper>(manager))
        {
            scriptMapper = mapper;
            if (scene.diffuse != nullptr)
                mapper->AddShader(scene.diffuse, kSampleDiffuseShader);
        }
        // Soft shadows are tested over two cascades, whatever the level.
        if (QualitySettings* quality = ObjectCast<QualitySettings>(manager);
            quality != nullptr && options.sunShadows == 2)
            for (QualitySetting& level : quality->m_QualitySettings)
                level.shadowCascades = 2;
        files.Place(*manager, kMainData, localID++);
    }
    if (moverScript != nullptr)
    {
        files.Place(*moverScript, kMainData, localID++);
        GameObject* mover = made.Keep(CreateActiveGameObjectWithComponents(kSampleScriptClass, "Transform", nullptr));
        MonoBehaviour* behaviour = AddScriptBehaviour(*mover, *moverScript);
        SetMoverTuning(*behaviour);
        files.Place(*mover, kMainData, localID++);
        files.Place(*mover->QueryComponent<Transform>(), kMainData, localID++);
        files.Place(*behaviour, kMainData, localID++);
    }
    if (network)
    {
        files.Place(*networkScript, kMainData, localID++);
        files.Place(*signInScript, kMainData, localID++);
        GameObject* carrier = made.Keep(CreateActiveGameObjectWithComponents(kSampleNetworkObject, "Transform", nullptr));
        MonoBehaviour* manager = AddScriptBehaviour(*carrier, *networkScript);
        SetNetworkGate(*manager, options);
        MonoBehaviour* signIn = AddScriptBehaviour(*carrier, *signInScript);
        files.Place(*carrier, kMainData, localID++);
        files.Place(*carrier->QueryComponent<Transform>(), kMainData, localID++);
        files.Place(*manager, kMainData, localID++);
        files.Place(*signIn, kMainData, localID++);
        if (tapScript != nullptr)
        {
            files.Place(*tapScript, kMainData, localID++);
            PlaceTapBox(files, made, localID, *carrier->QueryComponent<Transform>(), *tapScript, scene);
        }
    }
    if (probeScript != nullptr)
        files.Place(*probeScript, kMainData, localID++);
    if (soundCheckScript != nullptr)
        files.Place(*soundCheckScript, kMainData, localID++);
    if (bobberScript != nullptr)
        files.Place(*bobberScript, kMainData, localID++);
    if (scene.collisionLogScript != nullptr)
        for (MonoScript* script : {scene.collisionLogScript, scene.hitLogScript, scene.walkerDriverScript})
            files.Place(*script, kMainData, localID++);
    if (options.scene)
        localID = PlaceScene(files, made, localID, scene, options.sunShadows);
    if (scene.collisionLogScript != nullptr)
        localID = PlacePhysicsCheck(files, made, localID, scene);
    localID = PlaceLevelManagers(files, made, kMainData, localID, options.scene, navMesh);
    PlaceLevelObjects(files, made, kMainData, "Level0 Object ", options.level0GameObjects, localID);

    localID = PlaceLevelManagers(files, made, kSampleLevel1File, 1);
    PlaceLevelObjects(files, made, kSampleLevel1File, "Level1 Object ", options.level1GameObjects, localID);

    // The default resources: one object of each registered class at its local ID. "Arial.ttf" is a
    // dynamic font over the file's bytes, drawn with its own texture and material.
    std::string builtinFontData;
    if (!ReadFileToString(&builtinFontData, kBuiltinFontFile))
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
    for (const BuiltinResourceRow& row : BuiltinResourceTable())
    {
        Object* object = made.Keep(Object::CreateByClassID(Object::ClassNameToID(row.className), 0, kMemBaseObject,
                                                           kCreateObjectDefault));
        if (object == nullptr)
            continue;
        object->Reset();
        PrimitiveMeshKind primitive;
        if (object->GetClassID() == Mesh::kClassID && PrimitiveMeshKindForResource(row.name, primitive))
            BuildPrimitiveMesh(static_cast<Mesh&>(*object), primitive);
        object->SetName(row.name);
        for (size_t i = 0; i < scene.filters.size(); ++i)
            if (Mesh* mesh = ObjectCast<Mesh>(object); mesh != nullptr && std::strcmp(row.name, kSampleShapes[i].resource) == 0)
                scene.filters[i]->SetSharedMesh(PPtr<Mesh>(mesh));
        if (Mesh* mesh = ObjectCast<Mesh>(object); mesh != nullptr && scene.boxFilter != nullptr && std::strcmp(row.name, "Cube.fbx") == 0)
            scene.boxFilter->SetSharedMesh(PPtr<Mesh>(mesh));
        if (Mesh* mesh = ObjectCast<Mesh>(object))
        {
            for (const auto& [filter, meshName] : scene.checkFilters)
                if (std::strcmp(row.name, meshName) == 0)
                    filter->SetSharedMesh(PPtr<Mesh>(mesh));
            if (scene.floorCollider != nullptr && std::strcmp(row.name, kSampleShapes[2].resource) == 0)
                scene.floorCollider->SetMesh(PPtr<Mesh>(mesh));
            if (scene.webcamFilter != nullptr && std::strcmp(row.name, "Quad.fbx") == 0)
                scene.webcamFilter->SetSharedMesh(PPtr<Mesh>(mesh));
        }
        if (std::string(row.name) == "Arial.ttf")
        {
            if (Font* font = ObjectCast<Font>(object))
                builtinFont = font;
            else if (Texture2D* texture = ObjectCast<Texture2D>(object))
                builtinFontTexture = texture;
            else if (Material* material = ObjectCast<Material>(object))
                builtinFontMaterial = material;
        }
        if (std::string(row.name) == "Font.shader")
            fontShader = ObjectCast<Shader>(object);
        if (std::string(row.name) == "Sprites-Default.shader")
            spriteShader = ObjectCast<Shader>(object);
        if (std::string(row.name) == "Sprites-Default.mat")
            spriteMaterial = ObjectCast<Material>(object);
        if (std::string(row.name) == "GameSkin/GameSkin.guiskin")
            skinHost = ObjectCast<MonoBehaviour>(object);
        if (std::string(row.name) == "GUISkin")
            skinScript = ObjectCast<MonoScript>(object);
        if (Texture2D* image = ObjectCast<Texture2D>(object);
            image != nullptr && (std::strncmp(row.name, "GameSkin/", 9) == 0 || std::string(row.name) == "WarningSign.psd"))
        {
            DrawSkinImage(*image);
            skinImages[row.name] = image;
        }
        // The default resources' shaders carry their texts (the error shader at local ID 17); the
        // ones the rendering finds by name (the shadow blurs, the depth textures) are in the mapper.
        if (const char* shaderText = FindContentShaderText(row.name);
            shaderText != nullptr && std::strcmp(row.className, "Shader") == 0)
        {
            static_cast<TextAsset*>(object)->SetScriptText(shaderText);
            for (const char* hidden : kMappedBuiltinShaders)
                if (scriptMapper != nullptr && std::strcmp(row.name, hidden) == 0)
                    scriptMapper->AddShader(static_cast<Shader*>(object),
                                            "Hidden/" + std::string(row.name, std::strlen(row.name) - 7));
        }
        files.Place(*object, kSampleDefaultResourcesFile, row.localFileID);
    }
    if (builtinFont != nullptr)
    {
        builtinFont->SetConvertCase(Font::kDynamicConvertCase);
        builtinFont->GetFontData().Assign(builtinFontData.data(), builtinFontData.data() + builtinFontData.size());
        builtinFont->GetFontNames() = {"Arial"};
        // 16 pixels, with the face's line height (2355) and ascender (1854) of its 2048 units.
        builtinFont->SetFontSize(16);
        builtinFont->SetLineSpacing(16.0f * 2355.0f / 2048.0f);
        builtinFont->SetAscent(16.0f * 1854.0f / 2048.0f);
        builtinFont->SetTexture(PPtr<Texture>(builtinFontTexture));
        builtinFont->SetMaterial(PPtr<Material>(builtinFontMaterial));
    }
    // The built-in font's material: "Font.shader" over the font's glyph texture.
    if (builtinFontMaterial != nullptr)
    {
        builtinFontMaterial->SetShader(fontShader);
        builtinFontMaterial->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture =
            PPtr<Texture>(builtinFontTexture);
    }
    if (scene.labelRenderer != nullptr)
    {
        scene.labelRenderer->SetMaterialCount(1);
        scene.labelRenderer->SetMaterialAtIndex(PPtr<Material>(builtinFontMaterial), 0);
    }
    // The sprite renderers' default material draws with the sprite shader.
    if (spriteMaterial != nullptr)
        spriteMaterial->SetShader(spriteShader);
    // The default skin: the engine API's GUISkin over the skin's images.
    if (skinHost != nullptr && skinScript != nullptr)
    {
        skinScript->SetScriptClassName("GUISkin");
        skinScript->SetNameSpace("OvrinEngine");
        skinScript->SetAssemblyName("OvrinEngine.dll");
        skinScript->AfterLoad(0);
        FillDefaultSkin(*skinHost, *skinScript, skinImages);
    }
    return files.WriteAll(dataFolder);
}
