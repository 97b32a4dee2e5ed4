// The battle screen's operations the battle manager calls: labels, the versus panel's players, the
// banners, the result recorded at the game-over and reported by mode until confirmed, and the
// networked fight's begin, readiness and end requests, its actions and rune plays.
#include "Game/Battle/WarMainUI.tav.h"

#include "Game/Battle/BattleMessages.h"
#include "Game/Battle/CKO.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/Msg/Classes/SyncPkFight.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gamebattle
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;
namespace String = tavrec::vm::String;

namespace
{
// The id of the bare request that asks the battle server to begin a networked fight.
constexpr int32_t kPkFightStartId = 146;

// The 64-bit parameter takes the battle's various counters without a conversion at each call.
void ShowNumber(Ref<uikit::UILabel> label, int64_t value)
{
    if (Object::op_Implicit(label))
        label->set_text(String::New(std::to_string(value).c_str()));
}

// Read afresh for each use and possibly null, so callers test it before sending.
Ref<networksendhandler::SendHandler> Sender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// A sync request carrying only the end-data part.
void SendEndData(int32_t team, int32_t finish, int32_t idWar)
{
    // Without a handler the request is dropped silently; callers that need delivery repeat it on
    // their own timers. The meaning of the fields depends on the caller: readiness uses a finish
    // of 0 with a war id, while a final result uses a finish of 1 or 2 with a war id of 0.
    Ref<networksendhandler::SendHandler> send = Sender();
    if (send == nullptr)
        return;
    Ref<msg::WarEndData> data = New<msg::WarEndData>();
    data->set_Team(team);
    data->set_Finish(finish);
    data->set_IdWar(idWar);
    send->SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(nullptr, nullptr, data, nullptr, nullptr);
}

template <class T> tavrec::vm::ObjectRef Boxed(T value)
{
    // The box carries exactly the type T, so the argument's type at the call decides what the
    // receiver gets: a uint32_t and an int32_t are boxed as different types.
    return tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<T>(), &value));
}

void Tell(Ref<GameObject> target, const char* message, tavrec::vm::ObjectRef value)
{
    // A missing target, such as a versus panel that was never made, is skipped, and so is a
    // message that nothing handles.
    if (Object::op_Implicit(target))
        target->SendMessage(String::New(message), value, ovrinengine::SendMessageOptions::DontRequireReceiver);
}

// The modes the server takes a result for.
bool TakesResult(WarType mode)
{
    // Must list the same modes as the switch in OnSendSeverData. A mode listed here but not there
    // would have its result marked as sent although nothing went out.
    switch (mode)
    {
    case WarType::Chapter:
    case WarType::Arena:
    case WarType::Contend:
    case WarType::ChapterMode:
    case WarType::BossMode:
    case WarType::HeroWar:
    case WarType::VSMODE:
    case WarType::VSPVP:
    case WarType::VS_TeamPVPSeq:
    case WarType::VS_FriendPk:
    case WarType::Wanted: return true;
    default: return false;
    }
}

// A player-against-player battle's result, of the server's fight type.
void SendCampResult(Ref<networksendhandler::SendHandler> send, uint32_t result, uint32_t type)
{
    gamelogin::Debuger::Log(String::New(("发送实时战斗结果===" + std::to_string(result)).c_str()));
    send->SEND_CG_REQ_REQ_CAMP_FIGHT_RESULT(result, type);
}

// The prefab at the path, under the screen at its origin with scale one; null (logged) when missing.
Ref<GameObject> MadeUnder(WarMainUI& screen, const char* path)
{
    Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(String::New(path)));
    Ref<GameObject> made = Object::op_Implicit(prefab) ? tavrec::vm::As<GameObject>(Object::Instantiate(prefab)) : nullptr;
    if (!Object::op_Implicit(made))
    {
        ovrinengine::Debug::LogError(String::New((std::string("The battle screen's prefab \"") + path + "\" is missing").c_str()));
        return nullptr;
    }
    Ref<ovrinengine::Transform> at = made->get_transform();
    // The parent comes first, since the position and scale set next are relative to it.
    at->set_parent(screen.get_transform());
    at->set_localPosition(Vector3::get_zero());
    at->set_localScale(Vector3::get_one());
    return made;
}
}

// Fills the labels from the battle, then resets the screen through InitUI, which does its own
// check for a missing battle.
void WarMainUI::Init()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle != nullptr)
    {
        ShowNumber(ge_boshu, battle->m_Curwar_num);
        ShowNumber(zon_boshu, battle->m_monwar_num);
        ShowNumber(UI_zhonhuihe, battle->m_Zhonbout);
    }
    InitUI();
}

