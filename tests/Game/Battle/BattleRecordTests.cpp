// The battle's plain records as made and as cleared: each class's defaults as one line of text, and
// the action record's clear, which keeps its counter, round and mode.

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/BattleFixture.h"

#include <sstream>
#include <string>

namespace battletest
{
namespace
{
using namespace gamebattle;

// Keeps a null string apart from an empty one: null reads as "null", an empty string as no
// characters at all. A text field whose default changed from one to the other would therefore
// change the line that is compared.
std::string Text(tavrec::vm::StringRef text)
{
    return text.Get() == nullptr ? "null" : tavrec::vm::String::ToUtf8(text);
}

// Tells a list that was never made ("null") from one that is made and empty ("[0]"). The defaults
// below rely on the difference, as callers add to these lists without making them first.
template <class L>
std::string Count(const L& list)
{
    return !list ? "null" : "[" + std::to_string(list->Count()) + "]";
}

// Writes the fields in the order named in the WarALG row below, with the warData count last. The
// stream prints a zero G_time as "0", where std::to_string would print a float with six decimals.
// Three expected strings in this file depend on the order, so a field added here changes all
// three.
std::string Describe(Ref<WarALG> r)
{
    std::ostringstream s;
    s << r->ID_war << ' ' << r->IDflow << ' ' << r->Rounds << ' ' << r->War_mode << ' ' << r->War_type << ' ' << r->Team << ' '
      << r->Pos_cell << ' ' << r->G_time << ' ' << r->Fury << ' ' << Count(r->warData.Get());
    return s.str();
}

TEST_F(BattleTest, FreshRecordsHoldTheirDefaults)
{
    struct Case
    {
        const char* record;
        std::string fields;
        const char* expected;
    };
    auto warData = New<WarData>();
    auto buff = New<BuffData>();
    auto rune = New<ClreRune>();
    auto cell = New<RuneCell>();
    auto gift = New<GiftRune>();
    auto end = New<WarEndData>();
    auto endHero = New<WarHeroData>();
    auto placement = New<FRunedata>();
    auto map = New<WarMap>();
    auto chain = New<CFuwenliangsou>();
    auto step = New<Cplayback::StateType>();
    auto attack = New<Cplayback::DataAttack>();
    auto fewen = New<Cplayback::Datafewenjineng>();
    auto dialogue = New<Cplayback::DataDialouge>();
    auto hurt = New<Cplayback::listhurt>();
    auto playback = New<Cplayback::playbackdatabase>();
    // One missing part is enough to turn the text into "missing", so the row shows that a part is
    // absent but not which one. The playtype is appended either way.
    auto stepParts = [&] {
        return std::string(step->dialouge.Get() && step->attack.Get() && step->fewen.Get() && step->buff.Get() && step->zhidao.Get() &&
                                   step->newfuwen.Get() && step->endgame.Get()
                               ? "all seven"
                               : "missing") +
               " playtype " + std::to_string(int(step->playtype));
    };
    // Where the defaults are all zero, the numbers of a row are added up and one "0" stands for
    // them: RuneCell gives 0 + 0 + 0. The sum shows that a default changed, not which one. WarData
    // is written out field by field because its Team starts at 1 and a sum would not tell where
    // the 1 sits.
    const Case cases[] = {
        {"WarALG: ID_war IDflow Rounds War_mode War_type Team Pos_cell G_time Fury warData", Describe(New<WarALG>()),
         "0 0 0 0 1 1 1 0 0 [0]"},
        {"WarData: Team Pos_cell hurttype hurt Drains hurtrebound Fury buffData",
         std::to_string(warData->Team) + " " + std::to_string(warData->Pos_cell) + " " + std::to_string(warData->hurttype) + " " +
             std::to_string(warData->hurt) + " " + std::to_string(warData->Drains) + " " + std::to_string(warData->hurtrebound) + " " +
             std::to_string(warData->Fury) + " " + Count(warData->buffData.Get()),
         "1 0 0 0 0 0 0 [0]"},
        {"BuffData: pos_cell Team Buff_num ID buffdata stru_data",
         std::to_string(buff->pos_cell + buff->Team + buff->Buff_num + buff->ID + buff->buffdata) + " " + Text(buff->stru_data.Get()), "0 null"},
        {"ClreRune: ID account Team pos_cell ID_war skill buffData",
         std::to_string(rune->ID + rune->account + rune->Team + rune->pos_cell + rune->ID_war) + " " + Count(rune->skill.Get()) + " " +
             Count(rune->buffData.Get()),
         "0 [0] [0]"},
        {"RuneCell: pos_cell hurt Team", std::to_string(cell->pos_cell + cell->hurt + cell->Team), "0"},
        {"GiftRune: Type data is_baifen", std::to_string(gift->Type + gift->data + gift->is_baifen), "0"},
        {"WarEndData: Team Finish ID_war Hero", std::to_string(end->Team + end->Finish + end->ID_war) + " " + Count(end->Hero.Get()), "0 [0]"},
        {"WarHeroData: Team Poscell Hp FuFury", std::to_string(endHero->Team + endHero->Poscell + endHero->Hp + endHero->FuFury), "0"},
        {"FRunedata: Team Pos_cell Id PlayLR", std::to_string(placement->Team + placement->Pos_cell + placement->Id + placement->PlayLR), "0"},
        {"WarMap: MapID Score SectionId CityId CityMonID",
         std::to_string(map->MapID + map->Score + map->SectionId + map->CityId + map->CityMonID), "0"},
        {"CFuwenliangsou: pos LV Bm_fuwenliansuo",
         std::string(chain->pos.Get() ? "set" : "null") + " " + std::to_string(chain->LV) + " " + std::to_string(chain->Bm_fuwenliansuo), "null 0 0"},
        {"StateType: its parts, made with it", stepParts(), "all seven playtype 0"},
        {"DataAttack: Team Cell_pos attacktype listhurtH",
         std::to_string(attack->Team + attack->Cell_pos + attack->attacktype) + " " + Count(attack->listhurtH.Get()), "0 [0]"},
        {"Datafewenjineng: ID listhurtH", std::to_string(fewen->ID) + " " + Count(fewen->listhurtH.Get()), "0 [0]"},
        {"DataDialouge: numbers, then Car_name Hero_name Dialoguebase",
         std::to_string(dialogue->ID + dialogue->Car_ID + dialogue->Aspect + dialogue->PlayTime + dialogue->Wavenumber) + " " +
             Text(dialogue->Car_name.Get()) + " " + Text(dialogue->Hero_name.Get()) + " " + Text(dialogue->Dialoguebase.Get()),
         "0 null null null"},
        {"listhurt: Team Cell_pos hurt hurtstate fanshang", std::to_string(hurt->Team + hurt->Cell_pos + hurt->hurt + hurt->hurtstate + hurt->fanshang),
         "0"},
        {"playbackdatabase: m_HeroP Cur_lift", std::string(playback->m_HeroP.Get() ? "set" : "null") + " " + std::to_string(playback->Cur_lift),
         "null 100"},
    };
    // The comparison is by content, since one side is a std::string. The record text is printed on
    // a mismatch and names the fields in the order of the compared line.
    for (const Case& c : cases)
        EXPECT_EQ(c.fields, c.expected) << c.record;
    // Each list is the record's own.
    EXPECT_NE(static_cast<void*>(New<WarALG>()->warData.Get()), static_cast<void*>(New<WarALG>()->warData.Get()));
}

// Each field is first given a value unlike its cleared one, so a field the clear skips would show.
// Of the nine numbers 7, 3 and 1 survive: ID_war, Rounds and War_mode. A cleared record is not a
// fresh one, as War_type, Team and Pos_cell end at 0 while a new record has 1 in them.
TEST_F(BattleTest, ClearingAnActionKeepsItsCounterRoundAndMode)
{
    auto action = New<WarALG>();
    action->ID_war = 7;
    action->IDflow = 2;
    action->Rounds = 3;
    action->War_mode = 1;
    action->War_type = 2;
    action->Team = 2;
    action->Pos_cell = 5;
    action->G_time = 1.5f;
    action->Fury = 25;
    // With one hit in the list the count must fall from 1 to 0. The expected "[0]" also shows that
    // the list itself is still there after the clear, because a null list would read "null".
    action->warData->Add(New<WarData>());
    action->Oncleat();
    EXPECT_EQ(Describe(action), "7 0 3 1 0 0 0 0 0 [0]");
    // A second clear changes nothing more.
    action->Oncleat();
    EXPECT_EQ(Describe(action), "7 0 3 1 0 0 0 0 0 [0]");
}

TEST(BattleEnumerations, ValuesAsTheRecordsCarryThem)
{
    struct Case
    {
        const char* name;
        int value;
        int expected;
    };
    // The numbers are pinned because the records hold these values as plain integers. Inserting or
    // moving an enumerator ahead of a listed one shifts its number and fails its row, for example
    // Buff::cut_fury at 22.
    const Case cases[] = {
        {"ZemmoType.heros", int(ZemmoType::heros), 2},
        {"ZemmoAttackType.middle", int(ZemmoAttackType::middle), 5},
        {"AttackType.remote (the reverse of ZemmoAttackType)", int(AttackType::remote), 1},
        {"ZemmoHeroState.cleat", int(ZemmoHeroState::cleat), 8},
        {"attackprotasis.liftminBB", int(attackprotasis::liftminBB), 5},
        {"WarState.Dialogue", int(WarState::Dialogue), 12},
        {"WarType.BossMode", int(WarType::BossMode), 10},
        {"WarType.Wanted", int(WarType::Wanted), 18},
        {"Buff.cut_fury", int(Buff::cut_fury), 22},
        {"PlayType.End", int(Cplayback::PlayType::End), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}
}
}
