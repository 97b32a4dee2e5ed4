// The hero and team answers: the whole hero list, one new or changed hero, and the formation,
// with the hero cache kept beside the holders.

#include "Game/Net/Answers/Answers.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/UI/Bag/UICompound.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Hero/UIHeroAdvanced.tav.h"
#include "Game/UI/Hero/UIHeroBag.tav.h"
#include "Game/UI/Hero/UIHeroLvUp.tav.h"
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/Team/UITeamInfo.tav.h"

#include <string>

namespace gamenet::answers
{
namespace
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gameui::UI;
using gameui::UIGlobal;

// ChangedHero compares this with the last request's id: a hero answer counts as a successful
// advance only when 47 was sent last.
constexpr int32_t kHeroAdvanceId = 47;
constexpr uint32_t kFirstHeroGuideStep = 3001;

// The held hero list, created empty when there is none.
ListOf<msg::Hero> HeldHeroes()
{
    // The record and its list can each be missing, so both are made here; callers may use the
    // result without a null check.
    Ref<msg::HeroData> heroes = RecordOrNew<msg::HeroData>(UIGlobal::heroData);
    if (heroes->get_Hero().Get() == nullptr)
    {
        Log("heroData.hero初始化");
        heroes->set_Hero(New<corlib::List<Ref<msg::Hero>>>());
    }
    return heroes->get_Hero();
}

void OnHeroData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::HeroData> heroes = msg::HeroData::Deserialize(body);
    ListOf<msg::Hero> list = heroes->get_Hero();
    Log("HeroDate" + std::to_string(list.Get() != nullptr ? list->Count() : 0));
    // An answer without heroes carries a null list. It gets an empty one before the record is
    // published, so the property setup below receives a real list.
    if (list.Get() == nullptr)
        heroes->set_Hero(New<corlib::List<Ref<msg::Hero>>>());
    UIGlobal::heroData = heroes;
    // The hero cache is filled before the slot bonuses, which are worked out from it.
    CHeroData::InitHeroProperty(heroes->get_Hero(), CHeroData::heros.Get());
    // OnHeroTeam makes the same call. Whichever of the two answers comes last finds both the team
    // and the heroes in place.
    CHeroData::InitSlotGift(UIGlobal::heroTeam.Get(), CHeroData::heros.Get(), CHeroData::slotGiftProperty.Get());
}

void OnHeroTeam(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::HeroTeam> team = msg::HeroTeam::Deserialize(body);
    UIGlobal::heroTeam = team;
    Log("HeroTeam");
    // The slot properties need the team alone, so they are set whether or not the heroes have
    // come.
    CHeroData::InitSlotProperty(team, CHeroData::slotProperty.Get());
    // The slots' talent bonuses wait for the hero list.
    if (Ref<msg::HeroData> heroes = UIGlobal::heroData; heroes.Get() != nullptr && heroes->get_Hero().Get() != nullptr)
        CHeroData::InitSlotGift(team, CHeroData::heros.Get(), CHeroData::slotGiftProperty.Get());
}

// Takes a hero whose Cid has no usable cache entry. The cache and the held list are both extended
// before any screen is told, so a screen that refreshes finds the hero in the data.
void NewHero(Ref<msg::Hero> hero)
{
    CHeroData::AddHero(hero);
    HeldHeroes()->Add(hero);
    if (InFront(UI::ITEMCOMPOUND))
        if (auto compound = Instance<gameui::UICompound>(); compound.Get() != nullptr)
            compound->GetHero(hero);
    if (InFront(UI::HERO))
        if (auto bag = Instance<gameui::UIHeroBag>(); bag.Get() != nullptr)
            bag->OnEnter();
    Ref<corlib::List<uint32_t>> steps = UIGlobal::UIGuideId;
    if (steps->Contains(kFirstHeroGuideStep) && InFront(UI::MAIN))
        if (auto guide = Instance<gameui::UIGuide>(); guide.Get() != nullptr)
            guide->ShowHero(hero->get_ActorId());
    // ShowNewHero lists the screens over which the new hero's popup may appear; over any other
    // screen it is left out.
    Ref<corlib::List<UI>> cards = UIGlobal::ShowNewHero;
    if (cards->Contains(UIGlobal::currentUI))
        gameui::UIPopupManager::ShowHero(hero->get_ActorId(), String::New(""), true);
    // During a fight the actor id is noted as well. The field holds one id, so a second new hero
    // replaces the first.
    if (InFront(UI::FIGHTING))
        UIGlobal::newHero = hero->get_ActorId();
}

