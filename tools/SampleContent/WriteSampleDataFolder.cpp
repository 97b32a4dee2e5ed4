// WriteSampleDataFolder <bundle folder> [--gate <IPv4 address>:<port> | --ray-probe | --nav-mesh | --sound-check |
// --uikit <level>]: writes the player's sample
// content into <bundle folder>/Data, every object made by the engine and written through its own
// transfers. Level 0 is the rendered scene of SampleScene.h (a camera, two lights, ambient light
// and fog, three shapes in "Diffuse" materials) and carries the sample game's script, whose tuning
// values its behaviour stores as serialized fields; with --gate also the network client's
// connection manager, which signs in through that gate server, with the sample's sign-in; with
// --ray-probe the cube's box collider and the camera's ray probe; with --nav-mesh the level's NavMesh
// asset over the floor, named by its NavMeshSettings; with --sound-check the speaker's sound check (the
// tone and a one-shot chime from its script) and a reverb zone; with --uikit a UI kit test level
// ("widgets") in place of the rendered scene.

#include "Game/Net/GateAddress.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    SampleDataOptions options;
    options.sampleScript = true;
    const bool gate = argc == 4 && std::strcmp(argv[2], "--gate") == 0;
    options.rayProbe = argc == 3 && std::strcmp(argv[2], "--ray-probe") == 0;
    options.navMesh = argc == 3 && std::strcmp(argv[2], "--nav-mesh") == 0;
    options.soundCheck = argc == 3 && std::strcmp(argv[2], "--sound-check") == 0;
    const bool kit = argc == 4 && std::strcmp(argv[2], "--uikit") == 0;
    if (kit)
    {
        for (const char* const* level = kSampleKitLevels; *level != nullptr; ++level)
            if (std::strcmp(argv[3], *level) == 0)
                options.uikitLevel = argv[3];
        if (options.uikitLevel.empty())
        {
            std::fprintf(stderr, "WriteSampleDataFolder: no UI kit level \"%s\" (the levels:", argv[3]);
            for (const char* const* level = kSampleKitLevels; *level != nullptr; ++level)
                std::fprintf(stderr, " %s", *level);
            std::fprintf(stderr, ")\n");
            return 2;
        }
        // The kit level stands alone: no rendered scene, no mover.
        options.scene = false;
        options.sampleScript = false;
    }
    // An option where the folder goes ("--help") is not a folder name.
    if ((argc != 2 && !gate && !options.rayProbe && !options.navMesh && !options.soundCheck && !kit) || argv[1][0] == '-' ||
        (gate && !ParseGateAddress(argv[3], options.networkGateIP, options.networkGatePort)))
    {
        std::fprintf(stderr, "usage: WriteSampleDataFolder <bundle folder> [--gate <IPv4 address>:<port 1-65535> | "
                             "--ray-probe | --nav-mesh | --sound-check | --uikit <level>]\n");
        return 2;
    }
    InitEngineRuntimeOnce();
    InitializeEngine();
    // The sample script's fields are written from a live instance of it.
    StartScriptingRuntime(2, argv);
    const bool written = WriteSampleDataFolder(argv[1], options);
    if (!written)
        std::fprintf(stderr, "could not write the sample data folder under %s\n", argv[1]);
    // Left the way the player leaves: the engine's objects first, then the script runtime, then
    // the engine runtime.
    CleanupEngine();
    StopScriptingRuntime();
    ReleaseEngineRuntimeAtExit();
    return written ? 0 : 1;
}
