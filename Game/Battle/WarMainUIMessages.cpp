// The battle screen's share of the game's connection: the handler of the battle messages, the
// networked fight's start, and each sync's parts handed to the battle manager.
#include "Game/Battle/WarMainUI.tav.h"

#include "Game/Battle/BattleMessages.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/CBoutData.tav.h"
#include "Game/Msg/Classes/ClreRune.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/PkFightStart.tav.h"
#include "Game/Msg/Classes/SyncPkFight.tav.h"
#include "Game/Msg/Classes/WarALG.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
namespace
{
using tavrec::vm::Ref;

// AnsNetWork acts on these two ids alone and returns on others without reading the body.
constexpr int32_t kSyncId = 142;
constexpr int32_t kFightStartId = 146;

// A battle without a link counts as not networked. The battle itself is dereferenced untested, so
// callers check it for null first.
bool Networked(Ref<ZemmoManager> battle)
{
    Ref<ServerClinet> link = battle->Servercline;
    return link.Get() != nullptr && link->GetInternet();
}

// Only writes the log line; the part is dropped because the caller's branch hands it to nobody.
void DropPart(const char* part, const std::string& why)
{
    gamelogin::Debuger::LogError(tavrec::vm::String::New((std::string("WarMainUI: a sync's ") + part + " is dropped: it names " + why).c_str()));
}
}

void WarMainUI::RegisterAnswers()
{
    if (gamenet::NetworkMgr::get_instance().Get() == nullptr)
    {
        gamelogin::Debuger::Log(tavrec::vm::String::New("NO Sever Open"));
        return;
    }
    // OnDestroy builds its delegate from the same method and object to take this handler off
    // again, so the two places must keep naming the same pair.
    gamenet::NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&WarMainUI::AnsNetWork>(this));
}

void WarMainUI::OnDestroy()
{
    // The handlers live on the socket, which outlives the screen and the manager.
    if (gamenet::NetworkMgr::sock.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&WarMainUI::AnsNetWork>(this));
}

// A start message of any type sets Is_revaBegin, after which ApplySync no longer begins the fight
// by itself; only type 1 begins it here.
void WarMainUI::AnsNetWork(int32_t id, Ref<tavrec::vm::corlib::Stream> body)
{
    if (id == kFightStartId)
    {
        Ref<msg::PkFightStart> start = msg::PkFightStart::Deserialize(body);
        Is_revaBegin = true;
        if (start->get_Type() != 1)
            return;
        OnWaitPlay(true);
        BeginFight();
        return;
    }
    if (id != kSyncId)
        return;
    Ref<msg::SyncPkFight> sync = msg::SyncPkFight::Deserialize(body);
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // A fight whose start outran the scene's set-up keeps its syncs until the battle can play them.
    if (battle.Get() == nullptr || !battle->is_GameInit)
    {
        // Appended at the end, while PlayEarlySyncs takes from the front, so syncs play in the
        // order they arrived.
        earlySyncs->Add(sync);
        return;
    }
    ApplySync(sync);
}

// Plays the kept syncs, oldest first. The manager is looked up on each round because a sync can
// end the battle; those not yet played then stay in the list.
void WarMainUI::PlayEarlySyncs()
{
    while (earlySyncs->Count() > 0)
    {
        Ref<ZemmoManager> battle = ZemmoManager::_instance;
        if (battle.Get() == nullptr || !battle->is_GameInit)
            return;
        Ref<msg::SyncPkFight> sync = earlySyncs->Get(0);
        // Removed before it is applied, so a call that leads back here during ApplySync cannot
        // play the same sync twice.
        earlySyncs->RemoveAt(0);
        ApplySync(sync);
    }
}

