// The battle manager's runes: the rune-triggered talents of a side, the opening deal and the
// refill, the player's placements, and a rune record resolved here played onto its hero's cell.
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/Rules/CALGRuneBase.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/RuneDealer.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
void ZemmoManager::GetFuwenallLeft(uint32_t id)
{
    // A side whose team is not set up yet takes nothing, with no log line.
    if (ZemmoTeamLeft.Get() != nullptr)
        ZemmoTeamLeft->GetFuwenall(int32_t(id));
}

void ZemmoManager::GetFuwenallRight(uint32_t id)
{
    if (ZemmoTeamRight.Get() != nullptr)
        ZemmoTeamRight->GetFuwenall(int32_t(id));
}

namespace runedealer
{
// Draws from the decks, shows the card on the battle screen and raises UPdataFuwen. InitFuwen
// passes side 0 with chosen false when both hands have room, and side 1 or 2 with chosen true when
// a single hand is dealt to.
void Deal(ZemmoManager* battle, int32_t side, bool chosen)
{
    // Without decks nothing is drawn and UPdataFuwen keeps its value.
    Ref<CALGRuneBase> decks = battle->mfuwen.Get() != nullptr ? Ref<CALGRuneBase>(battle->mfuwen->CALGRune) : Ref<CALGRuneBase>();
    if (decks.Get() == nullptr)
        return;
    const SRune dealt = decks->GetRunePlayOne(side, chosen);
    // The draw is already made here: with no screen the card is not shown, but the flag below is
    // still raised.
    if (Ref<WarMainUI> screen = battle->mainui; screen.Get() != nullptr)
        screen->Getupdataui(dealt.ID, dealt.DIR);
    battle->UPdataFuwen = true;
}
}

void ZemmoManager::InitfuwenBody()
{
    // A hand that holds no card (a negative size is logged once) is dealt nothing.
    if (ZemmoRuneField::HandLimit(this) <= 0)
        return;
    // One card to each hand, left first, without counting what the hands hold; InitFuwen does the
    // counting for later deals.
    runedealer::Deal(this, 1, true);
    runedealer::Deal(this, 2, true);
}

// Refills by at most one deal a call. With a limit of 5, hands of 4 and 4 make one deal for side
// 0, hands of 4 and 5 one deal for side 1, and hands of 5 and 5 none.
void ZemmoManager::InitFuwen()
{
    // A hand counts the cards drawn for it that are not on its bar yet.
    const int32_t most = ZemmoRuneField::HandLimit(this);
    const bool left = ZemmoRuneField::HandCount(this, 1) < most;
    const bool right = ZemmoRuneField::HandCount(this, 2) < most;
    if (left && right)
        runedealer::Deal(this, 0, false);
    else if (left || right)
        runedealer::Deal(this, left ? 1 : 2, true);
}

