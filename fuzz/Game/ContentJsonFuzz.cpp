// The content writer's JSON front from arbitrary bytes, read as the resource server's settings, a
// screen's prefab, an atlas, a picture list and a sound list: each reader accepts or refuses
// without a crash; a refusal names the file, and an accepted text holds what the writer relies on
// (versions in order, newer bundles among the shipped ones and above their version, a version text
// without control characters; game object names without "/", tags of the screens' own, clean
// resource paths, sprite names once each, sizes in range).

#include "tools/ContentWriter/Game/GameContent.h"
#include "tools/ContentWriter/Game/UiSources.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void Require(bool holds)
{
    if (!holds)
        std::abort();
}

// A refusal names the file; an acceptance leaves no error.
bool Read(bool accepted, const std::string& error, const char* file)
{
    Require(accepted ? error.empty() : error.rfind(std::string(file) + ": ", 0) == 0);
    return accepted;
}

void CheckNode(const gamecontent::ScreenNode& node)
{
    Require(!node.name.empty() && node.name.find('/') == std::string::npos && node.layer >= 0 && node.layer <= 31);
    // A tag is none or one of the screens' own.
    Require(node.tag == 0 || (node.tag >= gamecontent::kFirstScreenTag &&
                              node.tag < gamecontent::kFirstScreenTag + std::size(gamecontent::kScreenTags)));
    for (const gamecontent::ComponentSource& component : node.components)
        Require(component.fields.is_object());
    for (const gamecontent::ScreenNode& child : node.children)
        CheckNode(child);
}

void ReadUiSources(const std::string& text)
{
    std::string error;
    gamecontent::ScreenSource screen;
    if (Read(gamecontent::ReadScreenSource("Screen.json", text, screen, error), error, "Screen.json"))
    {
        Require(gamecontent::IsCleanResourcePath(screen.resourcePath));
        CheckNode(screen.root);
    }
    error.clear();
    gamecontent::AtlasSource atlas;
    if (Read(gamecontent::ReadAtlasSource("Atlases/Flat.json", text, atlas, error), error, "Atlases/Flat.json"))
        for (size_t i = 0; i < atlas.sprites.size(); ++i)
        {
            Require(atlas.sprites[i].width >= 1 && atlas.sprites[i].width <= 4096 && atlas.sprites[i].height >= 1 &&
                    atlas.sprites[i].height <= 4096);
            for (size_t k = 0; k < i; ++k)
                Require(atlas.sprites[k].name != atlas.sprites[i].name);
        }
    error.clear();
    std::vector<gamecontent::TextureSource> textures;
    if (Read(gamecontent::ReadTextureList("Textures.json", text, textures, error), error, "Textures.json"))
        for (const gamecontent::TextureSource& texture : textures)
            Require(gamecontent::IsCleanResourcePath(texture.resourcePath));
    error.clear();
    std::vector<gamecontent::SoundSource> sounds;
    if (Read(gamecontent::ReadSoundList("Sounds.json", text, sounds, error), error, "Sounds.json"))
        for (const gamecontent::SoundSource& sound : sounds)
            Require(gamecontent::IsCleanResourcePath(sound.resourcePath) && sound.seconds > 0 && sound.seconds <= 10);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadUiSources(text);
    const std::vector<std::string> shipped = {"Config/config.assetbundle", "Texture/Hero/hero_nvjing_09.assetbundle"};
    gamecontent::ServerSettings settings;
    std::string error;
    if (!gamecontent::ReadServerSettings("Server.json", text, shipped, settings, error))
    {
        if (error.rfind("Server.json: ", 0) != 0)
            std::abort();
        return 0;
    }
    if (!error.empty() || settings.shippedVersion < 1 || settings.serverVersion < settings.shippedVersion)
        std::abort();
    // The bundles of tables: shipped ones beside the given, server-only ones apart from both, each
    // of at least one named table; the newer copies are of shipped bundles only.
    std::vector<std::string> ships = shipped;
    for (const auto& [path, tables] : settings.tableBundles)
    {
        if (std::find(ships.begin(), ships.end(), path) != ships.end() || tables.empty())
            std::abort();
        ships.push_back(path);
    }
    for (const auto& [path, tables] : settings.newOnServer)
        if (std::find(ships.begin(), ships.end(), path) != ships.end() || tables.empty() || path.find("..") != std::string::npos)
            std::abort();
    for (const auto* named : {&settings.tableBundles, &settings.newOnServer})
        for (const auto& [path, tables] : *named)
            for (const std::string& table : tables)
                if (table.empty())
                    std::abort();
    for (const auto& [path, version] : settings.newer)
        if (std::find(ships.begin(), ships.end(), path) == ships.end() || version < 2)
            std::abort();
    for (unsigned char c : settings.gameVersion)
        if (c < 0x20 || c == 0x7f)
            std::abort();
    return 0;
}
