// WriteGameContent over small source folders: what it writes and lists, that it writes the same
// bytes again, that a faulty source is an error naming its file and path with nothing written, and
// that the configuration bundle opened by the engine gives back each table's text byte for byte.

#include "Game/Data/ResourceKinds.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Game/Content/ContentSources.h"
#include "tests/Game/Content/ProgramRun.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/Game/GameContent.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

using gamecontenttest::kServer;
using gamecontenttest::TableText;
using gamecontenttest::WriteSources;
using ovrintest::TemporaryFolder;

namespace
{
using WriterRun = contenttest::ProgramRun;

// The program itself, its error output captured.
WriterRun WriteContent(const std::string& sources, const std::string& out)
{
    return contenttest::RunProgram(std::string(OVRIN_WRITE_GAME_CONTENT) + " '" + sources + "' '" + out + "'");
}

std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::set<std::string> entries;
    CollectDirectoryEntries(folder, entries, true);
    std::map<std::string, std::string> files;
    for (const std::string& entry : entries)
        if (IsRegularFile(entry))
        {
            std::string bytes;
            ReadFileToString(&bytes, entry);
            files[entry.substr(folder.size() + 1)] = bytes;
        }
    return files;
}

struct ListEntry
{
    std::string attributes; // TypeResource, ResName, Downpath, VerNum as written
    std::string path;
    size_t size = 0;
    std::string sha256;
};

std::vector<ListEntry> ReadList(const std::string& text)
{
    const std::regex file(R"re(<File TypeResource="(\d+)" ResName="([^"]*)" Downpath="([^"]*)" VerNum="(\d+)" Size="(\d+)" SHA256="([0-9a-f]{64})" />)re");
    std::vector<ListEntry> entries;
    for (std::sregex_iterator it(text.begin(), text.end(), file), end; it != end; ++it)
    {
        const std::smatch& m = *it;
        entries.push_back({m[1].str() + "|" + m[2].str() + "|" + m[3].str() + "|" + m[4].str(), m[3].str() + "/" + m[2].str(),
                           std::stoul(m[5].str()), m[6].str()});
    }
    return entries;
}

// The engine and the script runtime, as the writer program starts them.
void StartTheWriter()
{
    StartScriptingRuntime();
    InitEngineRuntimeOnce();
    CreatePersistentManager();
    InitializeEngine();
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
}

// The shipped root and the server's copy each get the bundle, the version file and the list; the
// lists name exactly the bundles written, with their sizes and digests; a second run over the same
// sources writes the same bytes.
TEST(GameContentWriter, WritesTheShippedAndServerFilesAndTheirListsTheSameEachTime)
{
    TemporaryFolder sources, out, again;
    WriteSources(sources);
    const WriterRun first = WriteContent(sources.Path(), out.Path());
    ASSERT_EQ(first.status, 0) << first.output;
    // A clean run says nothing: no library's complaint about a sound device it was never asked for.
    EXPECT_EQ(first.output, "");
    const std::map<std::string, std::string> files = FilesUnder(out.Path());
    std::set<std::string> names;
    for (const auto& [name, bytes] : files)
        names.insert(name);
    // The pictures the texture loaders ask for by name and kind: the battle's scenery layers, cards,
    // colour frames, backgrounds, cities, each its own bundle in its kind's folder.
    const std::vector<std::string> pictures = {
        "SceneMap/map_forest_01", "SceneMap/map_forest_02", "SceneMap/map_arena_01", "SceneMap/map_lair_01",
        "Texture/Hero/hero_nvjing_09", "Texture/Hero/hero_jianke_01", "Texture/Hero/hero_fashi_02",
        "Texture/Hero/hero_gongshou_03", "Texture/HeroBg/herobg_chengbao_08", "Texture/HeroBg/herobg_lv_01",
        "Texture/HeroBg/herobg_lan_02", "Texture/HeroBg/herobg_zi_03", "Texture/HeroBg/herobg_cheng_04",
        "Texture/City/item_chengzhen_02", "Texture/HeroColor/ui_kp_l", "Texture/HeroColor/ui_kp_ls",
        "Texture/HeroColor/ui_kp_z", "Texture/HeroColor/ui_kp_c"};
    std::set<std::string> expected = {"Raw/IOS/Config/config.assetbundle", "Raw/IOS/ResourceXML.xml", "Raw/IOS/Version.xml",
                                      "server/IOS/Config/config.assetbundle", "server/IOS/ResourceXML.xml",
                                      "server/IOS/Version.xml"};
    for (const std::string& picture : pictures)
        for (const char* root : {"Raw/IOS/", "server/IOS/"})
            expected.insert(root + picture + ".assetbundle");
    // The data folder: the main data with the first level, a file for each other level, the levels'
    // shared assets, the packaged and the default resources.
    expected.insert({"mainData", "level0", "level1", "level2", "level3", "level4", "level5", "level6", "level7",
                     "sharedassets0.assets", "sharedassets1.assets", "sharedassets2.assets", "sharedassets3.assets",
                     "sharedassets4.assets", "sharedassets5.assets", "sharedassets6.assets", "sharedassets7.assets",
                     "sharedassets8.assets", "resources.assets", "ovrin default resources"});
    EXPECT_EQ(names, expected);
    struct Side
    {
        const char* root;
        const char* entry;
        const char* versionNum;
    };
    for (const Side& side : {Side{"Raw/IOS/", "9|config.assetbundle|Config|1", "Num=\"1\""},
                             Side{"server/IOS/", "9|config.assetbundle|Config|3", "Num=\"3\""}})
    {
        SCOPED_TRACE(side.root);
        const std::vector<ListEntry> list = ReadList(files.at(std::string(side.root) + "ResourceXML.xml"));
        ASSERT_EQ(list.size(), 1u + pictures.size());
        EXPECT_EQ(list[0].attributes, side.entry);
        for (size_t i = 0; i < list.size(); ++i)
        {
            const std::string& bundle = files.at(side.root + list[i].path);
            EXPECT_EQ(list[i].size, bundle.size());
            EXPECT_EQ(list[i].sha256, gamecontent::Sha256Hex(Bytes(bundle)));
            if (i > 0)
                EXPECT_EQ(list[i].path, pictures[i - 1] + ".assetbundle");
        }
        const std::string& version = files.at(std::string(side.root) + "Version.xml");
        EXPECT_NE(version.find(side.versionNum), std::string::npos) << version;
        EXPECT_NE(version.find("Version=\"1.0.0\""), std::string::npos) << version;
    }
    // Where the game's path operations look for the configuration bundle (its kind's folder).
    EXPECT_EQ(files.count(std::string(gamedata::kShippedBundleFolder) + gamedata::ResourceKindFolder(gamedata::kResourceKindConfig) +
                          "config" + gamedata::kBundleExtension),
              1u);
    const WriterRun second = WriteContent(sources.Path(), again.Path());
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(FilesUnder(again.Path()) == files);
    // Written over an earlier output, the files are replaced and nothing is left beside them.
    ASSERT_EQ(WriteContent(sources.Path(), out.Path()).status, 0);
    EXPECT_TRUE(FilesUnder(out.Path()) == files);
}


