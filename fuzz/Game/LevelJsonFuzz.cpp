// A level source from arbitrary bytes, read by the content writer as the only level of its list
// (script components bound to live instances of the game's and the UI kit's scripts), beside a
// small UI content whose one screen prefab "UIPrefabs/Card" a level's object may copy: the reader
// accepts or refuses without a crash, and a refusal names the level's file.

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "tools/ContentWriter/Game/GameDataFolder.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// Built once: a card with a closing child whose references lead to the card and to a sibling.
struct CardContent
{
    gamecontent::UiContent content;
    std::map<std::string, GameObject*> prefabs;
    gamecontent::UiReferenceScope scope;
};

CardContent& Card()
{
    static CardContent s_Card;
    return s_Card;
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
    std::string error;
    gamecontent::UiSourceTexts sources;
    sources.screens = {{"UI/Card.json", R"({"resource": "UIPrefabs/Card", "root": {"name": "Card",
        "components": [{"class": "UIButton", "fields": {"tweenTarget": {"path": "close"}}}],
        "children": [{"name": "close", "components": [{"class": "UIActivateOnClick", "fields": {"target": {"path": ""}}},
                                                      {"class": "BoxCollider"}]},
                     {"name": "label", "children": [{"name": "close"}]}]}})"}};
    CardContent& card = Card();
    if (!gamecontent::StartUiScripting(error) || !gamecontent::BuildUiContentFromTexts(sources, card.content, error))
        std::abort();
    for (const gamecontent::UiResource& resource : card.content.resources)
        if (resource.path == "UIPrefabs/Card")
            card.prefabs[resource.path] = ObjectCast<GameObject>(resource.object);
    card.scope.prefabs = &card.prefabs;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string level = ContentFolder() + "/Scenes/Logo.json";
    if (!WriteStringToFile(std::string(reinterpret_cast<const char*>(data), size), level))
        return 0;
    gamecontent::GameDataFolder folder;
    std::string error;
    if (!folder.ReadLevels(ContentFolder(), error, &Card().scope) && error.rfind(level + ": ", 0) != 0)
        std::abort();
    return 0;
}