// The round number goes to two places: this screen's label and, where there is one, the versus
// panel.
void WarMainUI::OnShowHuihe()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr)
        return;
    ShowNumber(UI_huihe, battle->m_bout);
    Tell(UI_ObjBout, "sendBout", Boxed(battle->m_bout));
}

void WarMainUI::OnButtonJiXv()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr)
        return;
    battle->OnButtonJixv();
    // The manager's call may have ended the battle.
    if (Ref<ZemmoManager> still = ZemmoManager::_instance; still != nullptr)
    {
        ShowNumber(ge_boshu, still->m_Curwar_num);
        ShowNumber(zon_boshu, still->m_monwar_num);
    }
}

// Each value travels as its own message, so a panel lacking one of the handlers still takes the
// others. The right side below mirrors this with its own message names.
void WarMainUI::OnshowLPlayersdata(uint32_t txname, StringRef playname, int32_t at, int32_t playID)
{
    Tell(UI_ObjBout, "SetLplayname", tavrec::vm::ObjectRef(playname));
    Tell(UI_ObjBout, "SetLplaytouxiang", Boxed(txname));
    Tell(UI_ObjBout, "SetLplayUIattack", Boxed(at));
    Tell(UI_ObjBout, "SetPlayestestL", Boxed(playID));
}

void WarMainUI::OnshowRPlayersdata(uint32_t txname, StringRef playname, int32_t at, int32_t playID)
{
    Tell(UI_ObjBout, "SetRplayname", tavrec::vm::ObjectRef(playname));
    Tell(UI_ObjBout, "SetRplaytouxiang", Boxed(txname));
    Tell(UI_ObjBout, "SetRplayUIattack", Boxed(at));
    Tell(UI_ObjBout, "SetPlayestestR", Boxed(playID));
}

// The icon is made once and afterwards only switched on again. If its prefab is missing, each call
// tries and logs anew.
void WarMainUI::SetFighting()
{
    if (!Object::op_Implicit(fightting))
        fightting = MadeUnder(*this, "GameScene/UI/fightingicon");
    if (Object::op_Implicit(fightting))
        fightting->SetActive(true);
}

// Called repeatedly with the elapsed time until it returns true. With steps of 0.4 the first call
// creates the banner at 0.4, the second plays it at 0.8, and the third reaches 1.2 and reports it
// done.
bool WarMainUI::OnPlayAnimKO(float p_time)
{
    Ko_time += p_time;
    if (!Object::op_Implicit(Obj_KO) && !KoMissing)
    {
        // The creating call never reports the banner done.
        Obj_KO = MadeUnder(*this, "GameScene/UI/KO");
        // Remembers a failed load, so the prefab is looked for and logged once and later calls go
        // on to the time check.
        KoMissing = !Object::op_Implicit(Obj_KO);
        c_ko = Object::op_Implicit(Obj_KO) ? uikit::ComponentOf<CKO>(Obj_KO->get_transform()) : nullptr;
        return false;
    }
    // A banner without its player, or none at all, still ends on time, or the battle would wait
    // for it for ever.
    if (Ko_time >= 1.0f)
        return true;
    if (Object::op_Implicit(c_ko))
    {
        // Hidden when the last fall's next teams came on.
        c_ko->SetUIPanel(false);
        c_ko->SetKOPlay(Ko_time);
    }
    return false;
}

// Acts only while the battle's Onlong is set. A win is coded as 1 and any other state as 2.
void WarMainUI::OnShowGameOver(bool)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || !battle->Onlong)
        return;
    const uint32_t result = battle->warstate == ZemmoManager::Win ? 1u : 2u;
    gamelogin::Debuger::Log(String::New(("发送游戏结束消失" + std::to_string(result)).c_str()));
    // The server replays a chapter battle's records before it takes the result, sent after them.
    SendReport();
    // Despite its name this sends nothing: it stores the result, and OnSendSeverData picks the
    // message for the battle's mode when Update next calls it.
    SEND_CG_REQ_FINISH_DUNGEON(battle->Chapter_num, result);
}

// The id travels in the finish field, with team 1 and war id 0.
void WarMainUI::OnSetPlaytoOne(int32_t id)
{
    SendEndData(1, id, 0);
}

