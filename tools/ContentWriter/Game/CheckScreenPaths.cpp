// CheckScreenPaths <content-dir> <game-dir>: reads every screen of <content-dir>/UI and the game's
// code under <game-dir>, and prints per screen each literal Find path of the classes it names that
// its layout lacks (or reaches through two children of one name). Exit 0 when none is missing,
// 1 when some are, 2 on a source error.

#include "tools/ContentWriter/Game/ContentJson.h"
#include "tools/ContentWriter/Game/UiSources.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-')
    {
        std::fprintf(stderr, "usage: CheckScreenPaths <content-dir> <game-dir>\n");
        return 2;
    }
    std::set<std::string> files;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(argv[1]) / "UI", failed))
        if (entry.path().extension() == ".json")
            files.insert(entry.path().string());
    std::vector<gamecontent::ScreenSource> screens;
    for (const std::string& file : files)
    {
        std::string text, error;
        if (!gamecontent::ReadContentSource(file, text, error))
        {
            std::fprintf(stderr, "CheckScreenPaths: %s\n", error.c_str());
            return 2;
        }
        screens.emplace_back();
        if (!gamecontent::ReadScreenSource(file, text, screens.back(), error))
        {
            std::fprintf(stderr, "CheckScreenPaths: %s\n", error.c_str());
            return 2;
        }
    }
    const std::vector<gamecontent::MissingFindPath> missing = gamecontent::CheckFindPaths(screens, argv[2]);
    for (const gamecontent::MissingFindPath& path : missing)
        std::printf("%s\n", gamecontent::DescribeMissingFindPath(path).c_str());
    return missing.empty() ? 0 : 1;
}
