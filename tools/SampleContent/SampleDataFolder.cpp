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
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "libtavrec/api/RuntimeApi.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "libtavrec/vm/Object.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Game/Sample/SampleArm.h"
#include "Game/Sample/SampleJoints.h"
#include "Game/Sample/SampleProcedural.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "tools/ProceduralPackage/PackageDescription.h"
#include "Game/Sample/SampleTerrain.h"
#include "Game/Sample/SampleTrees.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/ObjectModel/Math/XorShift128.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/ContentWriter/Kit/KitObjects.h"
#include "tools/ContentWriter/Kit/ToneClip.h"
#include "tools/ContentWriter/WavFileWriter.h"
#include "Game/Sample/SampleNavCarving.h"
#include "tools/NavMeshContent/SampleNavMesh.h"
#include "tools/SampleContent/DataFolderParts.h"
#include "tools/SampleContent/SampleArmRig.h"
#include "tools/SampleContent/SampleBobClip.h"
#include "tools/SampleContent/SampleScene.h"
#include "Game/Sample/SamplePhysics2D.h"
#include "Game/Sample/SamplePhysicsCheck.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <initializer_list>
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
const char* const kSampleArmWaverClass = "ArmWaver";
const char* const kSampleCollisionLogClass = "CollisionLog";
const char* const kSampleHitLogClass = "ControllerHitLog";
const char* const kSampleWalkerDriverClass = "WalkerDriver";
const char* const kSampleNavWalkerClass = "NavWalker";
const char* const kSampleCarveBoxMoverClass = "CarveBoxMover";
const char* const kSampleJointBreakLogClass = "JointBreakLog";
const char* const kSampleCarLogClass = "CarLog";
const char* const kSampleProceduralTraceClass = "ProceduralTrace";
const char* const kSampleTerrainRestLogClass = "TerrainRestLog";
const char* const kSampleTreeFlightClass = "TreeFlight";
const char* const kSampleCollisionLog2DClass = "CollisionLog2D";
const char* const kSampleGroundProbe2DClass = "GroundProbe2D";
const char* const kSampleNetPlayerPrefab = "Player";
const char* const kSampleNetPlayerClass = "HarnessPlayer";
const char* const kSampleNetPlayerAssembly = "NetHarness.dll";
const AssetGUID kSampleNetPlayerPrefabGUID{{0x50, 0x4c, 0x41, 0x59}};
const char* const kSampleKitLevels[] = {"widgets", "controls", "tweens", nullptr};
const float kSampleMoverStep = 0.25f;
const float kSampleMoverTurnAt = 1.0f;
const char* const kSampleMoverLabel = "sample mover";

