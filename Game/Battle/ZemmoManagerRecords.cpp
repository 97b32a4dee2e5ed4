// The battle manager plays records: an action computed here, and the actions, snapshots, runes and
// end records that arrive from the server. An arriving record is checked whole against the field
// before any of it is applied: one that names a hero the field lacks is refused with one log line
// (the next snapshot corrects the field) instead of being half applied.
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/BattleManagerSteps.h"
#include "Game/Battle/BattleMessages.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ClreRune.tav.h"
#include "Game/Msg/Classes/WarALG.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
namespace
{
using battlemessages::SideMap;
using tavrec::vm::New;
using tavrec::vm::Ref;

void Log(const std::string& line)
{
    gamelogin::Debuger::Log(tavrec::vm::String::New(line.c_str()));
}

void Refuse(const char* what, const std::string& why)
{
    gamelogin::Debuger::LogError(tavrec::vm::String::New((std::string("ZemmoManager: ") + what + " refused: " + why).c_str()));
}

Ref<ZemmoHero> HeroAt(ZemmoManager* battle, int32_t side, int32_t cell)
{
    Ref<ZemmoTeam> team = side == 1 ? battle->ZemmoTeamLeft : battle->ZemmoTeamRight;
    return team.Get() != nullptr ? team->Find(cell) : Ref<ZemmoHero>();
}

std::string Place(int32_t side, int32_t cell)
{
    return std::string(side == 1 ? "left" : "right") + " cell " + std::to_string(cell);
}

// The skill the action plays with: its kind's, or the one chosen before for another kind.
Ref<ZemmoAtSkill> SkillOf(Ref<ZemmoHero> hero, int32_t warType)
{
    return warType == 2 ? hero->zemmoatskill : warType == 1 ? hero->zemmoatpugong : hero->useSkill;
}

// The acting hero plays the action: its skill or attack with the record's rage and a hit a target.
void PlayAction(Ref<ZemmoHero> acting, Ref<WarALG> data, ZemmoManager* battle)
{
    acting->TakeAction(data->War_type);
    Ref<ZemmoAtSkill> use = acting->useSkill;
    if (use.Get() == nullptr)
        return;
    use->Fury = data->Fury;
    use->listhurt->Clear();
    use->listhurtH->Clear();
    for (int32_t i = 0; i < data->warData->Count(); ++i)
    {
        Ref<WarData> entry = data->warData->Get(i);
        Ref<HurtHero> hit = New<HurtHero>();
        hit->Hero = HeroAt(battle, entry->Team == 1 ? 1 : 2, entry->Pos_cell);
        hit->hurt = entry->hurt;
        hit->hurtrebound = entry->hurtrebound;
        hit->hurttype = entry->hurttype;
        hit->Fury = entry->Fury;
        hit->Drains = entry->Drains;
        for (int32_t b = 0; entry->buffData.Get() != nullptr && b < entry->buffData->Count(); ++b)
            hit->buffData->Add(entry->buffData->Get(b));
        use->listhurtH->Add(hit);
        use->listhurt->Add(hit->Hero);
    }
    acting->OnplayAttack();
}

int32_t OwnSide(ZemmoManager* battle)
{
    Ref<HeroGameData> data = battle->GameData;
    return data.Get() != nullptr ? data->PlayerLR : 1;
}

// What of the arriving action the field cannot play, or empty: the acting hero and its skill, each
// hit's hero, and (unless skipped) each snapshot entry's hero.
std::string MissingForAction(ZemmoManager* battle, Ref<WarALG> action, Ref<WarEndData> snapshot, bool skipMissingSnapshot)
{
    Ref<ZemmoHero> acting = HeroAt(battle, action->Team, action->Pos_cell);
    if (acting.Get() == nullptr)
        return "no acting hero on the " + Place(action->Team, action->Pos_cell);
    if (SkillOf(acting, action->War_type).Get() == nullptr)
        return "the hero on the " + Place(action->Team, action->Pos_cell) + " has no skill of kind " +
               std::to_string(action->War_type);
    for (int32_t i = 0; i < action->warData->Count(); ++i)
        if (Ref<WarData> hit = action->warData->Get(i); HeroAt(battle, hit->Team, hit->Pos_cell).Get() == nullptr)
            return "no struck hero on the " + Place(hit->Team, hit->Pos_cell);
    if (!skipMissingSnapshot && snapshot.Get() != nullptr)
        for (int32_t i = 0; i < snapshot->Hero->Count(); ++i)
            if (Ref<WarHeroData> hero = snapshot->Hero->Get(i); HeroAt(battle, hero->Team, hero->Poscell).Get() == nullptr)
                return "the snapshot names the empty " + Place(hero->Team, hero->Poscell);
    return {};
}

// The snapshot's life and rage for each hero it names; a fallen hero it shows alive stands again.
void ApplySnapshot(ZemmoManager* battle, Ref<WarEndData> snapshot)
{
    for (int32_t i = 0; snapshot.Get() != nullptr && i < snapshot->Hero->Count(); ++i)
    {
        Ref<WarHeroData> entry = snapshot->Hero->Get(i);
        Ref<ZemmoHero> hero = HeroAt(battle, entry->Team, entry->Poscell);
        if (hero.Get() == nullptr)
        {
            Log("ZemmoManager: the snapshot's " + Place(entry->Team, entry->Poscell) + " is empty: skipped");
            continue;
        }
        if (entry->Hp > 0 && hero->Cur_lift < 0)
        {
            hero->Cur_lift = entry->Hp;
            hero->get_gameObject()->SetActive(true);
            hero->herostate = ZemmoHeroState::stand;
            battle->Therelapse();
            // Ending the close-up runs the field's scripts: the hero is looked up again.
            hero = HeroAt(battle, entry->Team, entry->Poscell);
            if (hero.Get() == nullptr)
                continue;
        }
        hero->Cur_lift = entry->Hp;
        hero->m_fury = entry->FuFury;
    }
}

// The action about to be played, its sides this client's (1 the left), as the milestones read it.
void LogPlayedAction(Ref<WarALG> data)
{
    // Built only for a log that writes it: a player's log is off, and every action passes here.
    if (!gamelogin::Debuger::EnableLog)
        return;
    std::string line = "ZemmoManager: action " + std::to_string(data->ID_war) + " round " + std::to_string(data->Rounds) + " team " +
                       std::to_string(data->Team) + " cell " + std::to_string(data->Pos_cell) + " " +
                       (data->War_type == 2 ? "skill" : "attack") + " rage " + std::to_string(data->Fury);
    for (int32_t i = 0; data->warData.Get() != nullptr && i < data->warData->Count(); ++i)
        if (Ref<WarData> hit = data->warData->Get(i); hit.Get() != nullptr)
            line += " | " + std::to_string(hit->Team) + ":" + std::to_string(hit->Pos_cell) + " kind " + std::to_string(hit->hurttype) +
                    " hurt " + std::to_string(hit->hurt);
    Log(line);
}

void ApplyArrivingAction(ZemmoManager* battle, Ref<msg::WarALG> message, Ref<msg::WarEndData> enddata, SideMap sides)
{
    if (message.Get() == nullptr)
        return Refuse("an action", "the record is empty");
    if (battle->Is_GameOver)
        return Refuse("an action", "the battle is over");
    Ref<WarALG> action = battlemessages::ActionRecord(message, sides);
    // The same action again, or an older one of the same computing flow arriving late, was played
    // already; another flow's ids count afresh.
    if (action->ID_war != 0 && action->IDflow == battle->ID_flow && action->ID_war <= battle->ID_war)
        return Refuse("an action", "action " + std::to_string(action->ID_war) + " was played already");
    Ref<WarEndData> snapshot = enddata.Get() != nullptr ? battlemessages::EndRecord(enddata, sides) : Ref<WarEndData>();
    if (std::string missing = MissingForAction(battle, action, snapshot, sides.networked); !missing.empty())
        return Refuse("an action", missing);
    ApplySnapshot(battle, snapshot);
    battle->ID_war = action->ID_war;
    battle->ID_flow = action->IDflow;
    if (battle->m_bout < action->Rounds)
    {
        battle->m_bout = action->Rounds;
        if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
            screen->OnShowHuihe();
    }
    // The snapshot and the round display may have run scripts: the acting hero is looked up again.
    Ref<ZemmoHero> acting = HeroAt(battle, action->Team, action->Pos_cell);
    if (acting.Get() == nullptr)
        return Refuse("an action", "its acting hero left the field");
    battle->m_at_Zemmo = acting;
    acting->IsSkillAt = false;
    LogPlayedAction(action);
    if (Ref<CBuffManager> buffs = acting->c_buffmanager; ovrinengine::Object::op_Implicit(buffs))
    {
        buffs->OnUsedelete();
        buffs->IsTopAttack = false;
        buffs->OnTopAttack();
    }
    PlayAction(acting, action, battle);
}

// What of the rune record the field cannot play, or empty: the rune's own cell, each hit's hero,
// each buff's hero and its table row.
std::string MissingForRune(ZemmoManager* battle, Ref<ClreRune> run)
{
    Ref<ZemmoHero> owner = HeroAt(battle, run->Team, run->pos_cell);
    if (owner.Get() == nullptr || !ovrinengine::Object::op_Implicit(Ref<FuwenCell>(owner->m_fuwenCell)))
        return "no rune cell on the " + Place(run->Team, run->pos_cell);
    for (int32_t i = 0; i < run->skill->Count(); ++i)
        if (Ref<RuneCell> hit = run->skill->Get(i); HeroAt(battle, hit->Team, hit->pos_cell).Get() == nullptr)
            return "no struck hero on the " + Place(hit->Team, hit->pos_cell);
    for (int32_t i = 0; i < run->buffData->Count(); ++i)
    {
        Ref<BuffData> laid = run->buffData->Get(i);
        if (HeroAt(battle, laid->Team, laid->pos_cell).Get() == nullptr)
            return "no buffed hero on the " + Place(laid->Team, laid->pos_cell);
        if (gamedata::ConfigsData::Getcfg_herobuff(laid->ID).Get() == nullptr)
            return "no buff " + std::to_string(laid->ID) + " in the tables";
    }
    return {};
}

// The cells of an arriving rune on the left side, for the debug log: each struck cell, then each
// buff's cell marked "=" on the left and "+" on the right.
void LogArrivingRuneCells(Ref<ClreRune> run)
{
    for (int32_t i = 0; i < run->skill->Count(); ++i)
        if (Ref<RuneCell> hit = run->skill->Get(i); hit->Team == 1)
            Log(std::to_string(hit->pos_cell));
    for (int32_t i = 0; i < run->buffData->Count(); ++i)
    {
        Ref<BuffData> laid = run->buffData->Get(i);
        Log((laid->Team == 1 ? "run.buffData[i].pos_cell=" : "run.buffData[i].pos_cell+") + std::to_string(laid->pos_cell));
    }
}

void ApplyArrivingRune(ZemmoManager* battle, Ref<msg::ClreRune> message, SideMap sides, bool withText)
{
    if (message.Get() == nullptr)
        return Refuse("a rune", "the record is empty");
    if (battle->Is_GameOver)
        return Refuse("a rune", "the battle is over");
    Ref<ClreRune> run = battlemessages::RuneRecord(message, sides, withText);
    if (std::string missing = MissingForRune(battle, run); !missing.empty())
        return Refuse("a rune", missing);
    // The record's sides are this client's now: 1 the left, as a rune computed here. A networked
    // rune's cells are logged only when its record's computing side is 1.
    if (!sides.networked || sides.computingLR == 1)
        LogArrivingRuneCells(run);
    battle->GetSendFuwen(run);
}
// The right team's buffs and rune cells, then the left team's.
void ClearBuffs(ZemmoManager* battle)
{
    if (Ref<ZemmoTeam> right = battle->ZemmoTeamRight; right.Get() != nullptr)
        right->OncleatBuff();
    if (Ref<ZemmoTeam> left = battle->ZemmoTeamLeft; left.Get() != nullptr)
        left->OncleatBuff();
}

}

