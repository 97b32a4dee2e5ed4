// WriteSampleDataFolder <bundle folder> [--gate <IPv4 address>:<port>] [--path vertexlit|forward|prepass] [--effects] [--no-sun-shadows] [--gpu-skinning] [--ray-probe | --nav-mesh |
// --nav-carving | --sound-check | --skinned-arm | --physics | --joints | --procedural | --terrain | --trees |
// --physics-2d | --networking | --ui-toolkit | --ui-toolkit-events | --uikit <level>]: writes the player's sample content into <bundle folder>/Data, every object made
// by the engine and written through its own transfers.
// Level 0 is the rendered scene of SampleScene.h (a camera, two lights, ambient light and fog, three
// shapes in "Diffuse" materials) and carries the sample game's script, whose tuning values its
// behaviour stores as serialized fields; with --gate also the network client's connection manager,
// which signs in through that gate server, with the sample's sign-in; with --ray-probe the cube's box
// collider and the camera's ray probe; with --nav-mesh the level's NavMesh asset over the floor, named
// by its NavMeshSettings; with --nav-carving that mesh less a trench crossed by an off-mesh link, two
// agents walked by their scripts (one round a carving box, which its script then moves off the agent's
// lane, and back; one over the link), logging where they are; with --sound-check the speaker's sound check (the tone and a one-shot chime
// from its script) and a reverb zone; with --skinned-arm a skinned arm of three bones beside the shapes, skinned
// by its Animator's evaluated skeleton, whose script sets the controller's parameters and logs its state;
// with --physics the physics check (ten boxes falling onto the
// floor's mesh collider, a character controller walked over a step and along a wall, their scripts
// logging the collisions and the controller's hits); with --joints the joints level (a door pushed
// off its hinge, its script logging the break, and a car on four wheel colliders rolling down a ramp,
// its script logging where it is, and a cloth flag pinned to a pole); with --procedural a quad of a
// time-driven procedural brick material cached on disk, its script logging each output that arrives;
// with --terrain the terrain level (a 513 x 513 hill and valley of
// two splats, a ball dropped onto it whose script logs its rest height); with --trees the terrain level
// planted with 2,000 trees of two prototypes and two grass layers, the camera's script flying over them
// and logging what each frame drew; with --physics-2d the 2D physics level (a box
// stack and a cart on two hinged wheels falling onto an edge floor, drawn by sprites, their scripts
// logging each 2D collision and a downward 2D ray each frame) in place of the rendered scene; with
// --networking the networking level (the network manager's player prefab, a network view observing
// the peer harness's player script) in place of the rendered scene; with --ui-toolkit the UI
// toolkit's level (an overlay canvas, an event system with the touch module, a button, a toggle
// and a slider, each with a script logging its callbacks) in place of the rendered scene, and with
// --ui-toolkit-events the same level with a draggable image and logs of every pointer and drag
// event on it and on the button; with --uikit a UI kit test level
// ("widgets", "tweens") in place of the rendered scene. With --no-sun-shadows the sun casts no shadows;
// with --gpu-skinning the player settings let skinned meshes skin on the GPU; --path draws the rendered
// scene's camera with the vertex-lit, forward or light pre-pass path; --effects gives the rendered
// scene's lamp its halo.

#include "Game/Net/GateAddress.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: WriteSampleDataFolder <bundle folder> [--gate <IPv4 address>:<port 1-65535>] [--path vertexlit|forward|prepass] [--effects] [--no-sun-shadows] [--gpu-skinning] "
                         "[--ray-probe | --nav-mesh | --nav-carving | --sound-check | --skinned-arm | --physics | --joints | --procedural | --terrain | --trees | --physics-2d | "
                         "--networking | --ui-toolkit | --ui-toolkit-events | --uikit <level>]\n");
    return 2;
}

bool IsKitLevel(const char* name)
{
    for (const char* const* level = kSampleKitLevels; *level != nullptr; ++level)
        if (std::strcmp(name, *level) == 0)
            return true;
    return false;
}
}