namespace
{
using namespace datafolder;
const int kPreloadedSlots[] = {0, 1, 10, 6, 11};

// The sample script's tuning values, stored as its serialized fields. Without the script runtime
// (tests of the loading path) the behaviour has no instance and is written without fields.
void SetMoverTuning(MonoBehaviour& behaviour)
{
    ScriptingObject* instance = InstanceOf(behaviour);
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
    ScriptingObject* instance = InstanceOf(behaviour);
    if (auto* ip = static_cast<TavrecString**>(ScriptingFieldAddress(instance, "GateIP")))
        *ip = ScriptingStringNew(options.networkGateIP.c_str());
    if (auto* port = static_cast<int32_t*>(ScriptingFieldAddress(instance, "GatePort")))
        *port = options.networkGatePort;
}

using kitcontent::SetScriptField;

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

ColorRGBAf ToColor(const float (&c)[4])
{
    return ColorRGBAf(c[0], c[1], c[2], c[3]);
}

// The level managers of a scene, from slot 17 on; with the rendered scene, its render settings
// hold the scene's ambient light and linear fog (without fog where the level reaches beyond the
// fog's end, as the terrain does); its navigation settings name its NavMesh, if any.
int32_t PlaceSampleLevelManagers(ContentFileSet& files, MadeObjects& made, const std::string& file, int32_t localID,
                                 bool scene = false, NavMesh* navMesh = nullptr, bool fog = true)
{
    return PlaceLevelManagers(files, made, file, localID, [&](GameManager& manager) {
        if (RenderSettings* settings = ObjectCast<RenderSettings>(&manager); settings != nullptr && scene)
        {
            settings->m_AmbientLight = ToColor(kSampleAmbient);
            settings->m_Fog = fog;
            settings->m_FogMode = 1; // linear
            settings->m_FogColor = ToColor(kSampleBackground);
            settings->m_LinearFogStart = kSampleFogStart;
            settings->m_LinearFogEnd = kSampleFogEnd;
        }
        if (NavMeshSettings* navigation = ObjectCast<NavMeshSettings>(&manager); navigation != nullptr && navMesh != nullptr)
            navigation->SetNavMesh(navMesh);
    });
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
    // The skinned arm's mesh, material and animation, and the script that drives its Animator.
    Mesh* armMesh = nullptr;
    Material* armMaterial = nullptr;
    SampleArmRig armRig;
    MonoScript* armWaverScript = nullptr;
    // The physics check's scripts, when the level has it; its floor collider and the mesh filters
    // that take a default-resources mesh (by its name) once those are made.
    MonoScript* collisionLogScript = nullptr;
    MonoScript* hitLogScript = nullptr;
    MonoScript* walkerDriverScript = nullptr;
    MeshCollider* floorCollider = nullptr;
    // The carving check's scripts, when the level has it.
    MonoScript* navWalkerScript = nullptr;
    MonoScript* carveBoxMoverScript = nullptr;
    // The joints level's scripts, when the level has it.
    MonoScript* jointBreakLogScript = nullptr;
    MonoScript* carLogScript = nullptr;
    // The flag's cloth mesh and its and its pole's materials.
    Mesh* flagMesh = nullptr;
    Material* flagMaterial = nullptr;
    Material* flagPoleMaterial = nullptr;
    // The terrain level's asset, the engine's Terrain script and the ball's script, when the level has it.
    TerrainData* terrainData = nullptr;
    MonoScript* terrainScript = nullptr;
    MonoScript* terrainRestLogScript = nullptr;
    // The trees level's camera flight, when the level has it.
    MonoScript* treeFlightScript = nullptr;
    // The procedural level's material and its trace, when the level has it.
    Material* bricksMaterial = nullptr;
    MonoScript* proceduralTraceScript = nullptr;
    std::vector<std::pair<MeshFilter*, const char*>> checkFilters;
    // The sprite renderers, which take the default resources' sprite material once it is made.
    std::vector<SpriteRenderer*> spriteRenderers;
};

// A 2D clip of frames of a sine at the sample tone's rate, as 16-bit mono WAV.
AudioClip* MakeSineClip(MadeObjects& made, const char* name, float frequency, float amplitude, int frames)
{
    return made.Keep(kitcontent::MakeToneClip(name, frequency, amplitude, frames, kSampleToneRate));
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

ScriptingObject* ClipWrapper(AudioClip* clip)
{
    return EngineWrapper(clip, "AudioClip");
}

// The sound check's clips, stored as its serialized fields.
void SetSoundCheckClips(MonoBehaviour& behaviour, const SceneAssets& assets)
{
    ScriptingObject* instance = InstanceOf(behaviour);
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

// The carving check's navigation mesh: the sample level's, less the trench its link crosses.
FloorNavMeshPlan SampleNavCarvingPlan()
{
    FloorNavMeshPlan plan = SampleNavMeshPlan();
    plan.holes.push_back({kSampleNavGap[0], kSampleNavGap[1], kSampleNavGap[2], kSampleNavGap[3]});
    return plan;
}

// The carving check of SampleNavCarving.h, after the scene: the two walkers with their agents and
// scripts, the carving box and its script, and the link over the trench between its two ends.
int32_t PlaceNavCarvingCheck(ContentFileSet& files, MadeObjects& made, int32_t localID, SceneAssets& assets)
{
    struct WalkerPlace
    {
        const char* name;
        const float (&start)[3];
    };
    for (const WalkerPlace& place : {WalkerPlace{kSampleWalkerAName, kSampleWalkerALane[0]},
                                     WalkerPlace{kSampleWalkerBName, kSampleWalkerBRoute[0]}})
    {
        GameObject* walker = PlaceSceneObject(files, made, localID, place.name, place.start, "NavMeshAgent");
        auto* agent = walker->QueryComponent<NavMeshAgent>();
        agent->m_Radius = kSampleNavWalkerRadius;
        files.Place(*agent, kMainData, localID++);
        files.Place(*AddScriptBehaviour(*walker, *assets.navWalkerScript), kMainData, localID++);
    }
    GameObject* box = PlaceCheckShape(files, made, localID, "Carving Box", kSampleCarveBoxStart, Vector3f(1, 1, 1),
                                      "Cube.fbx", assets.materials[0], assets);
    if (auto* obstacle = static_cast<NavMeshObstacle*>(PlaceComponent(files, localID, *box, "NavMeshObstacle")))
    {
        obstacle->m_Carve = true;
        obstacle->m_MoveThreshold = kSampleCarveBoxMoveThreshold;
    }
    files.Place(*AddScriptBehaviour(*box, *assets.carveBoxMoverScript), kMainData, localID++);
    GameObject* start = PlaceSceneObject(files, made, localID, "Link Start", kSampleNavLinkStart, nullptr);
    GameObject* end = PlaceSceneObject(files, made, localID, "Link End", kSampleNavLinkEnd, nullptr);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    GameObject* link = PlaceSceneObject(files, made, localID, "Link", origin, "OffMeshLink");
    auto* offMeshLink = link->QueryComponent<OffMeshLink>();
    offMeshLink->m_Start = PPtr<Transform>(start->QueryComponent<Transform>());
    offMeshLink->m_End = PPtr<Transform>(end->QueryComponent<Transform>());
    files.Place(*offMeshLink, kMainData, localID++);
    return localID;
}

// A box collider of the size on a new game object at the center, both placed.
GameObject* PlaceJointsBox(ContentFileSet& files, MadeObjects& made, int32_t& localID, const char* name,
                           const float (&center)[3], const float (&size)[3])
{
    GameObject* object = PlaceSceneObject(files, made, localID, name, center, "BoxCollider");
    auto* box = object->QueryComponent<BoxCollider>();
    box->SetSize(Vector3f(size[0], size[1], size[2]));
    files.Place(*box, kMainData, localID++);
    return object;
}

// The flag's grid: columns × rows cells of the flag's size, from its corner along -x and down, facing
// the camera, with texture coordinates across it.
Mesh* MakeFlagMesh(MadeObjects& made)
{
    const int across = kSampleFlagColumns + 1, down = kSampleFlagRows + 1;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column)
        {
            const float u = float(column) / float(kSampleFlagColumns), v = float(row) / float(kSampleFlagRows);
            positions.emplace_back(-u * kSampleFlagSize[0], -v * kSampleFlagSize[1], 0.0f);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            uvs.emplace_back(u, 1.0f - v);
        }
    std::vector<uint32_t> triangles;
    for (int row = 0; row < kSampleFlagRows; ++row)
        for (int column = 0; column < kSampleFlagColumns; ++column)
        {
            const uint32_t a = uint32_t(row * across + column), b = a + 1, c = a + uint32_t(across), d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    auto* mesh = MakeUnawakened<Mesh>(made);
    mesh->SetName("Flag");
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetUV(0, uvs.data(), uint32_t(uvs.size()));
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// A "Diffuse" material of the colour.
Material* MakeDiffuseMaterial(MadeObjects& made, const SceneAssets& assets, const char* name, const float (&color)[4])
{
    auto* material = MakeUnawakened<Material>(made);
    material->SetName(name);
    material->SetShader(assets.diffuse);
    material->GetSavedProperties().GetOrAddColor(Fragmora::PropertyID("_Color")) = ToColor(color);
    return material;
}

// The flag of SampleJoints.h on its pole: the pole drawn and colliding, the cloth pinned to it.
void PlaceJointsFlag(ContentFileSet& files, MadeObjects& made, int32_t& localID, SceneAssets& assets)
{
    const Vector3f poleScale(kSampleFlagPoleSize[0], kSampleFlagPoleSize[1], kSampleFlagPoleSize[2]);
    GameObject* pole = PlaceCheckShape(files, made, localID, "Flag Pole", kSampleFlagPoleCenter, poleScale,
                                       "Cube.fbx", assets.flagPoleMaterial, assets);
    auto* poleCollider = static_cast<BoxCollider*>(PlaceComponent(files, localID, *pole, "BoxCollider"));
    GameObject* flag = PlaceSceneObject(files, made, localID, "Flag", kSampleFlagCorner, nullptr);
    auto* cloth = static_cast<InteractiveCloth*>(PlaceComponent(files, localID, *flag, "InteractiveCloth"));
    cloth->SetMesh(assets.flagMesh);
    cloth->SetThickness(0.02f); // pins only the column at the pole
    cloth->SetBendingStiffness(0.5f);
    cloth->GetAttachedColliders().push_back(ClothAttachment{PPtr<Collider>(poleCollider), false, false});
    auto* renderer = static_cast<ClothRenderer*>(PlaceComponent(files, localID, *flag, "ClothRenderer"));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(PPtr<Material>(assets.flagMaterial), 0);
}

// The skinned arm's mesh of SampleArm.h: its vertices at rest in the Animator's space, their bones
// named by the bones' path hashes and bound by the inverse of each bone's place at rest.
Mesh* MakeArmMesh(MadeObjects& made)
{
    std::vector<SampleArmVertex> vertices;
    std::vector<uint16_t> indices;
    BuildSampleArmMesh(vertices, indices);
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<BoneInfluence> skin;
    for (const SampleArmVertex& v : vertices)
    {
        positions.emplace_back(v.position[0], v.position[1], v.position[2]);
        normals.emplace_back(v.normal[0], v.normal[1], v.normal[2]);
        uvs.emplace_back(v.uv[0], v.uv[1]);
        skin.push_back({{v.weights[0], v.weights[1], 0, 0}, {v.bones[0], v.bones[1], 0, 0}});
    }
    const std::vector<uint32_t> triangles(indices.begin(), indices.end());
    Matrix4x4f bindPoses[kSampleArmBones];
    uint32_t hashes[kSampleArmBones];
    Vector3f rest(0, 0, 0);
    for (int bone = 0; bone < kSampleArmBones; ++bone)
    {
        const float* at = kSampleArmBoneOffsets[bone];
        rest += Vector3f(at[0], at[1], at[2]);
        bindPoses[bone].SetTranslate(-rest);
        hashes[bone] = SampleArmNameHash(kSampleArmBonePaths[bone]);
    }
    auto* mesh = MakeUnawakened<Mesh>(made);
    mesh->SetName("Arm");
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetUV(0, uvs.data(), uint32_t(uvs.size()));
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    mesh->SetBindposes(bindPoses, kSampleArmBones);
    mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    mesh->SetBoneNameHashes(hashes, kSampleArmBones);
    return mesh;
}

// "Arm" of SampleArm.h: its Animator and, on the same game object, the skinned mesh renderer whose
// bones are the Animator's evaluated skeleton; with the sample script its "ArmWaver".
void PlaceSampleArm(ContentFileSet& files, MadeObjects& made, int32_t& localID, SceneAssets& assets)
{
    GameObject* arm = PlaceSceneObject(files, made, localID, "Arm", kSampleArmPosition, nullptr);
    Object* animator = AddSampleArmAnimator(*arm, assets.armRig);
    if (animator != nullptr)
        files.Place(*animator, kMainData, localID++);
    auto* renderer = static_cast<SkinnedMeshRenderer*>(PlaceComponent(files, localID, *arm, "SkinnedMeshRenderer"));
    renderer->SetSharedMesh(assets.armMesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(PPtr<Material>(assets.armMaterial), 0);
    // Two bones at the joints, whatever the quality level; its bounds follow the bones as the arm swings.
    renderer->SetQuality(2);
    renderer->SetUpdateWhenOffscreen(true);
    if (assets.armWaverScript != nullptr)
        files.Place(*AddScriptBehaviour(*arm, *assets.armWaverScript), kMainData, localID++);
}

// The procedural level's assets of SampleProcedural.h, in the order the shared assets hold them: the
// unlit shader, the package, the material "Bricks" and its texture "Bricks Diffuse".
std::vector<Object*> MakeBricksAssets(MadeObjects& made, SceneAssets& assets)
{
    assets.unlitTexture = MakeUnawakened<Shader>(made);
    assets.unlitTexture->SetName("Unlit/Texture");
    assets.unlitTexture->SetScriptText(FindContentShaderText("Unlit-Texture.shader"));
    auto* archive = MakeUnawakened<SubstanceArchive>(made);
    archive->SetName("Bricks");
    archive->SetPackageData(ProceduralPackage::PackageFromDescription(kSampleBricksPackage));
    auto* material = MakeUnawakened<ProceduralMaterial>(made);
    material->SetName("Bricks");
    material->SetShader(assets.unlitTexture);
    material->SetPackage(PPtr<SubstanceArchive>(archive));
    material->SetPrototypeName("Bricks");
    material->SetSize(kSampleBricksSizeLog2, kSampleBricksSizeLog2);
    material->SetLoadingBehavior(ProceduralMaterial::kBehaviorCachedQueued);
    material->SetAnimationUpdateRate(kSampleBricksRateMs);
    material->SetFlags(ProceduralMaterial::kFlagAnimated);
    // Names the material's disk-cache folder.
    const uint8_t hash[16] = {'s', 'a', 'm', 'p', 'l', 'e', ' ', 'b', 'r', 'i', 'c', 'k', 's', ' ', 'v', '1'};
    material->SetHash(hash);
    auto* texture = MakeUnawakened<ProceduralTexture>(made);
    texture->SetName("Bricks Diffuse");
    texture->SetSubstanceMaterial(PPtr<ProceduralMaterial>(material));
    texture->SetSubstanceTextureUID64(uint64_t{1} << 32); // the package's output 1
    texture->SetOutputFormat(1);                          // RGBA32
    texture->SetAlphaSourceGrayscale(false);
    material->SetTextures({PPtr<ProceduralTexture>(texture)});
    material->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture = PPtr<Texture>(texture);
    // The package's inputs in its order, each altering the one output.
    const struct
    {
        const char* name;
        int32_t internalType;
        float value[2];
    } inputs[] = {{"$outputsize", 8, {kSampleBricksSizeLog2, kSampleBricksSizeLog2}}, {"$time", 0, {0.0f, 0.0f}}};
    for (uint32_t i = 0; i < std::size(inputs); ++i)
    {
        SubstanceInput input;
        input.name = inputs[i].name;
        input.internalType = inputs[i].internalType;
        input.internalIndex = i;
        input.value.scalar[0] = inputs[i].value[0];
        input.value.scalar[1] = inputs[i].value[1];
        input.alteredTexturesUID = {1};
        material->GetInputs().push_back(input);
    }
    assets.bricksMaterial = material;
    return {assets.unlitTexture, archive, material, texture};
}

// The joints level of SampleJoints.h, after the scene: the ground, the door on its hinge with the
// force that breaks it, the car on its four wheels at the top of the ramp, and the flag.
int32_t PlaceJointsLevel(ContentFileSet& files, MadeObjects& made, int32_t localID, SceneAssets& assets)
{
    PlaceJointsFlag(files, made, localID, assets);
    PlaceJointsBox(files, made, localID, "Ground", kSampleGroundCenter, kSampleGroundSize);

    GameObject* door = PlaceJointsBox(files, made, localID, "Door", kSampleDoorCenter, kSampleDoorSize);
    static_cast<Rigidbody*>(PlaceComponent(files, localID, *door, "Rigidbody"))->SetUseGravity(false);
    auto* hinge = static_cast<HingeJoint*>(PlaceComponent(files, localID, *door, "HingeJoint"));
    hinge->SetAxis(Vector3f(0, 1, 0));
    hinge->SetAnchor(Vector3f(0, 0, -0.5f * kSampleDoorSize[2]));
    hinge->SetBreakForce(kSampleDoorBreakForce);
    static_cast<ConstantForce*>(PlaceComponent(files, localID, *door, "ConstantForce"))->m_Force =
        Vector3f(kSampleDoorPush, 0, 0);
    files.Place(*AddScriptBehaviour(*door, *assets.jointBreakLogScript), kMainData, localID++);

    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1, 0, 0), kSampleRampDegrees / 180.0f * 3.1415927f);
    GameObject* ramp = PlaceJointsBox(files, made, localID, "Ramp", kSampleRampCenter, kSampleRampSize);
    ramp->QueryComponent<Transform>()->SetLocalRotation(tilt);
    const Vector3f up = RotateVectorByQuat(tilt, Vector3f(0, 1, 0));
    const Vector3f start = Vector3f(kSampleRampCenter[0], kSampleRampCenter[1], kSampleRampCenter[2]) +
                           up * (0.5f * kSampleRampSize[1] + kSampleCarDrop);
    const float startAt[3] = {start.x, start.y, start.z};
    GameObject* car = PlaceJointsBox(files, made, localID, "Car", startAt, kSampleCarSize);
    car->QueryComponent<Transform>()->SetLocalRotation(tilt);
    static_cast<Rigidbody*>(PlaceComponent(files, localID, *car, "Rigidbody"))->SetMass(kSampleCarMass);
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "Wheel " + std::to_string(i);
        GameObject* hub = PlaceSceneObject(files, made, localID, name.c_str(), kSampleWheelCorners[i], nullptr);
        hub->QueryComponent<Transform>()->SetParent(car->QueryComponent<Transform>(), kLocalPositionStays);
        hub->QueryComponent<Transform>()->SetLocalRotation(Quaternionf::identity);
        auto* wheel = static_cast<WheelCollider*>(PlaceComponent(files, localID, *hub, "WheelCollider"));
        wheel->SetRadius(kSampleWheelRadius);
        wheel->SetSuspensionDistance(kSampleWheelTravel);
        wheel->SetSuspensionSpring(JointSpring{kSampleWheelSpring, kSampleWheelDamper, kSampleWheelTarget});
    }
    files.Place(*AddScriptBehaviour(*car, *assets.carLogScript), kMainData, localID++);
    return localID;
}

// The terrain level's assets of SampleTerrain.h: the terrain shaders (in the script mapper by the
// names of kTerrainShaders, in its order), the two splat textures, the alphamap and the TerrainData over them, each preloaded.
struct TerrainAssets
{
    std::vector<Shader*> shaders;
    // The name each shader is in the script mapper by, in the order of shaders.
    std::vector<const char*> shaderNames;
    TerrainData* data = nullptr;
};

// The terrain engine's shaders: their content files and the names they declare.
// The first pass names the other two, so it is loaded after them.
const char* const kTerrainShaders[][2] = {
    {"TerrainEngine-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"},
    {"TerrainEngine-BaseMap.shader", "Hidden/TerrainEngine/Splatmap/BaseMap"},
    {"TerrainEngine-FirstPass.shader", "Nature/Terrain/Diffuse"},
};
// The trees level's further shaders: the far trees' billboards, the trees' bark and leaves (each after
// the imposter shader it names) and the three detail modes'.
const char* const kTreeLevelShaders[][2] = {
    {"TerrainEngine-BillboardTree.shader", "Hidden/TerrainEngine/BillboardTree"},
    {"Nature-SoftOcclusionBarkImposter.shader", "Hidden/Nature/Soft Occlusion Bark Imposter"},
    {"Nature-SoftOcclusionLeavesImposter.shader", "Hidden/Nature/Soft Occlusion Leaves Imposter"},
    {"Nature-SoftOcclusionBark.shader", "Nature/Soft Occlusion Bark"},
    {"Nature-SoftOcclusionLeaves.shader", "Nature/Soft Occlusion Leaves"},
    {"TerrainEngine-DetailBillboardWavingDoublePass.shader", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass"},
    {"TerrainEngine-DetailVertexlit.shader", "Hidden/TerrainEngine/Details/Vertexlit"},
    {"TerrainEngine-DetailWavingDoublePass.shader", "Hidden/TerrainEngine/Details/WavingDoublePass"},
};

// A small generated terrain texture: texel writes the ARGB bytes of each (x, y).
Texture2D* MakeTerrainTexture(MadeObjects& made, const char* name, const std::function<void(int, int, uint8_t*)>& texel)
{
    auto* texture = MakeUnawakened<Texture2D>(made);
    texture->SetName(name);
    texture->InitTexture(kSampleSplatTextureSize, kSampleSplatTextureSize, kTexFormatARGB32, 0, 1, 0);
    uint8_t* argb = texture->GetRawImageData();
    for (int y = 0; y < kSampleSplatTextureSize; ++y)
        for (int x = 0; x < kSampleSplatTextureSize; ++x, argb += 4)
            texel(x, y, argb);
    return texture;
}

// A small splat texture of the colour, each texel a little lighter or darker so the tiling shows.
Texture2D* MakeSplatTexture(MadeObjects& made, const char* name, const unsigned char (&rgb)[3])
{
    return MakeTerrainTexture(made, name, [&rgb](int x, int y, uint8_t* argb) {
        const int shade = ((x / 4 + y / 4) % 2 == 0 ? 12 : -12) + ((x * 7 + y * 13) % 5 - 2) * 3;
        argb[0] = 255;
        for (int c = 0; c < 3; ++c)
            argb[1 + c] = uint8_t(std::clamp(int(rgb[c]) + shade, 0, 255));
    });
}

// A tree standing on its pivot, flat shaded: a square trunk (submesh 0, the bark) under a crown
// (submesh 1, the leaves), a tall four-sided cone for the pine and an eight-faced one for the broadleaf.
Mesh* MakeTreeMesh(MadeObjects& made, const char* name, bool pine)
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> parts[2];
    const auto triangle = [&](int part, const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        const Vector3f normal = NormalizeSafe(Cross(b - a, c - a));
        for (const Vector3f& corner : {a, b, c})
        {
            parts[part].push_back(uint32_t(positions.size()));
            positions.push_back(corner);
            normals.push_back(normal);
        }
    };
    const float trunk = 0.15f, trunkTop = pine ? 1.0f : 1.4f;
    const Vector3f around[4] = {{1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f a = around[i] * trunk, b = around[(i + 1) % 4] * trunk, up(0, trunkTop, 0);
        triangle(0, a, b, a + up);
        triangle(0, a + up, b, b + up);
    }
    const Vector3f top = pine ? Vector3f(0, 4.0f, 0) : Vector3f(0, 3.4f, 0);
    const Vector3f waist = pine ? Vector3f(0, 0.8f, 0) : Vector3f(0, 2.2f, 0);
    const Vector3f bottom(0, 1.0f, 0);
    const float crown = pine ? 1.1f : 1.3f;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f a = waist + around[i] * crown, b = waist + around[(i + 1) % 4] * crown;
        triangle(1, a, b, top);
        triangle(1, b, a, pine ? waist : bottom);
    }
    auto* mesh = MakeUnawakened<Mesh>(made);
    mesh->SetName(name);
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    // The soft occlusion shaders read the vertex colour's alpha as the light reaching the point.
    const std::vector<ColorRGBA32> white(positions.size(), ColorRGBA32(255, 255, 255, 255));
    mesh->SetColors32(white.data(), uint32_t(white.size()));
    mesh->SetSubMeshCount(2, false);
    for (uint32_t part = 0; part < 2; ++part)
        mesh->SetTriangles(parts[part].data(), uint32_t(parts[part].size()), part, kPrimitiveTriangles);
    return mesh;
}

// The trees level's planting (SampleTrees.h) of the terrain: the two prototypes, each an inactive
// prefab of a tree mesh in a bark and a leaves material, the trees spread from one seed over the
// whole terrain on its ground, and the two grass layers in every patch.
void PlantSampleTrees(MadeObjects& made, TerrainData& data, const std::vector<Shader*>& shaders,
                      const std::function<void(Object*)>& keep)
{
    const auto shader = [&](const char* name) {
        for (size_t i = 0; i < std::size(kTreeLevelShaders); ++i)
            if (std::strcmp(kTreeLevelShaders[i][1], name) == 0)
                return shaders[std::size(kTerrainShaders) + i];
        return static_cast<Shader*>(nullptr);
    };
    const auto material = [&](const char* name, const char* shaderName, const float (&colour)[4]) {
        auto* result = MakeUnawakened<Material>(made);
        result->SetName(name);
        result->SetShader(shader(shaderName));
        result->GetSavedProperties().GetOrAddColor(Fragmora::PropertyID("_Color")) = ToColor(colour);
        keep(result);
        return result;
    };
    const float barkColour[4] = {0.45f, 0.3f, 0.18f, 1.0f};
    const float pineColour[4] = {0.15f, 0.45f, 0.2f, 1.0f};
    const float broadleafColour[4] = {0.35f, 0.65f, 0.2f, 1.0f};
    Material* bark = material("Tree Bark", "Nature/Soft Occlusion Bark", barkColour);
    TreeDatabase& trees = data.GetTreeDatabase();
    for (const bool pine : {true, false})
    {
        const char* name = pine ? "Pine" : "Broadleaf";
        Mesh* mesh = MakeTreeMesh(made, name, pine);
        keep(mesh);
        Material* leaves = material(pine ? "Pine Leaves" : "Broadleaf Leaves", "Nature/Soft Occlusion Leaves",
                                    pine ? pineColour : broadleafColour);
        GameObject* prefab =
            made.Keep(CreateGameObjectWithComponentList(name, 0, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr));
        prefab->SetActive(false);
        prefab->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        auto* renderer = prefab->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(2);
        renderer->SetMaterialAtIndex(PPtr<Material>(bark), 0);
        renderer->SetMaterialAtIndex(PPtr<Material>(leaves), 1);
        for (Object* part : std::initializer_list<Object*>{prefab, prefab->QueryComponent<Transform>(),
                                                           prefab->QueryComponent<MeshFilter>(), renderer})
            keep(part);
        trees.GetPrototypes().push_back(TreePrototype{PPtr<GameObject>(prefab), 1.0f});
    }
    XorShift128 random;
    random.Seed(kSampleTreeSeed);
    const auto unit = [&random] { return float(random.Next() & 0xFFFFFF) / float(0x1000000); };
    for (int i = 0; i < kSampleTreeCount; ++i)
    {
        TreeInstance tree;
        const float u = unit(), v = unit();
        tree.position = Vector3f(u, SampleTerrainHeight(kSampleTerrainOrigin[0] + u * kSampleTerrainSize[0],
                                                        kSampleTerrainOrigin[2] + v * kSampleTerrainSize[2]),
                                 v);
        tree.heightScale = 0.8f + 0.4f * unit();
        tree.widthScale = tree.heightScale * (0.9f + 0.2f * unit());
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = i % 2;
        trees.GetInstances().push_back(tree);
    }

    DetailDatabase& details = data.GetDetailDatabase();
    for (const auto& colour : kSampleGrassBladeColours)
    {
        // A blade texture: opaque in a tapering middle, clear at the sides and the tip.
        Texture2D* texture = MakeTerrainTexture(made, "Grass Blade", [&colour](int x, int y, uint8_t* argb) {
            const int half = (kSampleSplatTextureSize - y) / 3;
            argb[0] = std::abs(2 * x + 1 - kSampleSplatTextureSize) <= 2 * half ? 255 : 0;
            for (int c = 0; c < 3; ++c)
                argb[1 + c] = colour[c];
        });
        keep(texture);
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(texture);
        grass.minWidth = 0.4f;
        grass.maxWidth = 0.7f;
        grass.minHeight = 0.3f;
        grass.maxHeight = 0.6f;
        grass.renderMode = DetailPrototype::kGrass;
        details.GetDetailPrototypes().push_back(grass);
    }
    details.SetPatchCount(kSampleGrassPatches);
    details.SetPatchSamples(kSampleGrassSamples);
    const int samples = kSampleGrassSamples * kSampleGrassSamples;
    for (int z = 0; z < kSampleGrassPatches; ++z)
        for (int x = 0; x < kSampleGrassPatches; ++x)
        {
            DetailPatch patch;
            patch.layerIndices = {0, 1};
            // Each layer's count per sample: 1 or 2, in a pattern that differs between the layers.
            for (int layer = 0; layer < 2; ++layer)
                for (int sample = 0; sample < samples; ++sample)
                    patch.numberOfObjects.push_back(uint8_t(1 + (sample + x + 3 * z + layer) % 2));
            details.GetPatches().push_back(std::move(patch));
        }
}

TerrainAssets MakeTerrainAssets(MadeObjects& made, ContentFileSet& files, PreloadData& preload, int32_t& assetID,
                                Shader& diffuse, bool trees)
{
    TerrainAssets assets;
    const std::function<void(Object*)> keep = [&](Object* asset) {
        preload.m_Assets.emplace_back(asset);
        files.Place(*asset, "sharedassets0.assets", assetID++);
    };
    std::vector<std::pair<const char*, const char*>> shaderFiles;
    for (const auto& [file, name] : kTerrainShaders)
        shaderFiles.emplace_back(file, name);
    if (trees)
        for (const auto& [file, name] : kTreeLevelShaders)
            shaderFiles.emplace_back(file, name);
    for (const auto& [file, name] : shaderFiles)
    {
        auto* shader = MakeUnawakened<Shader>(made);
        shader->SetName(name);
        shader->SetScriptText(FindContentShaderText(file));
        // A loaded shader finds what it names only among its dependencies: the fallback, and for
        // the first pass the two before it.
        shader->GetDependencies().emplace_back(&diffuse);
        for (Shader* before : assets.shaders)
            shader->GetDependencies().emplace_back(before);
        keep(shader);
        assets.shaders.push_back(shader);
        assets.shaderNames.push_back(name);
    }
    Texture2D* grass = MakeSplatTexture(made, "Terrain Grass", kSampleGrassColour);
    Texture2D* rock = MakeSplatTexture(made, "Terrain Rock", kSampleRockColour);
    keep(grass);
    keep(rock);

    // Heights sampled at (x, z) = z + x * side, in world units over the terrain's extent.
    const int side = kSampleTerrainSamples;
    const float cell = kSampleTerrainSize[0] / float(side - 1);
    std::vector<int16_t> heights(size_t(side) * size_t(side));
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
        {
            const float h = SampleTerrainHeight(kSampleTerrainOrigin[0] + float(x) * cell,
                                                kSampleTerrainOrigin[2] + float(z) * cell);
            heights[size_t(z) + size_t(x) * size_t(side)] =
                int16_t(std::lround(std::clamp(h, 0.0f, 1.0f) * Heightmap::kMaxSampleValue));
        }
    // The alphamap: rock over grass by height, its red weight splat 0 and its green splat 1 (ARGB bytes).
    const int mapSide = kSampleTerrainAlphamapSize;
    auto* alphamap = MakeUnawakened<Texture2D>(made);
    alphamap->SetName("SplatAlpha 0");
    alphamap->InitTexture(mapSide, mapSide, kTexFormatARGB32, 0, 1, 0);
    uint8_t* weights = alphamap->GetRawImageData();
    for (int row = 0; row < mapSide; ++row)
        for (int column = 0; column < mapSide; ++column, weights += 4)
        {
            const float fx = float(column) / float(mapSide - 1), fz = float(row) / float(mapSide - 1);
            const float h = SampleTerrainHeight(kSampleTerrainOrigin[0] + fx * kSampleTerrainSize[0],
                                                kSampleTerrainOrigin[2] + fz * kSampleTerrainSize[2]);
            const float rockWeight = std::clamp((h - kSampleRockFrom) / kSampleRockBlend, 0.0f, 1.0f);
            weights[0] = 0;
            weights[1] = uint8_t(std::lround(255.0f * (1.0f - rockWeight)));
            weights[2] = uint8_t(std::lround(255.0f * rockWeight));
            weights[3] = 0;
        }
    keep(alphamap);

    assets.data = MakeUnawakened<TerrainData>(made);
    assets.data->SetName("Terrain");
    Heightmap& heightmap = assets.data->GetHeightmap();
    heightmap.SetScale(Vector3f(cell, kSampleTerrainSize[1], kSampleTerrainSize[2] / float(side - 1)));
    heightmap.SetHeights(kSampleTerrainLevels, heights);
    SplatDatabase& splats = assets.data->GetSplatDatabase();
    for (Texture2D* texture : {grass, rock})
    {
        SplatPrototype splat;
        splat.texture = PPtr<Texture2D>(texture);
        splat.tileSize = Vector2f(kSampleSplatTile, kSampleSplatTile);
        splats.GetSplatPrototypes().push_back(splat);
    }
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>(alphamap));
    splats.SetAlphamapResolution(mapSide);
    splats.SetBaseMapResolution(256);
    if (trees)
        PlantSampleTrees(made, *assets.data, assets.shaders, keep);
    keep(assets.data);
    return assets;
}

// The terrain level of SampleTerrain.h, after the scene: "Terrain" with the engine's Terrain script
// over the asset and its collider, and the ball above the valley's floor.
int32_t PlaceTerrainLevel(ContentFileSet& files, MadeObjects& made, int32_t localID, SceneAssets& assets)
{
    GameObject* ground = PlaceSceneObject(files, made, localID, "Terrain", kSampleTerrainOrigin, "TerrainCollider");
    ground->QueryComponent<TerrainCollider>()->SetTerrainData(assets.terrainData->GetInstanceID());
    files.Place(*ground->QueryComponent<TerrainCollider>(), kMainData, localID++);
    MonoBehaviour* terrain = AddScriptBehaviour(*ground, *assets.terrainScript);
    SetScriptField(InstanceOf(*terrain), "m_TerrainData", EngineWrapper(assets.terrainData, "TerrainData"));
    if (assets.treeFlightScript != nullptr)
    {
        SetScriptField(InstanceOf(*terrain), "m_TreeBillboardDistance", kSampleTreeBillboardDistance);
        SetScriptField(InstanceOf(*terrain), "m_TreeCrossFadeLength", kSampleTreeCrossFade);
        SetScriptField(InstanceOf(*terrain), "m_DetailObjectDistance", kSampleGrassDistance);
    }
    files.Place(*terrain, kMainData, localID++);

    const float floorY =
        kSampleTerrainOrigin[1] + SampleTerrainHeight(kSampleValleyCenter[0], kSampleValleyCenter[1]) * kSampleTerrainSize[1];
    const float start[3] = {kSampleValleyCenter[0], floorY + kSampleTerrainSphereRadius + kSampleTerrainSphereDrop,
                            kSampleValleyCenter[1]};
    const Vector3f scale(2.0f * kSampleTerrainSphereRadius, 2.0f * kSampleTerrainSphereRadius,
                         2.0f * kSampleTerrainSphereRadius);
    GameObject* ball = PlaceCheckShape(files, made, localID, "Ball", start, scale, "New-Sphere.fbx", assets.materials[1], assets);
    PlaceComponent(files, localID, *ball, "SphereCollider");
    PlaceComponent(files, localID, *ball, "Rigidbody");
    files.Place(*AddScriptBehaviour(*ball, *assets.terrainRestLogScript), kMainData, localID++);
    return localID;
}

// The UI kit's test levels: kit components are script behaviours of the kit's assembly, their
// fields written the way the sample script's are.
const char* const kKitAssembly = "UIKit.dll";
const char* const kKitClasses[] = {"UIRoot", "UIPanel", "UIAtlas", "UISprite", "UITexture", "UILabel"};
using kitcontent::kKitColouredShader;
using kitcontent::kKitShaderFiles;
using kitcontent::kKitShaderNames;
using kitcontent::kKitTextShader;
const char* const kCloudScrollClass = "CloudScroll";
// The tweens level's scripts beyond the widgets': the kit's input, button and scale tweener, the
// game's window, and the sample's drivers of the tween kit.
const char* const kKitTweenClasses[] = {"UICamera", "UIButton", "TweenScale"};
const char* const kTweenWindowClass = "UIWindowAnimation";
const char* const kTweenSampleClasses[] = {"FlyingCard", "TurningWheel", "CountingLabel", "WindowOpener"};
// The flat test atlas: each sprite a block of one colour with a darker rim, cut from a 128 x 64
// texture; "badge" is not square, so a pixel-perfect sprite shows its own size.
struct KitAtlasSprite
{
    const char* name;
    int x, y, width, height;
    uint8_t rgb[3];
};
const KitAtlasSprite kKitAtlasSprites[] = {
    {"red", 0, 0, 32, 32, {230, 60, 50}},
    {"green", 32, 0, 32, 32, {70, 200, 90}},
    {"blue", 64, 0, 32, 32, {60, 110, 230}},
    {"badge", 0, 32, 48, 32, {240, 200, 60}},
};
const int kKitAtlasWidth = 128, kKitAtlasHeight = 64, kKitCloudSize = 64, kKitFontSize = 24;

struct KitFloat4
{
    float x, y, z, w;
};
struct KitFloat2
{
    float x, y;
};
struct KitFloat3
{
    float x, y, z;
};

uint8_t ToByte(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// ARGB32 pixels of a texture made unawakened, rows bottom up.
Texture2D* MakeKitTexture(MadeObjects& made, const char* name, int width, int height, int wrapMode)
{
    auto* texture = MakeUnawakened<Texture2D>(made);
    texture->SetName(name);
    texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, 0);
    texture->SetWrapMode(wrapMode);
    return texture;
}

void DrawKitAtlas(Texture2D& texture)
{
    uint8_t* pixels = texture.GetRawImageData();
    std::fill(pixels, pixels + 4 * kKitAtlasWidth * kKitAtlasHeight, uint8_t(0));
    for (const KitAtlasSprite& sprite : kKitAtlasSprites)
        for (int y = 0; y < sprite.height; ++y)
            for (int x = 0; x < sprite.width; ++x)
            {
                const bool rim = x < 2 || y < 2 || x >= sprite.width - 2 || y >= sprite.height - 2;
                // Sprite rectangles count from the top left, texture rows from the bottom.
                const int row = kKitAtlasHeight - 1 - (sprite.y + y);
                uint8_t* argb = pixels + 4 * (row * kKitAtlasWidth + sprite.x + x);
                argb[0] = 255;
                for (int c = 0; c < 3; ++c)
                    argb[1 + c] = uint8_t(rim ? sprite.rgb[c] / 2 : sprite.rgb[c]);
            }
}

// Value noise on a lattice that wraps at the texture's edge, so the cloud tiles without a seam.
float TileNoise(int x, int y, int cells)
{
    const auto lattice = [cells](int i, int j) {
        uint32_t h = uint32_t((i % cells + cells) % cells) * 73856093u ^ uint32_t((j % cells + cells) % cells) * 19349663u;
        h = (h ^ (h >> 13)) * 0x5bd1e995u;
        return float((h ^ (h >> 15)) & 0xffff) / 65535.0f;
    };
    const float cell = float(kKitCloudSize) / float(cells);
    const float fx = float(x) / cell, fy = float(y) / cell;
    const int ix = int(fx), iy = int(fy);
    const float tx = fx - float(ix), ty = fy - float(iy);
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    const float top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
    const float bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

void DrawKitCloud(Texture2D& texture)
{
    uint8_t* pixels = texture.GetRawImageData();
    for (int y = 0; y < kKitCloudSize; ++y)
        for (int x = 0; x < kKitCloudSize; ++x)
        {
            const float n = 0.5f * TileNoise(x, y, 4) + 0.3f * TileNoise(x, y, 8) + 0.2f * TileNoise(x, y, 16);
            const float cloud = std::clamp((n - 0.35f) * 2.5f, 0.0f, 1.0f);
            uint8_t* argb = pixels + 4 * (y * kKitCloudSize + x);
            argb[0] = 255;
            argb[1] = ToByte(0.35f + 0.65f * cloud);
            argb[2] = ToByte(0.55f + 0.45f * cloud);
            argb[3] = ToByte(0.9f + 0.1f * cloud);
        }
}

// What the kit's level adds to the shared assets, and the scripts its objects run.
struct KitAssets
{
    std::vector<Object*> assets; // in the order they are placed and preloaded
    std::vector<Shader*> shaders;
    Material* atlasMaterial = nullptr;
    Texture2D* cloud = nullptr;
    Font* font = nullptr;
    std::map<std::string, MonoScript*> scripts;
};

KitAssets MakeKitAssets(MadeObjects& made, ScriptListing& listing, const std::string& fontData)
{
    KitAssets kit;
    for (size_t i = 0; i < std::size(kKitShaderFiles); ++i)
    {
        auto* shader = MakeUnawakened<Shader>(made);
        shader->SetName(kKitShaderNames[i]);
        shader->SetScriptText(FindContentShaderText(kKitShaderFiles[i]));
        kit.shaders.push_back(shader);
        kit.assets.push_back(shader);
    }
    Texture2D* atlasTexture = MakeKitTexture(made, "Test Atlas", kKitAtlasWidth, kKitAtlasHeight, 1);
    DrawKitAtlas(*atlasTexture);
    kit.atlasMaterial = MakeUnawakened<Material>(made);
    kit.atlasMaterial->SetName("Test Atlas");
    kit.atlasMaterial->SetShader(kit.shaders[kKitColouredShader]);
    kit.atlasMaterial->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture = PPtr<Texture>(atlasTexture);
    kit.cloud = MakeKitTexture(made, "Cloud", kKitCloudSize, kKitCloudSize, 0);
    DrawKitCloud(*kit.cloud);
    // The labels' dynamic font (its glyph texture, material and font, in that order).
    for (Object* asset : std::initializer_list<Object*>{atlasTexture, kit.atlasMaterial, kit.cloud})
        kit.assets.push_back(asset);
    kit.font = kitcontent::MakeDynamicFont("Kit Font", fontData, kKitFontSize, *kit.shaders[kKitTextShader], [&](Object* object) {
        made.Keep(object);
        kit.assets.push_back(object);
    });
    listing.assemblies.push_back(kKitAssembly);
    for (const char* name : kKitClasses)
        listing.scripts.push_back(kit.scripts[name] = MakeScript(made, name, kKitAssembly));
    listing.scripts.push_back(kit.scripts[kCloudScrollClass] = MakeScript(made, kCloudScrollClass, kSampleScriptAssembly));
    return kit;
}

// Places a game object (with its transform) of the kit level and the kit script's behaviour on it.
struct KitPlacer
{
    ContentFileSet& files;
    MadeObjects& made;
    int32_t& localID;
    KitAssets& kit;
    GameObject* last = nullptr; // the object placed last

    GameObject* Object(const char* name, Transform* parent, float x = 0.0f, float y = 0.0f)
    {
        const float position[3] = {x, y, 0.0f};
        GameObject* object = PlaceSceneObject(files, made, localID, name, position, nullptr);
        if (parent != nullptr)
            object->QueryComponent<Transform>()->SetParent(parent, kLocalPositionStays);
        return last = object;
    }
    ScriptingObject* Script(GameObject& object, const char* className)
    {
        MonoBehaviour* behaviour = AddScriptBehaviour(object, *kit.scripts[className]);
        files.Place(*behaviour, kMainData, localID++);
        return InstanceOf(*behaviour);
    }
    // A widget of the class: depth, size and colour.
    ScriptingObject* Widget(const char* className, const char* name, Transform* parent, float x, float y, int depth,
                            int width, int height)
    {
        ScriptingObject* widget = Script(*Object(name, parent, x, y), className);
        SetScriptField(widget, "mDepth", int32_t(depth));
        SetScriptField(widget, "mWidth", int32_t(width));
        SetScriptField(widget, "mHeight", int32_t(height));
        return widget;
    }
    ScriptingObject* Sprite(const char* name, Transform* parent, float x, float y, int depth, ScriptingObject* atlas,
                            const char* spriteName, int width, int height)
    {
        ScriptingObject* sprite = Widget("UISprite", name, parent, x, y, depth, width, height);
        SetScriptField(sprite, "mAtlas", atlas);
        SetScriptField(sprite, "mSpriteName", ScriptingStringNew(spriteName));
        return sprite;
    }
    // A panel of the depth soft-clipped to width x height around its centre; last is its object.
    ScriptingObject* ClippedPanel(const char* name, Transform* parent, float x, float y, int depth, float width,
                                  float height, float softness)
    {
        ScriptingObject* panel = Script(*Object(name, parent, x, y), "UIPanel");
        SetScriptField(panel, "mDepth", int32_t(depth));
        SetScriptField(panel, "mClipping", int32_t(3)); // soft clip
        SetScriptField(panel, "mClipRange", KitFloat4{0.0f, 0.0f, width, height});
        SetScriptField(panel, "mClipSoftness", KitFloat2{softness, softness});
        return panel;
    }
    ScriptingObject* Label(const char* name, Transform* parent, float x, float y, int depth, const char* text, int width,
                           int height)
    {
        ScriptingObject* label = Widget("UILabel", name, parent, x, y, depth, width, height);
        SetScriptField(label, "mTrueTypeFont", EngineWrapper(kit.font, "Font"));
        SetScriptField(label, "mText", ScriptingStringNew(text));
        SetScriptField(label, "mFontSize", int32_t(kKitFontSize));
        return label;
    }
};

// Calls a parameterless method of the kit's script instance, as an editor does on the stored widget.
void CallKitMethod(ScriptingObject* instance, const char* method)
{
    if (instance == nullptr)
        return;
    ScriptingInvocation call(ScriptingFindMethod(tavrec::vm::Object::GetClass(ToManagedObject(instance)), method, 0));
    call.object = instance;
    call.InvokeIfValid();
}

// The test atlas's object, with the sprites of kKitAtlasSprites.
ScriptingObject* PlaceKitAtlas(KitPlacer& place)
{
    GameObject* atlasObject = place.Object("Test Atlas", nullptr);
    ScriptingObject* atlas = place.Script(*atlasObject, "UIAtlas");
    SetScriptField(atlas, "material", EngineWrapper(place.kit.atlasMaterial, "Material"));
    std::vector<kitcontent::KitSpriteRect> sprites;
    for (const KitAtlasSprite& sprite : kKitAtlasSprites)
        sprites.push_back({sprite.name, sprite.x, sprite.y, sprite.width, sprite.height});
    kitcontent::SetAtlasSprites(atlas, sprites);
    return atlas;
}

// "UI Root" (virtual height 640) with its orthographic camera "Camera"; camera: its object.
Transform* PlaceKitRootAndCamera(KitPlacer& place, GameObject*& cameraObject)
{
    ContentFileSet& files = place.files;
    GameObject* rootObject = place.Object("UI Root", nullptr);
    Transform* root = rootObject->QueryComponent<Transform>();
    SetScriptField(place.Script(*rootObject, "UIRoot"), "manualHeight", int32_t(640));
    std::string error;
    GameObject* eye = place.Object("Camera", root);
    eye->SetTag(5); // "MainCamera"
    if (auto* camera = static_cast<Camera*>(AddComponentByClassName(*eye, "Camera", error)))
    {
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetNear(-10.0f);
        camera->SetFar(10.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.12f, 0.14f, 0.2f, 1.0f));
        files.Place(*camera, kMainData, place.localID++);
    }
    cameraObject = eye;
    return root;
}

// The "widgets" level: "UI Root" (virtual height 640) with its orthographic camera, the panel
// "Panel" (depth 0: atlas sprites plain, filled to 0.3, filled inverted and one made pixel
// perfect; the repeating cloud, which its script scrolls; three labels) and the panel "Clipped"
// (depth 5, soft-clipped to 300 x 200: a band wider than the region and a label across its edge).
// The batching rules draw it in five calls: atlas, cloud and font in "Panel", atlas and font in
// "Clipped".
int32_t PlaceKitWidgetsLevel(ContentFileSet& files, MadeObjects& made, int32_t localID, KitAssets& kit)
{
    KitPlacer place{files, made, localID, kit};
    ScriptingObject* atlas = PlaceKitAtlas(place);
    GameObject* camera = nullptr;
    Transform* root = PlaceKitRootAndCamera(place, camera);
    GameObject* panelObject = place.Object("Panel", root);
    Transform* panel = panelObject->QueryComponent<Transform>();
    SetScriptField(place.Script(*panelObject, "UIPanel"), "mDepth", int32_t(0));
    place.Sprite("Plain", panel, -400.0f, 220.0f, 0, atlas, "red", 64, 64);
    for (const bool invert : {false, true})
    {
        ScriptingObject* filled =
            place.Sprite(invert ? "Inverted" : "Filled", panel, invert ? -100.0f : -250.0f, 220.0f, invert ? 2 : 1, atlas, "green", 128, 64);
        SetScriptField(filled, "mType", int32_t(3)); // filled
        SetScriptField(filled, "mFillAmount", 0.3f);
        SetScriptField(filled, "mInvert", invert);
    }
    // Stored at 100 x 100, made the badge's own 48 x 32.
    CallKitMethod(place.Sprite("Pixel Perfect", panel, 40.0f, 220.0f, 3, atlas, "badge", 100, 100), "MakePixelPerfect");
    // Twice across, so the repeating texture tiles; its script scrolls it.
    ScriptingObject* cloud = place.Widget("UITexture", "Cloud", panel, -280.0f, 40.0f, 4, 320, 160);
    SetScriptField(cloud, "mTexture", EngineWrapper(kit.cloud, "Texture2D"));
    SetScriptField(cloud, "mRect", KitFloat4{0.0f, 0.0f, 2.0f, 1.0f});
    SetScriptField(place.Script(*place.last, kCloudScrollClass), "step", 0.01f);
    place.Label("Colours", panel, -280.0f, -120.0f, 5, "[ff0000]red[-] plain", 320, 40);
    place.Label("Chinese", panel, -280.0f, -170.0f, 6, "取消参战", 320, 40);
    place.Label("Wrapped", panel, -280.0f, -250.0f, 7, "Labels wrap at their width, word by word.", 240, 90);

    place.ClippedPanel("Clipped", root, 260.0f, 0.0f, 5, 300.0f, 200.0f, 16.0f);
    Transform* clipped = place.last->QueryComponent<Transform>();
    place.Sprite("Band", clipped, 0.0f, 40.0f, 0, atlas, "blue", 420, 80);
    place.Label("Note", clipped, 60.0f, -60.0f, 1, "[00ff66]Lv.5[-] clipped at the edge", 360, 40);
    return localID;
}

// The kit's controls, which the "controls" level adds to the kit's own scripts.
const char* const kKitControlClasses[] = {"UICamera",        "UIButton",      "UIToggle",         "UISlider",
                                          "UIInput",         "UIGrid",        "UIScrollView",     "UIDragScrollView",
                                          "UIDragDropItem",  "UIDragDropRoot", "UIDragDropContainer", "UISpriteAnimation"};
const char* const kControlsLogClass = "ControlsLog";
const int kControlsListRows = 50;

// The "controls" level's scripts: the kit's controls and the sample's recorder.
void AddKitControlScripts(MadeObjects& made, ScriptListing& listing, KitAssets& kit)
{
    for (const char* name : kKitControlClasses)
        listing.scripts.push_back(kit.scripts[name] = MakeScript(made, name, kKitAssembly));
    listing.scripts.push_back(kit.scripts[kControlsLogClass] = MakeScript(made, kControlsLogClass, kSampleScriptAssembly));
}

// A box collider of the widget's size, which the UI camera's raycast finds.
void PlaceKitCollider(KitPlacer& place, GameObject& object, float width, float height)
{
    if (auto* box = static_cast<BoxCollider*>(PlaceComponent(place.files, place.localID, object, "BoxCollider")))
        box->SetSize(Vector3f(width, height, 1.0f));
}

// The "controls" level: the widgets level's root and camera, now a UI camera, with a button, a
// group of three toggles, a slider, a text field, a soft-clipped list of 50 rows in a grid that
// scrolls vertically, two cards on three drag-and-drop slots and a sprite animation. The recorder
// on each control logs its messages and callbacks in the order they come.
int32_t PlaceKitControlsLevel(ContentFileSet& files, MadeObjects& made, int32_t localID, KitAssets& kit)
{
    KitPlacer place{files, made, localID, kit};
    ScriptingObject* atlas = PlaceKitAtlas(place);
    GameObject* camera = nullptr;
    Transform* root = PlaceKitRootAndCamera(place, camera);
    place.Script(*camera, "UICamera");
    GameObject* panelObject = place.Object("Controls", root);
    Transform* panel = panelObject->QueryComponent<Transform>();
    place.Script(*panelObject, "UIPanel");
    // A control: its sprite, collider and class, and the recorder after the class, so the class's
    // own message handler runs first. The pair: the sprite and the control.
    auto control = [&](const char* name, float x, float y, int depth, const char* sprite, int width, int height,
                       const char* className) {
        ScriptingObject* background = place.Sprite(name, panel, x, y, depth, atlas, sprite, width, height);
        GameObject* object = place.last;
        PlaceKitCollider(place, *object, float(width), float(height));
        ScriptingObject* script = place.Script(*object, className);
        place.Script(*object, kControlsLogClass);
        place.last = object;
        return std::pair{background, script};
    };

    control("Button", -420.0f, 230.0f, 1, "red", 160, 60, "UIButton");
    Transform* button = place.last->QueryComponent<Transform>();
    place.Label("Caption", button, 0.0f, 0.0f, 2, "Tap", 140, 40);

    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "Toggle " + std::to_string(i + 1);
        ScriptingObject* toggle = control(name.c_str(), -480.0f + 60.0f * float(i), 140.0f, 1, "blue", 44, 44, "UIToggle").second;
        ScriptingObject* check = place.Sprite("Check", place.last->QueryComponent<Transform>(), 0.0f, 0.0f, 2, atlas, "green", 28, 28);
        SetScriptField(toggle, "group", int32_t(1));
        SetScriptField(toggle, "startsActive", i == 0);
        SetScriptField(toggle, "activeSprite", check);
    }

