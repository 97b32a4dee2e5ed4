// ConfigsData's loading run over the stand-in download layer, with the game's own tables as the
// bundles' text assets: which copy it reads, what it logs, how often it waits, what it releases,
// and every damaged form of a downloaded copy falling back to the shipped one.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/UINotice.tav.h"
#include "Game/UI/StandInCalls.h"
#include "tests/Game/Data/TableTestSupport.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace tavrec::vm;
using namespace tabletest;
using namespace downloadstandin;
using gamedata::ConfigsData;
using nettest::LogLines;

namespace
{
const std::string kShippedConfig = std::string("file://") + kData + "/Raw/IOS/Config/config.assetbundle";

std::string LocalConfig()
{
    return "file://" + s_Persistent + "/IOS/Config/config.assetbundle";
}

// The shipped hero table's rows: the first world's ten heroes, the arena pool's 24 in each of
// its four tiers and the two qualities between of the tutorial's advancing hero.
constexpr int32_t kShippedHeroes = 10 + 24 * 4 + 2;

// Every table of Game/Content/Tables as a text asset, in name order.
Texts ContentTables()
{
    Texts texts;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(OVRIN_GAME_TABLES))
        if (entry.path().extension() == ".csv")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        texts.emplace_back(file.stem().string(), text.str());
    }
    return texts;
}

std::string Table(const std::string& name)
{
    for (const auto& [assetName, text] : ContentTables())
        if (assetName == name)
            return text;
    return "";
}

// The content with one table's text (or name) replaced.
Texts With(Texts texts, const std::string& table, const std::string& text, const std::string& name = "")
{
    for (auto& [assetName, assetText] : texts)
        if (assetName == table)
        {
            assetText = text;
            if (!name.empty())
                assetName = name;
        }
    return texts;
}

Texts Without(Texts texts, const std::string& table)
{
    std::erase_if(texts, [&](const auto& text) { return text.first == table; });
    return texts;
}

struct RunResult
{
    int waits = 0;
    std::string thrown;
};

// The run to its end, as the engine's coroutine runner would advance it (an error ends it).
RunResult LoadTables()
{
    HookRecorder hook;
    RunResult run;
    Ref<corlib::IEnumerator> steps = New<ConfigsData>()->initCsv();
    run.thrown = Thrown([&] {
        while (steps->MoveNext())
        {
            ++run.waits;
            // Each wait is for the request of the bundle.
            EXPECT_NE(As<ovrinengine::WWW>(steps->get_Current()).Get(), nullptr);
        }
    });
    return run;
}

class ConfigsLoading : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Install(); }
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path() / ("configs-loading-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder / "IOS/Config");
        s_Persistent = m_Folder.string();
        s_Platform = 8;
        ResetDownloads();
        ConfigsData::Statics()->init_ok = false;
        ClearTables();
        LogLines::Clear();
        gamelogin::Debuger::Statics()->EnableLog = true;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_Folder);
        s_Persistent = kPersistent;
        s_Platform = 8;
        ConfigsData::Statics()->init_ok = false;
        ClearTables();
    }
    // A downloaded copy on disk (so that its deletion shows) with the given texts, or none.
    void Download(const std::optional<Texts>& texts)
    {
        std::ofstream(m_Folder / "IOS/Config/config.assetbundle") << "bundle";
        s_Downloads.bundles[LocalConfig()] = texts;
    }
    bool Downloaded() const { return std::filesystem::exists(m_Folder / "IOS/Config/config.assetbundle"); }
    // The local resource list with the downloaded copy's entry and another's.
    void WriteLocalList() const
    {
        std::ofstream(m_Folder / "IOS/ResourceXML.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VersionNum>\n"
               "  <File TypeResource=\"9\" ResName=\"config.assetbundle\" Downpath=\"Config\" VerNum=\"2\" />\n"
               "  <File TypeResource=\"1\" ResName=\"hero_a.assetbundle\" Downpath=\"HeroCard\" VerNum=\"2\" />\n"
               "</VersionNum>\n";
    }
    // The ResName of every entry the local resource list holds, in order.
    std::vector<std::string> LocalListNames() const
    {
        std::ifstream list(m_Folder / "IOS/ResourceXML.xml");
        const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
        std::vector<std::string> names;
        for (size_t at = text.find("ResName=\""); at != std::string::npos; at = text.find("ResName=\"", at + 1))
            names.push_back(text.substr(at + 9, text.find('"', at + 9) - at - 9));
        return names;
    }

    std::filesystem::path m_Folder;
};

// The damaged forms, a suite of their own: it loads the whole content twice per form.
class ConfigsLoadingSweep : public ConfigsLoading
{
};

uint32_t FirstHeroId()
{
    return ConfigsData::Statics()->cfg_hero->Count() > 0 ? (*ConfigsData::Statics()->cfg_hero->begin()).Key : 0;
}
}