// Merges a partial answer into the cached hero: a field is copied only when its has flag is set.
// An answer with just hasLv and level 12 changes the level and leaves experience, quality and
// actor as they were.
void ChangedHero(Ref<msg::Hero> hero, Ref<HeroProperty> property)
{
    Ref<msg::Hero> held = property->hero.Get();
    // A cache entry can exist without its hero record. A fresh one with the Cid is attached first,
    // so the fields below have somewhere to land.
    if (held.Get() == nullptr)
    {
        held = New<msg::Hero>();
        held->set_Cid(hero->get_Cid());
        property->hero = held.Get();
    }
    if (hero->hasExp)
    {
        held->set_Exp(hero->get_Exp());
        // The level-up screen takes only its own hero's values: another hero's would land on it.
        if (auto levelUp = OpenScreen<gameui::UIHeroLvUp>(UI::HEROLVUP); levelUp.Get() != nullptr && levelUp->curHeroCid == hero->get_Cid())
            levelUp->UpdataExp(hero->get_Exp());
    }
    if (hero->hasFight)
    {
        Log("hasFight");
        held->set_Fight(hero->get_Fight());
    }
    if (hero->hasFightCapability)
    {
        Log("hasFightCapability");
        held->set_FightCapability(hero->get_FightCapability());
    }
    if (hero->hasLv)
    {
        Log("hasLv");
        held->set_Lv(hero->get_Lv());
        // Runs after set_Lv because it is given the property, whose hero must already hold the new
        // level.
        CHeroData::UpdateLevelStats(property);
        if (InFront(UI::HEROLVUP))
        {
            if (auto levelUp = Instance<gameui::UIHeroLvUp>(); levelUp.Get() != nullptr && levelUp->curHeroCid == hero->get_Cid())
                levelUp->UpdataLv(hero->get_Lv());
            Tip("升级到" + std::to_string(hero->get_Lv()) + "级");
        }
        if (auto guide = Instance<gameui::UIGuide>(); guide.Get() != nullptr)
        {
            guide->CheckID3034();
            guide->CheckID3035();
        }
    }
    if (hero->hasQuality)
        held->set_Quality(hero->get_Quality());
    if (hero->hasActorId)
    {
        held->set_ActorId(hero->get_ActorId());
        // The actor id is stored first for the same reason as the level above.
        CHeroData::UpdateActorStats(property);
    }
    // Checked after the merge, so the advance screen starts again from the new values before its
    // animation plays.
    if (LastRequest() == kHeroAdvanceId)
        if (auto advance = OpenScreen<gameui::UIHeroAdvanced>(UI::HEROADVANCE); advance.Get() != nullptr)
        {
            Log("进阶成功");
            advance->Init();
            advance->PlayAnim();
        }
}

void OnHero(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Ref<msg::Hero> hero = msg::Hero::Deserialize(body);
    Log("ID_Hero");
    // The result is dropped on purpose: the call makes sure the held list exists on both paths,
    // since ChangedHero does not ask for it.
    HeldHeroes();
    Ref<corlib::Dictionary<uint32_t, Ref<HeroProperty>>> cache = CHeroData::heros;
    Ref<HeroProperty> property;
    // A Cid whose entry is null is treated as new, just like a missing one.
    if (cache->TryGetValue(hero->get_Cid(), &property) && property.Get() != nullptr)
        ChangedHero(hero, property);
    else
        NewHero(hero);
    // The data is complete from here on, and the open screens are refreshed from it. Each is
    // looked up just before its use, and a closed one is skipped.
    if (auto bag = OpenScreen<gameui::UIHeroBag>(UI::HERO); bag.Get() != nullptr)
    {
        bag->SetHeroValue();
        // The tests run left to right, so get_activeSelf is reached only when the panel and its
        // root both pass.
        if (Ref<gameui::UIHeroMoreInformation> more = bag->moreInfo; ovrinengine::Object::op_Implicit(more) &&
            ovrinengine::Object::op_Implicit(more->ui_self) && more->ui_self->get_activeSelf())
            more->Init();
    }
    if (auto team = OpenScreen<gameui::UITeamManager>(UI::TEAM); team.Get() != nullptr)
    {
        team->Init();
        if (auto info = Instance<gameui::UITeamInfo>(); info.Get() != nullptr)
            info->Init();
        team->onChange();
    }
    FormationRefresh();
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
    {
        main->SetHeroBagSign();
        main->SetTeamSign();
        main->UpdateFight();
    }
    if (auto section = OpenScreen<gameui::UIDungeonSection>(UI::DUNGEONSECTION); section.Get() != nullptr)
        section->SetTeamSign();
}

// Pairs each message id with its handler; id 26 brings one hero, for example, and runs OnHero.
constexpr Answer kHeroAnswers[] = {{23, OnHeroData}, {26, OnHero}, {38, OnHeroTeam}};
}

std::span<const Answer> HeroAnswers()
{
    // The span points into the constant table above, which lives as long as the program, so
    // callers may keep it.
    return kHeroAnswers;
}
}