// Hands on whichever parts the sync carries, in a fixed order: bout, then action or end data, then
// rune, then rune placement. The parts are judged separately, so a dropped action does not stop
// the rune behind it.
void WarMainUI::ApplySync(Ref<msg::SyncPkFight> sync)
{
    // A sync can come without a start message before it. The first such sync begins the fight, and
    // the flag, set before the calls, keeps that to once.
    if (!Is_revaBegin)
    {
        Is_revaBegin = true;
        OnWaitPlay(true);
        BeginFight();
    }
    // Each part may end the battle or the scene: the manager is looked up again before the next.
    auto manager = [] { return ZemmoManager::_instance.Get(); };
    // Only a networked battle takes the bout part; for others it is passed over without a log
    // line.
    if (Ref<msg::CBoutData> bout = sync->get_Boutdata(); bout.Get() != nullptr)
        if (Ref<ZemmoManager> battle = manager(); battle.Get() != nullptr && Networked(battle))
            if (Ref<ServerClinet> link = battle->Servercline; link.Get() != nullptr)
                link->ReceiveServerInternetBout(bout);
    if (Ref<msg::WarALG> action = sync->get_Waralg(); action.Get() != nullptr)
    {
        // The snapshot that came with it belongs to the action: dropped with it.
        if (std::string off = battlemessages::OffTheField(action, sync->get_Enddata()); !off.empty())
            DropPart("action", off);
        else if (Ref<ZemmoManager> battle = manager(); battle.Get() != nullptr)
        {
            if (Networked(battle))
                battle->ReceiveServerInternetWaralg(action, sync->get_Enddata());
            else
                battle->ReceiveServerWaralg(action, sync->get_Enddata());
        }
        // Runs whether the action was handed on or dropped; a sync without an action leaves the
        // value alone.
        Enddiaoxian = 0;
    }
    else if (Ref<msg::WarEndData> end = sync->get_Enddata(); end.Get() != nullptr)
    {
        // End data comes this way only when the sync has no action; beside an action it was
        // already passed along as that action's snapshot. A networked battle receives it through
        // its link, others through the manager.
        if (Ref<ZemmoManager> battle = manager(); battle.Get() != nullptr)
        {
            if (!Networked(battle))
                battle->ReceiveServerEndEnddata(end);
            else if (Ref<ServerClinet> link = battle->Servercline; link.Get() != nullptr)
                link->ReceiveServerEndEnddata(end);
        }
    }
    if (Ref<msg::ClreRune> rune = sync->get_Rune(); rune.Get() != nullptr)
    {
        // OffTheField answers with the reason for a refusal, so an empty string means the rune can
        // be handed on.
        if (std::string off = battlemessages::OffTheField(rune); !off.empty())
            DropPart("rune", off);
        else if (Ref<ZemmoManager> battle = manager(); battle.Get() != nullptr)
        {
            if (Networked(battle))
                battle->ReceiveServerInternetRune(rune);
            else
                battle->ReceiveServerRune(rune);
        }
    }
    if (Ref<msg::FRuneData> placement = sync->get_Frunedata(); placement.Get() != nullptr)
    {
        if (std::string off = battlemessages::OffTheField(placement); !off.empty())
            DropPart("rune placement", off);
        else if (Ref<ZemmoManager> battle = manager(); battle.Get() != nullptr)
        {
            if (!Networked(battle))
            {
                // The rune field is an engine object, which can be destroyed while its reference
                // is still non-null, hence op_Implicit where the link gets a plain null test.
                if (Ref<ZemmoRuneField> runes = battle->runefield; ovrinengine::Object::op_Implicit(runes))
                    runes->ReceiveServerFrune(placement, 2);
            }
            else if (Ref<ServerClinet> link = battle->Servercline; link.Get() != nullptr)
                link->ReceiveServerInternetFrune(placement);
        }
    }
}

// Sets the begin flags of the manager and its link before SetFighting runs. Without a manager the
// screen still switches to fighting.
void WarMainUI::BeginFight()
{
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
    {
        battle->begin = true;
        if (Ref<ServerClinet> link = battle->Servercline; link.Get() != nullptr)
            link->SetBegin(true);
    }
    SetFighting();
}

// Only true has an effect: it removes JumpOver for good. False does not bring it back.
void WarMainUI::hasInter(bool has)
{
    if (!has)
        return;
    if (ovrinengine::Object::op_Implicit(JumpOver))
        ovrinengine::Object::Destroy(JumpOver);
    // Cleared even when the object was already gone, since a destroyed engine object leaves a
    // non-null reference behind.
    JumpOver = nullptr;
}
}
