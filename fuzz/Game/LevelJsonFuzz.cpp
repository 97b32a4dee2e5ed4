// A level source from arbitrary bytes, read by the content writer as the only level of its list
// (script components bound to live instances of the game's and the UI kit's scripts): the reader
// accepts or refuses without a crash, and a refusal names the level's file.

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "tools/ContentWriter/Game/GameDataFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" const char* __lsan_default_suppressions()
{
    return fuzzengine::kScriptingLeakSuppressions;
}

namespace
{
std::string& ContentFolder()
{
    static std::string s_Folder;
    return s_Folder;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetPrintfHook(DiscardConsoleOutput);
    InitEngineRuntimeOnce();
    InitializeEngine();
    StartScriptingRuntime();
    ContentFolder() = (std::filesystem::temp_directory_path() / ("ovrin-level-fuzz-" + std::to_string(getpid()))).string();
    CreateDirectoryRecursive(ContentFolder() + "/Scenes");
    WriteStringToFile(R"({"levels": ["Logo"]})", ContentFolder() + "/Scenes/Levels.json");
    std::atexit([] { DeletePathRecursive(ContentFolder()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string level = ContentFolder() + "/Scenes/Logo.json";
    if (!WriteStringToFile(std::string(reinterpret_cast<const char*>(data), size), level))
        return 0;
    gamecontent::GameDataFolder folder;
    std::string error;
    if (!folder.ReadLevels(ContentFolder(), error) && error.rfind(level + ": ", 0) != 0)
        std::abort();
    return 0;
}
