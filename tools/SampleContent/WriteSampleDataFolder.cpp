// WriteSampleDataFolder <bundle folder>: writes the player's sample content into <bundle folder>/Data,
// every object made by the engine and written through its own transfers. Level 0 carries the
// sample game's script, whose tuning values its behaviour stores as serialized fields.

#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: WriteSampleDataFolder <bundle folder>\n");
        return 2;
    }
    InitEngineRuntimeOnce();
    InitializeEngine();
    // The sample script's fields are written from a live instance of it.
    StartScriptingRuntime(argc, argv);
    SampleDataOptions options;
    options.sampleScript = true;
    if (!WriteSampleDataFolder(argv[1], options))
    {
        std::fprintf(stderr, "could not write the sample data folder under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