// The arguments swap places: t is sent as the team and f as the finish value.
void WarMainUI::OnSendReplaceTeam(int32_t f, int32_t t)
{
    SendEndData(t, f, 0);
}

// Meant to be called again and again while the fight has not begun. The first call sends; later
// ones return until the retry interval has passed, then count a resend and send again. It stops
// once Is_revaBegin or Is_diaoxian is set.
void WarMainUI::SendInternebeginnew()
{
    if (Is_revaBegin || Is_diaoxian)
        return;
    const float now = ovrinengine::Time::get_realtimeSinceStartup();
    if (IS_retry)
    {
        // The loss of the server is noticed only after this wait, not in the middle of an
        // interval.
        if (now - retry_time <= kBeginRetrySeconds)
            return;
        // Without an answer after nine resends, or once the game server is lost, the fight is given
        // up: the disconnection popup offers the way back to the main screen.
        if (lianchi >= kMaxBeginResends || !gamenet::NetworkMgr::_online)
        {
            // Set before the popup so that every later call returns at the top and no further
            // request goes out.
            Is_diaoxian = true;
            IS_retry = false;
            Creatdiaoxiang();
            return;
        }
        retry_time = now;
        IS_retry = false;
        lianchi += 1;
    }
    // False shows the waiting panel here; true would remove it.
    OnWaitPlay(false);
    retry_time = now;
    if (Ref<networksendhandler::SendHandler> send = Sender(); send != nullptr)
        send->SEND_CG_REQ_MSGID(kPkFightStartId);
    // Set even when there was no handler to send with, so such an attempt also counts towards
    // giving up.
    IS_retry = true;
}

// Announces that a side is ready for the given war. A new war id is sent at once; the same id is
// repeated only after the retry interval. Starting from a count of 0 that makes two resends, and
// each interval after that raises the suspicion instead. End_ID, End_time and Enddiaoxian are
// shared with Sendoutsider and SendEndWar.
void WarMainUI::SendInternet(int32_t LR, int32_t id_war)
{
    const float now = ovrinengine::Time::get_realtimeSinceStartup();
    if (id_war != End_ID)
    {
        SendEndData(LR, 0, id_war);
        End_ID = id_war;
        End_time = now;
        return;
    }
    if (now - End_time <= kReadyRetrySeconds)
        return;
    End_time = now;
    if (Enddiaoxian < 2)
    {
        SendEndData(LR, 0, id_war);
        Enddiaoxian += 1;
        return;
    }
    SuspectComputingClientGone();
}

// The waiting counterpart of SendInternet: a new war id only records it and clears the count. If
// the same war is still waited for, it nudges the link twice, an interval apart, and then suspects
// the other client.
void WarMainUI::Sendoutsider(Ref<HeroGameData> LR, int32_t id_war)
{
    const float now = ovrinengine::Time::get_realtimeSinceStartup();
    if (id_war != End_ID)
    {
        End_ID = id_war;
        Enddiaoxian = 0;
        return;
    }
    if (now - End_time <= kReadyRetrySeconds)
        return;
    End_time = now;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<ServerClinet> link = battle.Get() != nullptr ? Ref<ServerClinet>(battle->Servercline) : Ref<ServerClinet>();
    if (Enddiaoxian < 2)
    {
        if (link.Get() != nullptr)
            link->SendWaiLongtime();
        Enddiaoxian += 1;
        return;
    }
    SuspectComputingClientGone();
}

// Decides between asking the server once more and giving up. Without a link there is nothing to
// decide.
void WarMainUI::SuspectComputingClientGone()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<ServerClinet> link = battle.Get() != nullptr ? Ref<ServerClinet>(battle->Servercline) : Ref<ServerClinet>();
    if (link.Get() == nullptr)
        return;
    // Once set here, Is_ARP stays set as far as this method goes, so later calls go straight to
    // the popup.
    if (link->Num_degree >= 3 && link->hasARP)
        link->Is_ARP = true;
    if (link->Is_ARP)
        Creatdiaoxiang();
    else
        link->RequestServer();
}

void WarMainUI::InitArena()
{
}

// An action is required: without one, the end data is not sent either. Both travel in a single
// request.
void WarMainUI::SendInternetWardata(Ref<WarALG> data, Ref<WarEndData> warEndData)
{
    Ref<networksendhandler::SendHandler> send = Sender();
    if (data == nullptr || send == nullptr)
        return;
    send->SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(battlemessages::ActionMessage(data), nullptr,
                                          battlemessages::EndMessage(warEndData), nullptr, nullptr);
}