int main(int argc, char** argv)
{
    SampleDataOptions options;
    options.sampleScript = true;
    // An option where the folder goes ("--help") is not a folder name, nor is an empty one (the
    // current folder, unasked).
    if (argc < 2 || argv[1][0] == '-' || argv[1][0] == '\0')
        return Usage();
    bool gate = false;
    int levels = 0; // the level options given: one at most
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool takesValue = option == "--gate" || option == "--uikit" || option == "--path";
        if (takesValue && i + 1 == argc)
            return Usage();
        if (option == "--gate" && !gate)
        {
            gate = true;
            if (!ParseGateAddress(argv[++i], options.networkGateIP, options.networkGatePort))
                return Usage();
        }
        else if (option == "--path")
        {
            const std::string path = argv[++i];
            options.renderingPath = path == "vertexlit" ? 0 : path == "forward" ? 1 : path == "prepass" ? 2 : -2;
            if (options.renderingPath == -2)
            {
                std::fprintf(stderr, "WriteSampleDataFolder: no rendering path \"%s\" (the paths: vertexlit forward prepass)\n",
                             path.c_str());
                return 2;
            }
        }
        else if (option == "--effects")
            options.effects = true;
        else if (option == "--no-sun-shadows")
            options.sunShadows = 0;
        else if (option == "--gpu-skinning")
            options.gpuSkinning = true;
        else if (option == "--ray-probe")
            options.rayProbe = ++levels == 1;
        else if (option == "--nav-mesh")
            options.navMesh = ++levels == 1;
        else if (option == "--nav-carving")
            options.navMesh = options.navCarving = ++levels == 1;
        else if (option == "--sound-check")
            options.soundCheck = ++levels == 1;
        else if (option == "--skinned-arm")
            options.skinnedArm = ++levels == 1;
        else if (option == "--physics")
            options.physics = ++levels == 1;
        else if (option == "--joints")
            options.joints = ++levels == 1;
        else if (option == "--procedural")
            options.procedural = ++levels == 1;
        else if (option == "--terrain")
            options.terrain = ++levels == 1;
        else if (option == "--trees")
            options.terrain = options.trees = ++levels == 1;
        else if (option == "--physics-2d")
        {
            options.physics2D = ++levels == 1;
            // The 2D level stands alone: no rendered scene, no mover.
            options.scene = false;
            options.sampleScript = false;
        }
        else if (option == "--networking")
        {
            options.networking = ++levels == 1;
            // The networking level stands alone: no rendered scene, no mover.
            options.scene = false;
            options.sampleScript = false;
        }
        else if (option == "--ui-toolkit" || option == "--ui-toolkit-events")
        {
            options.uiToolkit = ++levels == 1;
            options.uiToolkitEventLogs = option == "--ui-toolkit-events";
            // The toolkit level stands alone: no rendered scene, no mover.
            options.scene = false;
            options.sampleScript = false;
        }
        else if (option == "--uikit")
        {
            ++levels;
            options.uikitLevel = argv[++i];
            if (!IsKitLevel(argv[i]))
            {
                std::fprintf(stderr, "WriteSampleDataFolder: no UI kit level \"%s\" (the levels:", argv[i]);
                for (const char* const* level = kSampleKitLevels; *level != nullptr; ++level)
                    std::fprintf(stderr, " %s", *level);
                std::fprintf(stderr, ")\n");
                return 2;
            }
            // The kit level stands alone: no rendered scene, no mover.
            options.scene = false;
            options.sampleScript = false;
        }
        else
            return Usage();
        if (levels > 1)
            return Usage();
    }
    InitEngineRuntimeOnce();
    InitializeEngine();
    // The sample script's fields are written from a live instance of it.
    StartScriptingRuntime(2, argv);
    std::string failure;
    const bool written = WriteSampleDataFolder(argv[1], options, &failure);
    if (!written)
        std::fprintf(stderr, "could not write the sample data folder under %s: %s\n", argv[1], failure.c_str());
    // Left the way the player leaves: the engine's objects first, then the script runtime, then
    // the engine runtime.
    CleanupEngine();
    StopScriptingRuntime();
    ReleaseEngineRuntimeAtExit();
    return written ? 0 : 1;
}
