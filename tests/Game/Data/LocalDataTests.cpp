// The local data store: its table getters with their built-in texts and map ids, the free lookups,
// the background-music volume over the preferences, and the hero model and effect caches.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/UI/StandInCalls.h"
#include "tests/Game/Data/TableTestSupport.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Net/NetFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tavrec::vm;
using namespace tabletest;
using gamedata::ConfigsData;
using gamedata::LocalData;

namespace
{
class LocalDataStore : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { downloadstandin::Install(); }
    void SetUp() override
    {
        downloadstandin::ResetDownloads();
        nettest::Preferences::Clear();
        ConfigsData::Statics()->cfg_LocalData->Clear();
        LocalData::Statics()->_instance = nullptr;
        gameui::ClearRecordedCalls();
        downloadstandin::InstallBareSoundObject();
    }
    void TearDown() override
    {
        gameui::SoundBase::mInst = nullptr;
        ConfigsData::Statics()->cfg_LocalData->Clear();
        LocalData::Statics()->_instance = nullptr;
    }
};
}

TEST_F(LocalDataStore, ReadTheTablesTextsWithTheirFallbacks)
{
    Read("LocalData", "CityMap1ID,11\nCityMap6ID,16\nCityMap7ID,17\nArenaID,2\nAI_AIWar,\nPASS,Skip\nTwelve,12\nWord,abc\nSoundWin,win\n");
    Ref<LocalData> local = LocalData::get_instance();
    EXPECT_EQ(local.Get(), LocalData::get_instance().Get());
    struct Case
    {
        const char* what;
        std::function<std::string()> read;
        std::string expected;
    } cases[] = {
        {"CityMapID 10001", [&] { return std::to_string(local->CityMapID(10001)); }, "11"},
        {"CityMapID 10006", [&] { return std::to_string(local->CityMapID(10006)); }, "16"},
        {"CityMapID 10007", [&] { return std::to_string(local->CityMapID(10007)); }, "17"},
        {"CityMapID 0", [&] { return std::to_string(local->CityMapID(0)); }, "17"},
        {"ArenaID", [&] { return std::to_string(local->get_ArenaID()); }, "2"},
        {"SoundWin", [&] { return Text(local->get_SoundWin().Get()); }, "win"},
        // Missing and empty texts both give the built-in text.
        {"AI_AIWar empty", [&] { return Text(local->get_AI_AIWar().Get()); }, "自动战斗"},
        {"Speed_Swar missing", [&] { return Text(local->get_Speed_Swar().Get()); }, "快速结束"},
        {"Speed_Swar2 missing", [&] { return Text(local->get_Speed_Swar2().Get()); }, "加速战斗  ×2"},
        {"PASS", [&] { return Text(local->get_PASS().Get()); }, "Skip"},
        {"GetLocalString missing", [&] { return Text(local->GetLocalString(String::New("Nope")).Get()); }, ""},
        {"GetLocalString", [&] { return Text(local->GetLocalString(String::New("Word")).Get()); }, "abc"},
        {"GetLocalUint 12", [&] { return std::to_string(local->GetLocalUint(String::New("Twelve"))); }, "12.000000"},
        {"GetLocalUint word", [&] { return std::to_string(local->GetLocalUint(String::New("Word"))); }, "0.000000"},
        {"GetLocalUint missing", [&] { return std::to_string(local->GetLocalUint(String::New("Nope"))); }, "0.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(), c.expected) << c.what;
    // The strict getters need their key.
    EXPECT_EQ(Thrown([&] { local->get_BossMapID(); }), "KeyNotFoundException");
    EXPECT_EQ(Thrown([&] { local->get_SoundFail(); }), "KeyNotFoundException");
    HookRecorder hook;
    EXPECT_EQ(local->uintParse(String::New("")), 0u);
    EXPECT_EQ(local->uintParse(String::New("a1")), 0u);
    EXPECT_EQ(hook.Calls(), std::vector<std::string>{"Uinta1"});
}

TEST_F(LocalDataStore, KeepTheBackgroundMusicVolumeInThePreferences)
{
    // A fresh install reads 1.0, never the field's 0.5.
    EXPECT_EQ(LocalData::get_instance()->get_BG_Music(), 1.0f);
    // Setting 0.5 first on a fresh start is kept: the stored value is read before comparing.
    LocalData::Statics()->_instance = nullptr;
    LocalData::get_instance()->set_BG_Music(0.5f);
    EXPECT_EQ(nettest::Preferences::Get("Music"), "0.5");
    // The value it has already touches nothing.
    nettest::Preferences::Set("Music", "0.25");
    LocalData::get_instance()->set_BG_Music(0.5f);
    EXPECT_EQ(nettest::Preferences::Get("Music"), "0.25");
    // The preference is read once per run.
    EXPECT_EQ(LocalData::get_instance()->get_BG_Music(), 0.5f);
    LocalData::Statics()->_instance = nullptr;
    EXPECT_EQ(LocalData::get_instance()->get_BG_Music(), 0.25f);
}

TEST_F(LocalDataStore, CacheHeroModelsAndEffectsByName)
{
    Ref<LocalData> local = LocalData::get_instance();
    // Found in the local bundle: the hero entry counts the add and the fetch, the effect the fetch.
    EXPECT_NE(local->FinGetObj(String::New("hero_101")).Get(), nullptr);
    EXPECT_EQ(local->heros->Get(0)->num, 2);
    EXPECT_NE(local->FindFinGetObjEff(String::New("eff_slash")).Get(), nullptr);
    EXPECT_EQ(local->Effhe->Get(0)->num, 1);
    EXPECT_NE(local->FinGetObj(String::New("hero_101")).Get(), nullptr);
    EXPECT_EQ(local->heros->Get(0)->num, 3);
    // Found nowhere: a model is cached as null and not looked for again, an effect is looked for
    // again on every fetch.
    EXPECT_EQ(local->FinGetObj(String::New("missing_hero")).Get(), nullptr);
    EXPECT_EQ(local->FinGetObj(String::New("missing_hero")).Get(), nullptr);
    EXPECT_EQ(local->FindFinGetObjEff(String::New("missing_eff")).Get(), nullptr);
    EXPECT_EQ(local->FindFinGetObjEff(String::New("missing_eff")).Get(), nullptr);
    EXPECT_EQ(downloadstandin::s_Downloads.resourceLoads,
              (std::vector<std::string>{"Zemmo/missing_hero", "Effects/eff/missing_eff", "Effects/Eff_buff/missing_eff", "Effects/eff/missing_eff",
                                        "Effects/Eff_buff/missing_eff"}));
    EXPECT_EQ(local->heros->Count(), 2);
    EXPECT_EQ(local->Effhe->Count(), 1);
    // The clears: OnCleat2 empties the models only; OnCleat drops all three lists.
    local->OnCleat2(0);
    EXPECT_EQ(local->heros->Count(), 0);
    EXPECT_EQ(local->Effhe->Count(), 1);
    local->OnCleat();
    EXPECT_EQ(local->heros.Get(), nullptr);
    EXPECT_EQ(local->Efffuwen.Get(), nullptr);
    EXPECT_EQ(downloadstandin::s_Downloads.unusedAssetUnloads, 2);
    // The next add makes the list again.
    local->AddHeromoxing(String::New("hero_102"), 4);
    EXPECT_EQ(local->heros->Get(0)->num, 4);
}

TEST_F(LocalDataStore, TellTheSoundSingletonOfEachNewMusicVolume)
{
    Ref<LocalData> local = LocalData::get_instance();
    local->set_BG_Music(0.3f);
    // The value it has already: neither the preference nor the sound singleton hears of it.
    nettest::Preferences::Set("Music", "0.75");
    local->set_BG_Music(0.3f);
    EXPECT_EQ(nettest::Preferences::Get("Music"), "0.75");
    local->set_BG_Music(1.0f);
    EXPECT_EQ(downloadstandin::s_MusicVolumes, (std::vector<float>{0.3f, 1.0f}));
    // A fresh start's first setting of the stored value is no change either.
    LocalData::Statics()->_instance = nullptr;
    downloadstandin::s_MusicVolumes.clear();
    LocalData::get_instance()->set_BG_Music(1.0f);
    EXPECT_TRUE(downloadstandin::s_MusicVolumes.empty());
}

TEST_F(LocalDataStore, PlayOutsideABattleAndInOneRunningOrFighting)
{
    Ref<LocalData> local = LocalData::get_instance();
    EXPECT_TRUE(local->get_IsPlay()); // no battle manager
    auto battle = New<gamebattle::ZemmoManager>();
    gamebattle::ZemmoManager::_instance = battle;
    struct Case
    {
        bool playing;
        int32_t state;
        bool expected;
    } cases[] = {{true, 1, true}, {false, 4, true}, {false, 3, false}, {false, 5, false}, {true, 4, true}};
    for (const Case& c : cases)
    {
        battle->IsPlay = c.playing;
        battle->warstate = c.state;
        EXPECT_EQ(local->get_IsPlay(), c.expected) << c.playing << " " << c.state;
    }
    gamebattle::ZemmoManager::_instance = nullptr;
    EXPECT_EQ(local->cRunebaseAI.Get(), nullptr);
}

TEST_F(LocalDataStore, HandTheCardLoaderANewCoroutineForEachCard)
{
    Ref<LocalData> local = LocalData::get_instance();
    Ref<corlib::IEnumerator> first = local->LoadTexture(nullptr, String::New("hero_card_01"));
    Ref<corlib::IEnumerator> second = local->LoadTexture(nullptr, String::New("hero_card_02"));
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_NE(first.Get(), second.Get());
    // Nothing runs until the caller starts it; each asks for its own downloaded card first.
    EXPECT_TRUE(downloadstandin::s_Downloads.urls.empty());
    EXPECT_TRUE(second->MoveNext());
    EXPECT_TRUE(first->MoveNext());
    EXPECT_EQ(downloadstandin::s_Downloads.urls,
              (std::vector<std::string>{downloadstandin::Utf8(gamedata::L_wwwLoad::WGetReadPath(String::New("hero_card_02"), gamedata::LoadType::TE_HeroCard)),
                                        downloadstandin::Utf8(gamedata::L_wwwLoad::WGetReadPath(String::New("hero_card_01"), gamedata::LoadType::TE_HeroCard))}));
}