void WarMainUI::SendRune(Ref<ClreRune> data)
{
    Ref<networksendhandler::SendHandler> send = Sender();
    if (data == nullptr || send == nullptr)
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // Without game data the rune is credited to side 1.
    const int32_t side = battle != nullptr && battle->GameData != nullptr ? battle->GameData->PlayerLR : 1;
    send->SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(nullptr, battlemessages::RuneMessage(data, side), nullptr, nullptr, nullptr);
}

// Collects the actions and runes of a chapter battle fought without the network, in the order they
// happen, for SendReport to send at the end. Networked battles send theirs as they occur and are
// skipped.
void WarMainUI::KeepForReport(Ref<WarALG> action, Ref<ClreRune> rune)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->wartype != WarType::Chapter ||
        (battle->Servercline != nullptr && battle->Servercline->GetInternet()))
        return;
    // The battle reuses its records: their messages are made now.
    Ref<msg::SyncPkFight> sync = New<msg::SyncPkFight>();
    if (action != nullptr)
        sync->set_Waralg(battlemessages::ActionMessage(action));
    if (rune != nullptr)
        sync->set_Rune(battlemessages::RuneMessage(rune, battle->GameData != nullptr ? battle->GameData->PlayerLR : 1));
    reportRecords->Add(sync);
}

// Sends the kept records in order and then the end data. An empty list returns early, so a second
// call at the same game-over sends nothing.
void WarMainUI::SendReport()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<networksendhandler::SendHandler> send = Sender();
    if (battle == nullptr || send == nullptr || reportRecords->Count() == 0)
        return;
    // Sending may run handlers that end the battle: the records are taken first.
    Ref<tavrec::vm::corlib::List<Ref<msg::SyncPkFight>>> records = reportRecords;
    // A fresh list takes over before the first send, so records kept by a handler during the loop
    // do not mix with those being sent.
    reportRecords = New<tavrec::vm::corlib::List<Ref<msg::SyncPkFight>>>();
    // Built before the loop while the battle is at hand, because a send may run handlers that end
    // it.
    Ref<msg::WarEndData> end = battle->mainwar != nullptr ? battlemessages::EndMessage(battle->mainwar->SetEndData(battle->ID_war)) : nullptr;
    for (int32_t i = 0; i < records->Count(); ++i)
        if (Ref<msg::SyncPkFight> sync = records->Get(i); sync != nullptr)
            send->SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(sync->get_Waralg(), sync->get_Rune(), nullptr, nullptr, nullptr);
    if (end != nullptr)
        send->SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(nullptr, nullptr, end, nullptr, nullptr);
}

void WarMainUI::SEND_CG_REQ_FINISH_DUNGEON(uint32_t section, uint32_t result)
{
    uint32_t stars = 0;
    if (result == 1)
    {
        Ref<ZemmoManager> battle = ZemmoManager::_instance;
        // Each hero short of N_Heros costs a star: if OnDeatHero gives 4 of 5, 4 - 5 + 3 leaves 2.
        // Without a battle a win counts as 3.
        const int32_t kept = battle != nullptr ? battle->OnDeatHero() - battle->N_Heros + 3 : 3;
        // The lower limit is applied while the number is signed. One of 5 gives -1, which becomes
        // 1 star; converted first, it would turn into a huge unsigned value.
        stars = uint32_t(std::max(kept, 1));
    }
    S_section = section;
    S_result = result;
    S_xingshu = stars;
    // Arms the report, so it is set after the values OnSendSeverData will read.
    S_SendData = true;
}

// Stores only the result; the section and stars keep their earlier values.
void WarMainUI::SEND_CG_REQ_CHALLENGE_RESULT(uint32_t result)
{
    S_result = result;
    S_SendData = true;
}