    auto [track, slider] = control("Slider", -420.0f, 60.0f, 1, "blue", 240, 24, "UISlider");
    ScriptingObject* fill = place.Sprite("Fill", place.last->QueryComponent<Transform>(), 0.0f, 0.0f, 2, atlas, "green", 240, 24);
    SetScriptField(fill, "mType", int32_t(3)); // filled
    SetScriptField(slider, "foregroundWidget", fill);
    SetScriptField(slider, "backgroundWidget", track);
    SetScriptField(slider, "mValue", 0.25f);

    ScriptingObject* input = control("Input", -420.0f, -30.0f, 1, "blue", 260, 44, "UIInput").second;
    SetScriptField(input, "label", place.Label("Label", place.last->QueryComponent<Transform>(), 0.0f, 0.0f, 2, "", 240, 36));

    // Soft-clipped to 280 x 360; the grid's 50 rows of 40 run far below it.
    place.ClippedPanel("List", root, 0.0f, 0.0f, 5, 280.0f, 360.0f, 8.0f);
    GameObject* listObject = place.last;
    Transform* list = listObject->QueryComponent<Transform>();
    SetScriptField(place.Script(*listObject, "UIScrollView"), "movement", int32_t(1)); // vertical
    GameObject* gridObject = place.Object("Grid", list, 0.0f, 160.0f);
    ScriptingObject* grid = place.Script(*gridObject, "UIGrid");
    SetScriptField(grid, "maxPerLine", int32_t(1));
    SetScriptField(grid, "cellWidth", 280.0f);
    SetScriptField(grid, "cellHeight", 40.0f);
    SetScriptField(grid, "repositionNow", true);
    for (int i = 0; i < kControlsListRows; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Row %02d", i);
        place.Sprite(name, gridObject->QueryComponent<Transform>(), 0.0f, 0.0f, 1, atlas, i % 2 == 0 ? "blue" : "green", 260, 36);
        GameObject* row = place.last;
        PlaceKitCollider(place, *row, 260.0f, 36.0f);
        place.Script(*row, "UIDragScrollView");
        place.Label("Text", row->QueryComponent<Transform>(), 0.0f, 0.0f, 2, name, 200, 30);
    }

