// The game's resource locations and its synchronous bundle loader: the URLs of every kind on every
// platform, the names no URL may be built from, and the loader's attempts over a stand-in download
// layer whose requests the tests script by URL.

#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrec::vm;
using gamedata::DownLoadManager;
using gamedata::L_wwwLoad;
using gamedata::LoadObjectmanage;
using Kind = gamedata::LoadType;
using nettest::LogLines;

namespace
{
using namespace downloadstandin;

class ResourcePaths : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Install(); }
    void SetUp() override
    {
        // The folders the rows expect, whatever an earlier suite set.
        s_Platform = 8;
        s_Persistent = kPersistent;
        s_Data = kData;
        ResetDownloads();
        LogLines::Clear();
    }
};

StringRef Name(const char* name)
{
    return String::New(name);
}

const std::string kShipped = std::string("file://") + kData + "/Raw/IOS/";
const std::string kLocal = std::string("file://") + kPersistent + "/IOS/";
}

// Every kind's URL of the shipped and the local copy: the kinds with a folder get
// root + folder + name + ".assetbundle"; kind 6 ignores the name on the shipped side; the kinds
// without a result of their own give the bare root. Neither root depends on the platform.
TEST_F(ResourcePaths, EveryKindsShippedAndLocalURL)
{
    struct Row
    {
        Kind kind;
        const char* shipped; // after the shipped root; nullptr: the root itself
        const char* local;   // after the local root; nullptr: the root itself
    };
    const Row rows[] = {
        {Kind::None, nullptr, nullptr},
        {Kind::TE_HeroCard, "Texture/Hero/x.assetbundle", "Texture/Hero/x.assetbundle"},
        {Kind::TE_HeroColor, "Texture/HeroColor/x.assetbundle", "Texture/HeroColor/x.assetbundle"},
        {Kind::TE_HeroBg, "Texture/HeroBg/x.assetbundle", "Texture/HeroBg/x.assetbundle"},
        {Kind::TE_City, "Texture/City/x.assetbundle", "Texture/City/x.assetbundle"},
        {Kind::TE_Map, "Texture/Map/x.assetbundle", "Texture/Map/x.assetbundle"},
        {Kind::GO_UI, "UIPrefabs/", "UIPrefabs/x.assetbundle"},
        {Kind::AL_HEROICON, "Atlases/x.assetbundle", "Atlases/x.assetbundle"},
        {Kind::Max, nullptr, nullptr},
        {Kind::TXT_CONFIG, "Config/x.assetbundle", "Config/x.assetbundle"},
        {Kind::SCENEMAP, "SceneMap/x.assetbundle", "SceneMap/x.assetbundle"},
        {Kind::HERO_MODE, "HeroMode/x.assetbundle", "HeroMode/x.assetbundle"},
        {Kind::HERO_EFF, "HeroEff/x.assetbundle", "HeroEff/x.assetbundle"},
        {Kind::SOUND, nullptr, "HeroSound/x.assetbundle"},
        {static_cast<Kind>(14), nullptr, nullptr},
        {static_cast<Kind>(-1), nullptr, nullptr},
    };
    for (int platform : {8, 11, 2})
    {
        s_Platform = platform;
        for (const Row& row : rows)
        {
            const std::string shipped = kShipped + (row.shipped != nullptr ? row.shipped : "");
            const std::string local = kLocal + (row.local != nullptr ? row.local : "");
            EXPECT_EQ(Utf8(L_wwwLoad::GetPath(Name("x"), row.kind)), shipped)
                << "platform " << platform << " kind " << int(row.kind);
            EXPECT_EQ(Utf8(L_wwwLoad::PathURL), kShipped);
            EXPECT_EQ(Utf8(L_wwwLoad::WGetReadPath(Name("x"), row.kind)), local)
                << "platform " << platform << " kind " << int(row.kind);
        }
        EXPECT_EQ(Utf8(L_wwwLoad::GetPath(Name("other"), Kind::GO_UI)), kShipped + "UIPrefabs/");
    }
}

