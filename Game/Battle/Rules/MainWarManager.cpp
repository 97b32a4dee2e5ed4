/*
 * Takes a battle's turns one at a time. Boutsystem draws the next node from the ring, moves the
 * turn and bout counters, lets AlgSkill compute the action and takes a snapshot of both teams.
 * Online, action and snapshot go out through the screen; otherwise the action is kept for the
 * report and, unless the battle is only computed, played by the manager. Runes take a similar fork
 * in SendFuwen. No turn runs until Heroring is set, which InitCringnode does, and the manager is
 * looked up through its static instance at each use, since a battle may end inside a call.
 */
#include "Game/Battle/Rules/MainWarManager.tav.h"

#include "Game/Battle/Rules/CALGSKILL.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace boutsystem
{
using Node = Cringnode::Node;

// The first reference the acting hero's turn needs that is missing; null when all are there.
const char* MissingFor(MainWarManager* bouts, Ref<Node> node)
{
    if (bouts->AlgSkill.Get() == nullptr)
        return "the rules engine";
    // The order matters: each test makes the next one's dereference possible, the node before its
    // hero and the hero before its parts.
    if (node.Get() == nullptr)
        return "the current node";
    Ref<ZemmoHero> hero = node->hero;
    if (hero.Get() == nullptr || !ovrinengine::Object::op_Implicit(hero))
        return "the acting hero";
    if (hero->c_buffmanager.Get() == nullptr)
        return "the hero's buff manager";
    if (hero->zemmoatpugong.Get() == nullptr)
        return "the hero's normal attack";
    if (hero->zemmoatskill.Get() == nullptr)
        return "the hero's skill";
    return nullptr;
}

std::string Describe(Ref<Node> node)
{
    Ref<ZemmoHero> hero = node.Get() != nullptr ? Ref<ZemmoHero>(node->hero) : Ref<ZemmoHero>();
    if (hero.Get() == nullptr || !ovrinengine::Object::op_Implicit(hero))
        return "no hero";
    const std::string name = hero->hero_name.Get() != nullptr ? tavrec::vm::String::ToUtf8(hero->hero_name) : "";
    // Gives for example: hero 7 "Ann" (team 1, cell 5); an empty name drops the quoted part.
    return "hero " + std::to_string(hero->ID) + (name.empty() ? "" : " \"" + name + "\"") + " (team " +
           std::to_string(hero->TeamID) + ", cell " + std::to_string(hero->m_pos_ID) + ")";
}

// A lost turn is logged once per battle (an instance serves one battle).
void ReportLostTurn(MainWarManager* bouts, Ref<Node> node, const std::string& missing)
{
    if (bouts->missingLogged)
        return;
    bouts->missingLogged = true;
    const std::string text = "MainWarManager: the turn of " + Describe(node) + " was taken without an action: " +
                             missing + " is missing";
    ovrinengine::Debug::LogError(tavrec::vm::String::New(text.c_str()));
}

// The row of `rows` at `index` when it still tells the hero's side, cell, life and rage; else null.
Ref<WarHeroData> RowStillTrue(Ref<tavrec::vm::corlib::List<Ref<WarHeroData>>> rows, int32_t index, int32_t side, int32_t cell,
                              Ref<ZemmoHero> hero)
{
    if (rows == nullptr || index >= rows->Count())
        return {};
    Ref<WarHeroData> row = rows->Get(index);
    // All four values must match, so a row shifted to another index by a missing hero is made
    // anew, not mistaken for its neighbour's.
    if (row == nullptr || row->Team != side || row->Poscell != cell || row->Hp != hero->Cur_lift || row->FuFury != hero->m_fury)
        return {};
    return row;
}

// A new snapshot of both teams. Nothing changes a row once it is made, so the rows of `last` that
// still hold (an action changes few heroes) are shared rather than made again.
Ref<WarEndData> Snapshot(int32_t team, int32_t warId, Ref<WarEndData> last)
{
    Ref<WarEndData> end = tavrec::vm::New<WarEndData>();
    end->Team = team;
    end->ID_war = warId;
    // One row a hero: room for both teams at once rather than growing the list as it fills.
    int32_t rows = 0;
    for (int32_t side = 1; side <= 2; ++side)
        if (Ref<ZemmoTeam> heroes = ZemmoTeam::OfSide(side); heroes.Get() != nullptr)
            rows += heroes->heroteam->Count();
    end->Hero->EnsureCapacity(rows);
    Ref<tavrec::vm::corlib::List<Ref<WarHeroData>>> lastRows = last != nullptr ? Ref<tavrec::vm::corlib::List<Ref<WarHeroData>>>(last->Hero) : nullptr;
    for (int32_t side = 1; side <= 2; ++side)
        if (Ref<ZemmoTeam> heroes = ZemmoTeam::OfSide(side); heroes.Get() != nullptr)
            heroes->heroteam->ForEach([&end, &lastRows, side](int32_t cell, Ref<ZemmoHero> hero) {
                if (hero == nullptr)
                    return;
                // The count so far is the index this row will take. With 3 heroes on side 1, the
                // first of side 2 is compared with old row 3; once side 1 has only 2, it meets old
                // row 2, which is of side 1, and gets a new row.
                Ref<WarHeroData> row = RowStillTrue(lastRows, end->Hero->Count(), side, cell, hero);
                if (row == nullptr)
                {
                    row = tavrec::vm::New<WarHeroData>();
                    row->Team = side;
                    row->Poscell = cell;
                    row->Hp = hero->Cur_lift;
                    row->FuFury = hero->m_fury;
                }
                end->Hero->Add(row);
            });
    return end;
}
}

