/*
 * Makes up opponents from configuration rows instead of a stored team. A slot number selects a
 * band, which fixes grade, level and team size. Heroes and cells are then drawn at random without
 * repeats, and OpponentRecord turns each id into a full record. An id without a row yields null
 * there, and the callers each handle that in their own way.
 */
#include "Game/Battle/PVPHeroData.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/HeroRowColumns.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
namespace
{
using gamedata::ConfigsData;

// The pool's heroes as four-digit numbers; a band's grade follows as two digits (2004 grade 07 is
// 200407).
constexpr uint32_t kPoolHeroes[] = {2004, 2005, 2007, 2011, 2012, 2016, 2019, 2020, 2021, 2023, 2024, 2027,
                                    2030, 2033, 2036, 2037, 2040, 2041, 2043, 2044, 2045, 2009, 2014, 2015};
constexpr int32_t kPoolSize = int32_t(sizeof(kPoolHeroes) / sizeof(kPoolHeroes[0]));
constexpr uint32_t kRunes[] = {10020, 10030, 10040, 10100, 10110, 10130};

struct Band
{
    uint32_t grade;
    uint32_t level;
    int32_t heroes;
};

// Values outside the three ranges, namely 0, 1 and those above 500, get the last and weakest band
// with four heroes.
Band BandOf(uint32_t value)
{
    if (value >= 2 && value <= 10)
        return {7, 48, 5};
    if (value >= 11 && value <= 100)
        return {5, 35, 5};
    if (value >= 101 && value <= 500)
        return {3, 20, 5};
    return {1, 10, 4};
}

// An opponent's record: a full growth step per level, no coefficient terms, no talents.
Ref<HeroProperty> OpponentRecord(uint32_t id, uint32_t level)
{
    Ref<ConfigsData::Hero> row;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>> heroes = ConfigsData::cfg_hero;
    // A missing row is logged and returns null, which callers must test before they write to the
    // record.
    if (!heroes->TryGetValue(id, &row) || row.Get() == nullptr)
    {
        const std::string text = "PVPHeroData: cfg_hero has no row " + std::to_string(id) + "; no opponent is made";
        ovrinengine::Debug::LogError(tavrec::vm::String::New(text.c_str()));
        return Ref<HeroProperty>();
    }
    auto hero = New<msg::Hero>();
    hero->set_ActorId(id);
    hero->set_Cid(id);
    hero->set_Exp(0);
    hero->set_Fight(1);
    hero->set_Quality(row->quality);
    hero->set_PlayerId(0);
    hero->set_Lv(level);
    hero->set_Sid(0);
    hero->set_FightCapability(10000);
    auto r = New<HeroProperty>();
    r->hero = hero;
    // The row's values are those of level 0, so level 10 adds ten steps: a str of 50 with an
    // addStr of 3 becomes 80.
    const float v = float(level);
    r->str = row->str + row->addStr * v;
    r->dex = row->dex + row->addDex * v;
    r->inte = row->inte + row->addInt * v;
    r->con = row->con + row->addCon * v;
    r->attack = row->attack + row->addAttack * v;
    r->phydef = row->phydef + row->addPhydef * v;
    r->magdef = row->magdef + row->addMagdef * v;
    CopyHeroRowColumns(r, row);
    r->desc = u""_managed;
    r->skillDesc = u""_managed;
    r->about = u""_managed;
    return r;
}
}

ListOf<HeroProperty> PVPHeroData::get_npc_hp_list(uint32_t slot)
{
    const Band band = BandOf(slot);
    auto pool = ArrayOf<uint32_t>::New(kPoolSize);
    for (int32_t i = 0; i < kPoolSize; ++i)
        pool[i] = kPoolHeroes[i] * 100 + band.grade;
    auto team = New<corlib::List<Ref<HeroProperty>>>();
    auto usedHeroes = New<corlib::List<uint32_t>>();
    auto usedCells = New<corlib::List<uint32_t>>();
    // The upper bound is exclusive, so a team of five draws 1 to 5 and has exactly one leader.
    const int32_t leader = ovrinengine::Random::Range(1, band.heroes + 1);
    for (int32_t i = 1; i <= band.heroes; ++i)
    {
        // At most five heroes are drawn from 24 ids and five cells, so neither draw runs out and
        // returns 0 here.
        const uint32_t id = get_rand_hero_id(usedHeroes, pool);
        const uint32_t cell = get_rand_format_slot(usedCells);
        usedHeroes->Add(id);
        usedCells->Add(cell);
        ovrinengine::Debug::Log(tavrec::vm::String::New(std::to_string(id).c_str()));
        // One missing row gives up the whole team: the caller gets an empty list, never null or a
        // partial team.
        Ref<HeroProperty> record = OpponentRecord(id, band.level);
        if (record.Get() == nullptr)
            return New<corlib::List<Ref<HeroProperty>>>();
        record->leader = i == leader ? 1 : 0;
        record->formatSlot = cell;
        record->slot = uint32_t(i);
        team->Add(record);
    }
    return team;
}

// Slots 0 and 1 get an empty list. From 2 on, all get the same six runes, placed in rune slots 1
// to 6.
ListOf<msg::Rune> PVPHeroData::get_npc_rune(uint32_t slot)
{
    auto runes = New<corlib::List<Ref<msg::Rune>>>();
    if (slot < 2)
        return runes;
    for (uint32_t i = 1; i <= 6; ++i)
    {
        auto rune = New<msg::Rune>();
        rune->set_Id(kRunes[i - 1]);
        rune->set_Slot(i);
        runes->Add(rune);
    }
    return runes;
}

// Makes a single record with the caller's leader flag and cell, and passes on the null of a
// missing row. The record's slot is always 2.
Ref<HeroProperty> PVPHeroData::GetHeroProperty(uint32_t hero_id, uint32_t lv, uint32_t leader, uint32_t formatSlot)
{
    Ref<HeroProperty> record = OpponentRecord(hero_id, lv);
    if (record.Get() == nullptr)
        return record;
    record->leader = leader;
    record->formatSlot = formatSlot;
    record->slot = 2;
    return record;
}

// The check before the loop is what lets it end: with each id taken, the draw would repeat
// forever. It returns 0 instead, which is no id of the pool.
uint32_t PVPHeroData::get_rand_hero_id(ListOf<uint32_t> list, Ref<ArrayOf<uint32_t>> heros)
{
    // Draws again while the entry is taken: uniform over the ones left. A full list has none left.
    const int32_t size = heros->Length();
    bool anyLeft = false;
    for (int32_t i = 0; i < size && !anyLeft; ++i)
        anyLeft = !list->Contains(heros[i]);
    if (!anyLeft)
        return 0;
    for (;;)
    {
        const uint32_t id = heros[ovrinengine::Random::Range(0, size)];
        if (!list->Contains(id))
            return id;
    }
}

// Cells run from 1 to 5, and 0 reports that all are taken. Without that test the loop below would
// never finish.
uint32_t PVPHeroData::get_rand_format_slot(ListOf<uint32_t> slots)
{
    if (slots->Contains(1) && slots->Contains(2) && slots->Contains(3) && slots->Contains(4) && slots->Contains(5))
        return 0;
    for (;;)
    {
        const uint32_t cell = uint32_t(ovrinengine::Random::Range(1, 6));
        if (!slots->Contains(cell))
            return cell;
    }
}
}
