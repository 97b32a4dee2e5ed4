// WriteGameContent <content-dir> <out-dir> [<game-dir>]: compiles the game's content sources
// (Game/Content) into the shipped bundles and lists under <out-dir>/Raw/IOS and the resource
// server's copy under <out-dir>/server/IOS (tools/ContentWriter/Game/GameContent.h). A source error
// is printed with its file and path, and nothing is written. With the game's code folder, a
// literal Find path of a screen's classes that reaches its object only through two children of one
// name is such an error too; a path the layout lacks is printed and the content still written
// (screens are laid out ahead of the code that reads them; CheckScreenPaths fails on those).

#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tools/ContentWriter/Game/GameContent.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if ((argc != 3 && argc != 4) || argv[1][0] == '-' || argv[2][0] == '-' || (argc == 4 && argv[3][0] == '-'))
    {
        std::fprintf(stderr, "usage: WriteGameContent <content-dir> <out-dir> [<game-dir>]\n");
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
        written = gamecontent::StartUiScripting(error) && gamecontent::BuildGameContent(argv[1], files, error, &ui);
        if (written && argc == 4)
            for (const gamecontent::MissingFindPath& path : gamecontent::CheckFindPaths(ui.screens, argv[3]))
            {
                if (path.throughDuplicate && written)
                {
                    error = gamecontent::DescribeMissingFindPath(path);
                    written = false;
                }
                else if (!path.throughDuplicate)
                    std::fprintf(stderr, "WriteGameContent: %s\n", gamecontent::DescribeMissingFindPath(path).c_str());
            }
        written = written && gamecontent::WriteOutputFiles(argv[2], files, error);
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
