/*
 * Fills a rune skill object from the configuration row with the given id, keeping the row itself
 * next to the copied fields; an id without a row is logged and nothing is copied.
 */
#include "Game/Battle/CFuwenBase.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
void CFuwenBase::InitBody(uint32_t id)
{
    Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(id);
    // Returning before the first assignment means a failed lookup changes no field, so values from
    // an earlier successful call stay in place.
    if (row == nullptr)
    {
        const std::string text = "Rune skill " + std::to_string(id) + " has no rune-skill row";
        ovrinengine::Debug::LogWarning(tavrec::vm::String::New(text.c_str()));
        return;
    }
    RuneSkill = row;
    runeId = row->runeId;
    in_name = row->name;
    openLv = row->openLv;
    type = row->type;
    lv = row->lv;
    desc = row->desc;
    icon = row->icon;
    target = row->target;
    skillPos = row->skillPos;
    targetNum = row->targetNum;
    specificHarms = row->specificHarms;
    PCTHarm = row->PCTHarm;
    realHarm = row->realHarm;
    skillConsume = row->skillConsume;
    consumeValue = row->consumeValue;
    procedureEff = row->procedureEff;
    resultEff = row->resultEff;
    buff01 = row->buff1;
    buff02 = row->buff2;
    buff03 = row->buff3;
}
}
