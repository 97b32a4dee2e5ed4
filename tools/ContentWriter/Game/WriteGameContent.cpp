// WriteGameContent <content-dir> <out-dir> [--list-resources]: compiles the game's content sources
// (Game/Content) into the player's data folder <out-dir> (main data, levels, packaged resources,
// default resources), the shipped bundles and lists under <out-dir>/Raw/IOS and the resource
// server's copy under <out-dir>/server/IOS (tools/ContentWriter/Game/GameContent.h). A source error
// is printed with its file and path, and nothing is written. --list-resources prints the packaged
// resources' paths, one a line, once the folder is written.

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tools/ContentWriter/Game/GameContent.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const bool listResources = argc == 4 && std::strcmp(argv[3], "--list-resources") == 0;
    if ((argc != 3 && !listResources) || argv[1][0] == '-' || argv[2][0] == '-')
    {
        std::fprintf(stderr, "usage: WriteGameContent <content-dir> <out-dir> [--list-resources]\n");
        return 2;
    }
    InitEngineRuntimeOnce();
    InitializeEngine();
    StartScriptingRuntime(2, argv);
    gamecontent::OutputFiles files;
    std::vector<std::string> resources;
    std::string error;
    const bool written = gamecontent::BuildGameContent(argv[1], files, error, &resources) &&
                         gamecontent::WriteOutputFiles(argv[2], files, error);
    if (!written)
        std::fprintf(stderr, "WriteGameContent: %s\n", error.c_str());
    else if (listResources)
        for (const std::string& path : resources)
            std::printf("%s\n", path.c_str());
    // Left the way the player leaves: the engine's objects first, then the script runtime, then
    // the engine runtime.
    CleanupEngine();
    StopScriptingRuntime();
    ReleaseEngineRuntimeAtExit();
    return written ? 0 : 1;
}
