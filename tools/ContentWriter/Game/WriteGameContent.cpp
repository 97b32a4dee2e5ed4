// WriteGameContent <content-dir> <out-dir>: compiles the game's content sources (Game/Content) into
// the shipped bundles and lists under <out-dir>/Raw/IOS and the resource server's copy under
// <out-dir>/server/IOS (tools/ContentWriter/Game/GameContent.h). A source error is printed with its
// file and path, and nothing is written.

#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tools/ContentWriter/Game/GameContent.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-')
    {
        std::fprintf(stderr, "usage: WriteGameContent <content-dir> <out-dir>\n");
        return 2;
    }
    InitEngineRuntimeOnce();
    InitializeEngine();
    // The screens' components are written from live instances of their classes.
    StartScriptingRuntime(0, nullptr);
    gamecontent::OutputFiles files;
    std::string error;
    bool written = false;
    {
        gamecontent::UiContent ui;
        written = gamecontent::StartUiScripting(error) && gamecontent::BuildGameContent(argv[1], files, error, &ui) &&
                  gamecontent::WriteOutputFiles(argv[2], files, error);
    }
    if (!written)
        std::fprintf(stderr, "WriteGameContent: %s\n", error.c_str());
    // Left the way the player leaves: the engine's objects first, then the script runtime, then
    // the engine runtime.
    CleanupEngine();
    StopScriptingRuntime();
    ReleaseEngineRuntimeAtExit();
    return written ? 0 : 1;
}