// A shipped bundle of tables beside the configuration goes to both sides at version 1 (or the
// server's newer one); a bundle only the server has is in the server's list alone; each holds
// exactly its tables.
TEST(GameContentWriter, TableBundlesAreShippedOrOnTheServerAlone)
{
    TemporaryFolder sources, out;
    WriteSources(sources, R"({"gameVersion": "1.0.0", "shippedVersion": 2, "serverVersion": 3,
        "tableBundles": {"Config/tips.assetbundle": ["Hero"]}, "newOnServer": {"Config/notice.assetbundle": ["Monster", "Hero"]},
        "newerOnServer": {"Config/tips.assetbundle": 4}})");
    const WriterRun run = WriteContent(sources.Path(), out.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::map<std::string, std::string> files = FilesUnder(out.Path());
    struct Side
    {
        const char* root;
        std::vector<std::string> entries;
    };
    for (const Side& side : {Side{"Raw/IOS/", {"9|config.assetbundle|Config|1", "9|tips.assetbundle|Config|1"}},
                             Side{"server/IOS/", {"9|config.assetbundle|Config|1", "9|tips.assetbundle|Config|4",
                                                  "9|notice.assetbundle|Config|1"}}})
    {
        SCOPED_TRACE(side.root);
        std::vector<std::string> entries;
        for (const ListEntry& entry : ReadList(files.at(std::string(side.root) + "ResourceXML.xml")))
        {
            if (entry.attributes.compare(0, 2, "9|") == 0) // the tables' bundles, among the pictures'
                entries.push_back(entry.attributes);
            const std::string& bundle = files.at(side.root + entry.path);
            EXPECT_EQ(entry.size, bundle.size());
            EXPECT_EQ(entry.sha256, gamecontent::Sha256Hex(Bytes(bundle)));
        }
        EXPECT_EQ(entries, side.entries);
    }
    EXPECT_EQ(files.count("Raw/IOS/Config/notice.assetbundle"), 0u);
    EXPECT_EQ(files.at("Raw/IOS/Config/tips.assetbundle"), files.at("server/IOS/Config/tips.assetbundle"));
    // Each bundle's text assets are its tables, by name.
    const std::string& notice = files.at("server/IOS/Config/notice.assetbundle");
    EXPECT_NE(notice.find("monster"), std::string::npos);
    EXPECT_NE(notice.find("hero"), std::string::npos);
    EXPECT_EQ(files.at("Raw/IOS/Config/tips.assetbundle").find("monster"), std::string::npos);
}

