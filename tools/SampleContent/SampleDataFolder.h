#pragma once
// Writes a complete player data folder from engine objects, every byte through the engine's own
// write transfers: the main data with every global manager and level 0, level 1, the shared assets
// of both levels with their preload data, and the default resources. The engine must be started
// (every class registered); the objects made for writing are destroyed again.

#include "Runtime/Networking/AssetGUID.h"

#include <string>

struct SampleDataOptions
{
    // Game objects in each level: one root and its children.
    int level0GameObjects = 3;
    int level1GameObjects = 3;
    // Leave out the global managers of the preloaded slots, for start-up failure tests.
    bool omitPreloadedManagers = false;
    // Level 0 gets the game object "Mover" with a behaviour running the sample game's script
    // (class "Mover" of "SampleGame.dll"); the scripting manager lists that assembly and script.
    // With the script runtime started (and the assembly linked) the behaviour stores the script's
    // tuning values as its serialized fields.
    bool sampleScript = false;
    // Level 0 gets the rendered scene of SampleScene.h: the game object "Main Camera" (tagged
    // "MainCamera", as scripts and input scripts find the view) with a camera
    // that clears the screen to the default background colour, opaque; a directional light ("Sun")
    // casting the shadows of `sunShadows` and a point light ("Lamp") casting hard shadows; ambient
    // light and linear fog in the level's render settings; and
    // a cube, a sphere and a plane of the default resources' meshes, each with a mesh filter and a
    // mesh renderer of a "Diffuse" material of its own colour. The shared assets hold the "Diffuse"
    // shader and the three materials, which the level's preload data lists; the script mapper
    // finds the shader by its name.
    bool scene = true;
    // With a port (1 to 65,535), level 0 gets the game object "Network" with the network client's
    // connection manager (class "NetworkMgr" of "Game.dll"), its GateIP and GatePort stored as
    // its serialized fields, and the sample's sign-in (class "SampleSignIn" of "SampleGame.dll"),
    // which goes on to the first game server the gate lists. With the scene and the sample script
    // "Network" also has the sample's tap under it, hidden until the login succeeds: the child
    // "Box" (a half-size cube with a box collider and the script "SampleTapBox", which asks for the
    // player's record when tapped) and its child "Nickname" (a TextMesh that shows the answer's
    // nickname). Needs the script runtime started.
    std::string networkGateIP = "127.0.0.1";
    // With the scene and the sample script, the cube gets a box collider and the camera the
    // sample's ray probe (class "RayProbe" of "SampleGame.dll"), which logs what a touch ray hits.
    bool rayProbe = false;
    // With the scene, level 0's navigation: a NavMesh asset (in the shared assets, which the level
    // preloads) baked over the floor with the cube and the sphere as holes
    // (tools/NavMeshContent/SampleNavMesh.h), named by the level's NavMeshSettings.
    bool navMesh = false;
    // With navMesh, the scene and the sample script, the carving check of
    // Game/Sample/SampleNavCarving.h: the mesh also loses the trench "Link" crosses, and two agents
    // whose "NavWalker" walks them, one round "Carving Box", whose "CarveBoxMover" then moves it away.
    bool navCarving = false;
    // With the scene and the sample script, the sound check: "Speaker" does not play on awake but
    // runs the sample's "SoundCheck" (its fields: the tone and the second clip, "Chime"), which
    // plays the tone and the chime as a one-shot; a reverb zone ("Reverb Zone") stands at the cube.
    bool soundCheck = false;
    // With the scene, the sphere bobs and turns: its Animation plays the looping clip "Bob" of
    // SampleScene.h (in the shared assets, which the level preloads); with the sample script the
    // sphere also runs the sample's "Bobber", which logs the clip's event. Without it nothing in the
    // scene moves: every frame is the same picture.
    bool bobbingSphere = true;
    // With the scene, the skinned arm of Game/Sample/SampleArm.h beside the shapes: "Arm", an
    // Animator over the arm's avatar and controller (its clips "Idle" and "Wave" in the shared
    // assets, which the level preloads) and a skinned mesh renderer whose bones are the Animator's
    // evaluated skeleton; with the sample script the arm also runs the sample's "ArmWaver", which
    // sets the controller's parameters and logs its state.
    bool skinnedArm = false;
    // The player settings let skinned meshes skin on the GPU.
    bool gpuSkinning = false;
    // With the scene and the sample script, the physics check of Game/Sample/SamplePhysicsCheck.h:
    // the floor's mesh collider, ten falling boxes whose "CollisionLog" logs each OnCollisionEnter,
    // and "Step", "Wall" and "Walker", a character controller that the sample's "WalkerDriver"
    // moves and whose "ControllerHitLog" logs the first hit of each collider it touches.
    bool physics = false;
    // With the scene and the sample script, the joints level of Game/Sample/SampleJoints.h: the
    // ground, a door pushed off its hinge whose "JointBreakLog" logs OnJointBreak, and a car on four
    // wheel colliders rolling down a ramp, whose "CarLog" logs where it is, and a flag of cloth
    // pinned to a pole in front of the camera (the flag's mesh and the two materials are shared assets).
    bool joints = false;
    // With the scene and the sample script, the procedural level of Game/Sample/SampleProcedural.h:
    // a quad before the camera drawn by the time-driven, cached procedural material "Bricks" (its
    // package, material and texture are shared assets), whose "ProceduralTrace" logs its outputs.
    bool procedural = false;
    // With the scene and the sample script, the terrain level of Game/Sample/SampleTerrain.h: a
    // 513 x 513 terrain of a generated hill and valley painted by two splats, drawn and collided by
    // the engine's Terrain script and a terrain collider, and a ball with a rigid body dropped onto
    // the valley's floor, whose "TerrainRestLog" logs its height over the terrain.
    bool terrain = false;
    // With the terrain level, its trees of Game/Sample/SampleTrees.h: 2,000 trees of two prototypes
    // and two grass layers on the terrain, and the main camera's "TreeFlight" flying over them and
    // logging the mesh trees, billboards and detail patches each frame drew.
    bool trees = false;
    // The 2D physics level of Game/Sample/SamplePhysics2D.h in level 0 (alone: no rendered scene, no
    // mover): its orthographic camera's ground probe, the edge floor, the box stack and the cart on
    // two hinged wheels, each body a sprite renderer of a sprite the writer draws, with its
    // "CollisionLog2D".
    bool physics2D = false;
    // A UI kit test level in place of the rendered scene in level 0 ("widgets": a root at virtual
    // height 640 with its camera, two panels, sprites plain and filled of a flat test atlas, a
    // scrolling repeating cloud, labels with colour codes, Chinese and wrapping). Empty: none.
    // The names the writer knows are kSampleKitLevels.
    std::string uikitLevel;
    // The UI toolkit's level in level 0 (alone: no rendered scene, no mover): an overlay canvas
    // "Canvas" under its scaler and graphic raycaster, an "EventSystem" with the touch module, and
    // on the canvas the "Button", the "Toggle" and the "Slider", each with the sample's "ToolkitLog"
    // logging its callbacks.
    bool uiToolkit = false;
    // With uiToolkit: a "Draggable" image (100 x 100) right of the scroll view, and on it and on
    // the button the sample's "EventLog", which logs every pointer and drag event with its position.
    bool uiToolkitEventLogs = false;
    // The networking level in level 0 (alone: no rendered scene, no mover): the network manager
    // lists the player prefab "Player" (in the shared assets, which the level preloads) under
    // kSampleNetPlayerPrefabGUID for network instantiation: a transform, the peer harness's player
    // script (class "HarnessPlayer" of "NetHarness.dll", whose [RPC] Say(string, int) takes the
    // calls) and a network view observing the script, which sends the position.
    bool networking = false;
    // The sun's shadows: 0 none, 1 hard, 2 soft; with soft shadows every quality level draws them in
    // two cascades. Hard by default.
    int sunShadows = 1;
    // With the scene, the main camera's rendering path: -1 the player settings' (forward), 0
    // vertex-lit, 1 forward, 2 light pre-pass.
    int renderingPath = -1;
    // With the scene, level 0's effects: the lamp's halo, drawn at the render settings' strength.
    bool effects = false;
    int networkGatePort = 0;
};