void MainWarManager::InitCringnode()
{
    Heroring = ZemmoManager::_instance->Heroring;
}

void MainWarManager::Boutsystem()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // A decided battle returns before any counter moves.
    if (battle.Get() != nullptr && battle->OnWinfail())
        return;
    if (Heroring.Get() == nullptr)
    {
        boutsystem::ReportLostTurn(this, {}, "the turn ring");
        return;
    }
    // NextNode drops dead heroes on its way and returns null only when the ring is empty.
    At_Node = Heroring->NextNode();
    H_luenhui += 1;
    // FirstNode is read after the walk because the walk may have removed the old first node; the
    // next living hero then opens the bout. With three living heroes and m_bout at 0, H_luenhui
    // runs 1, 2, 3 in bout 1, then 1 again in bout 2. In an empty ring both sides are null, so
    // that turn also counts as a new bout.
    if (At_Node.Get() == Heroring->FirstNode().Get())
    {
        H_luenhui = 1;
        m_bout += 1;
    }
    if (battle.Get() == nullptr)
    {
        // The turn is counted; without a manager nothing else of it can run.
        boutsystem::ReportLostTurn(this, At_Node, "the battle manager");
        return;
    }

    // The limit itself is still played: with m_Zhonbout 30, the turn that opens bout 31 computes
    // no action and only sets the result.
    if (m_bout > m_Zhonbout)
        battle->warstate = battle->M_Teamzhanghao == 1 ? ZemmoManager::Fail : ZemmoManager::Win;
    else if (const char* missing = boutsystem::MissingFor(this, At_Node))
        boutsystem::ReportLostTurn(this, At_Node, missing);
    else
    {
        Ref<ZemmoHero> acting = At_Node->hero;
        try
        {
            AlgSkill->ALGoperation(acting);
            // ALGoperation leaves its result in warAlg, so it is read only afterwards, and the
            // bout is written in before the record is handed on.
            waralg = AlgSkill->warAlg;
            waralg->Rounds = m_bout;
            m_at_Zemmo = acting;
            Ref<ServerClinet> coordinator = battle->Servercline;
            if (coordinator.Get() != nullptr && coordinator->GetInternet())
                SendInternetwaralg(waralg, SetInternetEndData(H_luenhui));
            else
            {
                // Taken before Sendwaralg, so the rows hold life and rage as ALGoperation left
                // them, not as Receivedata leaves them.
                SetEndData(H_luenhui);
                Sendwaralg(waralg);
            }
        }
        catch (const TavrecExceptionWrapper& error)
        {
            // A managed exception from any step above costs this turn only; the counters and
            // whatever ran before the throw stay as they are.
            tavrec::vm::StringRef message = tavrec::vm::Exception::MessageOf(error.GetException());
            boutsystem::ReportLostTurn(this, At_Node,
                                       "a reference (" +
                                           (message != nullptr ? tavrec::vm::String::ToUtf8(message) : std::string("no message")) +
                                           ")");
        }
    }

    // Handlers above may have ended the battle: look the manager up again.
    battle = ZemmoManager::_instance;
    // Reached after a lost turn too, but not after the early returns above.
    if (battle.Get() != nullptr && battle->AIData)
    {
        if (Ref<ZemmoTeam> right = battle->ZemmoTeamRight; right.Get() != nullptr)
            right->OncleatBuff();
        if (Ref<ZemmoTeam> left = battle->ZemmoTeamLeft; left.Get() != nullptr)
            left->OncleatBuff();
    }
}