    // The cards start on the first two slots; what the finger drags moves under "Drag Root".
    place.Script(*place.Object("Drag Root", root), "UIDragDropRoot");
    GameObject* slotsObject = place.Object("Slots", root);
    ScriptingObject* slotsPanel = place.Script(*slotsObject, "UIPanel");
    SetScriptField(slotsPanel, "mDepth", int32_t(2));
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = std::string("Slot ") + char('A' + i);
        place.Sprite(name.c_str(), slotsObject->QueryComponent<Transform>(), 300.0f, 180.0f - 150.0f * float(i), 1, atlas, "blue", 110, 110);
        GameObject* slotObject = place.last;
        PlaceKitCollider(place, *slotObject, 110.0f, 110.0f);
        place.Script(*slotObject, "UIDragDropContainer");
        place.Script(*slotObject, kControlsLogClass);
        if (i == 2)
            continue;
        place.Sprite(i == 0 ? "Card 1" : "Card 2", slotObject->QueryComponent<Transform>(), 0.0f, 0.0f, 3, atlas, i == 0 ? "red" : "badge", 80, 80);
        PlaceKitCollider(place, *place.last, 80.0f, 80.0f);
        place.Script(*place.last, "UIDragDropItem");
    }

    // Every atlas sprite in name order, four a second.
    place.Sprite("Animation", panel, 480.0f, 230.0f, 1, atlas, "badge", 48, 32);
    SetScriptField(place.Script(*place.last, "UISpriteAnimation"), "mFPS", int32_t(4));
    return localID;
}

