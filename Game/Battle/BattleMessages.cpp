/*
 * Converts the battle's own records to the network messages and back, and checks the units a
 * message names. The Message functions write a record out with its side numbers unchanged; the
 * Record functions read a message in and pass most side numbers through the caller's SideMap. Null
 * entries in a list are dropped in both directions. The OffTheField checks read a message's
 * numbers as sent, before any mapping, and return a text naming the first unit outside the field,
 * or an empty string when there is none.
 */
#include "Game/Battle/BattleMessages.h"

#include "Game/Msg/Classes/BuffData.tav.h"
#include "Game/Msg/Classes/RuneCell.tav.h"
#include "Game/Msg/Classes/WarData.tav.h"
#include "Game/Msg/Classes/WarHeroData.tav.h"

namespace gamebattle::battlemessages
{
using tavrec::vm::New;
using tavrec::vm::Ref;

// The action itself must not be null. A null list of hits is sent as an empty one, and since null
// entries are skipped, the message can hold fewer hits than the record.
Ref<msg::WarALG> ActionMessage(Ref<WarALG> action)
{
    auto message = New<msg::WarALG>();
    message->set_IdWar(action->ID_war);
    message->set_FlowId(action->IDflow);
    message->set_Rounds(action->Rounds);
    message->set_WarMod(action->War_mode);
    message->set_WarType(action->War_type);
    message->set_Team(action->Team);
    message->set_PosCell(action->Pos_cell);
    // The message carries whole numbers, so the fraction is cut off: 12.9 goes out as 12, and
    // ActionRecord reads it back as 12.0.
    message->set_GTime(int32_t(action->G_time));
    message->set_Fury(action->Fury);
    auto hits = New<tavrec::vm::corlib::List<Ref<msg::WarData>>>();
    if (auto records = action->warData; records.Get() != nullptr)
        for (int32_t i = 0; i < records->Count(); ++i)
        {
            Ref<WarData> record = records->Get(i);
            if (record.Get() == nullptr)
                continue;
            auto hit = New<msg::WarData>();
            hit->set_Team(record->Team);
            hit->set_PosCell(record->Pos_cell);
            hit->set_Hurttype(record->hurttype);
            hit->set_Hurt(record->hurt);
            hit->set_Drains(record->Drains);
            hit->set_Hurtrebound(record->hurtrebound);
            hit->set_Fury(record->Fury);
            hits->Add(hit);
        }
    message->set_Wardata(hits);
    return message;
}

// Unlike the other conversions here it accepts null and passes it on, so a caller may hand over an
// end that does not exist.
Ref<msg::WarEndData> EndMessage(Ref<WarEndData> end)
{
    if (end.Get() == nullptr)
        return nullptr;
    auto message = New<msg::WarEndData>();
    message->set_Team(end->Team);
    message->set_Finish(end->Finish);
    message->set_IdWar(end->ID_war);
    auto heroes = New<tavrec::vm::corlib::List<Ref<msg::WarHeroData>>>();
    if (auto records = end->Hero; records.Get() != nullptr)
        for (int32_t i = 0; i < records->Count(); ++i)
        {
            Ref<WarHeroData> record = records->Get(i);
            if (record.Get() == nullptr)
                continue;
            auto hero = New<msg::WarHeroData>();
            hero->set_Team(record->Team);
            hero->set_Poscell(record->Poscell);
            hero->set_Hp(record->Hp);
            hero->set_Fufur(record->FuFury);
            heroes->Add(hero);
        }
    message->set_Hero(heroes);
    return message;
}

// Needs a buff that is not null; RuneMessage drops the null ones before it calls here.
Ref<msg::BuffData> BuffMessage(Ref<BuffData> buff)
{
    auto message = New<msg::BuffData>();
    message->set_PosCell(buff->pos_cell);
    message->set_Team(buff->Team);
    message->set_BuffNum(buff->Buff_num);
    message->set_Id(buff->ID);
    message->set_Buffdata(buff->buffdata);
    // A buff without text leaves the message's field at its default instead of setting null.
    if (buff->stru_data.Get() != nullptr)
        message->set_StruData(buff->stru_data);
    return message;
}

// The side value in serverlr comes from the caller and goes into the message as given; the rest is
// copied from the rune record.
Ref<msg::ClreRune> RuneMessage(Ref<ClreRune> rune, int32_t serverlr)
{
    auto message = New<msg::ClreRune>();
    message->set_Id(rune->ID);
    message->set_Account(rune->account);
    message->set_Team(rune->Team);
    message->set_PosCell(rune->pos_cell);
    message->set_IdWar(rune->ID_war);
    auto cells = New<tavrec::vm::corlib::List<Ref<msg::RuneCell>>>();
    if (auto records = rune->skill; records.Get() != nullptr)
        for (int32_t i = 0; i < records->Count(); ++i)
        {
            Ref<RuneCell> record = records->Get(i);
            if (record.Get() == nullptr)
                continue;
            auto cell = New<msg::RuneCell>();
            cell->set_PosCell(record->pos_cell);
            cell->set_Hurt(record->hurt);
            cell->set_Team(record->Team);
            cells->Add(cell);
        }
    message->set_Skill(cells);
    auto buffs = New<tavrec::vm::corlib::List<Ref<msg::BuffData>>>();
    if (auto records = rune->buffData; records.Get() != nullptr)
        for (int32_t i = 0; i < records->Count(); ++i)
        {
            Ref<BuffData> record = records->Get(i);
            if (record.Get() == nullptr)
                continue;
            buffs->Add(BuffMessage(record));
        }
    message->set_Buffdata(buffs);
    message->set_Serverlr(serverlr);
    return message;
}

namespace
{
// Counts a missing list as empty, which lets the loops below run over a message's lists without
// testing them for null first.
template <typename T>
int32_t CountOf(const Ref<tavrec::vm::corlib::List<Ref<T>>>& list)
{
    return list.Get() != nullptr ? list->Count() : 0;
}

// The caller supplies the side, because the two uses differ: ActionRecord passes the number as
// sent, RuneRecord the mapped one. Without withText the record's stru_data keeps its default.
Ref<BuffData> BuffRecord(Ref<msg::BuffData> buff, int32_t team, bool withText)
{
    auto record = New<BuffData>();
    record->pos_cell = buff->get_PosCell();
    record->Team = team;
    record->Buff_num = buff->get_BuffNum();
    record->ID = buff->get_Id();
    record->buffdata = buff->get_Buffdata();
    if (withText)
        record->stru_data = buff->get_StruData();
    return record;
}
}

// Maps the side of the acting unit and of each struck unit. The record's list is added to without
// a test, so the constructor of WarALG has to create it; the same holds for the buff list of
// WarData.
Ref<WarALG> ActionRecord(Ref<msg::WarALG> action, SideMap sides)
{
    auto record = New<WarALG>();
    record->ID_war = action->get_IdWar();
    record->IDflow = action->get_FlowId();
    record->Rounds = action->get_Rounds();
    record->War_mode = action->get_WarMod();
    record->War_type = action->get_WarType();
    record->Team = sides(action->get_Team());
    record->Pos_cell = action->get_PosCell();
    record->G_time = float(action->get_GTime());
    record->Fury = action->get_Fury();
    auto hits = action->get_Wardata();
    for (int32_t i = 0; i < CountOf(hits); ++i)
    {
        Ref<msg::WarData> hit = hits->Get(i);
        if (hit.Get() == nullptr)
            continue;
        auto entry = New<WarData>();
        entry->Team = sides(hit->get_Team());
        entry->Pos_cell = hit->get_PosCell();
        entry->hurttype = hit->get_Hurttype();
        entry->hurt = hit->get_Hurt();
        entry->Drains = hit->get_Drains();
        entry->hurtrebound = hit->get_Hurtrebound();
        entry->Fury = hit->get_Fury();
        // A hit's buffs keep the sender's side number: the buff code reads it as sent.
        auto buffs = hit->get_Buffdata();
        for (int32_t b = 0; b < CountOf(buffs); ++b)
            if (Ref<msg::BuffData> buff = buffs->Get(b); buff.Get() != nullptr)
                entry->buffData->Add(BuffRecord(buff, buff->get_Team(), false));
        record->warData->Add(entry);
    }
    return record;
}

// The sides of the units are mapped, while the end's own Team is copied as sent. The message must
// not be null here, although EndMessage can return null.
Ref<WarEndData> EndRecord(Ref<msg::WarEndData> end, SideMap sides)
{
    auto record = New<WarEndData>();
    record->Team = end->get_Team();
    record->Finish = end->get_Finish();
    record->ID_war = end->get_IdWar();
    auto heroes = end->get_Hero();
    for (int32_t i = 0; i < CountOf(heroes); ++i)
    {
        Ref<msg::WarHeroData> hero = heroes->Get(i);
        if (hero.Get() == nullptr)
            continue;
        auto entry = New<WarHeroData>();
        entry->Team = sides(hero->get_Team());
        entry->Poscell = hero->get_Poscell();
        entry->Hp = hero->get_Hp();
        entry->FuFury = hero->get_Fufur();
        record->Hero->Add(entry);
    }
    return record;
}

// Maps the sides of the caster, the struck cells and the buffs alike; withText decides whether the
// buffs bring their text along.
Ref<ClreRune> RuneRecord(Ref<msg::ClreRune> rune, SideMap sides, bool withText)
{
    auto record = New<ClreRune>();
    record->ID = rune->get_Id();
    record->account = rune->get_Account();
    record->Team = sides(rune->get_Team());
    record->pos_cell = rune->get_PosCell();
    record->ID_war = rune->get_IdWar();
    auto cells = rune->get_Skill();
    for (int32_t i = 0; i < CountOf(cells); ++i)
    {
        Ref<msg::RuneCell> cell = cells->Get(i);
        if (cell.Get() == nullptr)
            continue;
        auto entry = New<RuneCell>();
        entry->pos_cell = cell->get_PosCell();
        entry->hurt = cell->get_Hurt();
        entry->Team = sides(cell->get_Team());
        record->skill->Add(entry);
    }
    auto buffs = rune->get_Buffdata();
    for (int32_t i = 0; i < CountOf(buffs); ++i)
        if (Ref<msg::BuffData> buff = buffs->Get(i); buff.Get() != nullptr)
            record->buffData->Add(BuffRecord(buff, sides(buff->get_Team()), withText));
    return record;
}

namespace
{
constexpr int32_t kLastFieldCell = 9;

// An empty result means the unit is on the field: side 1 or 2 and cell 1 to 9. Side 2 cell 9
// passes, while cell 10 gives "a struck unit on side 2 cell 10".
std::string UnitOffTheField(const char* unit, int32_t side, int32_t cell)
{
    if ((side == 1 || side == 2) && cell >= 1 && cell <= kLastFieldCell)
        return {};
    return std::string(unit) + " on side " + std::to_string(side) + " cell " + std::to_string(cell);
}

// The first entry of the list whose check names a unit off the field.
template <typename T, typename Check>
std::string FirstOffTheField(const Ref<tavrec::vm::corlib::List<Ref<T>>>& list, Check check)
{
    // Null entries are passed over here just as the conversions drop them, so they do not count as
    // off the field. The search stops at the first text that is not empty.
    for (int32_t i = 0; i < CountOf(list); ++i)
        if (Ref<T> entry = list->Get(i); entry.Get() != nullptr)
            if (std::string off = check(entry); !off.empty())
                return off;
    return {};
}

std::string BuffsOffTheField(const Ref<tavrec::vm::corlib::List<Ref<msg::BuffData>>>& buffs)
{
    return FirstOffTheField(buffs, [](Ref<msg::BuffData> buff) { return UnitOffTheField("a buffed unit", buff->get_Team(), buff->get_PosCell()); });
}
}

// Checks the acting unit, then the struck units, then the snapshot's units, and reports the first
// that is off. With a null action the result is empty at once and the snapshot is not looked at; a
// null snapshot just ends the check after the hits.
std::string OffTheField(Ref<msg::WarALG> action, Ref<msg::WarEndData> snapshot)
{
    if (action.Get() == nullptr)
        return {};
    if (std::string off = UnitOffTheField("the acting unit", action->get_Team(), action->get_PosCell()); !off.empty())
        return off;
    // A hit's buffs are on its struck unit (their own cells are not read here).
    std::string off = FirstOffTheField(action->get_Wardata(), [](Ref<msg::WarData> hit) {
        return UnitOffTheField("a struck unit", hit->get_Team(), hit->get_PosCell());
    });
    if (!off.empty() || snapshot.Get() == nullptr)
        return off;
    return FirstOffTheField(snapshot->get_Hero(), [](Ref<msg::WarHeroData> hero) {
        return UnitOffTheField("a unit of the snapshot", hero->get_Team(), hero->get_Poscell());
    });
}

// Goes from the caster to the struck cells to the buffs. The buffs are checked here by their own
// side and cell, as RuneRecord copies both into its records.
std::string OffTheField(Ref<msg::ClreRune> rune)
{
    if (rune.Get() == nullptr)
        return {};
    if (std::string off = UnitOffTheField("the casting unit", rune->get_Team(), rune->get_PosCell()); !off.empty())
        return off;
    std::string off = FirstOffTheField(rune->get_Skill(), [](Ref<msg::RuneCell> cell) {
        return UnitOffTheField("a struck unit", cell->get_Team(), cell->get_PosCell());
    });
    return off.empty() ? BuffsOffTheField(rune->get_Buffdata()) : off;
}

// A null placement names no unit, so it counts as having nothing off the field.
std::string OffTheField(Ref<msg::FRuneData> placement)
{
    return placement.Get() != nullptr ? UnitOffTheField("the target unit", placement->get_Team(), placement->get_PosCell()) : std::string();
}
}