// No downloaded copy: the shipped one is read, after a second wait, with nothing logged for the
// fall-back; every request is released and the bundle unloaded keeping what was read from it.
TEST_F(ConfigsLoading, ReadTheShippedCopyWhenNothingWasDownloaded)
{
    s_Downloads.failing = {LocalConfig()};
    s_Downloads.bundles[kShippedConfig] = ContentTables();
    const RunResult run = LoadTables();
    EXPECT_EQ(run.thrown, "");
    EXPECT_EQ(run.waits, 2);
    EXPECT_TRUE(ConfigsData::Statics()->init_ok);
    EXPECT_EQ(s_Downloads.urls, (std::vector<std::string>{LocalConfig(), kShippedConfig}));
    EXPECT_EQ(LiveCount(), 0);
    EXPECT_EQ(s_Downloads.unloadsKeepingObjects, 1);
    EXPECT_EQ(s_Downloads.unusedAssetUnloads, 1);
    // The story's tables, read only when the story starts, outlive that unloading.
    std::vector<std::string> kept = s_Downloads.keptAssets;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"Dialougelianmeng", "HeroDatalianmeng", "TheWarDatalianmeng"}));
    EXPECT_EQ(LogLines::Lines(), (std::vector<std::string>{"startInitCSV", "initCsv"}));
    EXPECT_EQ(ConfigsData::Statics()->cfg_hero->Count(), kShippedHeroes);
    EXPECT_NE(ConfigsData::Statics()->warDatalianmeng.Get(), nullptr);
    // A second run reads nothing again.
    ResetDownloads();
    LogLines::Clear();
    ConfigsData::Statics()->cfg_hero->Clear();
    EXPECT_EQ(LoadTables().waits, 0);
    EXPECT_EQ(s_Downloads.created, 0);
    EXPECT_EQ(ConfigsData::Statics()->cfg_hero->Count(), 0);
    EXPECT_EQ(LogLines::Lines(), (std::vector<std::string>{"startInitCSV"}));
}

// A whole downloaded copy is the one read: the newer tables, one wait, the shipped copy untouched.
TEST_F(ConfigsLoading, ReadAWholeDownloadedCopy)
{
    Download(With(ContentTables(), "Hero", Table("Hero").substr(Table("Hero").find('\n') + 1)));
    s_Downloads.bundles[kShippedConfig] = ContentTables();
    const RunResult run = LoadTables();
    EXPECT_EQ(run.waits, 1);
    EXPECT_TRUE(ConfigsData::Statics()->init_ok);
    EXPECT_EQ(s_Downloads.urls, std::vector<std::string>{LocalConfig()});
    EXPECT_EQ(ConfigsData::Statics()->cfg_hero->Count(), kShippedHeroes - 1);
    EXPECT_EQ(FirstHeroId(), 102u);
    EXPECT_TRUE(Downloaded());
}

// What ends a run without the tables: the shipped copy unreadable, a request that does not finish,
// a bad strict cell (the tables read before it stay, the later ones stay empty).
TEST_F(ConfigsLoading, EndWithoutTheTablesWhereThePartSays)
{
    s_Downloads.failing = {LocalConfig()};
    s_Downloads.bundles[kShippedConfig] = std::nullopt;
    EXPECT_EQ(LoadTables().thrown, "");
    EXPECT_FALSE(ConfigsData::Statics()->init_ok);
    EXPECT_TRUE(LogLines::Contains("The configuration bundle is missing"));
    EXPECT_EQ(LiveCount(), 0);

    SetUp();
    s_Persistent = (m_Folder / "running").string();
    LoadTables();
    EXPECT_FALSE(ConfigsData::Statics()->init_ok);
    EXPECT_TRUE(LogLines::Contains("downLoad Fail!"));
    EXPECT_EQ(LiveCount(), 0);
    EXPECT_EQ(s_Downloads.unusedAssetUnloads, 1);

    SetUp();
    s_Downloads.failing = {LocalConfig()};
    s_Downloads.bundles[kShippedConfig] = With(ContentTables(), "Monster", "x" + std::string(45, ','));
    EXPECT_EQ(LoadTables().thrown, "FormatException");
    EXPECT_FALSE(ConfigsData::Statics()->init_ok);
    EXPECT_EQ(LiveCount(), 0); // the run's error leaves no request for the collector
    EXPECT_GT(ConfigsData::Statics()->cfg_ItemData->Count(), 0);   // "Jewel" and the others before "Monster"
    EXPECT_EQ(ConfigsData::Statics()->cfg_shopData->Count(), 0);   // "ShopData" after it
}

