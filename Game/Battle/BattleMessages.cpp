#include "Game/Battle/BattleMessages.h"

#include "Game/Msg/Classes/BuffData.tav.h"
#include "Game/Msg/Classes/RuneCell.tav.h"
#include "Game/Msg/Classes/WarData.tav.h"
#include "Game/Msg/Classes/WarHeroData.tav.h"

namespace gamebattle::battlemessages
{
using tavrec::vm::New;
using tavrec::vm::Ref;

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
            auto buff = New<msg::BuffData>();
            buff->set_PosCell(record->pos_cell);
            buff->set_Team(record->Team);
            buff->set_BuffNum(record->Buff_num);
            buff->set_Id(record->ID);
            buff->set_Buffdata(record->buffdata);
            if (record->stru_data.Get() != nullptr)
                buff->set_StruData(record->stru_data);
            buffs->Add(buff);
        }
    message->set_Buffdata(buffs);
    message->set_Serverlr(serverlr);
    return message;
}
}
