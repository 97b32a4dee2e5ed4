#pragma once
// A player's battle data as the server sends it before a battle against that player (an arena
// opponent, a city's defenders), and the faults that make it no battle, for the screens' tests.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "libtavrec/gc/Root.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace uikittest
{
// The heroes carried by Cid (level 10, quality 2, the first the leader), each of the actor actorOf
// gives for its index and Cid, in the team's slots in order; the formation's cells name them.
inline tavrec::vm::Ref<msg::FightData> PlayersBattleData(const std::vector<std::pair<uint32_t, uint32_t>>& cells,
                                                         const std::vector<uint32_t>& carried,
                                                         const std::function<uint32_t(size_t, uint32_t)>& actorOf)
{
    using tavrec::vm::New;
    using tavrec::vm::Ref;
    auto heroes = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
    auto members = New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
    for (size_t i = 0; i < carried.size(); ++i)
    {
        auto hero = New<msg::Hero>();
        hero->set_Cid(carried[i]);
        hero->set_ActorId(actorOf(i, carried[i]));
        hero->set_Lv(10);
        hero->set_Quality(2);
        heroes->Add(hero);
        auto member = New<msg::TeamData>();
        member->set_Slot(uint32_t(i + 1));
        member->set_HeroId(carried[i]);
        member->set_Leader(i == 0 ? 1 : 0);
        members->Add(member);
    }
    auto slots = New<tavrec::vm::corlib::List<Ref<msg::FormatSlot>>>();
    for (auto [cell, cid] : cells)
    {
        auto slot = New<msg::FormatSlot>();
        slot->set_Slot(cell);
        slot->set_Id(cid);
        slots->Add(slot);
    }
    auto formation = New<msg::Formation>();
    formation->set_Id(1);
    formation->set_Slot(slots);
    auto team = New<msg::HeroTeam>();
    team->set_Team(members);
    team->set_Formation(formation);
    auto data = New<msg::FightData>();
    data->set_Hero(heroes);
    data->set_Team(team);
    return data;
}

// The rows a hero's battle record is built from besides its own: skill 0 and the primaries 1 to 3;
// the tables as they were are put back when it goes.
struct HeroRecordTables
{
    template <class Row>
    using TableOf = tavrec::vm::corlib::Dictionary<uint32_t, tavrec::vm::Ref<Row>>;

    HeroRecordTables()
    {
        using tavrec::vm::New;
        using gamedata::ConfigsData;
        auto rows = New<TableOf<ConfigsData::HeroSkill>>();
        rows->Add(0, New<ConfigsData::HeroSkill>());
        ConfigsData::cfg_HeroSkill = rows;
        auto primary = New<TableOf<ConfigsData::Properties>>();
        for (uint32_t stype : {1u, 2u, 3u})
        {
            auto row = New<ConfigsData::Properties>();
            row->Stype = stype;
            primary->Add(stype, row);
        }
        ConfigsData::cfg_properties = primary;
    }
    ~HeroRecordTables()
    {
        gamedata::ConfigsData::cfg_HeroSkill = skills.Get();
        gamedata::ConfigsData::cfg_properties = primaries.Get();
    }
    HeroRecordTables(const HeroRecordTables&) = delete;
    HeroRecordTables& operator=(const HeroRecordTables&) = delete;

    tavrec::gc::Root<TableOf<gamedata::ConfigsData::HeroSkill>> skills{gamedata::ConfigsData::cfg_HeroSkill.Get()};
    tavrec::gc::Root<TableOf<gamedata::ConfigsData::Properties>> primaries{gamedata::ConfigsData::cfg_properties.Get()};
};

// Battle data that cannot be fought, with the reason logged: 11 and 12 are heroes the tables
// hold, 13 one the data does not carry and 99 one of an actor the tables lack.
struct BattleDataFault
{
    const char* fault;
    std::vector<std::pair<uint32_t, uint32_t>> cells;
    std::vector<uint32_t> carried;
    const char* logged;
};

inline const std::vector<BattleDataFault>& BattleDataFaults()
{
    static const std::vector<BattleDataFault> faults = {
        {"a hero it does not carry", {{1, 11}, {2, 13}}, {11}, "1 of the 2 heroes its formation names are unknown"},
        // One hero without its row keeps the whole set from building.
        {"a hero the tables lack", {{1, 11}, {2, 99}}, {11, 99}, "2 of the 2 heroes its formation names are unknown"},
        {"a tenth cell", {{10, 11}}, {11}, "a hero stands on cell 10, outside the nine"},
        {"two heroes on one cell", {{3, 11}, {3, 12}}, {11, 12}, "two heroes stand on cell 3"},
    };
    return faults;
}
}