// A faulty source stops the writer with its file and path, and nothing is written.
TEST(GameContentWriter, AFaultySourceIsAnErrorWithItsFileAndPathAndWritesNothing)
{
    struct Row
    {
        const char* fault;
        std::string server;  // Server.json's text
        const char* remove;  // a table file to delete
        const char* add;     // a file to add under Tables
        const char* message; // what the error says after "<file>: "
    };
    const Row rows[] = {
        {"unknown field", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 1, "colour": 2})", nullptr, nullptr,
         "Server/Server.json: /colour: unknown field"},
        {"wrong type", R"({"gameVersion": 1, "shippedVersion": 1, "serverVersion": 1})", nullptr, nullptr,
         "Server/Server.json: /gameVersion: a string is expected, not number"},
        {"missing field", R"({"gameVersion": "1", "serverVersion": 1})", nullptr, nullptr,
         "Server/Server.json: /shippedVersion: missing"},
        {"server older", R"({"gameVersion": "1", "shippedVersion": 4, "serverVersion": 3})", nullptr, nullptr,
         "Server/Server.json: /serverVersion: 3 is outside 4.."},
        {"reference outside the content", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 2,
          "newerOnServer": {"../Config/config.assetbundle": 2}})",
         nullptr, nullptr, "Server/Server.json: /newerOnServer/..~1Config~1config.assetbundle: not a bundle the content ships"},
        {"not newer", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 2,
          "newerOnServer": {"Config/config.assetbundle": 1}})",
         nullptr, nullptr, "Server/Server.json: /newerOnServer/Config~1config.assetbundle: 1 is outside 2.."},
        {"bundle outside a kind's folder", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 1,
          "tableBundles": {"../tips.assetbundle": ["Hero"]}})",
         nullptr, nullptr, "Server/Server.json: /tableBundles/..~1tips.assetbundle: a bundle is \"<kind folder>/<name>.assetbundle\""},
        {"bundle without its extension", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 1,
          "newOnServer": {"Config/tips": ["Hero"]}})",
         nullptr, nullptr, "Server/Server.json: /newOnServer/Config~1tips: a bundle is \"<kind folder>/<name>.assetbundle\""},
        {"bundle of the configuration's path", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 1,
          "newOnServer": {"Config/config.assetbundle": ["Hero"]}})",
         nullptr, nullptr, "Server/Server.json: /newOnServer/Config~1config.assetbundle: another bundle has this path"},
        {"bundle of no table", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 1,
          "tableBundles": {"Config/tips.assetbundle": []}})",
         nullptr, nullptr, "Server/Server.json: /tableBundles/Config~1tips.assetbundle: a bundle holds at least one table"},
        {"bundle of an unknown table", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 1,
          "tableBundles": {"Config/tips.assetbundle": ["Heroes"]}})",
         nullptr, nullptr, "Server/Server.json: Config/tips.assetbundle: Heroes is not a table of the content"},
        {"newer copy of a server-only bundle", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 2,
          "newOnServer": {"Config/notice.assetbundle": ["Hero"]}, "newerOnServer": {"Config/notice.assetbundle": 2}})",
         nullptr, nullptr, "Server/Server.json: /newerOnServer/Config~1notice.assetbundle: not a bundle the content ships"},
        {"control character", R"({"gameVersion": "1\u0007", "shippedVersion": 1, "serverVersion": 1})", nullptr, nullptr,
         "Server/Server.json: /gameVersion: control characters are not allowed"},
        {"not JSON", R"({"gameVersion": "1",)", nullptr, nullptr, "Server/Server.json: [json.exception.parse_error"},
        {"number too large", R"({"gameVersion": "1", "shippedVersion": 8e0813, "serverVersion": 1})", nullptr, nullptr,
         "Server/Server.json: [json.exception.out_of_range"},
        {"not an object", "[1, 2]", nullptr, nullptr, "Server/Server.json: /: an object is expected, not array"},
        {"missing table", kServer, "Hero.csv", nullptr, "Tables/Hero.csv: missing"},
        {"unknown table", kServer, nullptr, "Heroes.csv", "Tables/Heroes.csv: not a table the game reads"},
        {"not a table file", kServer, nullptr, "Hero.txt", "Tables/Hero.txt: not a table the game reads"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fault);
        TemporaryFolder sources, out;
        WriteSources(sources, row.server);
        if (row.remove != nullptr)
            DeleteFileOrDirectory(sources.File(std::string("Tables/") + row.remove));
        if (row.add != nullptr)
            WriteStringToFile("1,x", sources.File(std::string("Tables/") + row.add));
        const WriterRun run = WriteContent(sources.Path(), out.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(sources.Path() + "/" + row.message), std::string::npos) << run.output;
        EXPECT_TRUE(FilesUnder(out.Path()).empty());
    }
    TemporaryFolder out;
    EXPECT_EQ(WriteContent("--help", out.Path()).status, 2);
}