// Every end of a run rebuilds an open notice screen's list; a closed one is left alone.
TEST_F(ConfigsLoading, RefreshAnOpenNoticeScreenAtTheEnd)
{
    struct Case
    {
        const char* what;
        bool open;
        std::function<void()> arrange;
        int expectedRefreshes;
    } cases[] = {
        {"no screen", false, [] { s_Downloads.failing = {LocalConfig()}; s_Downloads.bundles[kShippedConfig] = ContentTables(); }, 0},
        {"the shipped copy read", true, [] { s_Downloads.failing = {LocalConfig()}; s_Downloads.bundles[kShippedConfig] = ContentTables(); }, 1},
        {"already loaded", true, [] { ConfigsData::Statics()->init_ok = true; }, 1},
        {"the desktop editor", true, [] { s_Platform = 7; s_Downloads.resources = ContentTables(); }, 1},
        {"no bundle anywhere", true, [] { s_Downloads.failing = {LocalConfig()}; s_Downloads.bundles[kShippedConfig] = std::nullopt; }, 1},
    };
    for (const Case& c : cases)
    {
        SetUp();
        gameui::ClearRecordedCalls();
        c.arrange();
        gameui::UINotice::instance = c.open ? New<gameui::UINotice>() : nullptr;
        EXPECT_EQ(LoadTables().thrown, "") << c.what;
        const std::vector<std::string> calls = gameui::RecordedCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UINotice.Init"), c.expectedRefreshes) << c.what;
    }
    gameui::UINotice::instance = nullptr;
    s_Platform = 8;
}

// The desktop editor reads the "Config" resources, without a request.
TEST_F(ConfigsLoading, ReadTheConfigResourcesOnTheDesktopEditor)
{
    s_Platform = 7;
    s_Downloads.resources = ContentTables();
    EXPECT_EQ(LoadTables().waits, 0);
    EXPECT_TRUE(ConfigsData::Statics()->init_ok);
    EXPECT_EQ(s_Downloads.created, 0);
    EXPECT_EQ(ConfigsData::Statics()->cfg_hero->Count(), kShippedHeroes);
}

// Every damaged form of a downloaded copy: the game still gets its tables from the shipped copy,
// the damaged file is deleted so that the next version check fetches it again, and the change of
// copy is logged.
TEST_F(ConfigsLoadingSweep, DamagedDownloadsFallBackToTheShippedCopy)
{
    const Texts content = ContentTables();
    struct Damage
    {
        const char* form;
        std::optional<Texts> texts;
        bool unreadable = false;
    };
    std::vector<Damage> damages = {
        {"unreadable (its request reports an error)", std::nullopt, true},
        {"not a bundle (truncated or wrong bytes)", std::nullopt},
        {"no text assets", Texts{}},
        {"a text asset renamed", With(content, "Hero", Table("Hero"), "Hero ")},
    };
    for (const auto& [name, text] : content)
        damages.push_back({"lacking a table", Without(content, name)});
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.form);
        SetUp();
        Download(damage.texts);
        WriteLocalList();
        if (damage.unreadable)
            s_Downloads.failing = {LocalConfig()};
        s_Downloads.bundles[kShippedConfig] = content;
        const RunResult run = LoadTables();
        EXPECT_EQ(run.thrown, "");
        EXPECT_EQ(run.waits, 2);
        EXPECT_TRUE(ConfigsData::Statics()->init_ok);
        EXPECT_EQ(ConfigsData::Statics()->cfg_hero->Count(), kShippedHeroes);
        EXPECT_EQ(s_Downloads.urls, (std::vector<std::string>{LocalConfig(), kShippedConfig}));
        EXPECT_EQ(LiveCount(), 0);
        EXPECT_FALSE(Downloaded());
        EXPECT_TRUE(LogLines::Contains("damaged"));
        EXPECT_EQ(LocalListNames(), std::vector<std::string>{"hero_a.assetbundle"}) << "the copy's list entry goes with it";
    }
}

// A local resource list that cannot be read (a good list's head past the bound among them) is
// left as it is when a damaged copy goes, with a word; the shipped copy is read all the same.
TEST_F(ConfigsLoading, ALocalListThatCannotBeReadIsLeftAsItIs)
{
    for (const ovrintest::UnreadableFile kind : ovrintest::kUnreadableFiles)
    {
        SCOPED_TRACE(NameOf(kind));
        SetUp();
        Download(std::nullopt);
        const std::filesystem::path list = m_Folder / "IOS/ResourceXML.xml";
        std::filesystem::remove_all(list);
        WriteLocalList();
        std::string head;
        {
            std::ifstream in(list);
            head.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::filesystem::remove(list);
        const uint64_t pastTheBound = (16u << 20) + 1;
        ASSERT_TRUE(PutUnreadableFile(kind, list.string(), head, pastTheBound));
        const auto status = std::filesystem::symlink_status(list);
        s_Downloads.bundles[kShippedConfig] = ContentTables();
        EXPECT_EQ(LoadTables().thrown, "");
        EXPECT_TRUE(ConfigsData::Statics()->init_ok);
        EXPECT_FALSE(Downloaded());
        EXPECT_TRUE(LogLines::Contains("keeps its configuration entry"));
        EXPECT_EQ(std::filesystem::symlink_status(list).type(), status.type());
        if (kind == ovrintest::UnreadableFile::Oversized)
            EXPECT_EQ(std::filesystem::file_size(list), pastTheBound);
    }
}
