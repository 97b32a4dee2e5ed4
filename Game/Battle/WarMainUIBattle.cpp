// The battle screen's operations the battle manager calls: labels, the versus panel's players, the
// banners, the result request and the networked fight's begin and readiness requests.
#include "Game/Battle/WarMainUI.tav.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "libtavrec/vm/String.h"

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

void ShowNumber(Ref<uikit::UILabel> label, int64_t value)
{
    if (Object::op_Implicit(label))
        label->set_text(String::New(std::to_string(value).c_str()));
}

Ref<networksendhandler::SendHandler> Sender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// A sync request carrying only the end-data part.
void SendEndData(int32_t team, int32_t finish, int32_t idWar)
{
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
    return tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<T>(), &value));
}

void Tell(Ref<GameObject> target, const char* message, tavrec::vm::ObjectRef value)
{
    if (Object::op_Implicit(target))
        target->SendMessage(String::New(message), value, ovrinengine::SendMessageOptions::DontRequireReceiver);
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
    at->set_parent(screen.get_transform());
    at->set_localPosition(Vector3::get_zero());
    at->set_localScale(Vector3::get_one());
    return made;
}
}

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

void WarMainUI::SetFighting()
{
    if (!Object::op_Implicit(fightting))
        fightting = MadeUnder(*this, "GameScene/UI/fightingicon");
    if (Object::op_Implicit(fightting))
        fightting->SetActive(true);
}

bool WarMainUI::OnPlayAnimKO(float p_time)
{
    Ko_time += p_time;
    if (!Object::op_Implicit(Obj_KO))
    {
        // The creating call never reports the banner done.
        Obj_KO = MadeUnder(*this, "GameScene/UI/KO");
        return false;
    }
    return Ko_time >= 1.0f;
}

void WarMainUI::OnShowGameOver(bool)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || !battle->Onlong)
        return;
    const uint32_t result = battle->warstate == ZemmoManager::Win ? 1u : 2u;
    gamelogin::Debuger::Log(String::New(("发送游戏结束消失" + std::to_string(result)).c_str()));
    if (Ref<networksendhandler::SendHandler> send = Sender(); send != nullptr)
        send->SEND_CG_REQ_FINISH_DUNGEON(battle->Chapter_num, result, battle->Score);
}

void WarMainUI::OnSetPlaytoOne(int32_t id)
{
    SendEndData(1, id, 0);
}

void WarMainUI::OnSendReplaceTeam(int32_t f, int32_t t)
{
    SendEndData(t, f, 0);
}

void WarMainUI::SendInternebeginnew()
{
    if (Is_revaBegin || Is_diaoxian)
        return;
    const float now = ovrinengine::Time::get_realtimeSinceStartup();
    if (IS_retry)
    {
        if (now - retry_time <= kBeginRetrySeconds)
            return;
        // Without an answer after nine resends, or once the game server is lost, the fight is given
        // up: the disconnection popup offers the way back to the main screen.
        if (lianchi >= kMaxBeginResends || !gamenet::NetworkMgr::_online)
        {
            Is_diaoxian = true;
            IS_retry = false;
            MadeUnder(*this, "GameScene/UI/UI_diaoxiang");
            return;
        }
        retry_time = now;
        IS_retry = false;
        lianchi += 1;
    }
    retry_time = now;
    if (Ref<networksendhandler::SendHandler> send = Sender(); send != nullptr)
        send->SEND_CG_REQ_MSGID(kPkFightStartId);
    IS_retry = true;
}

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
    }
}

void WarMainUI::InitArena()
{
}
}