void MainWarManager::OnNewBout()
{
    Boutsystem();
}

void MainWarManager::SetRounds(int32_t bout)
{
    // The next turn of the ring's first node adds 1 to this: after SetRounds(4) it opens bout 5.
    m_bout = bout;
}

void MainWarManager::SetWat(int32_t war)
{
    // Boutsystem raises this before use, so 4 makes the next turn 5, or 1 if that turn opens a
    // bout.
    H_luenhui = war;
}

int32_t MainWarManager::GetWarId()
{
    return H_luenhui;
}

int32_t MainWarManager::GetAtID()
{
    // 0 is not proof of a missing node: RemoveNode numbers the ring from 0, so its first node may
    // carry it too.
    return At_Node.Get() != nullptr ? At_Node->id : 0;
}

Ref<WarEndData> MainWarManager::SetEndData(int32_t warId)
{
    // The previous snapshot serves as the source of shared rows and is then replaced. Whoever
    // holds an older one may still share rows with it, so a row must not be changed after it is
    // made.
    warEndData = boutsystem::Snapshot(1, warId, warEndData);
    return warEndData;
}

Ref<WarEndData> MainWarManager::SetInternetEndData(int32_t warId)
{
    warEndData = boutsystem::Snapshot(0, warId, warEndData);
    return warEndData;
}

void MainWarManager::Sendwaralg(Ref<WarALG> alg)
{
    // Counts calls, even when no manager is there to take the action.
    ++actionsApplied;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return;
    // The record is kept before Receivedata plays it, so the report does not depend on what
    // playing does.
    if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
        screen->KeepForReport(alg, nullptr);
    // A computed battle has applied the action already; a shown one plays it.
    if (!battle->AIData)
        battle->Receivedata(alg);
}

void MainWarManager::SendInternetwaralg(Ref<WarALG> alg, Ref<WarEndData> end)
{
    // Raised even when no screen exists and nothing goes out.
    ++actionsSent;
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
        if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
            screen->SendInternetWardata(alg, end);
}

namespace
{
void SendRuneFromScreen(Ref<ClreRune> run)
{
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
        if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
            screen->SendRune(run);
}
}

void MainWarManager::RuneRuning(int32_t id, Ref<ZemmoHero> hero, int32_t account)
{
    if (AlgSkill.Get() == nullptr)
        return;
    // RunFewen must come first, as GetRune fetches what it produced; the account is added before
    // SendFuwen passes the record on.
    AlgSkill->RunFewen(uint32_t(id), hero);
    rune = AlgSkill->GetRune();
    rune->account = account;
    SendFuwen(rune);
}

void MainWarManager::SendFuwen(Ref<ClreRune> run)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<ServerClinet> link = battle.Get() != nullptr ? Ref<ServerClinet>(battle->Servercline) : Ref<ServerClinet>();
    // Online, the rune is only sent and not applied here, so runesApplied stays as it was.
    if (link.Get() != nullptr && link->GetInternet())
    {
        ++runesSent;
        SendRuneFromScreen(run);
        return;
    }
    ++runesApplied;
    if (battle.Get() == nullptr)
        return;
    battle->GetSendFuwen(run);
    // The cell's hand-over may have ended the battle: the manager is looked up again.
    battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr)
        return;
    if (Ref<WarMainUI> screen = battle->mainui; ovrinengine::Object::op_Implicit(screen))
        screen->KeepForReport(nullptr, run);
    // In these four modes a rune already applied here is also sent, so it raises both runesApplied
    // and runesSent; in other modes it stays local.
    switch (battle->wartype)
    {
    case WarType::VSMODE:
    case WarType::VSPVP:
    case WarType::VS_TeamPVPSeq:
    case WarType::VS_FriendPk:
        ++runesSent;
        SendRuneFromScreen(run);
        break;
    default: break;
    }
}
}
