#pragma once
// Source folders for the content writer's tests: every table the game reads (a few rows each), the
// server settings and the game's own levels (Game/Content/Scenes) with the atlases and pictures they
// name and the screens they copy, with one file's text changed where a test asks.

#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/Game/GameContent.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace gamecontenttest
{
inline const char* const kServer = R"({"gameVersion": "1.0.0", "shippedVersion": 1, "serverVersion": 3,
 "newerOnServer": {"Config/config.assetbundle": 3}})";

// A table's text: a few rows in the tables' comma form, with text the bundle must keep as it is
// (a UTF-8 name, CR LF line ends, a final line without an end).
inline std::string TableText(const std::string& name)
{
    return "1," + name + ",英雄,0.5\r\n2," + name + "_b,,7\r\n3,last";
}

inline void WriteSources(const ovrintest::TemporaryFolder& folder, const std::string& server = kServer)
{
    CreateDirectoryRecursive(folder.File("Tables"));
    CreateDirectoryRecursive(folder.File("Server"));
    CreateDirectoryRecursive(folder.File("Scenes"));
    std::set<std::string> levels;
    CollectDirectoryEntries(std::string(OVRIN_GAME_CONTENT) + "/Scenes", levels);
    // The screens a level's objects copy ({"name": …, "prefab": "<resource>"}) or its fields name
    // ({"prefab": "<resource>"}), and no others: each costs a build.
    std::set<std::string> copied;
    const auto collectNamed = [&copied](const nlohmann::json& value, const auto& self) -> void {
        if (value.is_object() && value.size() == 1 && value.contains("prefab") && value["prefab"].is_string())
            copied.insert(value["prefab"].get<std::string>());
        else if (value.is_object() || value.is_array())
            for (const nlohmann::json& inner : value)
                self(inner, self);
    };
    const auto collectCopies = [&copied, &collectNamed](const nlohmann::json& objects, const auto& self) -> void {
        for (const nlohmann::json& object : objects.is_array() ? objects : nlohmann::json::array())
            if (object.is_object())
            {
                if (object.contains("prefab") && object["prefab"].is_string())
                    copied.insert(object["prefab"].get<std::string>());
                for (const nlohmann::json& script : object.value("scripts", nlohmann::json::array()))
                    if (script.is_object() && script.contains("fields") && script["fields"].is_object())
                        for (const nlohmann::json& field : script["fields"])
                            collectNamed(field, collectNamed);
                if (object.contains("children"))
                    self(object["children"], self);
            }
    };
    for (const std::string& level : levels)
    {
        std::string text;
        ReadFileToString(&text, level);
        WriteStringToFile(text, folder.File("Scenes/" + level.substr(level.find_last_of('/') + 1)));
        const nlohmann::json source = nlohmann::json::parse(text, nullptr, false);
        if (source.is_object() && source.contains("objects"))
            collectCopies(source["objects"], collectCopies);
    }
    std::set<std::string> screens;
    CollectDirectoryEntries(std::string(OVRIN_GAME_CONTENT) + "/UI", screens);
    CreateDirectoryRecursive(folder.File("UI"));
    for (const std::string& screen : screens)
    {
        std::string text;
        if (screen.size() < 5 || screen.compare(screen.size() - 5, 5, ".json") != 0 || !ReadFileToString(&text, screen))
            continue;
        const nlohmann::json source = nlohmann::json::parse(text, nullptr, false);
        if (source.is_object() && source.contains("resource") && source["resource"].is_string() &&
            copied.count(source["resource"].get<std::string>()) != 0)
            WriteStringToFile(text, folder.File("UI/" + screen.substr(screen.find_last_of('/') + 1)));
    }
    // The atlases and pictures the levels' widgets name (the loading screen's bar and background).
    for (const char* kind : {"Atlases", "Textures"})
    {
        std::set<std::string> files;
        CollectDirectoryEntries(std::string(OVRIN_GAME_CONTENT) + "/" + kind, files);
        CreateDirectoryRecursive(folder.File(kind));
        for (const std::string& file : files)
        {
            std::string text;
            ReadFileToString(&text, file);
            WriteStringToFile(text, folder.File(std::string(kind) + "/" + file.substr(file.find_last_of('/') + 1)));
        }
    }
    for (const std::string& name : gamecontent::RequiredTableNames())
        WriteStringToFile(TableText(name), folder.File("Tables/" + name + ".csv"));
    WriteStringToFile("the tables' notes\n", folder.File("Tables/README"));
    WriteStringToFile(server, folder.File("Server/Server.json"));
}

// Replaces the first "from" in the source file with "to"; false when the file lacks it.
inline bool EditSource(const ovrintest::TemporaryFolder& folder, const std::string& file, const std::string& from,
                       const std::string& to)
{
    std::string text;
    if (!ReadFileToString(&text, folder.File(file)))
        return false;
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    WriteStringToFile(text, folder.File(file));
    return true;
}
}
