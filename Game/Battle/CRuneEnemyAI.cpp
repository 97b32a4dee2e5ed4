#include "Game/Battle/CRuneEnemyAI.tav.h"

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/RuneAIPlacement.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace runeenemyai
{
using ovrinengine::Object;
using Hand = ListOf<CRuneEnemyAI::Enemfuwen>;

void LogLine(const std::string& text)
{
    gamelogin::Debuger::Log(tavrec::vm::String::FromUtf8(text.c_str()));
}

// A card drawn with replacement from the ids; 0 from an empty list.
uint32_t DrawFrom(ListOf<uint32_t> ids)
{
    if (ids == nullptr || ids->Count() == 0)
        return 0;
    return ids->Get(ovrinengine::Random::Range(0, ids->Count()));
}

// A row whose codes name no rule of the table plays nothing; the battle goes on.
bool NamesOnlyKnownRules(Ref<gamedata::ConfigsData::TxtRuneAI> row)
{
    auto known = [](uint32_t code, bool main) { return (code >= 1 && code <= 15) || (!main && code == 0); };
    return known(row->AIpriority, true) && known(row->AIpri1, false) && known(row->AIpri2, false) && known(row->AIpri3, false);
}

// A failed attempt restarts the wait and keeps the hand; the first failure of the battle is logged.
void FailAttempt(Ref<CRuneEnemyAI> ai, const std::string& why)
{
    ai->F_time = 0.0f;
    if (ai->failureLogged)
        return;
    ai->failureLogged = true;
    LogLine("CRuneEnemyAI: " + why + ": the card stays in the hand");
}
}

using namespace runeenemyai;

void CRuneEnemyAI::InitEnemyAI(ListOf<msg::Rune> Rune, int32_t AI)
{
    AI_LR = AI;
    IsAIing = false;
    m_EnemfuwenL->Clear();
    m_EnemfuwenR->Clear();
    if (Rune == nullptr)
        return;
    if (!OnsetFuwen(Rune, AI))
        return;
    if (m_fuwenIDlistLeft->Count() == 0 && m_fuwenIDlistRight->Count() == 0)
    {
        LogLine("CRuneEnemyAI: side " + std::to_string(AI) + " has no rune to play");
        return;
    }
    Init();
    Init();
    IsAIing = true;
}

bool CRuneEnemyAI::OnsetFuwen(ListOf<msg::Rune> Rune, int32_t AI)
{
    for (ListOf<uint32_t>* list : {&m_fuwenIDlist, &m_fuwenIDlistLeft, &m_fuwenIDlistRight})
    {
        if (*list == nullptr)
            *list = New<corlib::List<uint32_t>>();
        (*list)->Clear();
    }
    if (Rune == nullptr)
        return false;
    bool everyRow = true;
    constexpr uint32_t kOwnTeam = 1;
    for (int32_t i = Rune->Count() - 1; i >= 0; --i)
    {
        Ref<msg::Rune> rune = Rune->Get(i);
        if (rune == nullptr || rune->get_Id() == 0)
            continue;
        const uint32_t id = rune->get_Id();
        Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(id);
        if (row == nullptr)
        {
            if (everyRow)
                LogLine("CRuneEnemyAI: rune " + std::to_string(id) + " has no rune-skill row: the AI stays inactive");
            everyRow = false;
            continue;
        }
        m_fuwenIDlist->Add(id);
        // A rune for the caster's own team goes on the cells of the team the AI plays.
        const bool ownTeam = row->target == kOwnTeam;
        (ownTeam == (AI == 2) ? m_fuwenIDlistRight : m_fuwenIDlistLeft)->Add(id);
    }
    return everyRow;
}

void CRuneEnemyAI::Init()
{
    if (uint32_t left = DrawFrom(m_fuwenIDlistLeft); left != 0)
        Addfuwen(left, 1);
    if (uint32_t right = DrawFrom(m_fuwenIDlistRight); right != 0)
        Addfuwen(right, 2);
}

void CRuneEnemyAI::Addfuwen(uint32_t id, uint32_t fanxiang)
{
    Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(id);
    if (row == nullptr)
    {
        LogLine("CRuneEnemyAI: rune " + std::to_string(id) + " has no rune-skill row: no card dealt");
        return;
    }
    Ref<Enemfuwen> card = New<Enemfuwen>();
    card->m_fuwenID = row->runeId;
    card->icon_name = row->icon;
    card->target = fanxiang;
    (fanxiang == 1 ? m_EnemfuwenL : m_EnemfuwenR)->Add(card);
}