void managersteps::ShowGameOver(ZemmoManager& battle)
{
    if (battle.Is_GameOver)
        return;
    if (Ref<WarMainUI> screen = battle.mainui; ovrinengine::Object::op_Implicit(screen))
        screen->OnShowGameOver(false);
    battle.Is_GameOver = true;
}

void ZemmoManager::Receivedata(Ref<WarALG> data)
{
    if (Ref<ZemmoHero> last = m_at_Zemmo; ovrinengine::Object::op_Implicit(last))
        last->IsSkillAt = false;
    if (M_Teamzhanghao == 2 || data.Get() == nullptr)
        return;
    ID_war = data->ID_war;
    LogPlayedAction(data);
    if (m_bout < data->Rounds)
        m_bout = data->Rounds;
    Ref<ZemmoHero> acting = HeroAt(this, data->Team == 1 ? 1 : 2, data->Pos_cell);
    if (acting.Get() == nullptr)
    {
        gamelogin::Debuger::LogError(tavrec::vm::String::New(("ZemmoManager: no hero on cell " + std::to_string(data->Pos_cell) +
                                                              " of side " + std::to_string(data->Team) + " acts: the action is skipped")
                                                                 .c_str()));
        return;
    }
    m_at_Zemmo = acting;
    PlayAction(acting, data, this);
}