// The data folder is bundleFolder/Data (created when missing). False when a file cannot be written,
// with what failed and why in failure when given.
bool WriteSampleDataFolder(const std::string& bundleFolder, const SampleDataOptions& options = {},
                           std::string* failure = nullptr);

// Names of the files, relative to the data folder.
extern const char* const kSampleLevel1File;
extern const char* const kSampleDefaultResourcesFile;
// The sample script's names.
extern const char* const kSampleScriptClass;
extern const char* const kSampleScriptAssembly;
// The network client's scripts and the game object that carries them.
extern const char* const kSampleNetworkObject;
extern const char* const kSampleNetworkClass;
extern const char* const kSampleNetworkAssembly;
extern const char* const kSampleSignInClass;
// The networking level's player prefab, its script and the asset GUID it is instantiated by.
extern const char* const kSampleNetPlayerPrefab;
extern const char* const kSampleNetPlayerClass;
extern const char* const kSampleNetPlayerAssembly;
extern const AssetGUID kSampleNetPlayerPrefabGUID;
// The sample script that logs the sphere's clip event.
extern const char* const kSampleBobberClass;
// The sample script that drives the skinned arm's Animator.
extern const char* const kSampleArmWaverClass;
// The tuning values the sample script's fields store.
extern const float kSampleMoverStep;
extern const float kSampleMoverTurnAt;
extern const char* const kSampleMoverLabel;
// The name under which the script mapper finds the scene's shader.
extern const char* const kSampleDiffuseShader;
// The UI kit test levels the writer knows, null-terminated.
extern const char* const kSampleKitLevels[];
// The text asset that level 0 preloads and the resource manager lists under "sample/greeting".
extern const char* const kSampleGreetingPath;