// The scripts the "tweens" level adds to the kit's, with the assemblies that hold them.
void AddKitTweenScripts(KitAssets& kit, MadeObjects& made, ScriptListing& listing)
{
    for (const char* assembly : {kSampleNetworkAssembly, "TweenKit.dll"})
        listing.List(assembly);
    const auto add = [&](const char* name, const char* assembly)
    { listing.scripts.push_back(kit.scripts[name] = MakeScript(made, name, assembly)); };
    for (const char* name : kKitTweenClasses)
        add(name, kKitAssembly);
    add(kTweenWindowClass, kSampleNetworkAssembly);
    for (const char* name : kTweenSampleClasses)
        add(name, kSampleScriptAssembly);
}

// The "tweens" level, under "UI Root" and its UI camera, in the panel "Panel": the "Window"
// (UIWindowAnimation, opened by a TweenScale 0.5 -> 1 over 0.3 s) with its "Close" button, the
// "Open" button that shows it again, a "Card" that the tween kit's MoveTo flies to its "Slot" in
// 1 s, a "Wheel" that RotateAdd turns 720 + 45 degrees in 2 s, and the "Counter" label that
// ValueTo counts from 0 to 1000 in 1.5 s.
int32_t PlaceKitTweensLevel(ContentFileSet& files, MadeObjects& made, int32_t localID, KitAssets& kit)
{
    KitPlacer place{files, made, localID, kit};
    ScriptingObject* atlas = PlaceKitAtlas(place);
    GameObject* camera = nullptr;
    Transform* root = PlaceKitRootAndCamera(place, camera);
    place.Script(*camera, "UICamera");
    GameObject* panelObject = place.Object("Panel", root);
    Transform* panel = panelObject->QueryComponent<Transform>();
    SetScriptField(place.Script(*panelObject, "UIPanel"), "mDepth", int32_t(0));

    place.Sprite("Window", panel, -300.0f, 80.0f, 1, atlas, "blue", 360, 240);
    GameObject* windowObject = place.last;
    Transform* window = windowObject->QueryComponent<Transform>();
    ScriptingObject* scale = place.Script(*windowObject, "TweenScale");
    SetScriptField(scale, "from", KitFloat3{0.5f, 0.5f, 0.5f});
    SetScriptField(scale, "to", KitFloat3{1.0f, 1.0f, 1.0f});
    SetScriptField(scale, "duration", 0.3f);
    ScriptingObject* animation = place.Script(*windowObject, kTweenWindowClass);
    place.Label("Title", window, 0.0f, 70.0f, 3, "Window", 240, 40);
    place.Sprite("Close", window, 150.0f, 90.0f, 2, atlas, "red", 40, 40);
    PlaceKitCollider(place, *place.last, 40.0f, 40.0f);
    ScriptingObject* close = place.Script(*place.last, "UIButton");
    if (auto* buttons = static_cast<ScriptingObject**>(ScriptingFieldAddress(animation, "bt_close"));
        buttons != nullptr && *buttons != nullptr)
    {
        SetScriptField(*buttons, "_items", ScriptingArrayFromWrappers(&close, 1, ScriptingFindClass("", "UIButton")));
        SetScriptField(*buttons, "_size", int32_t(1));
    }

    place.Sprite("Open", panel, -300.0f, -180.0f, 1, atlas, "green", 160, 56);
    GameObject* open = place.last;
    PlaceKitCollider(place, *open, 160.0f, 56.0f);
    SetScriptField(place.Script(*open, "WindowOpener"), "window", EngineWrapper(windowObject, "GameObject"));
    place.Label("Caption", open->QueryComponent<Transform>(), 0.0f, 0.0f, 3, "Open", 140, 40);

    place.Sprite("Slot", panel, 120.0f, 170.0f, 1, atlas, "green", 112, 80);
    GameObject* slot = place.last;
    place.Sprite("Card", panel, 120.0f, -200.0f, 4, atlas, "badge", 96, 64);
    ScriptingObject* card = place.Script(*place.last, "FlyingCard");
    SetScriptField(card, "slot", EngineWrapper(slot, "GameObject"));
    SetScriptField(card, "time", 1.0f);

    place.Sprite("Wheel", panel, 400.0f, -120.0f, 1, atlas, "blue", 160, 160);
    GameObject* wheel = place.last;
    ScriptingObject* turning = place.Script(*wheel, "TurningWheel");
    SetScriptField(turning, "degrees", 765.0f);
    SetScriptField(turning, "time", 2.0f);
    place.Sprite("Spoke", wheel->QueryComponent<Transform>(), 40.0f, 0.0f, 2, atlas, "red", 80, 16);

    place.Label("Counter", panel, 400.0f, 170.0f, 5, "0", 200, 40);
    ScriptingObject* counting = place.Script(*place.last, "CountingLabel");
    SetScriptField(counting, "to", int32_t(1000));
    SetScriptField(counting, "time", 1.5f);
    return localID;
}

// The UI toolkit's scripts the level places (namespace, class) and the sample's log beside them.
const char* const kToolkitAssembly = "OvrinEngine.UI.dll";
const char* const kToolkitClasses[][2] = {
    {"OvrinEngine.UI", "CanvasScaler"},          {"OvrinEngine.UI", "GraphicRaycaster"},
    {"OvrinEngine.EventSystems", "EventSystem"}, {"OvrinEngine.EventSystems", "TouchInputModule"},
    {"OvrinEngine.UI", "Image"},                 {"OvrinEngine.UI", "Button"},
    {"OvrinEngine.UI", "Toggle"},                {"OvrinEngine.UI", "Slider"},
    {"OvrinEngine.UI", "Mask"},                  {"OvrinEngine.UI", "ScrollRect"},
    {"OvrinEngine.UI", "Scrollbar"},             {"OvrinEngine.UI", "Text"},
    {"OvrinEngine.UI", "InputField"},
};
const char* const kToolkitLogClass = "ToolkitLog";
const char* const kEventLogClass = "EventLog";

