#include "Game/Battle/CHeroData.tav.h"

#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"

#include <string>

namespace gamebattle
{
namespace
{
void Keep(Ref<msg::Hero> hero)
{
    auto property = New<HeroProperty>();
    property->hero = hero.Get();
    Ref<corlib::Dictionary<uint32_t, Ref<HeroProperty>>> cache = CHeroData::heros;
    cache->Set(hero->get_Cid(), property);
}

std::string CidOf(Ref<HeroProperty> property)
{
    Ref<msg::Hero> hero = property->hero.Get();
    return hero.Get() != nullptr ? std::to_string(hero->get_Cid()) : std::string("null");
}
}

void CHeroData::StaticCtorBody()
{
    heros = New<corlib::Dictionary<uint32_t, Ref<HeroProperty>>>();
    slotProperty = New<corlib::Dictionary<uint32_t, Ref<SlotProperty>>>();
}

void CHeroData::InitHeroPropertyBody(ListOf<msg::Hero> list)
{
    heros = New<corlib::Dictionary<uint32_t, Ref<HeroProperty>>>();
    const int32_t count = list.Get() != nullptr ? list->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
        Keep(list->Get(i));
    gameui::RecordCall(gameui::CallText("CHeroData.InitHeroProperty", {std::to_string(count)}));
}

void CHeroData::InitSlotGiftBody(Ref<msg::HeroTeam> team)
{
    gameui::RecordCall(std::string("CHeroData.InitSlotGift") + (team.Get() != nullptr ? "" : "(null)"));
}

void CHeroData::InitSlotPropertyBody(Ref<msg::HeroTeam> team)
{
    Ref<corlib::Dictionary<uint32_t, Ref<SlotProperty>>> slots = slotProperty;
    ListOf<msg::TeamData> entries = team.Get() != nullptr ? team->get_Team() : ListOf<msg::TeamData>();
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
    {
        Ref<msg::TeamData> entry = entries->Get(i);
        auto slot = New<SlotProperty>();
        slot->heroCid = entry->get_HeroId();
        slot->leader = entry->get_Leader();
        slot->fightCapability = float(entry->get_FightCapability());
        slot->Lock = entry->get_Lock();
        slots->Set(entry->get_Slot(), slot);
    }
    gameui::RecordCall("CHeroData.InitSlotProperty");
}

uint32_t CHeroData::AllFightCapabilityBody()
{
    Ref<corlib::Dictionary<uint32_t, Ref<HeroProperty>>> cache = heros;
    Ref<msg::HeroTeam> team = gameui::UIGlobal::heroTeam.Get();
    ListOf<msg::TeamData> entries = team.Get() != nullptr ? team->get_Team() : ListOf<msg::TeamData>();
    uint32_t total = 0;
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
    {
        Ref<HeroProperty> property;
        const uint32_t cid = Ref<msg::TeamData>(entries->Get(i))->get_HeroId();
        if (cid != 0 && cache->TryGetValue(cid, &property) && property.Get() != nullptr && property->hero.Get() != nullptr)
            total += Ref<msg::Hero>(property->hero.Get())->get_FightCapability();
    }
    return total;
}

void CHeroData::AddHeroBody(Ref<msg::Hero> hero)
{
    Keep(hero);
    gameui::RecordCall(gameui::CallText("CHeroData.AddHero", {gameui::ArgText(hero)}));
}

void CHeroData::UpdateLevelStatsBody(Ref<HeroProperty> property)
{
    gameui::RecordCall(gameui::CallText("CHeroData.UpdateLevelStats", {CidOf(property)}));
}

void CHeroData::UpdateActorStatsBody(Ref<HeroProperty> property)
{
    gameui::RecordCall(gameui::CallText("CHeroData.UpdateActorStats", {CidOf(property)}));
}
}
