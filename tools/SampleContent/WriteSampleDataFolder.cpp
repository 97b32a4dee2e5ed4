// WriteSampleDataFolder <bundle folder> [--gate <IPv4 address>:<port> | --ray-probe | --nav-mesh |
// --sound-check | --physics]: writes the player's sample content into <bundle folder>/Data, every
// object made by the engine and written through its own transfers. Level 0 is the rendered scene of
// SampleScene.h (a camera, two lights, ambient light and fog, three shapes in "Diffuse" materials)
// and carries the sample game's script, whose tuning values its behaviour stores as serialized
// fields; with --gate also the network client's connection manager, which signs in through that
// gate server, with the sample's sign-in; with --ray-probe the cube's box collider and the camera's
// ray probe; with --nav-mesh the level's NavMesh asset over the floor, named by its
// NavMeshSettings; with --sound-check the speaker's sound check (the tone and a one-shot chime from
// its script) and a reverb zone; with --physics the physics check (ten boxes falling onto the
// floor's mesh collider, a character controller walked over a step and along a wall, their scripts
// logging the collisions and the controller's hits).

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
    options.physics = argc == 3 && std::strcmp(argv[2], "--physics") == 0;
    // An option where the folder goes ("--help") is not a folder name.
    if ((argc != 2 && !gate && !options.rayProbe && !options.navMesh && !options.soundCheck &&
                       !options.physics) || argv[1][0] == '-' ||
        (gate && !ParseGateAddress(argv[3], options.networkGateIP, options.networkGatePort)))
    {
        std::fprintf(stderr, "usage: WriteSampleDataFolder <bundle folder> [--gate <IPv4 address>:<port 1-65535> | "
                             "--ray-probe | --nav-mesh | --sound-check | --physics]\n");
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