// The shaders the canvases' default materials are made of, found by name through the script
// mapper: graphics', and texts' (which the field's font draws with too).
const char* const kToolkitShaderName = "UI/Default";
const char* const kToolkitTextShaderName = "UI/Default Font";

const int kToolkitFontSize = 24;

// The toolkit level's scripts, by class name, its shaders and the input field's font (the built-in
// face); assets holds the shaders, the glyph texture, its material and the font, in the order placed.
struct ToolkitAssets
{
    std::map<std::string, MonoScript*> scripts;
    Shader* shader = nullptr;
    Shader* textShader = nullptr;
    Font* font = nullptr;
    std::vector<Object*> assets;
};

ToolkitAssets MakeToolkitAssets(MadeObjects& made, ScriptListing& listing, const std::string& fontData, bool eventLogs)
{
    ToolkitAssets toolkit;
    toolkit.shader = MakeUnawakened<Shader>(made);
    toolkit.shader->SetName(kToolkitShaderName);
    toolkit.shader->SetScriptText(FindContentShaderText("UI-Default.shader"));
    toolkit.assets.push_back(toolkit.shader);
    toolkit.textShader = MakeUnawakened<Shader>(made);
    toolkit.textShader->SetName(kToolkitTextShaderName);
    toolkit.textShader->SetScriptText(FindContentShaderText("UI-DefaultFont.shader"));
    toolkit.assets.push_back(toolkit.textShader);
    toolkit.font = kitcontent::MakeDynamicFont("Toolkit Font", fontData, kToolkitFontSize, *toolkit.textShader, [&](Object* object) {
        made.Keep(object);
        toolkit.assets.push_back(object);
    });
    listing.List(kToolkitAssembly);
    for (const auto& [nameSpace, name] : kToolkitClasses)
        listing.scripts.push_back(toolkit.scripts[name] = made.Keep(kitcontent::MakeScript(name, kToolkitAssembly, nameSpace)));
    listing.scripts.push_back(toolkit.scripts[kToolkitLogClass] = MakeScript(made, kToolkitLogClass, kSampleScriptAssembly));
    if (eventLogs)
        listing.scripts.push_back(toolkit.scripts[kEventLogClass] = MakeScript(made, kEventLogClass, kSampleScriptAssembly));
    return toolkit;
}

// A toolkit text's font settings: the toolkit's defaults (rich text, line spacing 1, ...) with the
// font, its size and the alignment. They are a struct inside the text, which the writer's unwoken
// instance holds zeroed: the defaults' boxed copy is set by field and copied in.
void SetToolkitFontData(ScriptingObject* text, Font& font, int32_t size, int32_t alignment)
{
    ScriptingInvocation defaults("OvrinEngine.UI", "FontData", "get_defaultFontData");
    TavrecException* exception = nullptr;
    ScriptingObject* boxed = defaults.Invoke(&exception);
    void* field = ScriptingFieldAddress(text, "m_FontData");
    if (boxed == nullptr || exception != nullptr || field == nullptr)
        return;
    SetScriptField(boxed, "m_Font", EngineWrapper(&font, "Font"));
    SetScriptField(boxed, "m_FontSize", size);
    SetScriptField(boxed, "m_Alignment", alignment);
    TavrecObjectHeader* value = ToManagedObject(boxed);
    std::memcpy(field, tavrec::api::ObjectUnbox(value), size_t(tavrec::api::ClassValueSize(tavrec::api::ObjectClass(value))));
}

// The toolkit level: the overlay "Canvas" (its scaler and raycaster), the "EventSystem" with the
// touch module, and on the canvas, left of the centre, each control with its log: the "Button"
// (160 x 60), the "Toggle" (40 x 40, off, its "Checkmark" shown at once when on) and the "Slider"
// (200 x 20 at 0.25, its "Handle" 20 wide moving over the whole track); right of the centre the
// "Scroll View" under its mask with its "Scrollbar", and below the slider the integer "InputField".
// With eventLogs, the "Draggable" image right of the scrollbar, and the "EventLog" on it and on the
// button.
int32_t PlaceToolkitLevel(ContentFileSet& files, MadeObjects& made, int32_t localID, ToolkitAssets& toolkit, bool eventLogs)
{
    const auto script = [&](GameObject& object, const char* className) {
        MonoBehaviour* behaviour = AddScriptBehaviour(object, *toolkit.scripts[className]);
        files.Place(*behaviour, kMainData, localID++);
        return InstanceOf(*behaviour);
    };
    // A game object with a rect transform under parent (a root for null), placed with it.
    const auto element = [&](const char* name, RectTransform* parent, Vector2f position, Vector2f size,
                             Vector2f anchorMin = Vector2f(0.5f, 0.5f), Vector2f anchorMax = Vector2f(0.5f, 0.5f)) {
        GameObject* object = made.Keep(CreateActiveGameObjectWithComponents(name, "RectTransform", nullptr));
        RectTransform* rect = object->QueryComponent<RectTransform>();
        if (parent != nullptr)
            rect->SetParent(parent, kLocalPositionStays);
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetAnchoredPosition(position);
        rect->SetSizeDelta(size);
        files.Place(*object, kMainData, localID++);
        files.Place(*rect, kMainData, localID++);
        return rect;
    };
    // An image of the colour on the element.
    const auto image = [&](RectTransform& rect, KitFloat4 colour) {
        PlaceComponent(files, localID, rect.GetGameObject(), "CanvasRenderer");
        ScriptingObject* graphic = script(rect.GetGameObject(), "Image");
        SetScriptField(graphic, "m_Color", colour);
        return graphic;
    };
    const KitFloat4 white{1.0f, 1.0f, 1.0f, 1.0f}, grey{0.5f, 0.5f, 0.55f, 1.0f}, green{0.2f, 0.8f, 0.3f, 1.0f};

    RectTransform* canvasRect = element("Canvas", nullptr, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f));
    GameObject& canvasObject = canvasRect->GetGameObject();
    if (auto* canvas = static_cast<Canvas*>(PlaceComponent(files, localID, canvasObject, "Canvas")))
        canvas->SetRenderMode(kRenderModeScreenSpaceOverlay);
    script(canvasObject, "CanvasScaler");
    script(canvasObject, "GraphicRaycaster");

    const float origin[3] = {0.0f, 0.0f, 0.0f};
    GameObject* events = PlaceSceneObject(files, made, localID, "EventSystem", origin, nullptr);
    script(*events, "EventSystem");
    script(*events, "TouchInputModule");

    RectTransform* button = element("Button", canvasRect, Vector2f(-300.0f, 200.0f), Vector2f(160.0f, 60.0f));
    SetScriptField(script(button->GetGameObject(), "Button"), "m_TargetGraphic", image(*button, white));
    script(button->GetGameObject(), kToolkitLogClass);

    RectTransform* toggle = element("Toggle", canvasRect, Vector2f(-300.0f, 100.0f), Vector2f(40.0f, 40.0f));
    ScriptingObject* box = image(*toggle, grey);
    ScriptingObject* toggleScript = script(toggle->GetGameObject(), "Toggle");
    RectTransform* check = element("Checkmark", toggle, Vector2f(0.0f, 0.0f), Vector2f(28.0f, 28.0f));
    SetScriptField(toggleScript, "m_TargetGraphic", box);
    SetScriptField(toggleScript, "graphic", image(*check, green));
    SetScriptField(toggleScript, "toggleTransition", int32_t(0)); // none: the mark shows at once
    script(toggle->GetGameObject(), kToolkitLogClass);

    RectTransform* slider = element("Slider", canvasRect, Vector2f(-300.0f, 0.0f), Vector2f(200.0f, 20.0f));
    image(*slider, grey);
    ScriptingObject* sliderScript = script(slider->GetGameObject(), "Slider");
    // The handle's area fills the track, so a drag of d pixels moves the value by d / 200.
    RectTransform* area = element("Handle Slide Area", slider, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f),
                                  Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    RectTransform* handle = element("Handle", area, Vector2f(0.0f, 0.0f), Vector2f(20.0f, 0.0f),
                                    Vector2f(0.25f, 0.0f), Vector2f(0.25f, 1.0f));
    SetScriptField(sliderScript, "m_TargetGraphic", image(*handle, white));
    SetScriptField(sliderScript, "m_HandleRect", EngineWrapper(handle, "RectTransform"));
    SetScriptField(sliderScript, "m_Value", 0.25f);
    script(slider->GetGameObject(), kToolkitLogClass);

    // The scroll view: 200 items 40 high (8,000 of content past a 400-high view, so a pixel of drag
    // is 1 / 7,600 of the position), vertical only, with the scrollbar beside it.
    const int kItems = 200;
    const float kItemHeight = 40.0f;
    RectTransform* view = element("Scroll View", canvasRect, Vector2f(150.0f, 0.0f), Vector2f(300.0f, 400.0f));
    image(*view, grey);
    script(view->GetGameObject(), "Mask");
    ScriptingObject* scrollScript = script(view->GetGameObject(), "ScrollRect");
    RectTransform* content = element("Content", view, Vector2f(0.0f, 0.0f), Vector2f(0.0f, kItems * kItemHeight),
                                     Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f));
    content->SetPivot(Vector2f(0.5f, 1.0f));
    const KitFloat4 light{0.85f, 0.88f, 0.95f, 1.0f}, dark{0.3f, 0.45f, 0.7f, 1.0f};
    for (int i = 0; i < kItems; ++i)
    {
        const std::string name = "Item " + std::to_string(i);
        RectTransform* item = element(name.c_str(), content, Vector2f(0.0f, -kItemHeight * (float(i) + 0.5f)),
                                      Vector2f(-20.0f, kItemHeight - 4.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f));
        image(*item, i % 2 == 0 ? light : dark);
    }
    RectTransform* bar = element("Scrollbar", canvasRect, Vector2f(315.0f, 0.0f), Vector2f(20.0f, 400.0f));
    image(*bar, grey);
    ScriptingObject* barScript = script(bar->GetGameObject(), "Scrollbar");
    RectTransform* barArea = element("Sliding Area", bar, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f),
                                     Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    RectTransform* barHandle = element("Handle", barArea, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f),
                                       Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    SetScriptField(barScript, "m_TargetGraphic", image(*barHandle, white));
    SetScriptField(barScript, "m_HandleRect", EngineWrapper(barHandle, "RectTransform"));
    SetScriptField(barScript, "m_Direction", int32_t(2)); // bottom to top
    SetScriptField(scrollScript, "m_Content", EngineWrapper(content, "RectTransform"));
    SetScriptField(scrollScript, "m_Horizontal", false);
    SetScriptField(scrollScript, "m_VerticalScrollbar", barScript);
    script(view->GetGameObject(), kToolkitLogClass);

    // The integer field (160 x 40) and its label in black, the font's own size, left and middle.
    RectTransform* field = element("InputField", canvasRect, Vector2f(-300.0f, -100.0f), Vector2f(160.0f, 40.0f));
    image(*field, KitFloat4{1.0f, 0.95f, 0.75f, 1.0f}); // pale yellow: the screen is cleared white
    RectTransform* label = element("Text", field, Vector2f(0.0f, 0.0f), Vector2f(-16.0f, -8.0f),
                                   Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f));
    PlaceComponent(files, localID, label->GetGameObject(), "CanvasRenderer");
    ScriptingObject* text = script(label->GetGameObject(), "Text");
    SetScriptField(text, "m_Color", KitFloat4{0.0f, 0.0f, 0.0f, 1.0f});
    SetToolkitFontData(text, *toolkit.font, kToolkitFontSize, 3); // middle left
    ScriptingObject* fieldScript = script(field->GetGameObject(), "InputField");
    SetScriptField(fieldScript, "m_TextComponent", text);
    SetScriptField(fieldScript, "m_ContentType", int32_t(2));         // integer number, which takes
    SetScriptField(fieldScript, "m_CharacterValidation", int32_t(1)); // integer validation
    SetScriptField(fieldScript, "m_KeyboardType", int32_t(4));        // and the number pad
    script(field->GetGameObject(), kToolkitLogClass);

    if (eventLogs)
    {
        // Right of the scrollbar: 1,070 to 1,170 from the left and 110 to 210 from the top of a
        // 1,280 x 720 screen.
        RectTransform* draggable = element("Draggable", canvasRect, Vector2f(480.0f, 200.0f), Vector2f(100.0f, 100.0f));
        image(*draggable, green);
        script(draggable->GetGameObject(), kEventLogClass);
        script(button->GetGameObject(), kEventLogClass);
    }
    return localID;
}

// The 2D physics level's sprites: each a texture the writer draws, as big in pixels as its body
// at kSample2DPixelsPerUnit, greys that the renderers tint.
enum class SpriteShape2D
{
    Block, // filled, with a darker rim
    Wheel, // a disc with a darker rim and four spokes, so its turning shows; clear outside
};

struct Physics2DAssets
{
    Sprite* box = nullptr;
    Sprite* cart = nullptr;
    Sprite* floor = nullptr;
    Sprite* wheel = nullptr;
    MonoScript* collisionLog = nullptr;
    MonoScript* groundProbe = nullptr;
};

