/*
 * Runs the rune side of a battle: it sizes and counts the hands, paces the refills, fires queued
 * rune skills and passes on rune placements from the server. OnSetm_luenhuishu counts down to a
 * refill, while Onliangji starts a timed run of RefillSteps that deals card by card through
 * Onliangji2. GetG_Fuwen and Gethasfuwen both take skills from the battle's m_fuwenlist and
 * trigger them through Fire. The shared state hangs off ZemmoManager::_instance, which is read
 * anew after calls that may end the battle, so a pointer taken earlier should not be relied on
 * past them.
 */
#include "Game/Battle/ZemmoRuneField.tav.h"

#include "Game/Battle/CRuneEnemyAI.tav.h"
#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/FuwenSkill.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/RuneDealer.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace runefield
{
using ovrinengine::Object;

constexpr float kRefillStepSeconds = 0.2f;
constexpr int32_t kRefillSteps = 3;

// The local player plays a side (1 or 2); otherwise the client only watches.
bool PlaysASide(Ref<ZemmoManager> battle)
{
    return battle->M_Teamzhanghao == 1 || battle->M_Teamzhanghao == 2;
}

bool HeroLives(Ref<ZemmoHero> hero)
{
    return Object::op_Implicit(hero) && hero->Cur_lift > 0;
}
}

using namespace runefield;

// A battle without rune rules gives 0, which callers read as a hand that is already full, so
// nothing is dealt.
int32_t ZemmoRuneField::HandLimitBody(Ref<ZemmoManager> battle)
{
    if (battle == nullptr || battle->mfuwen == nullptr)
        return 0;
    const int32_t size = battle->mfuwen->m_Nfuwen;
    if (size >= 0)
        return size;
    Ref<ZemmoRuneField> field = battle->runefield;
    // The flag limits the message to once per field; with no field there is nowhere to keep it, so
    // the message is logged on each call.
    if (field == nullptr || !field->handLimitLogged)
    {
        if (field != nullptr)
            field->handLimitLogged = true;
        const std::string text = "The battle's rune hand size " + std::to_string(size) + " is negative: no rune cards are dealt";
        gamelogin::Debuger::Log(tavrec::vm::String::FromUtf8(text.c_str()));
    }
    return 0;
}

// Adds the cards in the side's bar to those in listnewfuwen that carry the same side, so 3 in the
// bar and 1 new card give 4. Any side other than 1 reads the right bar.
int32_t ZemmoRuneField::HandCountBody(Ref<ZemmoManager> battle, int32_t side)
{
    Ref<WarMainUI> screen = battle != nullptr ? Ref<WarMainUI>(battle->mainui) : Ref<WarMainUI>();
    if (screen == nullptr)
        return 0;
    ListOf<WarFuwenBase> bar = side == 1 ? screen->m_ObjectFuwenLeft : screen->m_ObjectFuwenRight;
    int32_t count = bar != nullptr ? bar->Count() : 0;
    for (int32_t i = 0; i < screen->listnewfuwen->Count(); ++i)
        if (Ref<WarMainUI::S_fuwen> card = screen->listnewfuwen->Get(i); card != nullptr && int32_t(card->fanxing) == side)
            ++count;
    return count;
}

// Side 2 uses cruneEnemyAI and side 1 cruneonselfAI. An existing component is kept and initialised
// again with the new runes, so repeated calls do not stack components.
void ZemmoRuneField::SetRunePlayer(int32_t side, bool computerPlays, ListOf<msg::Rune> runes)
{
    if (side != 1 && side != 2)
        return;
    Ref<CRuneEnemyAI>& player = side == 2 ? cruneEnemyAI : cruneonselfAI;
    if (!computerPlays)
    {
        if (Object::op_Implicit(player))
            Object::Destroy(player);
        // OnSetm_luenhuishu compares these fields with nullptr, so the reference is cleared as
        // well as the component destroyed.
        player = nullptr;
        return;
    }
    if (!Object::op_Implicit(player))
        player = ovrinengine::ComponentAs<CRuneEnemyAI>(get_gameObject()->AddComponent(ovrinengine::TypeObjectOf<CRuneEnemyAI>()).Get());
    player->InitEnemyAI(runes, side);
}