// The platform's own folders: the server's platform folder, the local folder as a path and as a
// URL, and the shipped root of GetAssetPath and its twins.
TEST_F(ResourcePaths, ThePlatformsFolders)
{
    const std::string data = kData, persistent = kPersistent, streaming = kStreaming;
    struct Row
    {
        int platform;
        const char* appMode;
        std::string savar, read, assetRoot, sceneMapRoot;
    };
    const std::string windowsRead = "file://" + data + "/StreamingAssets/Windows32/";
    const Row rows[] = {
        {0, "Windows32/", streaming + "/Windows32/", windowsRead, "file://" + data + "/StreamingAssets/IOS/",
         "file://" + data + "/StreamingAssets/Mac/"},
        {1, "IOS/", streaming + "/Windows32/", windowsRead, "file://" + streaming + "/Mac/",
         "file://" + streaming + "/Mac/"},
        {2, "Windows32/", streaming + "/Windows32/", windowsRead, "file://" + data + "/StreamingAssets/Android/",
         "file://" + data + "/StreamingAssets/Windows32/"},
        {7, "Windows32/", streaming + "/Windows32/", windowsRead, "file://" + data + "/StreamingAssets/Android/",
         "file://" + data + "/StreamingAssets/Windows32/"},
        {8, "IOS/", persistent + "/IOS/", "file://" + persistent + "/IOS/", "file://" + data + "/Raw/IOS/",
         "file://" + data + "/Raw/IOS/"},
        {11, "Android/", persistent + "/Android/", "file://" + persistent + "/Android/",
         "jar:file://" + data + "!/assets/Android/", "jar:file://" + data + "!/assets/Android/"},
        {21, "Windows32/", streaming + "/Windows32/", windowsRead, "file://" + data + "/StreamingAssets/Android/",
         "file://" + data + "/StreamingAssets/Windows32/"},
    };
    for (const Row& row : rows)
    {
        s_Platform = row.platform;
        SCOPED_TRACE("platform " + std::to_string(row.platform));
        EXPECT_EQ(Utf8(L_wwwLoad::GetAppMode()), row.appMode);
        EXPECT_EQ(Utf8(L_wwwLoad::GetSavarPath()), row.savar);
        EXPECT_EQ(Utf8(L_wwwLoad::GetReadPath()), row.read);
        // Kind 0 is the bare root the version check reads "Version.xml" from.
        EXPECT_EQ(Utf8(L_wwwLoad::GetAssetPath(Kind::None)), row.assetRoot);
        EXPECT_EQ(Utf8(L_wwwLoad::GetAssetPath(Kind::TE_HeroCard)), row.assetRoot + "Texture/Hero/");
        EXPECT_EQ(Utf8(DownLoadManager::GetAssetPath(Kind::TXT_CONFIG)), row.assetRoot + "Config/");
        EXPECT_EQ(Utf8(DownLoadManager::assetServerPath), row.assetRoot);
        EXPECT_EQ(Utf8(LoadObjectmanage::GetPath(Name("m1"), 1)), row.sceneMapRoot + "Assets.ZSceneMap.m1.assetbundle");
        EXPECT_EQ(Utf8(LoadObjectmanage::PathURL), row.sceneMapRoot);
        EXPECT_EQ(Utf8(LoadObjectmanage::GetPath(Name("m1"), 0)), "");
    }
}

// The kinds GetAssetPath has a folder for differ between the twins; the rest give the root, logged.
TEST_F(ResourcePaths, GetAssetPathsKindsWithAFolder)
{
    const std::string root = kShipped;
    struct Row
    {
        Kind kind;
        const char* game;       // L_wwwLoad's, after the root
        const char* downloader; // DownLoadManager's, after the root
    };
    const Row rows[] = {
        {Kind::GO_UI, "UIPrefabs/", "UIPrefabs/"},       {Kind::AL_HEROICON, "Atlases/", "Atlases/"},
        {Kind::Max, "", ""},                             {Kind::TXT_CONFIG, "Config/", "Config/"},
        {Kind::SCENEMAP, "SceneMap/", ""},               {Kind::HERO_MODE, "", ""},
        {Kind::SOUND, "", ""},
    };
    for (const Row& row : rows)
    {
        LogLines::Clear();
        EXPECT_EQ(Utf8(L_wwwLoad::GetAssetPath(row.kind)), root + row.game) << int(row.kind);
        EXPECT_EQ(Utf8(DownLoadManager::GetAssetPath(row.kind)), root + row.downloader) << int(row.kind);
        const int rootLines = (*row.game == '\0') + (*row.downloader == '\0');
        int logged = 0;
        for (const std::string& line : LogLines::Lines())
            logged += line.find(root) != std::string::npos;
        EXPECT_EQ(logged, rootLines) << int(row.kind);
    }
}

