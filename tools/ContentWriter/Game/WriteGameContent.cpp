// WriteGameContent <content-dir> <out-dir> [--list-resources | <game-dir>]: compiles the game's
// content sources (Game/Content) into the player's data folder <out-dir> (main data, levels,
// packaged resources with the UI content, default resources), the shipped bundles and lists under
// <out-dir>/Raw/IOS and the resource server's copy under <out-dir>/server/IOS
// (tools/ContentWriter/Game/GameContent.h). A source error is printed with its file and path, and
// nothing is written. --list-resources prints the packaged resources' paths, one a line, once the
// folder is written. With the game's code folder, a literal Find path of a screen's classes that
// reaches its object only through two children of one name is such an error too; a path the layout
// lacks is printed and the content still written (screens are laid out ahead of the code that reads
// them; CheckScreenPaths fails on those).

#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tools/ContentWriter/Game/GameContent.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

namespace
{
// False with the error on a path that reaches its object only through a duplicate name; the
// others are printed.
bool CheckScreenFindPaths(const gamecontent::UiContent& ui, const std::string& gameFolder, std::string& error)
{
    bool checked = true;
    for (const gamecontent::MissingFindPath& path : gamecontent::CheckFindPaths(ui.screens, gameFolder))
    {
        if (path.throughDuplicate && checked)
        {
            error = gamecontent::DescribeMissingFindPath(path);
            checked = false;
        }
        else if (!path.throughDuplicate)
            std::fprintf(stderr, "WriteGameContent: %s\n", gamecontent::DescribeMissingFindPath(path).c_str());
    }
    return checked;
}
}

int main(int argc, char** argv)
{
    const bool listResources = argc == 4 && std::strcmp(argv[3], "--list-resources") == 0;
    const char* gameFolder = argc == 4 && !listResources ? argv[3] : nullptr;
    // An empty folder name is no folder: the output's files would land in the current folder and
    // the data folder's at the file system's root.
    const auto isFolderName = [](const char* name) { return name[0] != '-' && name[0] != '\0'; };
    if ((argc != 3 && argc != 4) || !isFolderName(argv[1]) || !isFolderName(argv[2]) ||
        (gameFolder != nullptr && !isFolderName(gameFolder)))
    {
        std::fprintf(stderr, "usage: WriteGameContent <content-dir> <out-dir> [--list-resources | <game-dir>]\n");
        return 2;
    }
    // A build step lives under a second: the collector's started heap is not faulted in ahead of
    // use (a tenth of the writer's time), unless the environment asks for it.
    setenv(tavrec::gc::kFaultInHeapVariable, "0", 0);
    // Nothing here plays: the audio library gets no backend to try, so the placed audio manager's
    // start probes no sound server (their libraries loaded, a wait of milliseconds, error lines on
    // a machine without one) and the audio kit takes its silent output.
    setenv("ALSOFT_DRIVERS", "none", 0);
    // Freed blocks stay with the process for its next ones instead of going back to the system
    // and being faulted in again (the screens' texts and documents, each file's pending bytes): a
    // build step ends within a second, and the system takes all of it back then.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    InitEngineRuntimeOnce();
    InitializeEngine();
    // Levels and screens are written from live instances of their classes.
    StartScriptingRuntime(0, nullptr);
    std::vector<std::string> resources;
    std::string error;
    gamecontent::UiContent ui;
    // After the UI content: the data folder it holds names the content's objects.
    gamecontent::OutputFiles files;
    const bool written = gamecontent::StartUiScripting(error) &&
                         gamecontent::BuildGameContent(argv[1], files, error, &resources, {}, &ui) &&
                         (gameFolder == nullptr || CheckScreenFindPaths(ui, gameFolder, error)) &&
                         gamecontent::WriteOutputFiles(argv[2], files, error);
    if (!written)
        std::fprintf(stderr, "WriteGameContent: %s\n", error.c_str());
    else if (listResources)
        for (const std::string& path : resources)
            std::printf("%s\n", path.c_str());
    // Every file is closed and in its place, or was never started: nothing is left to write but
    // the standard streams. Destroying the tens of thousands of objects, the script runtime and
    // the engine one by one cost a tenth of the run and gave the OS nothing it does not take back
    // itself at exit.
    std::fflush(nullptr);
    std::_Exit(written ? 0 : 1);
}