// Over an earlier output: a fault found only once the levels and screens are made (the server's
// settings are read last) writes nothing, and the earlier output stays byte for byte; a file that
// cannot be written (a folder in its place, an output folder that is a file) fails the run with
// the file's path, and leaves no partial file.
TEST(GameContentWriter, OverAnEarlierOutputALateFaultWritesNothingAndAFailedWriteIsAnError)
{
    struct Row
    {
        const char* fault;
        const char* server;  // Server.json's text for the second run, or the first run's
        const char* blocked; // an output file replaced by a folder before the second run
        std::string message; // in the error, after the sources' or the output's folder and "/"
    };
    const Row rows[] = {
        {"unknown field in the server's settings", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 1, "colour": 2})",
         nullptr, "Server/Server.json: /colour: unknown field"},
        {"a bundle of an unknown table", R"({"gameVersion": "1", "shippedVersion": 1, "serverVersion": 1,
          "tableBundles": {"Config/tips.assetbundle": ["Heroes"]}})",
         nullptr, "Server/Server.json: Config/tips.assetbundle: Heroes is not a table of the content"},
        {"a folder where the packaged resources go", nullptr, "resources.assets", "resources.assets: cannot be written"},
        {"a folder where the server's list goes", nullptr, "server/IOS/ResourceXML.xml",
         "server/IOS/ResourceXML.xml: cannot be written"},
    };
    TemporaryFolder sources, out;
    WriteSources(sources);
    const WriterRun first = WriteContent(sources.Path(), out.Path());
    ASSERT_EQ(first.status, 0) << first.output;
    const std::map<std::string, std::string> earlier = FilesUnder(out.Path());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fault);
        WriteStringToFile(row.server != nullptr ? row.server : gamecontenttest::kServer, sources.File("Server/Server.json"));
        if (row.blocked != nullptr)
        {
            DeleteFileOrDirectory(out.File(row.blocked));
            ASSERT_TRUE(CreateDirectoryRecursive(out.File(row.blocked)));
        }
        const WriterRun run = WriteContent(sources.Path(), out.Path());
        EXPECT_EQ(run.status, 1);
        const std::string& folder = row.blocked != nullptr ? out.Path() : sources.Path();
        EXPECT_NE(run.output.find(folder + "/" + row.message), std::string::npos) << run.output;
        const std::map<std::string, std::string> after = FilesUnder(out.Path());
        for (const auto& [name, bytes] : after)
            EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
        if (row.blocked == nullptr)
            EXPECT_TRUE(after == earlier);
        else
        {
            EXPECT_TRUE(IsDirectory(out.File(row.blocked)));
            DeleteFileOrDirectory(out.File(row.blocked));
        }
    }
    // Written once more over it, the output is whole again.
    WriteStringToFile(gamecontenttest::kServer, sources.File("Server/Server.json"));
    ASSERT_EQ(WriteContent(sources.Path(), out.Path()).status, 0);
    EXPECT_TRUE(FilesUnder(out.Path()) == earlier);
    // An output folder that is a file.
    const WriterRun intoFile = WriteContent(sources.Path(), out.File("mainData"));
    EXPECT_EQ(intoFile.status, 1);
    EXPECT_NE(intoFile.output.find(out.File("mainData") + "/"), std::string::npos) << intoFile.output;
    EXPECT_NE(intoFile.output.find("cannot be written"), std::string::npos) << intoFile.output;
}

