// Opening the hero bag with 200 owned heroes against opening 20 bags of 10 heroes each: the same
// 200 rows made, filled and laid out, so the ratio is what a row costs in a long list over a short
// one (the sort, the grid and the lookups must not grow faster than the rows). Goal: at most 1.2.
// Each side's rows are destroyed untimed after every run, so every run opens a bag afresh.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Hero/UIHeroBag.tav.h"
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"
#include "Game/UI/Hero/UIHeroMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <string>

namespace
{
namespace engine = ovrinengine;
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using gameui::UIHeroBag;
using gameui::UIHeroMsg;
using tavrec::vm::Ref;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;
using Bags = tavrec::gc::ScannedVector<UIHeroBag*>;

constexpr int kLongList = 200;
constexpr int kShortList = 10;
constexpr int kShortBags = kLongList / kShortList;
constexpr uint32_t kActors = 10;

template <class T>
Ref<T> AddTo(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

Ref<engine::GameObject> MakeObject(const char* name, engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent != nullptr)
        go->get_transform()->set_parent(parent->get_transform());
    return go;
}

tavrec::vm::StringRef Text(const std::string& text)
{
    return tavrec::vm::String::New(text.c_str());
}

// Ten hero rows, their icons in the hero atlas, each with one advancement material.
void SetUpHeroRows(engine::GameObject* root)
{
    Ref<HeroRows> rows = tavrec::vm::New<HeroRows>();
    Ref<engine::GameObject> holder = MakeObject("Atlases", root);
    holder->SetActive(false);
    Ref<gameui::UIAtlasManager> atlases = AddTo<gameui::UIAtlasManager>(holder);
    gameui::UIAtlasManager::instance = atlases;
    Ref<uikit::UIAtlas> atlas = AddTo<uikit::UIAtlas>(MakeObject("Heroes", root));
    for (uint32_t id = 1; id <= kActors; ++id)
    {
        auto row = tavrec::vm::New<ConfigsData::Hero>();
        row->id = id;
        row->type = id % 3 + 1;
        row->quality = id % 6 + 1;
        row->color = id % 5 + 1;
        row->name = Text("英雄 " + std::to_string(id));
        row->icon = Text("icon_" + std::to_string(id));
        auto material = tavrec::vm::New<ConfigsData::TxtAdvanced_item>();
        material->itemId = 5000 + id;
        material->itemNum = 10;
        row->advanced_items->Add(material);
        rows->Set(id, row);
        auto sprite = tavrec::vm::New<uikit::UISpriteData>();
        sprite->name = row->icon;
        atlas->get_spriteList()->Add(sprite);
    }
    atlases->heroAtlas = atlas;
    ConfigsData::cfg_hero = rows;
}

// A hero store of that many owned heroes over the ten rows, a third of them in the battle team.
Ref<HeroStore> StoreOf(int heroes)
{
    Ref<HeroStore> store = tavrec::vm::New<HeroStore>();
    for (int i = 0; i < heroes; ++i)
    {
        auto hero = tavrec::vm::New<msg::Hero>();
        hero->set_Cid(uint32_t(i + 1));
        hero->set_ActorId(uint32_t(i) % kActors + 1);
        hero->set_Lv(uint32_t(i * 7 % 100 + 1));
        hero->set_Quality(uint32_t(i % 6 + 1));
        hero->set_Fight(i % 3 == 0 ? 1 : 0);
        hero->set_FightCapability(uint32_t(1000 + i * 13 % 900));
        auto record = tavrec::vm::New<HeroProperty>();
        record->hero = hero;
        store->Set(hero->get_Cid(), record);
    }
    return store;
}

// The bag as its prefab lays it out: the row template, the two grids, the sheet and the toggles.
Ref<UIHeroBag> MakeBag(engine::GameObject* root)
{
    Ref<engine::GameObject> template_ = MakeObject("Row", root);
    template_->SetActive(false);
    Ref<UIHeroMsg> row = AddTo<UIHeroMsg>(template_);
    row->lb_lv = AddTo<uikit::UILabel>(MakeObject("Lv", template_));
    row->lb_name = AddTo<uikit::UILabel>(MakeObject("Name", template_));
    row->lb_fight = AddTo<uikit::UILabel>(MakeObject("Power", template_));
    row->lb_value = AddTo<uikit::UILabel>(MakeObject("Value", template_));
    row->sl_value = AddTo<uikit::UISlider>(MakeObject("Bar", template_));
    row->sp_icon = AddTo<uikit::UISprite>(MakeObject("Icon", template_));
    row->sp_heroColor = AddTo<uikit::UISprite>(MakeObject("Frame", template_));
    row->go_fight = AddTo<uikit::TweenRotation>(MakeObject("Team", template_)).Get();
    for (const char* name : {"Star1", "Star2", "Star3"})
        row->stars->Add(MakeObject(name, template_));

    Ref<engine::GameObject> go = MakeObject("HeroBag", root);
    Ref<UIHeroBag> bag = AddTo<UIHeroBag>(go);
    bag->go_heroMsg = template_;
    bag->heroGrid = AddTo<uikit::UIGrid>(MakeObject("Grid", go));
    bag->heroGrid->maxPerLine = 2;
    bag->heroGrid->cellHeight = 100.0f;
    bag->gridNoHero = AddTo<uikit::UIGrid>(MakeObject("Fragments", go));
    bag->go_label = MakeObject("Heading", go);
    bag->ui_moreHeroInfomation = MakeObject("Sheet", go);
    bag->ui_moreHeroInfomation->SetActive(false);
    bag->moreInfo = AddTo<gameui::UIHeroMoreInformation>(MakeObject("SheetPart", go));
    for (auto* toggle : {&bag->tg_herofight, &bag->tg_heroQuality, &bag->tg_heroLv})
        *toggle = AddTo<uikit::UIToggle>(MakeObject("Toggle", go)).Get();
    return bag;
}

// What an open left behind, gone at once (a later open then makes its rows afresh).
void CloseRows(const Bags& bags)
{
    for (UIHeroBag* bag : bags)
    {
        for (int32_t i = 0; i < bag->hero_go_list->Count(); ++i)
            engine::Object::DestroyImmediate(bag->hero_go_list->Get(i).Get());
        bag->hero_go_list->Clear();
        bag->hero_msg_list->Clear();
    }
    gameui::ClearRecordedCalls();
}

int ShownRows(const Bags& bags)
{
    int rows = 0;
    for (UIHeroBag* bag : bags)
        rows += bag->hero_msg_list->Count();
    return rows;
}

[[gnu::noinline]] void OpenBags(const Bags& bags, HeroStore* store)
{
    CHeroData::heros = store;
    for (UIHeroBag* bag : bags)
        bag->OnEnter();
}

void BM_OpenHeroBagOf200_VsTwentyBagsOf10(benchmark::State& state)
{
    StartGameEngineForBench(1.0f / 30.0f);
    gamelogin::Debuger::EnableLog = false;
    tavrec::gc::Root<engine::GameObject> root;
    root = MakeObject("Hero bags", nullptr).Get();
    SetUpHeroRows(root.Get());
    tavrec::gc::Root<HeroStore> longStore, shortStore;
    longStore = StoreOf(kLongList).Get();
    shortStore = StoreOf(kShortList).Get();
    Bags ours, peers;
    ours.push_back(MakeBag(root.Get()).Get());
    for (int i = 0; i < kShortBags; ++i)
        peers.push_back(MakeBag(root.Get()).Get());
    auto openOurs = [&] { OpenBags(ours, longStore.Get()); };
    auto openPeers = [&] { OpenBags(peers, shortStore.Get()); };
    // Both sides show as many rows.
    openOurs();
    openPeers();
    if (ShownRows(ours) != kLongList || ShownRows(peers) != kLongList)
        state.SkipWithError("a bag did not show one row per hero");
    CloseRows(ours);
    CloseRows(peers);
    PairedSideBySide(state, 5, kLongList, 1.2, openOurs, openPeers, [&] {
        CloseRows(ours);
        CloseRows(peers);
    });
    ours.clear();
    peers.clear();
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_OpenHeroBagOf200_VsTwentyBagsOf10)->Unit(benchmark::kMillisecond);
}