// Turns the record into a FuwenSkill and hands it to the rune cell of the hero it names. The
// record's sides must already be this client's, and both its lists must exist, though they may be
// empty. When the team, the hero or the cell is not there, the rune is dropped without a log line.
void ZemmoManager::GetSendFuwen(Ref<ClreRune> run)
{
    if (run.Get() == nullptr)
        return;
    Ref<ZemmoTeam> team = ZemmoTeam::OfSide(run->Team);
    Ref<ZemmoHero> hero = team.Get() != nullptr ? team->Find(run->pos_cell) : Ref<ZemmoHero>();
    Ref<FuwenCell> cell = hero.Get() != nullptr ? Ref<FuwenCell>(hero->m_fuwenCell) : Ref<FuwenCell>();
    if (!ovrinengine::Object::op_Implicit(cell))
        return;
    // One line a placed rune, as each action has one: the rune, its cell and what it will do.
    std::string line = "ZemmoManager: rune " + std::to_string(run->ID) + " by " + std::to_string(run->account) + " on " +
                       std::to_string(run->Team) + ":" + std::to_string(run->pos_cell) + " at " + std::to_string(run->ID_war);
    for (int32_t i = 0; i < run->skill->Count(); ++i)
        if (Ref<RuneCell> hit = run->skill->Get(i); hit.Get() != nullptr)
            line += " | " + std::to_string(hit->Team) + ":" + std::to_string(hit->pos_cell) + " hurt " + std::to_string(hit->hurt);
    for (int32_t i = 0; i < run->buffData->Count(); ++i)
        if (Ref<BuffData> laid = run->buffData->Get(i); laid.Get() != nullptr)
            line += " | buff " + std::to_string(laid->ID) + " on " + std::to_string(laid->Team) + ":" + std::to_string(laid->pos_cell);
    gamelogin::Debuger::Log(tavrec::vm::String::New(line.c_str()));
    auto skill = New<FuwenSkill>();
    skill->runeId = uint32_t(run->ID);
    skill->ID_war = run->ID_war;
    for (int32_t i = 0; i < run->skill->Count(); ++i)
    {
        Ref<RuneCell> hit = run->skill->Get(i);
        Ref<ZemmoTeam> side = ZemmoTeam::OfSide(hit->Team);
        auto entry = New<FuwenSkill::Hurtlist>();
        // A hit whose hero is not found still goes into the list, with an empty hero and its hurt
        // kept.
        entry->hero = side.Get() != nullptr ? side->Find(hit->pos_cell) : Ref<ZemmoHero>();
        entry->hurt = hit->hurt;
        skill->listhurt->Add(entry);
    }
    for (int32_t i = 0; i < run->buffData->Count(); ++i)
    {
        Ref<BuffData> laid = run->buffData->Get(i);
        Ref<ZemmoTeam> side = ZemmoTeam::OfSide(laid->Team);
        Ref<gamedata::ConfigsData::HeroBuff> row = gamedata::ConfigsData::Getcfg_herobuff(laid->ID);
        // Unlike a hit, a buff is left out when its side has no team or its ID has no table row,
        // because ZemmoBuff is built from that row.
        if (side.Get() == nullptr || row.Get() == nullptr)
            continue;
        // The record packs a buff's rounds and triggers into one number.
        auto record = New<ZemmoBuff>(row);
        // A Buff_num of 203 gives 2 rounds and 3 triggers. The trigger part has to stay below 100,
        // or it would carry into the rounds.
        record->bout = laid->Buff_num / 100;
        record->i_chufacishu = laid->Buff_num % 100;
        record->buffdata = laid->buffdata;
        record->stru_data = laid->stru_data;
        auto entry = New<FuwenSkill::bufflist>();
        entry->hero = side->Find(laid->pos_cell);
        entry->buff = record;
        skill->Buffhurt1->Add(entry);
    }
    // Handed over last, when both lists are filled.
    cell->GetFuwen(skill, run->account);
}

// Makes the rune field on the manager's own object at the first call; later calls return the same
// one for as long as it lives.
Ref<ZemmoRuneField> ZemmoManager::MakeRuneField()
{
    if (!ovrinengine::Object::op_Implicit(runefield))
        runefield = ovrinengine::ComponentAs<ZemmoRuneField>(
            get_gameObject()->AddComponent(ovrinengine::TypeObjectOf<ZemmoRuneField>()).Get());
    return runefield;
}

// Routes a placement. In a battle that is not networked, with M_Teamzhanghao 1, the rune is
// resolved here at once; otherwise, with M_Teamzhanghao 1 or 2, it leaves as a record through the
// battle screen. Any other value drops it.
void ZemmoManager::SetMianFuwen(uint32_t p_id, Ref<ZemmoHero> hero)
{
    if (hero.Get() == nullptr)
        return;
    const bool networked = Servercline.Get() != nullptr && Servercline->GetInternet();
    const bool plays = M_Teamzhanghao == 1 || M_Teamzhanghao == 2;
    if (!networked && M_Teamzhanghao == 1)
    {
        // Made at the first rune that needs it, so InitCringnode runs once for a MainWarManager
        // and before its first RuneRuning.
        if (mainwar.Get() == nullptr)
        {
            mainwar = New<MainWarManager>();
            mainwar->InitCringnode();
        }
        Ref<MainWarManager> rounds = mainwar;
        rounds->RuneRuning(int32_t(p_id), hero, 1);
        return;
    }
    if (!plays)
        return;
    auto record = New<msg::FRuneData>();
    // The player's side is written for a networked battle alone; otherwise Lplayer keeps the
    // message's default.
    if (networked && GameData.Get() != nullptr)
        record->set_Lplayer(GameData->PlayerLR);
    record->set_Team(hero->TeamID);
    record->set_PosCell(int32_t(hero->m_pos_ID));
    record->set_Id(int32_t(p_id));
    // The screen does the sending: without one the placement is lost.
    if (Ref<WarMainUI> screen = mainui; screen.Get() != nullptr)
        screen->SendRuneID(record);
}
}