void DrawSpriteTexture(Texture2D& texture, SpriteShape2D shape)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    uint8_t* pixels = texture.GetRawImageData();
    const float radius = 0.5f * float(std::min(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* argb = pixels + 4 * (y * width + x);
            uint8_t alpha = 255, grey = 235;
            if (shape == SpriteShape2D::Block)
            {
                if (x < 3 || y < 3 || x >= width - 3 || y >= height - 3)
                    grey = 120;
            }
            else
            {
                const float dx = float(x) + 0.5f - radius, dy = float(y) + 0.5f - radius;
                const float distance = std::sqrt(dx * dx + dy * dy);
                if (distance > radius)
                    alpha = grey = 0;
                else if (distance > radius - 4.0f || std::fabs(dx) < 2.0f || std::fabs(dy) < 2.0f)
                    grey = 90;
            }
            argb[0] = alpha;
            argb[1] = argb[2] = argb[3] = grey;
        }
}

// A sprite of the whole texture as one quad around its centre, its UVs from its positions.
Sprite* MakeQuadSprite(MadeObjects& made, const char* name, float width, float height, SpriteShape2D shape)
{
    const int pixelsWide = int(std::lround(width * kSample2DPixelsPerUnit));
    const int pixelsHigh = int(std::lround(height * kSample2DPixelsPerUnit));
    Texture2D* texture = MakeKitTexture(made, name, pixelsWide, pixelsHigh, 1);
    DrawSpriteTexture(*texture, shape);
    auto* sprite = made.Keep(CreateObjectFromCode<Sprite>());
    sprite->SetName(name);
    sprite->m_Rect = Rectf(0.0f, 0.0f, float(pixelsWide), float(pixelsHigh));
    sprite->m_PixelsToUnits = kSample2DPixelsPerUnit;
    SpriteRenderData& data = sprite->GetRenderDataForEdit();
    data.texture = PPtr<Texture2D>(texture);
    const float halfWidth = 0.5f * float(pixelsWide) / kSample2DPixelsPerUnit;
    const float halfHeight = 0.5f * float(pixelsHigh) / kSample2DPixelsPerUnit;
    for (int corner = 0; corner < 4; ++corner) // bottom left, bottom right, top left, top right
        data.vertices.push_back({Vector3f(corner & 1 ? halfWidth : -halfWidth, corner & 2 ? halfHeight : -halfHeight, 0.0f),
                                 Vector2f(0.0f, 0.0f)});
    data.indices = {0, 1, 2, 2, 1, 3};
    data.textureRect = sprite->m_Rect;
    data.settingsRaw = kSpriteUVsFromTransform;
    data.uvTransform = Vector4f(kSample2DPixelsPerUnit, 0.5f * float(pixelsWide), kSample2DPixelsPerUnit, 0.5f * float(pixelsHigh));
    data.uvDirty = true;
    return sprite;
}

// The level's sprites and their textures, in the shared assets that the level preloads.
Physics2DAssets MakePhysics2DAssets(MadeObjects& made, ContentFileSet& files, PreloadData& preload, int32_t& assetID)
{
    Physics2DAssets assets;
    assets.box = MakeQuadSprite(made, "Box", kSample2DBoxSize, kSample2DBoxSize, SpriteShape2D::Block);
    assets.cart = MakeQuadSprite(made, "Cart", kSample2DCartSize[0], kSample2DCartSize[1], SpriteShape2D::Block);
    assets.floor = MakeQuadSprite(made, "Floor", 2.0f * kSample2DFloorHalfWidth, 0.1f, SpriteShape2D::Block);
    assets.wheel = MakeQuadSprite(made, "Wheel", 2.0f * kSample2DWheelRadius, 2.0f * kSample2DWheelRadius, SpriteShape2D::Wheel);
    for (Sprite* sprite : {assets.box, assets.cart, assets.floor, assets.wheel})
        for (Object* asset : {static_cast<Object*>(static_cast<Texture2D*>(sprite->GetRenderData().texture)), static_cast<Object*>(sprite)})
        {
            preload.m_Assets.emplace_back(asset);
            files.Place(*asset, "sharedassets0.assets", assetID++);
        }
    return assets;
}

// A sprite renderer of the sprite in the tint on the object, placed with it.
void PlaceSpriteRenderer(ContentFileSet& files, int32_t& localID, GameObject& object, Sprite& sprite, const ColorRGBAf& tint,
                         SceneAssets& scene)
{
    auto* renderer = static_cast<SpriteRenderer*>(PlaceComponent(files, localID, object, "SpriteRenderer"));
    renderer->SetSprite(PPtr<Sprite>(&sprite));
    renderer->m_Color = tint;
    scene.spriteRenderers.push_back(renderer);
}

// A dynamic body of the level at the position, drawn by the sprite, with its collision log; its
// collider is added by the caller.
GameObject* PlaceBody2D(ContentFileSet& files, MadeObjects& made, int32_t& localID, const std::string& name, float x, float y,
                        Sprite& sprite, const ColorRGBAf& tint, const Physics2DAssets& assets, SceneAssets& scene)
{
    const float position[3] = {x, y, 0.0f};
    GameObject* body = PlaceSceneObject(files, made, localID, name.c_str(), position, "Rigidbody2D");
    files.Place(*body->QueryComponent<Rigidbody2D>(), kMainData, localID++);
    PlaceSpriteRenderer(files, localID, *body, sprite, tint, scene);
    files.Place(*AddScriptBehaviour(*body, *assets.collisionLog), kMainData, localID++);
    return body;
}

// The 2D physics level of SamplePhysics2D.h in level 0: its camera with the ground probe, the floor,
// the box stack and the cart on its two hinged wheels.
int32_t PlacePhysics2DLevel(ContentFileSet& files, MadeObjects& made, int32_t localID, const Physics2DAssets& assets,
                            SceneAssets& scene)
{
    const float eyePosition[3] = {0.0f, 0.0f, -10.0f};
    GameObject* eye = PlaceSceneObject(files, made, localID, "Main Camera", eyePosition, "Camera");
    eye->SetTag(5); // "MainCamera"
    auto* camera = eye->QueryComponent<Camera>();
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.16f, 0.18f, 0.24f, 1.0f));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kSample2DViewSize);
    files.Place(*camera, kMainData, localID++);
    files.Place(*AddScriptBehaviour(*eye, *assets.groundProbe), kMainData, localID++);

    const float floorPosition[3] = {0.0f, kSample2DFloorY, 0.0f};
    GameObject* floor = PlaceSceneObject(files, made, localID, "Floor", floorPosition, "EdgeCollider2D");
    auto* edge = floor->QueryComponent<EdgeCollider2D>();
    const Vector2f ends[2] = {Vector2f(-kSample2DFloorHalfWidth, 0.0f), Vector2f(kSample2DFloorHalfWidth, 0.0f)};
    edge->SetPoints(ends, 2);
    files.Place(*edge, kMainData, localID++);
    const float barPosition[3] = {0.0f, -0.05f, 0.0f}; // the bar's top on the edge
    GameObject* bar = PlaceSceneObject(files, made, localID, "Floor Sprite", barPosition, nullptr);
    bar->QueryComponent<Transform>()->SetParent(floor->QueryComponent<Transform>(), kLocalPositionStays);
    PlaceSpriteRenderer(files, localID, *bar, *assets.floor, ColorRGBAf(0.55f, 0.55f, 0.5f, 1.0f), scene);

    const ColorRGBAf boxTints[kSample2DBoxCount] = {
        ColorRGBAf(0.9f, 0.35f, 0.3f, 1.0f), ColorRGBAf(0.35f, 0.8f, 0.4f, 1.0f), ColorRGBAf(0.35f, 0.5f, 0.95f, 1.0f)};
    for (int i = 0; i < kSample2DBoxCount; ++i)
    {
        const float y = kSample2DStackBottomY + float(i) * (kSample2DBoxSize + kSample2DStackGap);
        GameObject* box = PlaceBody2D(files, made, localID, "Box " + std::to_string(i), kSample2DStackX, y, *assets.box,
                                      boxTints[i], assets, scene);
        auto* collider = static_cast<BoxCollider2D*>(PlaceComponent(files, localID, *box, "BoxCollider2D"));
        collider->SetSize(Vector2f(kSample2DBoxSize, kSample2DBoxSize));
    }

    GameObject* cart = PlaceBody2D(files, made, localID, "Cart", kSample2DCartCenter[0], kSample2DCartCenter[1], *assets.cart,
                                   ColorRGBAf(0.95f, 0.75f, 0.3f, 1.0f), assets, scene);
    auto* plank = static_cast<BoxCollider2D*>(PlaceComponent(files, localID, *cart, "BoxCollider2D"));
    plank->SetSize(Vector2f(kSample2DCartSize[0], kSample2DCartSize[1]));
    for (int i = 0; i < 2; ++i)
    {
        const float side = i == 0 ? -1.0f : 1.0f;
        const Vector2f offset(side * kSample2DWheelOffset[0], kSample2DWheelOffset[1]);
        GameObject* wheel = PlaceBody2D(files, made, localID, "Wheel " + std::to_string(i), kSample2DCartCenter[0] + offset.x,
                                        kSample2DCartCenter[1] + offset.y, *assets.wheel, ColorRGBAf(0.8f, 0.8f, 0.85f, 1.0f),
                                        assets, scene);
        auto* circle = static_cast<CircleCollider2D*>(PlaceComponent(files, localID, *wheel, "CircleCollider2D"));
        circle->SetRadius(kSample2DWheelRadius);
        circle->SetCenter(Vector2f(0.0f, 0.0f));
        auto* hinge = static_cast<HingeJoint2D*>(PlaceComponent(files, localID, *wheel, "HingeJoint2D"));
        hinge->SetAnchor(Vector2f(0.0f, 0.0f));
        hinge->SetConnectedAnchor(offset);
        hinge->SetConnectedBody(PPtr<Rigidbody2D>(cart->QueryComponent<Rigidbody2D>()));
    }
    return localID;
}

// The camera, the two lights and the three shapes of SampleScene.h, in level 0; with effects the
// lamp's halo.
int32_t PlaceScene(ContentFileSet& files, MadeObjects& made, int32_t localID, SceneAssets& assets, int sunShadows,
                   int renderingPath, bool effects)
{
    GameObject* eye = PlaceSceneObject(files, made, localID, "Main Camera", kSampleCameraPosition, "Camera");
    eye->SetTag(5); // "MainCamera": what scripts and input scripts find the view by
    auto* camera = eye->QueryComponent<Camera>();
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetRenderingPathSetting(renderingPath);
    camera->SetBackgroundColor(ToColor(kSampleBackground));
    files.Place(*camera, kMainData, localID++);
    if (assets.probeScript != nullptr)
        files.Place(*AddScriptBehaviour(*eye, *assets.probeScript), kMainData, localID++);
    if (assets.treeFlightScript != nullptr)
        files.Place(*AddScriptBehaviour(*eye, *assets.treeFlightScript), kMainData, localID++);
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
    lamp->m_Shadows.m_Type = kSampleLampShadows;
    lamp->m_DrawHalo = effects;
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
    if (assets.armMesh != nullptr)
        PlaceSampleArm(files, made, localID, assets);
    return localID;
}
}