// A name that could leave the bundle folder, or make the URL name something else, is refused: the
// kind's root comes back, which no caller can load, and the log says why.
TEST_F(ResourcePaths, UnsafeBundleNamesGiveTheRootAndALogLine)
{
    const char* const refused[] = {
        "..", "../Version", "a..b", "Texture/x", "/etc/passwd", "a\\b", "C:x", "x\ny", "x\ty", "tab\x7f",
        "%2e%2e%2fx", "x?y", "x#y", "",
    };
    for (const char* name : refused)
    {
        if (*name == '\0')
            continue;
        LogLines::Clear();
        SCOPED_TRACE(name);
        EXPECT_EQ(Utf8(L_wwwLoad::GetPath(Name(name), Kind::TE_HeroCard)), kShipped);
        EXPECT_EQ(Utf8(L_wwwLoad::WGetReadPath(Name(name), Kind::SOUND)), kLocal);
        EXPECT_EQ(Utf8(LoadObjectmanage::GetPath(Name(name), 1)), kShipped);
        EXPECT_TRUE(LogLines::Contains("refused bundle name")) << name;
        for (const std::string& line : LogLines::Lines())
            EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    // The refusal is logged even with the game's switchable log off.
    gamelogin::Debuger::EnableLog = false;
    LogLines::Clear();
    EXPECT_EQ(Utf8(L_wwwLoad::GetPath(Name("../x"), Kind::TE_City)), kShipped);
    EXPECT_TRUE(LogLines::Contains("refused bundle name \"../x\""));
    gamelogin::Debuger::EnableLog = true;
    // Names as the tables give them pass, a null name as an empty one.
    for (const char* name : {"hero_nvjing_09", "config", "Hero.Card-2"})
        EXPECT_EQ(Utf8(L_wwwLoad::GetPath(Name(name), Kind::TE_HeroCard)),
                  kShipped + "Texture/Hero/" + name + ".assetbundle");
    EXPECT_EQ(Utf8(L_wwwLoad::WGetReadPath(nullptr, Kind::TE_Map)), kLocal + "Texture/Map/.assetbundle");
    EXPECT_EQ(L_wwwLoad::GetInt(-7), -7);
}

// The loader returns the main asset when the request holds a bundle within the call, else null
// after its two attempts; each attempt's request is gone before the next starts and none is left.
TEST_F(ResourcePaths, ResLoadAttemptsAndReleasesItsRequests)
{
    struct Row
    {
        const char* url;
        bool asset;
        int requests;
    };
    const Row rows[] = {
        {"file:///data/Raw/IOS/Config/config.assetbundle", true, 1},
        {"file:///data/Raw/IOS/Config/missing.assetbundle", false, 2},
        {"file:///data/Raw/IOS/Config/fail-now.assetbundle", false, 2},
        {"file:///data/Raw/IOS/Config/empty.assetbundle", false, 2},
        {"http://127.0.0.1:1/running.assetbundle", false, 2},
    };
    for (const Row& row : rows)
    {
        ResetDownloads();
        SCOPED_TRACE(row.url);
        Ref<gamedata::ResLoad> loader = gamedata::ResLoad::get_Instance();
        EXPECT_EQ(loader.Get(), gamedata::ResLoad::get_Instance().Get());
        Ref<ovrinengine::Object> asset = loader->StarLoad(Name(row.url));
        EXPECT_EQ(asset.Get() != nullptr, row.asset);
        EXPECT_EQ(s_Downloads.created, row.requests);
        EXPECT_EQ(DestroyedCount(), row.requests);
        EXPECT_EQ(s_Downloads.mostLive, 1);
        EXPECT_EQ(s_Downloads.unloads, row.asset ? 1 : 0);
        EXPECT_EQ(s_Downloads.unloadsKeepingObjects, s_Downloads.unloads);
        for (const std::string& url : s_Downloads.urls)
            EXPECT_EQ(url, row.url);
    }
}

// The loader's fields as a caller sees them, and a retry count of 0: one attempt only.
TEST_F(ResourcePaths, LoadAssetsFieldsAndItsRetryCount)
{
    auto load = New<gamedata::LoadAsset>(Name("file:///x/missing.assetbundle"));
    EXPECT_EQ(Utf8(load->m_sPath), "file:///x/missing.assetbundle");
    EXPECT_EQ(load->m_iCountRetry, 1);
    EXPECT_EQ(load->m_www.Get(), nullptr);
    load->m_iCountRetry = 0;
    EXPECT_EQ(load->StarLoad().Get(), nullptr);
    EXPECT_EQ(s_Downloads.created, 1);
    EXPECT_EQ(load->m_www.Get(), nullptr);
    // Stepping by hand leaves the request on the object until DeInit.
    Ref<corlib::IEnumerator> steps = load->LoadWWW();
    EXPECT_TRUE(steps->MoveNext());
    EXPECT_NE(load->m_www.Get(), nullptr);
    load->DeInit();
    EXPECT_EQ(load->m_www.Get(), nullptr);
    EXPECT_EQ(LiveCount(), 0);

    auto hero = New<gamedata::GameHero>();
    EXPECT_EQ(hero->name.Get(), nullptr);
    EXPECT_EQ(hero->num, 0);
}
