/*
 * Builds a game's output files in memory from its content folder, then writes them to disk.
 * BuildGameContent gathers the tables, the player's data folder and the model, picture and table
 * bundles, then makes version files and resource lists for two roots: the shipped copy and the
 * server's. Bundles are hashed and listed before their bytes move into the output map, and server
 * copies of shipped bundles are kept as path aliases rather than second buffers. The data folder
 * uses objects owned by the UI content, so it must be written and released before that content
 * goes.
 */
#include "tools/ContentWriter/Game/GameContent.h"

#include "Game/Data/ResourceKinds.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "tools/ContentWriter/AssetBundleWriter.h"
#include "tools/ContentWriter/PartialFileSink.h"
#include "tools/ContentWriter/Game/CharacterContent.h"
#include "tools/ContentWriter/Game/ContentJson.h"
#include "tools/ContentWriter/Game/GameDataFolder.h"
#include "tools/ContentWriter/Game/UiContent.h"
#include "tools/ContentWriter/Kit/KitObjects.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gamecontent
{
namespace
{
const char* const kConfigBundle = "config";
// Both roots are put straight before names like "Version.xml", with no separator added, so they
// must end with "/".
const std::string kShippedRoot = gamedata::kShippedBundleFolder;
// The server's platform folder for this player, as the version check asks for it.
const std::string kServerRoot = std::string("server/") + gamedata::kLocalBundleFolder;
// A shipped bundle's own version; the server's newer copies count up from it.
constexpr int64_t kShippedFileVersion = 1;

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF, which a plain char above 0x7f can give.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The length test comes first, since the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string XmlAttribute(const std::string& text)
{
    // An apostrophe needs no escape because the attributes written here are in double quotes. Each
    // source character is handled once, so "a&b" becomes "a&amp;b" and the new "&" is not escaped
    // again.
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The kind's folder as the list's Downpath names it, without the final "/".
std::string ListFolder(int kind)
{
    // The kind must have a folder: a null result cannot be made into a string. KindOfFolder, which
    // tries numbers that may have none, tests for null first.
    const std::string folder = gamedata::ResourceKindFolder(kind);
    return folder.substr(0, folder.size() - 1);
}

// A bundle the content ships: its list entry's fields and bytes.
struct Bundle
{
    int kind = 0;
    std::string folder; // the list's Downpath, without the final "/"
    std::string fileName;
    std::vector<uint8_t> bytes;
    // Stays empty until BuildOutputFiles has made all the bundles; it must be filled while bytes
    // still holds the data.
    std::string sha256;

    // This path is the bundle's identity: the same string, such as "Config/config.assetbundle", is
    // its key in Server.json, in the version map and, after a root, in the output files.
    std::string Path() const { return folder + "/" + fileName; }
};

using Tables = std::map<std::string, std::string>; // name -> text

// Every table of the content's "Tables" folder, each of a known name, every required one there.
bool ReadTables(const std::string& contentFolder, Tables& tables, std::string& error)
{
    const std::string folder = JoinPath(contentFolder, "Tables");
    std::set<std::string> entries;
    // The listing is collected into a sorted set, so which bad entry is reported first does not
    // depend on the file system's order.
    if (!IsDirectory(folder) || !CollectDirectoryEntries(folder, entries))
    {
        error = folder + ": the tables' folder cannot be read";
        return false;
    }
    const std::vector<std::string>& required = RequiredTableNames();
    const std::vector<std::string>& ignored = IgnoredTableNames();
    for (const std::string& entry : entries)
    {
        const std::string name = entry.substr(entry.find_last_of('/') + 1);
        if (name == "README")
            continue;
        // "Hero.csv" gives "Hero". For a name under four characters the subtraction wraps and
        // substr returns the whole name, which the ".csv" test below then refuses.
        const std::string stem = name.substr(0, name.size() - 4);
        if (!EndsWith(name, ".csv") ||
            (std::find(required.begin(), required.end(), stem) == required.end() &&
             std::find(ignored.begin(), ignored.end(), stem) == ignored.end()))
        {
            error = JoinPath(folder, name) + ": not a table the game reads (a table is \"<name>.csv\" of a known name)";
            return false;
        }
        std::string text;
        if (!ReadContentSource(JoinPath(folder, name), text, error))
            return false;
        // Ignored tables are stored too, so they also go into the config bundle and may be named
        // in Server.json. They differ from required ones just in that their absence is no fault.
        tables[stem] = std::move(text);
    }
    for (const std::string& name : required)
        if (tables.count(name) == 0)
        {
            error = JoinPath(folder, name + ".csv") + ": missing (every table the game reads must be there)";
            return false;
        }
    return true;
}

// The resource kind whose folder is the list's Downpath ("Config" is 9); -1 for none.
int KindOfFolder(const std::string& downpath)
{
    // Kind numbers may have gaps, so a null folder is passed over rather than ending the search. A
    // new kind numbered 64 or above would need a higher bound here.
    for (int kind = 0; kind < 64; ++kind)
        if (const char* folder = gamedata::ResourceKindFolder(kind); folder != nullptr && downpath + "/" == folder)
            return kind;
    return -1;
}

// The tables as text assets, in name order, in the bundle at path ("<kind folder>/<name>.assetbundle").
void BuildTextBundle(const std::string& path, const Tables& tables, Bundle& bundle)
{
    // "Config/config.assetbundle" splits into the folder "Config" and the file
    // "config.assetbundle"; without its extension that gives the directory name "config" and the
    // stream name "CAB-config". The path must contain a "/" and end with the extension, which
    // ReadTableBundles checks for paths from Server.json.
    const size_t slash = path.find_last_of('/');
    bundle.folder = path.substr(0, slash);
    bundle.fileName = path.substr(slash + 1);
    bundle.kind = KindOfFolder(bundle.folder);
    const std::string name = bundle.fileName.substr(0, bundle.fileName.size() - std::string(gamedata::kBundleExtension).size());
    std::vector<Object*> assets;
    bundlewriter::BundleDirectory directory;
    directory.name = name;
    int32_t index = 0;
    for (const auto& [table, text] : tables)
    {
        auto* asset = CreateObjectFromCode<TextAsset>();
        asset->SetName(table.c_str());
        asset->SetScriptText(text);
        assets.push_back(asset);
        const bundlewriter::FileReference reference{asset->GetInstanceID(), 0};
        directory.preloadTable.push_back(reference);
        // The index advances together with preloadTable, so each container entry points at its own
        // table's slot: the third table in name order gets 2. The lookup name is lower case while
        // the asset keeps the table's own spelling.
        directory.container.push_back({Lower(table), index++, 1, reference});
    }
    bundle.bytes = bundlewriter::WriteBundleStream("CAB-" + name, directory, assets);
    // The text assets exist just for this stream. They must live until WriteBundleStream has
    // returned, and nothing else owns them afterwards.
    for (Object* asset : assets)
        Object::DeleteObject(asset);
}

// The bundles of tables Server.json names, each its tables out of all of them.
void BuildTableBundles(const std::map<std::string, std::vector<std::string>>& named, const Tables& tables,
                       std::vector<Bundle>& bundles)
{
    for (const auto& [path, names] : named)
    {
        Tables held;
        // The names must already be known to exist, because at() throws for a missing one;
        // BuildOutputFiles checks them all before calling. A name listed twice takes one place in
        // the map, so the bundle holds that table once.
        for (const std::string& name : names)
            held[name] = tables.at(name);
        BuildTextBundle(path, held, bundles.emplace_back());
    }
}

bool ReadServerSettingsFile(const std::string& contentFolder, const std::vector<Bundle>& bundles,
                            ServerSettings& settings, std::string& error)
{
    const std::string file = JoinPath(contentFolder, "Server/Server.json");
    std::string text;
    if (!ReadContentSource(file, text, error))
        return false;
    // The bundles made so far are the ones Server.json may give a newer version, and whose paths
    // its own bundles may not take.
    std::vector<std::string> shipped;
    for (const Bundle& bundle : bundles)
        shipped.push_back(bundle.Path());
    return ReadServerSettings(file, text, shipped, settings, error);
}

// The player's data folder (levels, packaged resources, default resources), written in a scratch
// folder and taken into the output at the top of the data path.
// Every object of the UI content is placed with the first UI resource, so that what a prefab
// reaches (atlas, material, texture, shader, font) loads with it; the other resources are only
// listed (handing each the whole content again made placing quadratic).
bool AddUiResources(const std::string& contentFolder, GameDataFolder& folder, UiContent& ui, std::string& error)
{
    // The callback refers to the folder, so it is cleared right after the build, whether or not
    // that succeeded. The UI content may belong to the caller and outlive the folder.
    ui.scriptSource = [&folder](const std::string& className) {
        std::string unknown;
        return folder.Script(className, unknown);
    };
    const bool built = BuildUiContent(contentFolder, ui, error);
    ui.scriptSource = nullptr;
    if (!built)
        return false;
    // shaders and shaderNames run in parallel: the name at an index belongs to the shader at the
    // same index.
    for (size_t i = 0; i < ui.shaders.size(); ++i)
        folder.MapShader(*ui.shaders[i], ui.shaderNames[i].c_str());
    for (size_t i = 0; i < ui.resources.size(); ++i)
    {
        std::vector<Object*> objects{ui.resources[i].object};
        if (i == 0)
            objects.insert(objects.end(), ui.objects.begin(), ui.objects.end());
        folder.AddPackagedResource(ui.resources[i].path, objects);
    }
    return true;
}

// The packaged picture folders (as screens load them) whose pictures the texture loaders also look
// for as bundles of a kind (the shipped copy under that kind's folder, by the picture's name; the battle's
// scenery layers are asked for only so).
struct PictureBundleFolder
{
    const char* resourceFolder;
    int kind;
};
// The prefixes are compared with exact case, and none is the start of another, so a resource
// matches at most one row. The final "/" keeps "Texture/Hero/" from matching a longer folder name.
constexpr PictureBundleFolder kPictureBundleFolders[] = {
    {"Texture/Hero/", 1}, {"Texture/heroColor/", 2}, {"Texture/herobackground/", 3}, {"Texture/City/", 4},
    {"Texture/SceneMap/", 10}};

// One bundle per such picture, the texture its main asset: what a card, frame, background or city
// picture asked for by name and kind finds at the shipped root.
void AddPictureBundles(const UiContent& ui, std::vector<Bundle>& bundles)
{
    for (const UiResource& resource : ui.resources)
        for (const PictureBundleFolder& folder : kPictureBundleFolders)
        {
            // "Texture/City/abc" matches the fourth row and gives the name "abc" with kind 4,
            // while "Texture/City/x/abc" leaves "x/abc" and is skipped.
            const std::string prefix = folder.resourceFolder;
            if (resource.path.compare(0, prefix.size(), prefix) != 0 || resource.object == nullptr)
                continue;
            const std::string name = resource.path.substr(prefix.size());
            if (name.find('/') != std::string::npos)
                continue; // a bundle's name is its file's: the kind's folder holds no folders
            bundlewriter::BundleDirectory directory;
            directory.name = name;
            const bundlewriter::FileReference root{resource.object->GetInstanceID(), 0};
            directory.preloadTable.push_back(root);
            directory.container.push_back({Lower(name), 0, 1, root});
            // The texture is given twice: under its lower-case name for a lookup by name, and as
            // the main asset for a reader that asks for no name.
            directory.mainAsset = {"", 0, 1, root};
            Bundle& bundle = bundles.emplace_back();
            bundle.kind = folder.kind;
            bundle.folder = ListFolder(folder.kind);
            bundle.fileName = name + gamedata::kBundleExtension;
            // The texture is written into the bundle but not deleted here, unlike the text assets
            // of BuildTextBundle: it still belongs to the UI content and is also a resource of the
            // data folder.
            bundle.bytes = bundlewriter::WriteBundleStream("CAB-" + name, directory, {resource.object});
        }
}

// The UI content lives until the folder is written: its objects are the folder's resources.
// The hero models' and the pictures' bundles come with it: their objects are the folder's until it
// is written.
bool BuildDataFolder(const std::string& contentFolder, GameDataFolder& folder, std::vector<std::string>* resourcePaths,
                     const PackagedResourceWriter& addResources, UiContent& ui, std::vector<Bundle>& bundles,
                     std::string& error)
{
    std::vector<HeroModelBundle> models;
    // The UI content first, so that the levels' fields may name its atlases, font and pictures.
    if (!AddUiResources(contentFolder, folder, ui, error))
        return false;
    // An index of the UI objects by resource path, without ownership; ui must stay alive while it
    // is used. If two resources shared a path, the later one would win.
    std::map<std::string, Object*> uiResources;
    for (const UiResource& resource : ui.resources)
        uiResources[resource.path] = resource.object;
    const auto font = uiResources.find(kUiFontResourcePath);
    std::map<std::string, GameObject*> screenPrefabs;
    // A screen gets in here when its resource exists and is a GameObject; the others are left out
    // without an error.
    for (const ScreenSource& screen : ui.screens)
        if (const auto found = uiResources.find(screen.resourcePath); found != uiResources.end())
            if (auto* root = ObjectCast<GameObject>(found->second))
                screenPrefabs[screen.resourcePath] = root;
    // The scope points at local maps and at the UI content, so it serves for the ReadLevels call
    // below and must not be kept beyond this function.
    UiReferenceScope levelScope{nullptr, &ui.atlasObjects, font != uiResources.end() ? font->second : nullptr,
                                &uiResources, &uiResources};
    levelScope.prefabs = &screenPrefabs;
    // The short circuit sets the order: levels, then characters, then the caller's own resources,
    // each step running only if the one before succeeded. An empty addResources is skipped. All of
    // them must add to the folder before Finish is called.
    if (!folder.ReadLevels(contentFolder, error, &levelScope) ||
        !AddCharacterResources(contentFolder, ui.shaders.empty() ? nullptr : ui.shaders[kitcontent::kKitColouredShader],
                               folder, models, error) ||
        (addResources && !addResources(folder, error)))
        return false;
    for (HeroModelBundle& model : models)
    {
        // The new element is filled in place. The model's bytes are moved out, since models is not
        // used after this loop.
        Bundle& bundle = bundles.emplace_back();
        bundle.kind = gamedata::kResourceKindHeroModel;
        bundle.folder = ListFolder(bundle.kind);
        bundle.fileName = model.name + gamedata::kBundleExtension;
        bundle.bytes = std::move(model.bytes);
    }
    AddPictureBundles(ui, bundles);
    // Its files are built when written, by WriteOutputFiles.
    if (!folder.Finish())
    {
        error = "the data folder could not be written (no built-in font)";
        return false;
    }
    // Taken after Finish, so the list includes what the caller's addResources put in. A null
    // pointer means the caller does not want it.
    if (resourcePaths != nullptr)
        *resourcePaths = folder.PackagedResourcePaths();
    return true;
}

std::string VersionFile(const ServerSettings& settings, int64_t number)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Version>\n  <Game Version=\"" + XmlAttribute(settings.gameVersion) +
           "\" Num=\"" + std::to_string(number) + "\" Gamepath=\"\" />\n</Version>\n";
}

// The resource list: one "File" per bundle with the version check's four attributes and the
// file's size and SHA-256.
std::string ResourceList(const std::vector<const Bundle*>& bundles, const std::map<std::string, int64_t>& versions)
{
    std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VersionNum>\n";
    for (const Bundle* listed : bundles)
    {
        const Bundle& bundle = *listed;
        // A bundle missing from the map is listed with version 1. The shipped list passes an empty
        // map, so all its entries get 1; the server's list passes the numbers from
        // "newerOnServer".
        const auto found = versions.find(bundle.Path());
        const int64_t version = found != versions.end() ? found->second : kShippedFileVersion;
        list += "  <File TypeResource=\"" + std::to_string(bundle.kind) + "\" ResName=\"" + XmlAttribute(bundle.fileName) +
                "\" Downpath=\"" + XmlAttribute(bundle.folder) + "\" VerNum=\"" + std::to_string(version) + "\" Size=\"" +
                std::to_string(bundle.bytes.size()) + "\" SHA256=\"" + bundle.sha256 + "\" />\n";
    }
    return list + "</VersionNum>\n";
}
}

const std::vector<std::string>& RequiredTableNames()
{
    // These are file names without ".csv", matched with exact case. Adding a name makes its file
    // compulsory in the content folder; removing one makes an existing file a fault unless the
    // name moves to the ignored list.
    static const std::vector<std::string> names = {
        "Msgtip", "Jewel", "Baowu", "Material", "Debris", "Consume", "VirtualItem", "HeroSoul", "Equipt",
        "FB_Chapter", "FB_Section", "MonsterTeam", "Monster", "ExpLv", "Leader", "ShopData", "HeroPto", "Hero",
        "Formation", "EquiptStreng", "Quality", "HeroSkill", "HeroBuff", "HeroAwakeItem", "ShopFresh",
        "FB_NormalReward", "FB_EliteReward", "BoxRewards", "GiftBagReward", "ArenaReward", "BossReward", "RuneSkill",
        "TxtEff", "HerosRoadRewards", "ChallengeFbReward", "CompoundReward", "Vip", "ConsumeTime", "SignIn",
        "Dialogue", "Refine_Open", "Refine_Consume", "Refine_Value", "ArenaRankReward", "HeroSuit", "AwakeSuit",
        "City", "RuneAI", "HonorLv", "CityMap", "SceneMap", "LocalData", "Task", "MainTaskData", "WeekTask",
        "HOFGlory", "Gift", "Giftlist", "ChallengeFB", "BossData", "HerosRoad", "BossRewards", "HeadIcon",
        "GuideTask", "AchievementData", "TeamSlotOpenLv", "OpenLv", "OpenRune", "Resolve", "GuideDialouge",
        "LevelUpRewards", "CheckInRewards", "LuckyRoller", "ItemsGuide", "Wanted", "DailyQuiz", "Liveness",
        "LivenessReward", "OnlineReward", "DailyQuizReward", "LoadingTips", "ItemSystemGuide", "MonCheckInRewards",
        "MonCheckInChange", "TheWarDatalianmeng", "HeroDatalianmeng", "Dialougelianmeng", "DungeoHero", "Notice",
        "Checkerboard", "CheckerboardAngle", "OpenActivities", "ConsumeRank", "LimitedLvUp", "Cornucopia",
        "GoldRoller", "GrowUp", "CtsConsume", "CtsConsumeReward", "NoShowString",
    };
    return names;
}

const std::vector<std::string>& IgnoredTableNames()
{
    // A file with one of these names is accepted but may be absent. Without its entry here,
    // ReadTables would refuse the whole content folder because of that file.
    static const std::vector<std::string> names = {"GiftBagLink", "GiftBagItem", "Wing", "Mount", "FB_RewardLink",
                                                   "FB_RewardItem", "Skills", "Head", "ShopType", "HeroAwakeProperty"};
    return names;
}

std::string Sha256Hex(const std::vector<uint8_t>& bytes)
{
    // The buffer fits the library's largest digest, and length says how much was used. SHA-256
    // fills 32 bytes, which become 64 lower-case hex digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    // Two hex digits and the terminating null that snprintf writes.
    char pair[3];
    for (unsigned int i = 0; i < length; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

namespace
{
// A map of bundle paths to table names ("tableBundles", "newOnServer"): each path a kind's folder
// and one "<name>.assetbundle" (no other folder, no "..") taken by no other bundle, each name a
// non-empty string, at least one.
bool ReadTableBundles(JsonFields& fields, const std::string& field, std::vector<std::string>& taken,
                      std::map<std::string, std::vector<std::string>>& bundles, const std::string& file, std::string& error)
{
    // An absent field arrives as an empty object, so the loop does nothing and the map stays
    // empty. Null means the read failed and the error is already set.
    const nlohmann::json* named = fields.Object(field, false);
    if (named == nullptr)
        return false;
    JsonFields entries(file, fields.PathOf(field), *named, error);
    for (auto it = named->begin(); it != named->end(); ++it)
    {
        const std::string& path = it.key();
        // "Config/extra.assetbundle" passes. "extra.assetbundle" fails for having no folder,
        // "Config/.assetbundle" for having no name, and "Config/sub/extra.assetbundle" unless
        // "Config/sub/" is itself a kind's folder. The path later becomes part of an output file
        // name, so this form keeps it inside its root.
        const size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
        if (slash == std::string::npos || KindOfFolder(path.substr(0, slash)) < 0 || !EndsWith(name, gamedata::kBundleExtension) ||
            name.size() == std::string(gamedata::kBundleExtension).size() || name.find("..") != std::string::npos)
            return entries.Fail(path, "a bundle is \"<kind folder>/<name>.assetbundle\"");
        // Keys within one object are distinct already, so this catches a clash with the paths the
        // caller put in taken, including those an earlier call added.
        if (std::find(taken.begin(), taken.end(), path) != taken.end())
            return entries.Fail(path, "another bundle has this path");
        // Reading through entries also marks the path as asked for, which the final Finish relies
        // on.
        const nlohmann::json* tables = entries.Array(path, true);
        if (tables == nullptr)
            return false;
        if (tables->empty())
            return entries.Fail(path, "a bundle holds at least one table");
        std::vector<std::string>& names = bundles[path];
        for (const nlohmann::json& table : *tables)
        {
            if (!table.is_string() || table.get<std::string>().empty())
                return entries.Fail(path, "each table is named by a non-empty string");
            names.push_back(table.get<std::string>());
        }
        taken.push_back(path);
    }
    return entries.Finish();
}
}

bool ReadServerSettings(const std::string& file, const std::string& text, const std::vector<std::string>& shippedPaths,
                        ServerSettings& settings, std::string& error)
{
    settings = ServerSettings{};
    nlohmann::json document;
    if (!ParseJson(file, text, document, error))
        return false;
    JsonFields fields(file, "", document, error);
    const nlohmann::json* newer = nullptr;
    // A copy, because the paths of "tableBundles" are added to it: those bundles ship as well, so
    // they count as shipped for the checks further down.
    std::vector<std::string> shipped = shippedPaths;
    // The order matters: shippedVersion must be stored before it is passed as the lower bound of
    // serverVersion. With shippedVersion 5, a serverVersion of 5 is accepted and 4 is refused.
    if (!fields.Text("gameVersion", settings.gameVersion, true) ||
        !fields.Integer("shippedVersion", settings.shippedVersion, true, 1, INT32_MAX) ||
        !fields.Integer("serverVersion", settings.serverVersion, true, settings.shippedVersion, INT32_MAX) ||
        !ReadTableBundles(fields, "tableBundles", shipped, settings.tableBundles, file, error))
        return false;
    // A second copy, so that the paths of "newOnServer" cannot clash with shipped ones yet stay
    // out of shipped. They would otherwise be accepted in "newerOnServer" below.
    std::vector<std::string> taken = shipped;
    if (!ReadTableBundles(fields, "newOnServer", taken, settings.newOnServer, file, error) ||
        (newer = fields.Object("newerOnServer", false)) == nullptr || !fields.Finish())
        return false;
    // It goes into the version files' XML, where control characters have no place.
    if (std::any_of(settings.gameVersion.begin(), settings.gameVersion.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return fields.Fail("gameVersion", "control characters are not allowed");
    JsonFields entries(file, fields.PathOf("newerOnServer"), *newer, error);
    for (auto it = newer->begin(); it != newer->end(); ++it)
    {
        const std::string& path = it.key();
        if (std::find(shipped.begin(), shipped.end(), path) == shipped.end())
            return entries.Fail(path, "not a bundle the content ships");
        int64_t version = 0;
        // The lowest number allowed is 2, one above the version in the shipped list, so a bundle
        // named here differs from its shipped entry.
        if (!entries.Integer(path, version, true, kShippedFileVersion + 1, INT32_MAX))
            return false;
        settings.newer[path] = version;
    }
    return entries.Finish();
}

OutputFiles::OutputFiles() = default;

// The folder before the UI content whose objects it holds.
OutputFiles::~OutputFiles()
{
    Clear();
}

// The data folder goes before ownUi, whose objects it refers to. UI content passed in by the
// caller is not touched here, so the caller must keep it alive until the folder is written or
// cleared.
void OutputFiles::Clear()
{
    bytes.clear();
    copies.clear();
    dataFolder.reset();
    ownUi.reset();
}

const std::vector<uint8_t>* OutputFiles::Find(const std::string& path) const
{
    // An alias is followed once: a server path leads to the shipped path whose bytes it shares,
    // and any other path is looked up as it is. The result is null when nothing is stored, and the
    // pointer lasts only as long as the entry in bytes.
    const auto copy = copies.find(path);
    const auto found = bytes.find(copy != copies.end() ? copy->second : path);
    return found != bytes.end() ? &found->second : nullptr;
}

namespace
{
bool BuildOutputFiles(const std::string& contentFolder, OutputFiles& files, std::string& error,
                      std::vector<std::string>* resourcePaths, const PackagedResourceWriter& addResources, UiContent* ui)
{
    Tables tables;
    if (!ReadTables(contentFolder, tables, error))
        return false;
    std::vector<Bundle> bundles;
    const std::string configPath =
        std::string(gamedata::ResourceKindFolder(gamedata::kResourceKindConfig)) + kConfigBundle + gamedata::kBundleExtension;
    BuildTextBundle(configPath, tables, bundles.emplace_back());
    // Without content from the caller, one is made and kept in files, because the data folder goes
    // on using its objects after this function returns.
    if (ui == nullptr)
        ui = (files.ownUi = std::make_unique<UiContent>()).get();
    files.dataFolder = std::make_unique<GameDataFolder>();
    if (!BuildDataFolder(contentFolder, *files.dataFolder, resourcePaths, addResources, *ui, bundles, error))
        return false;
    // Read after the data folder is built, because the shipped paths it checks against include the
    // hero model and picture bundles made there.
    ServerSettings settings;
    if (!ReadServerSettingsFile(contentFolder, bundles, settings, error))
        return false;
    // ReadServerSettings checks the form of the names but does not know the tables; this check is
    // what lets BuildTableBundles look them up with at().
    for (const auto* named : {&settings.tableBundles, &settings.newOnServer})
        for (const auto& [path, names] : *named)
            for (const std::string& name : names)
                if (tables.count(name) == 0)
                {
                    error = JoinPath(contentFolder, "Server/Server.json") + ": " + path + ": " + name + " is not a table of the content";
                    return false;
                }
    std::vector<Bundle> added;
    BuildTableBundles(settings.tableBundles, tables, bundles);
    BuildTableBundles(settings.newOnServer, tables, added);
    // Each bundle's hash once, when every bundle is made.
    for (std::vector<Bundle>* made : {&bundles, &added})
        for (Bundle& bundle : *made)
            bundle.sha256 = Sha256Hex(bundle.bytes);
    // These lists point into the two vectors, so neither may grow from here on: a reallocation
    // would leave the pointers dangling.
    std::vector<const Bundle*> shipped, served;
    for (const Bundle& bundle : bundles)
        shipped.push_back(&bundle);
    served = shipped;
    for (const Bundle& bundle : added)
        served.push_back(&bundle);
    std::map<std::string, std::vector<uint8_t>>& bytes = files.bytes;
    bytes[kShippedRoot + "Version.xml"] = Bytes(VersionFile(settings, settings.shippedVersion));
    bytes[kShippedRoot + "ResourceXML.xml"] = Bytes(ResourceList(shipped, {}));
    bytes[kServerRoot + "Version.xml"] = Bytes(VersionFile(settings, settings.serverVersion));
    bytes[kServerRoot + "ResourceXML.xml"] = Bytes(ResourceList(served, settings.newer));
    // The bytes go to their files once the lists have their sizes; the server's copy names them.
    for (Bundle& bundle : bundles)
    {
        // The moves come after both resource lists, which read each bundle's size from these
        // bytes. The path is built from folder and fileName, so it still holds after the move.
        bytes[kShippedRoot + bundle.Path()] = std::move(bundle.bytes);
        files.copies[kServerRoot + bundle.Path()] = kShippedRoot + bundle.Path();
    }
    // These bundles exist under the server root alone, so they need no alias and do not appear in
    // the shipped list.
    for (Bundle& bundle : added)
        bytes[kServerRoot + bundle.Path()] = std::move(bundle.bytes);
    return true;
}
}

bool BuildGameContent(const std::string& contentFolder, OutputFiles& files, std::string& error,
                      std::vector<std::string>* resourcePaths, const PackagedResourceWriter& addResources, UiContent* ui)
{
    // Whatever an earlier build left in files is dropped first, so its paths cannot mix with the
    // new ones.
    files.Clear();
    // A fault drops at once what was made, the folder's objects with it.
    if (BuildOutputFiles(contentFolder, files, error, resourcePaths, addResources, ui))
        return true;
    files.Clear();
    return false;
}

bool WriteOutputFiles(const std::string& outFolder, OutputFiles& files, std::string& error)
{
    if (outFolder.empty())
    {
        error = "no output folder given";
        return false;
    }
    if (files.dataFolder != nullptr)
    {
        // The folder is written once and then released, before the UI content and even on failure.
        // A later call with the same files would write just the byte entries.
        const bool written = files.dataFolder->Write(outFolder, error);
        files.dataFolder.reset();
        files.ownUi.reset();
        if (!written)
            return false;
    }
    std::vector<std::string> paths;
    for (const auto& entry : files.bytes)
        paths.push_back(entry.first);
    // Aliases become real files here: the server's copy of a shipped bundle is written out in full
    // from the shared bytes.
    for (const auto& entry : files.copies)
        paths.push_back(entry.first);
    for (const std::string& path : paths)
    {
        const std::string target = JoinPath(outFolder, path);
        // Find cannot give null here, because BuildOutputFiles adds each alias together with the
        // entry it points to. Code that adds aliases elsewhere must keep to that.
        const std::vector<uint8_t>& bytes = *files.Find(path);
        // The first failure ends the loop; files written before it stay in the output folder.
        if (!WriteFileInPlace(target, bytes.data(), bytes.size()))
        {
            error = target + ": cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}
}
