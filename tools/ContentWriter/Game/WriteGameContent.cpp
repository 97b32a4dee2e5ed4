// WriteGameContent <content-dir> <out-dir>: compiles the game's content sources (Game/Content) into
// the shipped bundles and lists under <out-dir>/Raw/IOS and the resource server's copy under
// <out-dir>/server/IOS (tools/ContentWriter/Game/GameContent.h). A source error is printed with its
// file and path, and nothing is written.

#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tools/ContentWriter/Game/GameContent.h"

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
    gamecontent::OutputFiles files;
    std::string error;
    const bool written =
        gamecontent::BuildGameContent(argv[1], files, error) && gamecontent::WriteOutputFiles(argv[2], files, error);
    if (!written)
        std::fprintf(stderr, "WriteGameContent: %s\n", error.c_str());
    CleanupEngine();
    ReleaseEngineRuntimeAtExit();
    return written ? 0 : 1;
}