bool WriteSampleDataFolder(const std::string& bundleFolder, const SampleDataOptions& options, std::string* failure)
{
    // What failed and errno's reason, taken at once.
    const auto failed = [failure](const std::string& what) {
        if (failure != nullptr)
            *failure = what + " (" + std::strerror(errno) + ")";
        return false;
    };
    const std::string dataFolder = JoinPath(bundleFolder, "Data");
    if (!CreateDirectoryRecursive(dataFolder))
        return failed(dataFolder + ": cannot be made");
    MadeObjects made;
    ContentFileSet files;
    files.AddFile(kMainData, kMainData);
    files.AddFile("sharedassets0.assets", "sharedassets0.assets");
    files.AddFile(kSampleLevel1File, kSampleLevel1File);
    files.AddFile("sharedassets1.assets", "sharedassets1.assets");
    files.AddFile(kSampleDefaultResourcesFile, datafolder::kDefaultResourcesPath);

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
    int32_t assetID = 3;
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
        if (options.skinnedArm)
        {
            scene.armMesh = MakeArmMesh(made);
            scene.armMaterial = MakeDiffuseMaterial(made, scene, "Arm", kSampleArmColor);
            scene.armRig = MakeSampleArmRig();
            std::vector<Object*> armAssets{scene.armMesh, scene.armMaterial, made.Keep(scene.armRig.avatar),
                                           made.Keep(scene.armRig.controller)};
            for (Object* clip : scene.armRig.clips)
                armAssets.push_back(made.Keep(clip));
            for (Object* asset : armAssets)
            {
                preload0->m_Assets.emplace_back(asset);
                files.Place(*asset, "sharedassets0.assets", assetID++);
            }
        }
        if (options.navMesh)
        {
            const std::vector<unsigned char> blob =
                WriteFloorNavMeshSet(options.navCarving ? SampleNavCarvingPlan() : SampleNavMeshPlan());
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
    // The built-in font's face, which the kit level's labels draw with too.
    std::string builtinFontData;
    if (!ReadFileToString(&builtinFontData, kBuiltinFontFile))
        return failed(std::string(kBuiltinFontFile) + ": cannot be read");
    KitAssets kit;
    const bool kitWidgets = options.uikitLevel == "widgets";
    const bool kitControls = options.uikitLevel == "controls";
    const bool kitTweens = options.uikitLevel == "tweens";
    const bool kitLevel = kitWidgets || kitControls || kitTweens;
    if (kitLevel)
    {
        kit = MakeKitAssets(made, listing, builtinFontData);
        if (kitControls)
            AddKitControlScripts(made, listing, kit);
        if (kitTweens)
            AddKitTweenScripts(kit, made, listing);
        for (Object* asset : kit.assets)
        {
            preload0->m_Assets.emplace_back(asset);
            files.Place(*asset, "sharedassets0.assets", assetID++);
        }
    }
    ToolkitAssets toolkit;
    if (options.uiToolkit)
    {
        toolkit = MakeToolkitAssets(made, listing, builtinFontData, options.uiToolkitEventLogs);
        for (Object* asset : toolkit.assets)
        {
            preload0->m_Assets.emplace_back(asset);
            files.Place(*asset, "sharedassets0.assets", assetID++);
        }
    }
    Physics2DAssets physics2D;
    if (options.physics2D)
    {
        physics2D = MakePhysics2DAssets(made, files, *preload0, assetID);
        physics2D.collisionLog = MakeScript(made, kSampleCollisionLog2DClass, kSampleScriptAssembly);
        physics2D.groundProbe = MakeScript(made, kSampleGroundProbe2DClass, kSampleScriptAssembly);
        listing.scripts.push_back(physics2D.collisionLog);
        listing.scripts.push_back(physics2D.groundProbe);
    }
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
    if (scene.armMesh != nullptr && options.sampleScript)
    {
        scene.armWaverScript = MakeScript(made, kSampleArmWaverClass, kSampleScriptAssembly);
        listing.scripts.push_back(scene.armWaverScript);
    }
    if (options.physics && options.scene && options.sampleScript)
    {
        scene.collisionLogScript = MakeScript(made, kSampleCollisionLogClass, kSampleScriptAssembly);
        scene.hitLogScript = MakeScript(made, kSampleHitLogClass, kSampleScriptAssembly);
        scene.walkerDriverScript = MakeScript(made, kSampleWalkerDriverClass, kSampleScriptAssembly);
        for (MonoScript* script : {scene.collisionLogScript, scene.hitLogScript, scene.walkerDriverScript})
            listing.scripts.push_back(script);
    }
    if (options.navCarving && options.scene && options.sampleScript)
    {
        scene.navWalkerScript = MakeScript(made, kSampleNavWalkerClass, kSampleScriptAssembly);
        scene.carveBoxMoverScript = MakeScript(made, kSampleCarveBoxMoverClass, kSampleScriptAssembly);
        listing.scripts.push_back(scene.navWalkerScript);
        listing.scripts.push_back(scene.carveBoxMoverScript);
    }
    if (options.joints && options.scene && options.sampleScript)
    {
        scene.jointBreakLogScript = MakeScript(made, kSampleJointBreakLogClass, kSampleScriptAssembly);
        scene.carLogScript = MakeScript(made, kSampleCarLogClass, kSampleScriptAssembly);
        listing.scripts.push_back(scene.jointBreakLogScript);
        listing.scripts.push_back(scene.carLogScript);
        scene.flagMesh = MakeFlagMesh(made);
        scene.flagMaterial = MakeDiffuseMaterial(made, scene, "Flag", kSampleFlagColor);
        scene.flagPoleMaterial = MakeDiffuseMaterial(made, scene, "Flag Pole", kSampleFlagPoleColor);
        for (Object* asset : std::initializer_list<Object*>{scene.flagMesh, scene.flagMaterial, scene.flagPoleMaterial})
        {
            preload0->m_Assets.emplace_back(asset);
            files.Place(*asset, "sharedassets0.assets", assetID++);
        }
    }
    if (options.procedural && options.scene && options.sampleScript)
    {
        scene.proceduralTraceScript = MakeScript(made, kSampleProceduralTraceClass, kSampleScriptAssembly);
        listing.scripts.push_back(scene.proceduralTraceScript);
        for (Object* asset : MakeBricksAssets(made, scene))
        {
            preload0->m_Assets.emplace_back(asset);
            files.Place(*asset, "sharedassets0.assets", assetID++);
        }
    }
    TerrainAssets terrain;
    if (options.terrain && options.scene && options.sampleScript)
    {
        terrain = MakeTerrainAssets(made, files, *preload0, assetID, *scene.diffuse, options.trees);
        scene.terrainData = terrain.data;
        scene.terrainScript = made.Keep(kitcontent::MakeScript("Terrain", "OvrinEngine.dll", "OvrinEngine"));
        scene.terrainRestLogScript = MakeScript(made, kSampleTerrainRestLogClass, kSampleScriptAssembly);
        listing.scripts.push_back(scene.terrainScript);
        listing.scripts.push_back(scene.terrainRestLogScript);
        if (options.trees)
        {
            scene.treeFlightScript = MakeScript(made, kSampleTreeFlightClass, kSampleScriptAssembly);
            listing.scripts.push_back(scene.treeFlightScript);
        }
    }
    MonoScript* networkScript = nullptr;
    MonoScript* signInScript = nullptr;
    MonoScript* tapScript = nullptr;
    if (network)
    {
        listing.List(kSampleNetworkAssembly);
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
    // The networking level's player prefab: an asset, never in play itself (its behaviour and view
    // are listed, not awakened), cloned by network instantiation.
    MonoScript* netPlayerScript = nullptr;
    GameObject* netPlayer = nullptr;
    if (options.networking)
    {
        listing.List(kSampleNetPlayerAssembly);
        netPlayerScript = MakeScript(made, kSampleNetPlayerClass, kSampleNetPlayerAssembly);
        listing.scripts.push_back(netPlayerScript);
        netPlayer =
            made.Keep(CreateActiveGameObjectWithComponents(kSampleNetPlayerPrefab, "Transform", nullptr));
        // Only the script's reference: the writer does not link the harness's assembly.
        auto* player = CreateObjectFromCode<MonoBehaviour>();
        player->SetScriptInstanceID(netPlayerScript->GetInstanceID());
        netPlayer->AddComponentToList(*player);
        auto* view = CreateObjectFromCode<NetworkView>();
        netPlayer->AddComponentToList(*view);
        view->SetObserved(player);
        preload0->m_Assets.emplace_back(netPlayer);
        for (Object* part :
             std::initializer_list<Object*>{netPlayer, netPlayer->QueryComponent<Transform>(), player, view})
            files.Place(*part, "sharedassets0.assets", assetID++);
    }

    // Main data: every global manager, then level 0.
    ScriptMapper* scriptMapper = nullptr;
    int32_t localID = PlaceGlobalManagers(
        files, made, kMainData, listing, [&](int slot) { return !(options.omitPreloadedManagers && IsPreloadedSlot(slot)); },
        [&](GameManager& manager) {
            if (BuildSettings* buildSettings = ObjectCast<BuildSettings>(&manager))
            {
                buildSettings->levels = {"Assets/Scenes/Main.unity", "Assets/Scenes/Second.unity"};
                buildSettings->m_Version = kContentVersion;
            }
            if (ResourceManager* resources = ObjectCast<ResourceManager>(&manager))
                resources->AddResource(kSampleGreetingPath, greeting);
            if (NetworkManager* network = ObjectCast<NetworkManager>(&manager);
                network != nullptr && netPlayer != nullptr)
                network->AddAssetPrefab(kSampleNetPlayerPrefabGUID, netPlayer);
            if (ScriptMapper* mapper = ObjectCast<ScriptMapper>(&manager))
            {
                scriptMapper = mapper;
                if (scene.diffuse != nullptr)
                    mapper->AddShader(scene.diffuse, kSampleDiffuseShader);
                for (size_t i = 0; i < kit.shaders.size(); ++i)
                    mapper->AddShader(kit.shaders[i], kKitShaderNames[i]);
                if (toolkit.shader != nullptr)
                    mapper->AddShader(toolkit.shader, kToolkitShaderName);
                if (toolkit.textShader != nullptr)
                    mapper->AddShader(toolkit.textShader, kToolkitTextShaderName);
                for (size_t i = 0; i < terrain.shaders.size(); ++i)
                    mapper->AddShader(terrain.shaders[i], terrain.shaderNames[i]);
            }
            if (PlayerSettings* player = ObjectCast<PlayerSettings>(&manager))
                player->gpuSkinning = options.gpuSkinning;
            // Soft shadows are tested over two cascades, whatever the level.
            if (QualitySettings* quality = ObjectCast<QualitySettings>(&manager);
                quality != nullptr && options.sunShadows == 2)
                for (QualitySetting& level : quality->m_QualitySettings)
                    level.shadowCascades = 2;
        });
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
    if (scene.armWaverScript != nullptr)
        files.Place(*scene.armWaverScript, kMainData, localID++);
    if (scene.collisionLogScript != nullptr)
        for (MonoScript* script : {scene.collisionLogScript, scene.hitLogScript, scene.walkerDriverScript})
            files.Place(*script, kMainData, localID++);
    if (scene.treeFlightScript != nullptr)
        files.Place(*scene.treeFlightScript, kMainData, localID++);
    if (scene.navWalkerScript != nullptr)
        for (MonoScript* script : {scene.navWalkerScript, scene.carveBoxMoverScript})
            files.Place(*script, kMainData, localID++);
    if (netPlayerScript != nullptr)
        files.Place(*netPlayerScript, kMainData, localID++);
    if (options.scene)
        localID = PlaceScene(files, made, localID, scene, options.sunShadows, options.renderingPath, options.effects);
    if (scene.collisionLogScript != nullptr)
        localID = PlacePhysicsCheck(files, made, localID, scene);
    if (scene.navWalkerScript != nullptr)
        localID = PlaceNavCarvingCheck(files, made, localID, scene);
    if (scene.jointBreakLogScript != nullptr)
    {
        files.Place(*scene.jointBreakLogScript, kMainData, localID++);
        files.Place(*scene.carLogScript, kMainData, localID++);
        localID = PlaceJointsLevel(files, made, localID, scene);
    }
    if (scene.proceduralTraceScript != nullptr)
    {
        files.Place(*scene.proceduralTraceScript, kMainData, localID++);
        const float size = kSampleBricksQuadSize;
        GameObject* quad = PlaceCheckShape(files, made, localID, "Bricks Quad", kSampleBricksQuadPosition,
                                           Vector3f(size, size, 1.0f), "Quad.fbx", scene.bricksMaterial, scene);
        files.Place(*AddScriptBehaviour(*quad, *scene.proceduralTraceScript), kMainData, localID++);
    }
    if (scene.terrainScript != nullptr)
    {
        files.Place(*scene.terrainScript, kMainData, localID++);
        files.Place(*scene.terrainRestLogScript, kMainData, localID++);
        localID = PlaceTerrainLevel(files, made, localID, scene);
    }
    if (options.physics2D)
    {
        files.Place(*physics2D.collisionLog, kMainData, localID++);
        files.Place(*physics2D.groundProbe, kMainData, localID++);
        localID = PlacePhysics2DLevel(files, made, localID, physics2D, scene);
    }
    if (kitLevel)
    {
        for (const auto& [name, script] : kit.scripts)
            files.Place(*script, kMainData, localID++);
        localID = kitWidgets    ? PlaceKitWidgetsLevel(files, made, localID, kit)
                  : kitControls ? PlaceKitControlsLevel(files, made, localID, kit)
                                : PlaceKitTweensLevel(files, made, localID, kit);
    }
    if (options.uiToolkit)
    {
        for (const auto& [name, script] : toolkit.scripts)
            files.Place(*script, kMainData, localID++);
        localID = PlaceToolkitLevel(files, made, localID, toolkit, options.uiToolkitEventLogs);
    }
    localID = PlaceSampleLevelManagers(files, made, kMainData, localID, options.scene, navMesh,
                                       scene.terrainData == nullptr);
    PlaceLevelObjects(files, made, kMainData, "Level0 Object ", options.level0GameObjects, localID);

    localID = PlaceSampleLevelManagers(files, made, kSampleLevel1File, 1);
    PlaceLevelObjects(files, made, kSampleLevel1File, "Level1 Object ", options.level1GameObjects, localID);

    // The default resources, the level's meshes hooked up to theirs.
    DefaultResources defaults;
    const bool placed = PlaceDefaultResources(files, made, scriptMapper, [&](Object& object, const char* name) {
        if (Material* material = ObjectCast<Material>(&object); material != nullptr && std::strcmp(name, "Sprites-Default.mat") == 0)
            for (SpriteRenderer* renderer : scene.spriteRenderers)
                renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
        Mesh* mesh = ObjectCast<Mesh>(&object);
        if (mesh == nullptr)
            return;
        for (size_t i = 0; i < scene.filters.size(); ++i)
            if (std::strcmp(name, kSampleShapes[i].resource) == 0)
                scene.filters[i]->SetSharedMesh(PPtr<Mesh>(mesh));
        if (scene.boxFilter != nullptr && std::strcmp(name, "Cube.fbx") == 0)
            scene.boxFilter->SetSharedMesh(PPtr<Mesh>(mesh));
        for (const auto& [filter, meshName] : scene.checkFilters)
            if (std::strcmp(name, meshName) == 0)
                filter->SetSharedMesh(PPtr<Mesh>(mesh));
        if (scene.floorCollider != nullptr && std::strcmp(name, kSampleShapes[2].resource) == 0)
            scene.floorCollider->SetMesh(PPtr<Mesh>(mesh));
        if (scene.webcamFilter != nullptr && std::strcmp(name, "Quad.fbx") == 0)
            scene.webcamFilter->SetSharedMesh(PPtr<Mesh>(mesh));
    }, defaults);
    if (!placed)
        return failed(std::string("the default resources (their font ") + kBuiltinFontFile + ") cannot be read");
    if (scene.labelRenderer != nullptr)
    {
        scene.labelRenderer->SetMaterialCount(1);
        scene.labelRenderer->SetMaterialAtIndex(PPtr<Material>(defaults.fontMaterial), 0);
    }
    return files.WriteAll(dataFolder, failure);
}
