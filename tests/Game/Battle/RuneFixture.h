#pragma once
// What the rune tests share: a player's rune list, rune-skill rows, and full-rage heroes standing on
// their rune cells (which the rune-AI rows of these tests nominate and choose).

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace battletest
{
// The runes equipped, in order.
inline tavrec::vm::ListOf<msg::Rune> RuneList(const std::vector<uint32_t>& ids)
{
    auto runes = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
    for (uint32_t id : ids)
    {
        auto rune = tavrec::vm::New<msg::Rune>();
        rune->set_Id(id);
        runes->Add(rune);
    }
    return runes;
}

// A rune-skill row: its side (1 the caster's own team) and level, its icon named after it.
inline void RuneSkillRow(uint32_t id, uint32_t target, uint32_t level = 1)
{
    auto row = tavrec::vm::New<gamedata::ConfigsData::TxtRuneSkill>();
    row->runeId = id;
    row->target = target;
    row->lv = level;
    row->icon = Managed("rune_" + std::to_string(id));
    gamedata::ConfigsData::cfg_runeSkill->Set(id, row);
}

class RuneTest : public BattleTest
{
protected:
    // A hero of the team on the cell with full rage and life, on its rune cell at the position.
    Ref<gamebattle::FuwenCell> FullRageHero(int team, int cell, engine::Vector3 at = engine::Vector3{})
    {
        Ref<gamebattle::ZemmoHero> hero = MakeFighter(team, cell);
        hero->Mam_lift = 1000;
        hero->Cur_lift = 1000;
        hero->m_fury = 100;
        Ref<engine::GameObject> go = MakeObject("rune cell");
        go->get_transform()->set_position(at);
        Ref<gamebattle::FuwenCell> rune =
            engine::ComponentAs<gamebattle::FuwenCell>(go->AddComponent(engine::TypeObjectOf<gamebattle::FuwenCell>()).Get());
        rune->ID = cell;
        rune->TeamID = team;
        rune->SendHero2(hero);
        return rune;
    }
};
}
