// The bundle cache of the card pictures and the local data's card loader, over the stand-in
// download layer (a bundle's main asset is a texture named after it): two widgets share one
// request, a colour outside 2 to 5 clears the frame, a missing card shows "hero_nvjing_09" and is
// asked for again next time, a card only shipped comes through the loader, the sixth card empties
// the loader's cache, a prefab's entry makes a new instance each time, and the kinds come back
// after the manager went.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/DownloadStandIn.h"
#include "tests/Game/Login/FrameDriver.h"
#include "tests/Net/NetFixture.h"
#include "tests/Tavrec/ManagedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tavrec::vm;
using gamedata::ConfigsData;
using gamedata::DownLoadManager;
using gamedata::LoadType;
using gamedata::WWWData;
using ovrintest::M;

namespace
{
// A component that counts as alive, as one in a level does.
template <class T>
Ref<T> Alive()
{
    Ref<T> component = New<T>();
    static int s_Alive;
    component->m_OvrinRuntimeReferenceData.cachedPtr = &s_Alive;
    return component;
}

Ref<uikit::UITexture> Widget()
{
    return Alive<uikit::UITexture>();
}

// The name of the texture the widget shows; "" for none.
std::string Shown(Ref<uikit::UITexture> widget)
{
    Ref<ovrinengine::Texture> texture = widget->mTexture;
    downloadstandin::Native* native = downloadstandin::NativeOf(texture.Get());
    return native != nullptr ? native->name : std::string();
}

std::string Url(const char* name, LoadType kind)
{
    return downloadstandin::Utf8(gamedata::L_wwwLoad::GetPath(M(name), kind));
}

int Requests(const std::string& url)
{
    const auto& urls = downloadstandin::s_Downloads.urls;
    return int(std::count(urls.begin(), urls.end(), url));
}

// The manager under test, where the collector sees it.
Ref<DownLoadManager> s_Manager;

class BundleCache : public ::testing::Test
{
protected:
    // The hero table the process had before the test put its own in.
    tavrec::gc::Root<corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>> m_Heroes;
    void SetUp() override
    {
        downloadstandin::Install();
        nettest::LogLines::Install();
        framedriver::Install();
        framedriver::Clear();
        downloadstandin::ResetDownloads();
        downloadstandin::InstallBareSoundObject();
        downloadstandin::s_Platform = 8;
        gameui::ClearRecordedCalls();
        nettest::LogLines::Clear();
        s_Manager = Alive<DownLoadManager>();
        s_Manager->Awake();
        s_Manager->Start();
        gamedata::LocalData::get_instance()->Tex_HeroHead->Clear();
        auto heroes = New<corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>>();
        for (const auto& [id, color, card] : {std::tuple{1u, 3u, "hero_card_01"}, std::tuple{2u, 7u, "hero_card_02"},
                                              std::tuple{3u, 5u, "hero_missing"}})
        {
            Ref<ConfigsData::Hero> hero = New<ConfigsData::Hero>();
            hero->id = id;
            hero->color = color;
            hero->card = M(card);
            heroes->Set(id, hero);
        }
        m_Heroes = ConfigsData::Statics()->cfg_hero.Get();
        ConfigsData::Statics()->cfg_hero = heroes;
    }
    void TearDown() override
    {
        gameui::SoundBase::mInst = nullptr;
        s_Manager->OnDestroy();
        s_Manager = nullptr;
        framedriver::Clear();
        // The table the process loaded before, for the suites after this one.
        ConfigsData::Statics()->cfg_hero = m_Heroes.Get();
        m_Heroes = nullptr;
    }
    // Frames until no coroutine runs (a bound no healthy run comes near).
    void Settle()
    {
        for (int frame = 0; frame < 100 && !framedriver::s_Coroutines.empty(); ++frame)
            framedriver::Frame(ObjectRef(s_Manager));
    }
};

TEST_F(BundleCache, TwoWidgetsAskingForOneFrameShareItsRequest)
{
    Ref<uikit::UITexture> first = Widget(), second = Widget();
    s_Manager->SetHeroColor(first, 1);
    s_Manager->SetHeroColor(second, 1);
    Settle();
    EXPECT_EQ(Requests(Url("ui_kp_ls", LoadType::TE_HeroColor)), 1);
    EXPECT_EQ(Shown(first), "ui_kp_ls");
    EXPECT_EQ(Shown(second), "ui_kp_ls");
    // Still cached: a third widget costs no request.
    Ref<uikit::UITexture> third = Widget();
    s_Manager->SetHeroBg(third, 1);
    s_Manager->SetHeroColor(third, 1);
    Settle();
    EXPECT_EQ(Requests(Url("ui_kp_ls", LoadType::TE_HeroColor)), 1);
    EXPECT_EQ(Requests(Url("herobg_lan_02", LoadType::TE_HeroBg)), 1);
}

TEST_F(BundleCache, AColourOutsideTwoToFiveClearsTheFrameAndTheBackground)
{
    const struct
    {
        uint32_t color;
        const char* frame;
        const char* background;
    } cases[] = {{2, "ui_kp_l", "herobg_lv_01"}, {3, "ui_kp_ls", "herobg_lan_02"}, {4, "ui_kp_z", "herobg_zi_03"},
                 {5, "ui_kp_c", "herobg_cheng_04"}, {1, "", ""}, {6, "", ""}, {0, "", ""}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(downloadstandin::Utf8(DownLoadManager::ColorFrame(c.color)), c.frame) << c.color;
        EXPECT_EQ(downloadstandin::Utf8(DownLoadManager::ColorBackground(c.color)), c.background) << c.color;
    }
    // Hero 2's colour 7: the empty name, whose request fails, clears what the widgets showed.
    downloadstandin::s_Downloads.failing = {Url("", LoadType::TE_HeroColor), Url("", LoadType::TE_HeroBg)};
    Ref<uikit::UITexture> frame = Widget(), background = Widget();
    s_Manager->SetHeroColor(frame, 1);
    s_Manager->SetHeroBg(background, 1);
    Settle();
    ASSERT_EQ(Shown(frame), "ui_kp_ls");
    s_Manager->SetHeroColor(frame, 2);
    s_Manager->SetHeroBg(background, 2);
    Settle();
    EXPECT_EQ(Shown(frame), "");
    EXPECT_EQ(Shown(background), "");
    EXPECT_EQ(Requests(Url("", LoadType::TE_HeroColor)), 1);
}

TEST_F(BundleCache, AMissingCardShowsTheFallbackAndIsAskedForAgainNextTime)
{
    const std::string missing = Url("hero_gone", LoadType::TE_HeroCard);
    downloadstandin::s_Downloads.failing = {missing};
    for (int time = 1; time <= 2; ++time)
    {
        Ref<uikit::UITexture> card = Widget();
        framedriver::StartCoroutineCall(s_Manager.Get(), s_Manager->LoadTexture(card, M("hero_gone"), LoadType::TE_HeroCard).Get());
        Settle();
        EXPECT_EQ(Shown(card), "hero_nvjing_09");
        EXPECT_EQ(Requests(missing), time);
    }
    EXPECT_TRUE(nettest::LogLines::Contains("没有此资源!!"));
    EXPECT_EQ(Requests(Url("hero_nvjing_09", LoadType::TE_HeroCard)), 1) << "the fallback stays cached";
}

TEST_F(BundleCache, TheCardLoaderTriesTheDownloadedCopyThenTheShippedOne)
{
    const struct
    {
        const char* what;
        bool downloaded;
        bool shipped;
        const char* shown;  // "" keeps what the widget showed
    } cases[] = {
        {"downloaded", true, true, "hero_card_01"},
        {"shipped only", false, true, "hero_card_01"},
        {"neither", false, false, "before"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        gamedata::LocalData::get_instance()->Tex_HeroHead->Clear();
        downloadstandin::ResetDownloads();
        const std::string local = downloadstandin::Utf8(gamedata::L_wwwLoad::WGetReadPath(M("hero_card_01"), LoadType::TE_HeroCard));
        const std::string shipped = Url("hero_card_01", LoadType::TE_HeroCard);
        if (!c.downloaded)
            downloadstandin::s_Downloads.failing.push_back(local);
        if (!c.shipped)
            downloadstandin::s_Downloads.failing.push_back(shipped);
        Ref<uikit::UITexture> card = Widget();
        card->mTexture = downloadstandin::StandIn<ovrinengine::Texture>({"", "before", ""});
        card->set_alpha(0.25f);
        s_Manager->SetHeroCard(card, 1);
        Settle();
        EXPECT_EQ(Shown(card), c.shown);
        EXPECT_FLOAT_EQ(card->get_alpha(), 1.0f);
        EXPECT_EQ(downloadstandin::s_Downloads.urls.front(), local);
        EXPECT_EQ(Requests(shipped), c.downloaded ? 0 : 1);
        EXPECT_EQ(gamedata::LocalData::get_instance()->Tex_HeroHead->Count(), std::string(c.shown) == "before" ? 0 : 1);
        // Every request the loader made is released (others, of earlier cases, may go with the collector).
        for (const std::string& url : downloadstandin::s_Downloads.urls)
            EXPECT_EQ(downloadstandin::ReleasedCount(url), 1) << url;
    }
    // A card held is shown without a request.
    downloadstandin::ResetDownloads();
    gamedata::LocalData::get_instance()->Tex_HeroHead->Set(M("hero_card_01"), downloadstandin::StandIn<ovrinengine::Texture>({"", "held", ""}));
    Ref<uikit::UITexture> again = Widget();
    s_Manager->SetHeroCard(again, 1);
    Settle();
    EXPECT_EQ(Shown(again), "held");
    EXPECT_TRUE(downloadstandin::s_Downloads.urls.empty());
    // An unknown hero: a log line and nothing else.
    s_Manager->SetHeroCard(again, 99);
    EXPECT_TRUE(nettest::LogLines::Contains("HeroId99No Texture!"));
    EXPECT_TRUE(framedriver::s_Coroutines.empty());
}

TEST_F(BundleCache, TheSixthCardEmptiesTheLoadersCache)
{
    auto cards = gamedata::LocalData::get_instance()->Tex_HeroHead;
    // Unused assets unloaded by each card's load.
    std::vector<int> unloads;
    for (int card = 1; card <= 6; ++card)
    {
        const int unloadsBefore = downloadstandin::s_Downloads.unusedAssetUnloads;
        framedriver::StartCoroutineCall(
            s_Manager.Get(), gamedata::LocalData::get_instance()->LoadTexture(Widget(), M("hero_card_0" + std::to_string(card))).Get());
        Settle();
        EXPECT_EQ(cards->Count(), card < 6 ? card : 0) << card;
        unloads.push_back(downloadstandin::s_Downloads.unusedAssetUnloads - unloadsBefore);
    }
    EXPECT_EQ(unloads.back(), unloads.front() + 1) << "the sound object's sweep, once, with the sixth";
}

TEST_F(BundleCache, APrefabsEntryMakesANewInstanceEachTime)
{
    Ref<WWWData> entry = DownLoadManager::GetWWWAsset(M("LoginPanel"), LoadType::GO_UI, 0);
    ASSERT_NE(As<gamedata::GameObjectElement>(entry).Get(), nullptr);
    EXPECT_TRUE(entry->get_IsLoaded());
    Ref<ovrinengine::Object> first = entry->GetAsset();
    Ref<ovrinengine::Object> second = entry->GetAsset();
    ASSERT_NE(first.Get(), nullptr);
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(downloadstandin::NativeOf(first.Get())->name, "LoginPanel");
    EXPECT_EQ(DownLoadManager::GetWWWAsset(M("LoginPanel"), LoadType::GO_UI, 0).Get(), entry.Get()) << "one entry per name";
    // Another kind is a plain entry.
    EXPECT_EQ(As<gamedata::GameObjectElement>(DownLoadManager::GetWWWAsset(M("LoginPanel"), LoadType::TE_City, 0)).Get(), nullptr);
}

TEST_F(BundleCache, EntriesGoByNameByKindAndAllAtOnceAndTheKindsComeBack)
{
    Ref<WWWData> city = DownLoadManager::GetWWWAsset(M("city_01"), LoadType::TE_City, 0);
    DownLoadManager::GetWWWAsset(M("city_02"), LoadType::TE_City, 0);
    Ref<WWWData> card = DownLoadManager::GetWWWAsset(M("hero_card_01"), LoadType::TE_HeroCard, 0);
    gamedata::LocalData::get_instance()->Tex_HeroHead->Set(M("hero_card_01"), downloadstandin::StandIn<ovrinengine::Texture>({"", "x", ""}));
    DownLoadManager::RemoveWWWAsset(city);
    EXPECT_EQ(city->www.Get(), nullptr) << "cleared";
    EXPECT_EQ(downloadstandin::s_Downloads.unloadsKeepingObjects, 1) << "what was taken from it stays";
    EXPECT_NE(DownLoadManager::GetWWWAsset(M("city_01"), LoadType::TE_City, 0).Get(), city.Get()) << "asked again";
    Settle();  // the delayed sweep, two frames on
    EXPECT_EQ(downloadstandin::s_Downloads.unusedAssetUnloads, 1);
    DownLoadManager::RemoveWWWAssets(LoadType::TE_HeroCard);
    EXPECT_EQ(card->www.Get(), nullptr);
    EXPECT_EQ(gamedata::LocalData::get_instance()->Tex_HeroHead->Count(), 0);
    EXPECT_EQ(downloadstandin::s_Downloads.unusedAssetUnloads, 2);
    s_Manager->OnDestroy();
    EXPECT_EQ(DownLoadManager::Statics()->wwws->Count(), 0);
    EXPECT_EQ(DownLoadManager::Statics()->instance.Get(), nullptr);
    Ref<WWWData> again = DownLoadManager::GetWWWAsset(M("city_01"), LoadType::TE_City, 0);
    EXPECT_EQ(DownLoadManager::Statics()->wwws->Count(), 7) << "the seven kinds again";
    EXPECT_NE(again->www.Get(), nullptr);
    EXPECT_EQ(downloadstandin::s_Downloads.urls.back(), Url("city_01", LoadType::TE_City));
}
}

// The sound object's model and effect loaders: from the downloaded bundle (the model its main
// asset, the effect the asset of its name), else from the packaged resources, where a model missing
// there too is still appended without an object and an effect is not.
TEST_F(BundleCache, TheSoundObjectsLoadersFallBackToThePackagedModelsAndEffects)
{
    auto list = [] { return New<corlib::List<Ref<gamedata::GameHero>>>(); };
    auto readUrl = [](const char* name, LoadType kind) { return downloadstandin::Utf8(gamedata::L_wwwLoad::WGetReadPath(M(name), kind)); };
    downloadstandin::s_Downloads.failing = {readUrl("hero_gone", LoadType::HERO_MODE), readUrl("eff_gone", LoadType::HERO_EFF)};
    struct Case
    {
        const char* name;
        bool effect;
        int entries;
        bool withObject;
        std::vector<std::string> packagedLoads;
    };
    const Case cases[] = {
        {"hero_101", false, 1, true, {}},
        {"hero_gone", false, 1, false, {"Zemmo/hero_gone"}},
        {"eff_fire", true, 1, true, {}},
        {"eff_gone", true, 0, false, {"Effects/eff/eff_gone", "Effects/Eff_buff/eff_gone"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<corlib::List<Ref<gamedata::GameHero>>> target = list();
        downloadstandin::s_Downloads.resourceLoads.clear();
        const int unloadsBefore = downloadstandin::s_Downloads.unloadsKeepingObjects;
        if (c.effect)
            gameui::SoundBase::CreatEFF(M(c.name), target);
        else
            gameui::SoundBase::CreatHero(M(c.name), target);
        Settle();
        EXPECT_EQ(Requests(readUrl(c.name, c.effect ? LoadType::HERO_EFF : LoadType::HERO_MODE)), 1);
        ASSERT_EQ(target->Count(), c.entries);
        if (c.entries == 1)
        {
            EXPECT_EQ(downloadstandin::Utf8(target->Get(0)->name), c.name);
            EXPECT_EQ(target->Get(0)->num, 1);
            EXPECT_EQ(target->Get(0)->obj.Get() != nullptr, c.withObject);
        }
        EXPECT_EQ(downloadstandin::s_Downloads.resourceLoads, c.packagedLoads);
        EXPECT_EQ(downloadstandin::s_Downloads.unloadsKeepingObjects - unloadsBefore, c.withObject ? 1 : 0)
            << "a loaded bundle is unloaded, its objects kept";
    }
    // A second load of one name is appended again.
    Ref<corlib::List<Ref<gamedata::GameHero>>> twice = list();
    gameui::SoundBase::CreatHero(M("hero_101"), twice);
    gameui::SoundBase::CreatHero(M("hero_101"), twice);
    Settle();
    EXPECT_EQ(twice->Count(), 2);
}
