#include "Game/UI/BattleMode/UITeamPVP.tav.h"

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/UIManager.tav.h"

namespace gameui
{
using ovrinengine::Object;

namespace
{
constexpr int32_t kEnterHallRequest = 163, kExitHallRequest = 164, kBackRoomRequest = 184;
}

void UITeamPVP::Awake()
{
    instance = this;
    isBack = false;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UITeamPVP::OnDestroy()
{
    if (instance.Get() != this)
        return;
    instance = nullptr;
    // Only its own entry: a second hall refused on registration leaves the first one's.
    Ref<UIBase> registered;
    if (UIManager::mUIScript->TryGetValue(ScreenName(), &registered) && registered.Get() == this)
        UIManager::mUIScript->Remove(ScreenName());
}

void UITeamPVP::OnEnterBody()
{
    if (sendMsg)
    {
        const bool back = isBack;
        isBack = false;
        if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
            send->SEND_CG_REQ_MSGID(back ? kBackRoomRequest : kEnterHallRequest);
    }
    sendMsg = true;
}

void UITeamPVP::OnExitBody()
{
    // The room rows are not built yet; leaving tells the server and arms the next entry's request.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kExitHallRequest);
    sendMsg = true;
}
}