void ZemmoManager::ReceiveServerWaralg(Ref<msg::WarALG> warALG, Ref<msg::WarEndData> enddata)
{
    // The left player computed the action and played it already.
    if (M_Teamzhanghao == 1)
        return;
    ApplyArrivingAction(this, warALG, enddata, SideMap{});
}

void ZemmoManager::ReceiveServerInternetWaralg(Ref<msg::WarALG> warALG, Ref<msg::WarEndData> enddata)
{
    const int32_t computing = warALG.Get() != nullptr ? warALG->get_FlowId() : 0;
    ApplyArrivingAction(this, warALG, enddata, SideMap{true, computing, OwnSide(this)});
}

void ZemmoManager::ReceiveServerRune(Ref<msg::ClreRune> run)
{
    if (M_Teamzhanghao == 1)
        return;
    ApplyArrivingRune(this, run, SideMap{}, false);
}

void ZemmoManager::ReceiveServerInternetRune(Ref<msg::ClreRune> run)
{
    const int32_t computing = run.Get() != nullptr ? run->get_Serverlr() : 0;
    ApplyArrivingRune(this, run, SideMap{true, computing, OwnSide(this)}, true);
}

void ZemmoManager::ReceiveServerEndEnddata(Ref<msg::WarEndData> warEndData)
{
    if (warEndData.Get() == nullptr)
        return Refuse("an end record", "the record is empty");
    const int32_t finish = warEndData->get_Finish();
    if (M_Teamzhanghao != 2)
    {
        // The right player's acknowledgement of the last action.
        if (warEndData->get_Team() == 2)
        {
            Log(std::to_string(warEndData->get_IdWar()) + "====" + std::to_string(ID_war));
            IS_wangchengR = true;
        }
        return;
    }
    switch (finish)
    {
    case 1:
        warstate = Win;
        ClearBuffs(this);
        managersteps::ShowGameOver(*this);
        break;
    case 2:
        warstate = Fail;
        ClearBuffs(this);
        if (!Is_GameOver)
            Log("结果===2");
        managersteps::ShowGameOver(*this);
        Log("发送战斗结果===2");
        break;
    case 3:
    case 4: {
        ClearBuffs(this);
        Ref<ZemmoTeam> fallen = finish == 3 ? ZemmoTeamRight : ZemmoTeamLeft;
        if (fallen.Get() != nullptr)
            fallen->SetDead();
        if (IS_Thefinalblow)
            Therelapse();
        warstate = Haswar;
        OnDingWinfail();
        break;
    }
    default: break;
    }
}

void ZemmoManager::ResultGameInternet()
{
}
}