void ZemmoRuneField::OninitFuwen(ListOf<msg::Rune> runes)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->mfuwen == nullptr || !battle->mfuwen->Is_useFuwen)
        return;
    battle->mfuwen->OnsetFuwen(runes);
    battle->Initfuwen();
    // The deal may have ended the battle.
    if (Ref<ZemmoManager> still = ZemmoManager::_instance; still != nullptr)
        still->Initfuwen();
}

void ZemmoRuneField::OnSetm_luenhuishu()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->mfuwen == nullptr || !battle->mfuwen->Is_useFuwen)
        return;
    Ref<MFuwen> runes = battle->mfuwen;
    const int32_t limit = HandLimit(battle);
    if (PlaysASide(battle))
    {
        // The countdown stands still only while both hands are full; room on one side is enough to
        // keep it moving.
        if (HandCount(battle, 1) >= limit && HandCount(battle, 2) >= limit)
            return;
    }
    else if (cruneEnemyAI == nullptr && cruneonselfAI == nullptr)
        return;
    // The old value decides: with a counter of 3, the calls see 3, 2 and 1, the screen shows 2, 1
    // and 0, and the third call goes on to refill and restart at N_luenghuigeshu.
    const int32_t before = runes->m_luenhuishu--;
    if (battle->mainui != nullptr)
        battle->mainui->Setupdataui(runes->m_luenhuishu);
    if (before > 1)
        return;
    battle->UPdataFuwen = true;
    if (PlaysASide(battle))
    {
        battle->InitFuwen();
        if (Object::op_Implicit(cruneEnemyAI))
            cruneEnemyAI->Initwar();
    }
    else
    {
        // A watching client draws nothing: only the rune players refill, the right one first.
        if (Object::op_Implicit(cruneEnemyAI))
            cruneEnemyAI->Initwar();
        if (Object::op_Implicit(cruneonselfAI))
            cruneonselfAI->Initwar();
    }
    // A handler above may have ended the battle.
    if (Ref<ZemmoManager> still = ZemmoManager::_instance; still != nullptr && still->mfuwen != nullptr)
        still->mfuwen->m_luenhuishu = still->mfuwen->N_luenghuigeshu;
}

// Looks only at the head of the queue. False means a skill was fired by this call; true means
// nothing was ready, including when a null head was just dropped.
bool ZemmoRuneField::GetG_Fuwen(int32_t warId)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->m_fuwenlist->Count() == 0)
        return true;
    ListOf<FuwenSkill> queue = battle->m_fuwenlist;
    Ref<FuwenSkill> first = queue->Get(0);
    if (first == nullptr)
    {
        queue->RemoveAt(0);
        return true;
    }
    // With warId 4, a head whose ID_war is 5 waits and holds back everything behind it, while one
    // with 4 or less fires.
    if (first->ID_war > warId)
        return true;
    Fire(first);
    // The trigger may have changed the queue: the skill is found again.
    if (first->Is_usbEnd)
        if (const int32_t at = queue->IndexOf(first); at >= 0)
            queue->RemoveAt(at);
    return false;
}

// Fires at most one ready skill per call, searching from the tail and passing over those that are
// not due. A fired skill stays queued until a later scan finds it ended.
bool ZemmoRuneField::Gethasfuwen(int32_t warId)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr)
        return true;
    ListOf<FuwenSkill> queue = battle->m_fuwenlist;
    // Going backwards, a removal at i shifts only entries that were already visited.
    for (int32_t i = queue->Count() - 1; i >= 0; --i)
    {
        if (i >= queue->Count())
            continue;
        Ref<FuwenSkill> skill = queue->Get(i);
        if (skill == nullptr || skill->Is_usbEnd || !HeroLives(skill->heroone))
        {
            queue->RemoveAt(i);
            continue;
        }
        if (skill->ID_war > warId)
            continue;
        Fire(skill);
        return false;
    }
    return true;
}