// Called by Update at each report interval. It first counts the call if no confirmation has come,
// and then sends a stored result if one is armed.
void WarMainUI::OnSendSeverData()
{
    // The count comes before the test of S_SendData, so calls with nothing left to send still
    // bring the return to the main screen closer.
    if (!rendend && ++Senddata >= kUnconfirmedReports)
    {
        Senddata = 0;
        GetbackUISecen();
    }
    if (!S_SendData)
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr)
        return;
    if (!TakesResult(battle->wartype))
    {
        // Nothing is sent and nothing will confirm it, so the player goes back now rather than
        // after the last unconfirmed report.
        S_SendData = false;
        GetbackUISecen();
        return;
    }
    Ref<networksendhandler::SendHandler> send = Sender();
    // S_SendData stays set here, so the next interval tries again once a handler exists.
    if (send == nullptr)
        return;
    switch (battle->wartype)
    {
    case WarType::Chapter: send->SEND_CG_REQ_FINISH_DUNGEON(S_section, S_result, S_xingshu); break;
    case WarType::Arena: send->SEND_CG_REQ_CHALLENGE_RESULT(S_result); break;
    case WarType::Contend: send->SEND_CG_REQ_AttackCityResult(S_result); break;
    case WarType::ChapterMode: send->SEND_CG_REQ_ACTION_FB_RESULT(S_result, S_xingshu); break;
    case WarType::BossMode:
        send->SEND_CG_REQ_REQ_BOSS_FIGHT_RESULT(S_result, uint32_t(battle->BossZemmoHero->bossdamage));
        break;
    case WarType::HeroWar: send->SEND_CG_REQ_REQ_HEROLOAD_RESULT(S_result); break;
    case WarType::VSMODE: SendCampResult(send, S_result, 3); break;
    case WarType::VSPVP: SendCampResult(send, S_result, 1); break;
    case WarType::VS_TeamPVPSeq: SendCampResult(send, S_result, 4); break;
    case WarType::VS_FriendPk: SendCampResult(send, S_result, 2); break;
    case WarType::Wanted: send->SEND_CG_REQ_REQ_FINISH_ACTIVITY_MON(S_result); break;
    default: break;
    }
    // Cleared after sending, so the same result does not go out again unless it is armed anew.
    S_SendData = false;
}

void WarMainUI::GetbackUISecen()
{
    gameui::UIGlobal::OnLoade(String::New("MainUI"));
}

// Sends at once with the given values, bypassing the stored result and its counter.
void WarMainUI::SEND_CG_REQ_REQ_BOSS_FIGHT_RESULT(uint32_t result, uint32_t damage)
{
    if (Ref<networksendhandler::SendHandler> send = Sender(); send != nullptr)
        send->SEND_CG_REQ_REQ_BOSS_FIGHT_RESULT(result, damage);
}

void WarMainUI::SEND_CG_REQ_REQ_ATTACK_BOSS(uint32_t damage)
{
    if (Ref<networksendhandler::SendHandler> send = Sender(); send != nullptr)
        send->SEND_CG_REQ_REQ_ATTACK_BOSS(damage);
}

// Reports the end of a war for team 2 with the same pattern as SendInternet: a new id goes out at
// once and a repeated one after the interval. When the resends are used up it shows the popup
// directly, without asking the link.
void WarMainUI::SendEndWar(int32_t id_war)
{
    const float now = ovrinengine::Time::get_realtimeSinceStartup();
    if (id_war != End_ID)
    {
        SendEndData(2, 0, id_war);
        End_ID = id_war;
        End_time = now;
        return;
    }
    if (now - End_time <= kEndRetrySeconds)
        return;
    End_time = now;
    if (Enddiaoxian >= kMaxEndResends)
    {
        Creatdiaoxiang();
        return;
    }
    SendEndData(2, 0, id_war);
    Enddiaoxian += 1;
}

void WarMainUI::SendWinFail(bool WoF)
{
    // Uses the same coding as the stored result, 1 for a win and 2 for a loss.
    SendEndData(1, WoF ? 1 : 2, 0);
}

void WarMainUI::Creatdiaoxiang()
{
    // True removes the waiting panel, so it does not remain beside the popup.
    OnWaitPlay(true);
    // Every unanswered retry asks again: one popup, not one more each time.
    if (!Object::op_Implicit(JumpOver))
        JumpOver = MadeUnder(*this, "GameScene/UI/UI_diaoxiang");
}

// The flag reads the other way round from what one might expect: true means play begins and
// removes the waiting panel, false puts it up.
void WarMainUI::OnWaitPlay(bool begin)
{
    if (begin)
    {
        if (Object::op_Implicit(waitplay))
            Object::Destroy(waitplay);
        // Cleared along with the destruction, so the next call with false builds a new panel.
        waitplay = nullptr;
        return;
    }
    // Each resend of the begin request comes through here, so an existing panel is kept rather
    // than stacked.
    if (!Object::op_Implicit(waitplay))
        waitplay = MadeUnder(*this, "GameScene/UI/UI_OnWait");
}
}