void CRuneEnemyAI::Initwar()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (!IsAIing || battle == nullptr)
        return;
    const int32_t limit = ZemmoRuneField::HandLimit(battle);
    // A side without ids takes no card, so the other side gets the refill.
    const bool left = m_EnemfuwenL->Count() < limit && m_fuwenIDlistLeft->Count() > 0;
    const bool right = m_EnemfuwenR->Count() < limit && m_fuwenIDlistRight->Count() > 0;
    if (left && right)
    {
        if (ovrinengine::Random::Range(1, 3) == 1)
            Addfuwen(DrawFrom(m_fuwenIDlistLeft), 1);
        else
            Addfuwen(DrawFrom(m_fuwenIDlistRight), 2);
    }
    else if (left)
        Addfuwen(DrawFrom(m_fuwenIDlistLeft), 1);
    else if (right)
        Addfuwen(DrawFrom(m_fuwenIDlistRight), 2);
}

void CRuneEnemyAI::Start()
{
}

void CRuneEnemyAI::Update()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (!IsAIing || battle == nullptr || battle->warstate != ZemmoManager::War)
        return;
    F_time += GameTime::get_deltaTime();
    if (F_time <= WatiTime)
        return;
    // Rune() leaves F_time at 0 when the attempt failed.
    F_time = -1.0f;
    Rune();
    if (F_time < 0.0f)
        F_time = fuwen == nullptr ? WatiTimeNull : 0.0f;
}

void CRuneEnemyAI::Rune()
{
    const bool left = RandomLR;
    RandomLR = !RandomLR;
    if (left)
        RuneLeft();
    else
        RuneRight();
}

void CRuneEnemyAI::RuneLeft()
{
    TakeCard(m_EnemfuwenL);
}

void CRuneEnemyAI::RuneRight()
{
    TakeCard(m_EnemfuwenR);
}

void CRuneEnemyAI::TakeCard(ListOf<Enemfuwen> hand)
{
    const int32_t n = hand->Count();
    if (n < 1)
        return;
    const int32_t k = ovrinengine::Random::Range(0, n);
    Ref<Enemfuwen> card = hand->Get(k);
    fuwen = card;
    Ref<gamedata::ConfigsData::TxtRuneAI> row;
    if (gamedata::ConfigsData::cfg_RuneAI == nullptr || !gamedata::ConfigsData::cfg_RuneAI->TryGetValue(card->m_fuwenID, &row) ||
        row == nullptr)
    {
        FailAttempt(this, "rune " + std::to_string(card->m_fuwenID) + " has no rune-AI row");
        return;
    }
    if (!NamesOnlyKnownRules(row))
    {
        FailAttempt(this, "the rune-AI row of rune " + std::to_string(card->m_fuwenID) + " names a rule outside the table");
        return;
    }
    placement->fuwenID = card->m_fuwenID;
    placement->LR = int32_t(card->target);
    placement->RunAI = row;
    if (!placement->FindCellPos())
    {
        FailAttempt(this, "the placement of rune " + std::to_string(card->m_fuwenID) + " ended part-way");
        return;
    }
    if (placement->m_cell == nullptr)
        return;
    Releasetherune(placement->m_cell->Cell, card->m_fuwenID, card->icon_name);
    // The card is spent even when the placement found its cell taken (the server counts it so);
    // the placement looked its card up by identity, as a handler may have changed the hand.
    const int32_t at = hand->IndexOf(card);
    if (at >= 0)
        hand->RemoveAt(at);
}

void CRuneEnemyAI::Releasetherune(Ref<FuwenCell> fwen, uint32_t m_fuwenID, StringRef)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || !Object::op_Implicit(fwen))
        return;
    if (!fwen->GetCell() || !Object::op_Implicit(fwen->hero))
    {
        LogLine("CRuneEnemyAI: rune " + std::to_string(m_fuwenID) + " skipped: cell " + std::to_string(fwen->ID) +
                " is taken or its hero is dead");
        return;
    }
    Ref<msg::FRuneData> record = New<msg::FRuneData>();
    record->set_PosCell(int32_t(fwen->hero->m_pos_ID));
    record->set_Id(int32_t(m_fuwenID));
    if (battle->Servercline != nullptr && battle->Servercline->GetInternet())
    {
        if (!battle->Servercline->GetServer())
            return;
        record->set_Lplayer(battle->GameData->PlayerLR);
        record->set_Team(fwen->hero->TeamID);
        if (battle->mainui != nullptr)
            battle->mainui->SendRuneID(record);
        return;
    }
    // The placing side numbers the teams from its own side: the left team is its team 2.
    record->set_Team(fwen->TeamID == 2 ? 1 : 2);
    if (battle->runefield != nullptr)
        battle->runefield->ReceiveServerFrune(record, AI_LR);
}
}