void ZemmoRuneField::Fire(Ref<FuwenSkill> skill)
{
    m_fired->Add(skill);
    if (Ref<FuwenCell> cell = skill->fuwencell; Object::op_Implicit(cell))
        cell->triggerRune(skill);
    else
        skill->Is_usbEnd = true;
}

void ZemmoRuneField::Onliangji(int32_t n)
{
    StartCoroutine(liangjiFuwen(n));
}

Ref<corlib::IEnumerator> ZemmoRuneField::liangjiFuwen(int32_t n)
{
    return New<RefillSteps>(this, n);
}

void ZemmoRuneField::Onliangji2(int32_t n)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if ((n != 1 && n != 2) || battle == nullptr || battle->mfuwen == nullptr)
        return;
    // Checked for every card, since the hand may fill up between two steps of a timed refill.
    if (HandCount(battle, n) >= HandLimit(battle))
        return;
    runedealer::Deal(battle.Get(), n, true);
}

void ZemmoRuneField::ReceiveServerFrune(Ref<msg::FRuneData> frunedata, int32_t AI)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // A client playing side 2 ignores these placements.
    if (battle == nullptr || frunedata == nullptr || battle->M_Teamzhanghao == 2)
        return;
    Ref<ZemmoTeam> team = frunedata->get_Team() == 2 ? battle->ZemmoTeamLeft : battle->ZemmoTeamRight;
    Ref<ZemmoHero> hero = team != nullptr ? team->Find(frunedata->get_PosCell()) : Ref<ZemmoHero>();
    if (!Object::op_Implicit(hero))
    {
        const std::string text = "A rune placement names cell " + std::to_string(frunedata->get_PosCell()) + " without a hero";
        gamelogin::Debuger::Log(tavrec::vm::String::FromUtf8(text.c_str()));
        return;
    }
    Ref<PlacedRune> placed = New<PlacedRune>();
    placed->id = uint32_t(frunedata->get_Id());
    placed->hero = hero;
    placed->account = AI;
    m_placed->Add(placed);
    // The round system resolves the rune and hands its record on: here it goes to the hero's cell.
    if (battle->mainwar == nullptr)
    {
        // Created on the first placement that finds a hero, and InitCringnode runs just that once,
        // before any rune is handed over.
        battle->mainwar = New<MainWarManager>();
        battle->mainwar->InitCringnode();
    }
    Ref<MainWarManager> rounds = battle->mainwar;
    rounds->RuneRuning(int32_t(placed->id), hero, AI);
}

void ZemmoRuneField::RefillSteps::CtorBody(Ref<ZemmoRuneField> owner, int32_t side)
{
    m_Owner = owner;
    m_Side = side;
}

// The first call only waits. Calls two to four each try one card, and the fourth then ends the
// run: three tries over about 0.6 seconds.
bool ZemmoRuneField::RefillSteps::MoveNextBody()
{
    // Each step after its wait: one card while the hand has room, and the hands marked changed.
    if (m_Step > 0)
    {
        // The field may be destroyed during a wait, so the owner is tested at every step.
        if (Object::op_Implicit(m_Owner))
            m_Owner->Onliangji2(m_Side);
        if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle != nullptr)
            battle->UPdataFuwen = true;
    }
    if (m_Step++ == kRefillSteps)
        return false;
    m_Current = New<ovrinengine::WaitForSeconds>(kRefillStepSeconds);
    return true;
}

ObjectRef ZemmoRuneField::RefillSteps::get_CurrentBody()
{
    return m_Current;
}

void ZemmoRuneField::RefillSteps::ResetBody()
{
    // Only the step is rewound; owner and side stay, so the same run can be repeated.
    m_Step = 0;
}
}
