#pragma once
// The content sources the game's benchmarks write: every table the game reads with 200 rows each,
// the server settings and the game's own levels (Game/Content/Scenes) with the atlases and pictures
// their widgets name (without them the writer refuses the levels).

#include "tools/ContentWriter/Game/GameContent.h"

#include <filesystem>
#include <fstream>
#include <string>

inline bool WriteBenchContentSources(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder + "/Tables", error);
    std::filesystem::create_directories(folder + "/Server", error);
    for (const char* kind : {"Scenes", "Atlases", "Textures"})
    {
        std::filesystem::copy(std::string(OVRIN_GAME_CONTENT) + "/" + kind, folder + "/" + kind,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              error);
        if (error)
            return false;
    }
    for (const std::string& name : gamecontent::RequiredTableNames())
    {
        std::ofstream table(folder + "/Tables/" + name + ".csv", std::ios::binary);
        for (int row = 1; row <= 200; ++row)
            table << row << "," << name << "_" << row << ",英雄," << row * 10 << ",0.5,1|2|3,desc " << row << "\r\n";
    }
    std::ofstream(folder + "/Server/Server.json") << R"({"gameVersion": "1.0.0", "shippedVersion": 1, "serverVersion": 1})";
    return true;
}
