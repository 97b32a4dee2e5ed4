#include "Game/UI/Common/UIReconnect.tav.h"

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/SharedValue.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"

namespace gameui
{
void UIReconnect::OnReconnect()
{
    using gamenet::NetworkMgr;
    if (gamenet::LoadShared(NetworkMgr::_online.Get()))
    {
        Ref<pelloran::wexa::WexaSocket> sock = NetworkMgr::sock;
        sock->ResendKeptFrame();
    }
    else if (Ref<NetworkMgr> manager = NetworkMgr::get_instance(); manager.Get() != nullptr)
    {
        manager->relogin = true;
        manager->SetReconnect();
        UIGlobal::isSendAgin = true;
    }
    PlayWaiting();
    ShowButtonsLater();
}

void UIReconnect::PlayWaiting()
{
    RecordCall("UIReconnect.PlayWaiting");
}

void UIReconnect::ShowButtonsLater()
{
    RecordCall("UIReconnect.ShowButtonsLater");
}
}