// A faulty level source (Scenes/) stops the writer with its file and JSON path, and nothing is
// written: the object's own fields, its scripts' classes and serialized fields (kind, range,
// references inside the level or to the UI content), paths a Find could not tell apart, copies of
// screen prefabs, and the level list.
TEST(GameContentWriter, AFaultyLevelSourceIsAnErrorWithItsFileAndPathAndWritesNothing)
{
    struct Row
    {
        const char* fault;
        const char* file; // under Scenes/
        const char* from; // the source's text, replaced by to
        const char* to;
        const char* message; // what the error says after "<sources>/Scenes/"
    };
    const char* const kStandIn = R"("class": "UILogo")";
    const Row rows[] = {
        {"unknown field", "Logo.json", R"("name": "UI Root",)", R"("name": "UI Root", "colour": 1,)",
         "Logo.json: /objects/0/colour: unknown field"},
        {"wrong type", "Logo.json", R"("name": "UI Root")", R"("name": 7)",
         "Logo.json: /objects/0/name: a string is expected, not number"},
        {"name with a slash", "Logo.json", R"("name": "UI Root")", R"("name": "UI/Root")",
         "Logo.json: /objects/0/name: a name without '/' is expected"},
        {"unknown layer", "Logo.json", R"("layer": "UI")", R"("layer": "Interface")",
         "Logo.json: /objects/0/layer: no layer \"Interface\""},
        {"camera setting out of range", "Logo.json", R"("clearFlags": 2)", R"("clearFlags": 9)",
         "Logo.json: /objects/0/children/0/camera/clearFlags: 9 is outside 1..4"},
        {"duplicate child name", "Logo.json", R"("children": [)", R"("children": [{"name": "Camera"}, )",
         "Logo.json: /objects/0/children/1/name: \"UI Root/Camera\" is there already"},
        {"unknown script class", "Logo.json", kStandIn, R"("class": "UILogoo")",
         "Logo.json: /objects/1/scripts/0/class: no script class \"UILogoo\""},
        {"not a behaviour", "Logo.json", kStandIn, R"("class": "ToolCSV")",
         "Logo.json: /objects/1/scripts/0/class: \"ToolCSV\" is not a MonoBehaviour"},
        {"unknown serialized field", "Logo.json", R"("manualHeight")", R"("manualHieght")",
         "Logo.json: /objects/0/scripts/0/fields/manualHieght: not a serialized field of UIRoot"},
        {"field of another kind", "Logo.json", R"("manualHeight": 640)", R"("manualHeight": "tall")",
         "Logo.json: /objects/0/scripts/0/fields/manualHeight: an integer of int32_t is expected, not \"tall\""},
        {"field out of range", "Logo.json", R"("manualHeight": 640)", R"("manualHeight": 4294967296)",
         "Logo.json: /objects/0/scripts/0/fields/manualHeight: an integer of int32_t is expected"},
        {"string field given a number", "Login.json", R"("class": "DownLoad")", R"("class": "DownLoad", "fields": {"Server_URL": 1})",
         "Login.json: /objects/1/scripts/1/fields/Server_URL: a string is expected"},
        {"float field given a string", "Logo.json", R"("time": 2)", R"("time": "soon")",
         "Logo.json: /objects/1/scripts/0/fields/time: a number"},
        {"reference outside the level", "Logo.json", kStandIn,
         R"("class": "UIButton", "fields": {"tweenTarget": "UI Root/Nowhere"}}, {"class": "UILogo")",
         "Logo.json: /objects/1/scripts/0/fields/tweenTarget: no object \"UI Root/Nowhere\" in the level"},
        {"reference not a path", "Logo.json", kStandIn,
         R"("class": "UIButton", "fields": {"tweenTarget": 3}}, {"class": "UILogo")",
         "Logo.json: /objects/1/scripts/0/fields/tweenTarget: the path of an object of the level is expected"},
        {"list element not a path", "Logo.json", kStandIn,
         R"("class": "UIResetPanel", "fields": {"panels": [null, 3]}}, {"class": "UILogo")",
         "Logo.json: /objects/1/scripts/0/fields/panels: [1]: the path of an object of the level is expected"},
        {"list element of another class", "Logo.json", kStandIn,
         R"("class": "UIResetPanel", "fields": {"panels": ["UI Root/Camera"]}}, {"class": "UILogo")",
         "Logo.json: /objects/1/scripts/0/fields/panels: [0]: names no "},
        {"atlas the content lacks", "LoadScene.json", R"({"atlas": "Common"})", R"({"atlas": "Uncommon"})",
         "LoadScene.json: /objects/0/children/3/scripts/0/fields/mAtlas: \"Uncommon\" is not an atlas of the content"},
        {"level object named as a prefab's", "LoadScene.json", R"("C_camera": "UI Root/Camera")",
         R"("C_camera": {"path": "UI Root/Camera"})",
         "LoadScene.json: /objects/0/scripts/2/fields/C_camera: the path of an object of the level is expected"},
        {"copy of a prefab the UI content lacks", "MainUI.json", R"("prefab": "UIPrefabs/HeroCard")",
         R"("prefab": "UIPrefabs/NoCard")",
         "MainUI.json: /objects/0/children/1/children/0/children/0/prefab: \"UIPrefabs/NoCard\" is not a screen prefab of the UI content"},
        {"prefab's copy given scripts", "MainUI.json", R"("prefab": "UIPrefabs/HeroCard")",
         R"("prefab": "UIPrefabs/HeroCard", "scripts": [])",
         "MainUI.json: /objects/0/children/1/children/0/children/0/scripts: a prefab's copy takes its layer"},
        {"reference below a prefab's copy to no object", "MainUI.json", R"("UI Root/UIPopupPanel/BoxPanel/HeroCard")",
         R"("UI Root/UIPopupPanel/BoxPanel/HeroCard/nothing")",
         "MainUI.json: /objects/0/children/2/scripts/2/fields/heroCard: no object \"UI Root/UIPopupPanel/BoxPanel/HeroCard/nothing\" in the level"},
        {"reference into a prefab's copy of another class", "MainUI.json", R"("UI Root/UIPopupPanel/BoxPanel/HeroCard")",
         R"("UI Root/UIPopupPanel/BoxPanel/HeroCard/mask")", "MainUI.json: /objects/0/children/2/scripts/2/fields/heroCard: names no "},
        {"reference to a prefab the UI content lacks", "GuideGame.json", R"("prefab": "UIPrefabs/CommonTips")",
         R"("prefab": "UIPrefabs/NoTips")",
         "GuideGame.json: /objects/4/scripts/1/fields/commonTips: \"UIPrefabs/NoTips\" is not a screen prefab of the UI content"},
        {"not JSON", "Login.json", "{", "{{", "Login.json: [json.exception.parse_error"},
        {"level listed twice", "Levels.json", R"("Login")", R"("logo")", "Levels.json: /levels/1: \"logo\" is listed twice"},
        {"level name outside the folder", "Levels.json", R"("Logo")", R"("../Logo")",
         "Levels.json: /levels/0: a level name (letters, digits, '_', '-') is expected"},
        {"level source not listed", "Levels.json", R"("GuideGame")", R"("Arena")", "GuideGame.json: not a level of"},
        {"listed level without a source", "Levels.json", R"("GuideGame")", R"("GuideGame", "Arena")",
         "Arena.json: cannot be read (No such file or directory)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fault);
        TemporaryFolder sources, out;
        WriteSources(sources);
        ASSERT_TRUE(gamecontenttest::EditSource(sources, std::string("Scenes/") + row.file, row.from, row.to));
        const WriterRun run = WriteContent(sources.Path(), out.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(sources.Path() + "/Scenes/" + row.message), std::string::npos) << run.output;
        EXPECT_TRUE(FilesUnder(out.Path()).empty());
    }
    // A copy shown where its prefab's root is hidden: waking it would run its behaviours in the writer.
    TemporaryFolder sources, out;
    WriteSources(sources);
    ASSERT_TRUE(gamecontenttest::EditSource(sources, "UI/HeroCard.json", R"("name": "HeroCard",)",
                                            R"("name": "HeroCard", "active": false,)"));
    ASSERT_TRUE(gamecontenttest::EditSource(sources, "Scenes/MainUI.json", R"("prefab": "UIPrefabs/HeroCard",
                  "active": false)", R"("prefab": "UIPrefabs/HeroCard",
                  "active": true)"));
    const WriterRun run = WriteContent(sources.Path(), out.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(sources.Path() + "/Scenes/MainUI.json: /objects/0/children/1/children/0/children/0/active: "
                                               "the prefab \"UIPrefabs/HeroCard\" has an inactive root"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(FilesUnder(out.Path()).empty());
    // A level source that is a folder is named with the reason.
    TemporaryFolder folderSources, folderOut;
    WriteSources(folderSources);
    DeleteFileOrDirectory(folderSources.File("Scenes/Logo.json"));
    ASSERT_TRUE(CreateDirectoryRecursive(folderSources.File("Scenes/Logo.json")));
    const WriterRun folderRun = WriteContent(folderSources.Path(), folderOut.Path());
    EXPECT_EQ(folderRun.status, 1);
    EXPECT_NE(folderRun.output.find(folderSources.Path() + "/Scenes/Logo.json: cannot be read (Is a directory)"), std::string::npos)
        << folderRun.output;
    EXPECT_TRUE(FilesUnder(folderOut.Path()).empty());
}

// A battle character's fault stops the whole content: the character file and the field, nothing written.
TEST(GameContentWriter, AFaultyCharacterSourceIsAnErrorWithItsFileAndPathAndWritesNothing)
{
    struct Row
    {
        const char* fault;
        const char* from; // the knight's text, replaced by to
        const char* to;
        const char* message; // what the error says after "<sources>/Characters/"
    };
    const Row rows[] = {
        {"frame rate 0", R"("frameRate": 30)", R"("frameRate": 0)", "knight.json: /clips/0/frameRate: must be above 0"},
        {"parent not an earlier bone", R"("parent": "root")", R"("parent": "blade")", "knight.json: /bones/1/parent: "},
        {"not JSON", "{", "{{", "knight.json: [json.exception.parse_error"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fault);
        TemporaryFolder sources, out;
        WriteSources(sources);
        std::string knight;
        ASSERT_TRUE(ReadFileToString(&knight, std::string(OVRIN_GAME_CONTENT) + "/Characters/knight.json"));
        CreateDirectoryRecursive(sources.File("Characters"));
        WriteStringToFile(knight, sources.File("Characters/knight.json"));
        ASSERT_TRUE(gamecontenttest::EditSource(sources, "Characters/knight.json", row.from, row.to));
        const WriterRun run = WriteContent(sources.Path(), out.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(sources.Path() + "/Characters/" + row.message), std::string::npos) << run.output;
        EXPECT_TRUE(FilesUnder(out.Path()).empty());
    }
}

// The model list names hero models by plain names, each of a character the content has, once.
TEST(GameContentWriter, AFaultyModelListIsAnErrorWithItsFileAndPathAndWritesNothing)
{
    struct Row
    {
        const char* models; // Models/Models.json
        const char* message; // what the error says after "<sources>/Models/"
    };
    const Row rows[] = {
        {R"({"models": [{"name": "archer"}]})", R"(Models.json: /models/0/name: no character "archer" (Characters/archer.json))"},
        {R"({"models": [{"name": "hero", "character": "rogue"}]})", R"(Models.json: /models/0/character: no character "rogue")"},
        {R"({"models": [{"name": "knight"}, {"name": "knight"}]})", R"(Models.json: /models/1/name: "knight" is listed twice)"},
        {R"({"models": [{"name": "../knight", "character": "knight"}]})", R"(Models.json: /models/0/name: "../knight" is not a plain file name)"},
        {R"({"models": [{"name": "..", "character": "knight"}]})", R"(Models.json: /models/0/name: ".." is not a plain file name)"},
        {R"({"models": [{"name": "a\\b", "character": "knight"}]})", R"(Models.json: /models/0/name: "a\b" is not a plain file name)"},
        {R"({"models": [{"name": "a\tb", "character": "knight"}]})", "Models.json: /models/0/name: \"a\tb\" is not a plain file name"},
        {R"({"models": [{"name": "knight", "scale": 2}]})", "Models.json: /models/0/scale: "},
        {R"({"heroes": []})", "Models.json: /models: "},
    };
    std::string knight;
    ASSERT_TRUE(ReadFileToString(&knight, std::string(OVRIN_GAME_CONTENT) + "/Characters/knight.json"));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.models);
        TemporaryFolder sources, out;
        WriteSources(sources);
        CreateDirectoryRecursive(sources.File("Characters"));
        WriteStringToFile(knight, sources.File("Characters/knight.json"));
        CreateDirectoryRecursive(sources.File("Models"));
        WriteStringToFile(row.models, sources.File("Models/Models.json"));
        const WriterRun run = WriteContent(sources.Path(), out.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(sources.Path() + "/Models/" + row.message), std::string::npos) << run.output;
        EXPECT_TRUE(FilesUnder(out.Path()).empty());
    }
}

// Each listed model is a hero-model bundle, shipped and on the server, in both resource lists;
// one character may show under two model names.
TEST(GameContentWriter, EachListedModelIsAShippedAndServedBundleInBothLists)
{
    StartTheWriter();
    TemporaryFolder sources;
    WriteSources(sources);
    std::string knight;
    ASSERT_TRUE(ReadFileToString(&knight, std::string(OVRIN_GAME_CONTENT) + "/Characters/knight.json"));
    CreateDirectoryRecursive(sources.File("Characters"));
    WriteStringToFile(knight, sources.File("Characters/knight.json"));
    CreateDirectoryRecursive(sources.File("Models"));
    WriteStringToFile(R"({"models": [{"name": "knight"}, {"name": "hero_stand_in", "character": "knight"}]})",
                      sources.File("Models/Models.json"));
    gamecontent::OutputFiles files;
    std::vector<std::string> resources;
    std::string error;
    ASSERT_TRUE(gamecontent::BuildGameContent(sources.Path(), files, error, &resources)) << error;
    for (const char* name : {"knight", "hero_stand_in"})
    {
        SCOPED_TRACE(name);
        const std::string path = std::string("HeroMode/") + name + ".assetbundle";
        ASSERT_NE(files.Find("Raw/IOS/" + path), nullptr);
        ASSERT_NE(files.Find("server/IOS/" + path), nullptr);
        EXPECT_EQ(*files.Find("Raw/IOS/" + path), *files.Find("server/IOS/" + path));
        const std::vector<uint8_t>& bytes = *files.Find("Raw/IOS/" + path);
        const std::string entry = std::string("TypeResource=\"11\" ResName=\"") + name +
                                  ".assetbundle\" Downpath=\"HeroMode\" VerNum=\"1\" Size=\"" +
                                  std::to_string(bytes.size()) + "\" SHA256=\"" + gamecontent::Sha256Hex(bytes) + "\"";
        for (const char* list : {"Raw/IOS/ResourceXML.xml", "server/IOS/ResourceXML.xml"})
        {
            const std::string text(files.bytes.at(list).begin(), files.bytes.at(list).end());
            EXPECT_NE(text.find(entry), std::string::npos) << list << "\n" << text;
        }
        EXPECT_NE(std::find(resources.begin(), resources.end(), std::string("Zemmo/") + name), resources.end());
    }
}

// The configuration bundle, opened by the engine as a finished download, holds one text asset per
// table under its name, each the table's bytes exactly.
TEST(GameContentWriter, TheConfigurationBundleGivesBackEveryTableByteForByte)
{
    StartTheWriter();
    TemporaryFolder sources, out;
    WriteSources(sources);
    gamecontent::OutputFiles files;
    std::string error;
    ASSERT_TRUE(gamecontent::BuildGameContent(sources.Path(), files, error)) << error;
    const std::vector<uint8_t>& stream = files.bytes.at("Raw/IOS/Config/config.assetbundle");

    WebStreamDownload* download = new WebStreamDownload("", 1, 0);
    download->Retain();
    download->FeedData(stream.data(), stream.size(), true);
    download->FinishAndRegister();
    AssetBundle* bundle = OpenAssetBundleFromStreamFiles(download, "file:///Raw/IOS/Config/config.assetbundle", true);
    ASSERT_NE(bundle, nullptr);
    std::vector<Object*> assets;
    bundle->LoadAllOfType(TextAsset::kClassID, assets);
    std::map<std::string, std::string> texts;
    for (Object* asset : assets)
        texts[static_cast<TextAsset*>(asset)->GetName()] = static_cast<TextAsset*>(asset)->GetScriptText();
    EXPECT_EQ(texts.size(), gamecontent::RequiredTableNames().size());
    for (const std::string& name : gamecontent::RequiredTableNames())
        EXPECT_EQ(texts[name], TableText(name)) << name;
    AssetBundle::Unload(bundle, true);
    download->Release();
}

namespace
{
// The configuration bundle's texts as the engine opens them from the bytes, or nothing when it
// finds no bundle there.
std::optional<std::map<std::string, std::string>> OpenConfigBundle(const std::vector<uint8_t>& stream)
{
    WebStreamDownload* download = new WebStreamDownload("", 1, 0);
    download->Retain();
    download->FeedData(stream.data(), stream.size(), true);
    download->FinishAndRegister();
    AssetBundle* bundle = OpenAssetBundleFromStreamFiles(download, "file:///IOS/Config/config.assetbundle", true);
    std::optional<std::map<std::string, std::string>> texts;
    if (bundle != nullptr)
    {
        std::vector<Object*> assets;
        bundle->LoadAllOfType(TextAsset::kClassID, assets);
        texts.emplace();
        for (Object* asset : assets)
            (*texts)[static_cast<TextAsset*>(asset)->GetName()] = static_cast<TextAsset*>(asset)->GetScriptText();
        AssetBundle::Unload(bundle, true);
    }
    download->Release();
    return texts;
}
}

// A downloaded configuration bundle damaged on the way, cut short or with wrong bytes: the engine
// opens no bundle, or one the loader can tell from the whole (a table missing or changed), and
// never fails otherwise; the loader then reads the shipped copy.
TEST(GameContentSweep, DamagedConfigurationBundlesOpenAsNoneOrAsLessThanWhole)
{
    StartTheWriter();
    TemporaryFolder sources;
    WriteSources(sources);
    gamecontent::OutputFiles files;
    std::string error;
    ASSERT_TRUE(gamecontent::BuildGameContent(sources.Path(), files, error)) << error;
    const std::vector<uint8_t>& stream = files.bytes.at("Raw/IOS/Config/config.assetbundle");
    const std::optional<std::map<std::string, std::string>> whole = OpenConfigBundle(stream);
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->size(), gamecontent::RequiredTableNames().size());

    const size_t steps = 64;
    int none = 0, lessThanWhole = 0;
    for (size_t k = 0; k < steps; ++k)
    {
        const size_t length = stream.size() * k / steps;
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        const auto texts = OpenConfigBundle(std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_TRUE(!texts.has_value() || *texts != *whole);
        (texts.has_value() ? lessThanWhole : none)++;
    }
    for (size_t k = 0; k < steps; ++k)
    {
        std::vector<uint8_t> damaged = stream;
        const size_t at = stream.size() * k / steps;
        SCOPED_TRACE("byte " + std::to_string(at) + " wrong");
        damaged[at] ^= 0xFF;
        const auto texts = OpenConfigBundle(damaged);
        if (texts.has_value() && *texts != *whole)
            lessThanWhole++;
        else if (!texts.has_value())
            none++;
    }
    // Most damage leaves no bundle at all.
    EXPECT_GT(none, 0);
    RecordProperty("no bundle", none);
    RecordProperty("less than whole", lessThanWhole);
}
