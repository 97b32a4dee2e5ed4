// A screen prefab from arbitrary bytes through the whole builder (classes looked up, components
// made, fields set by name on live instances, references resolved) against a small atlas, a
// picture and a sound: the build succeeds or refuses with an error naming the screen's file;
// nothing crashes and no exception escapes. The objects of every build are destroyed again.

#include "tools/ContentWriter/Game/UiContent.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = [] {
        std::string error;
        if (!gamecontent::StartUiContentProcess(error))
            std::abort();
        return true;
    }();
    (void)s_Started;
    gamecontent::UiSourceTexts sources;
    sources.atlases = {{"Atlases/Flat.json", R"({"sprites": [{"name": "red", "width": 8, "height": 8}]})"}};
    sources.textures = {{"Textures/List.json", R"({"textures": [{"path": "Texture/Hero/a", "width": 8, "height": 8}]})"}};
    sources.sounds = {{"Sounds/List.json", R"({"sounds": [{"path": "Sound/a", "frequency": 440, "seconds": 0.01, "amplitude": 0.5}]})"}};
    sources.screens = {{"UI/Screen.json", std::string(reinterpret_cast<const char*>(data), size)}};
    gamecontent::UiContent content;
    std::string error;
    if (!gamecontent::BuildUiContentFromTexts(sources, content, error) && error.rfind("UI/Screen.json: ", 0) != 0)
        std::abort();
    return 0;
}
