#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"

#include "Game/Msg/Classes/ActConRank.tav.h"
#include "Game/Msg/Classes/ConRank.tav.h"

#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/StandInCalls.h"

namespace gameui
{
namespace
{
constexpr int32_t kActConRankRequest = 212;
}

void UIOpenServiceConsumeRank::UpdateConsumeNum()
{
    RecordCall("UIOpenServiceConsumeRank.UpdateConsumeNum");
}

void UIOpenServiceConsumeRank::Init()
{
    RecordCall("UIOpenServiceConsumeRank.Init");
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kActConRankRequest);
}

void UIOpenServiceConsumeRank::Init(Ref<msg::ActConRank> rank)
{
    ListOf<msg::ConRank> rows = rank->get_Data();
    RecordCall(CallText("UIOpenServiceConsumeRank.Init", {ArgText(rows.Get() != nullptr ? rows->Count() : 0)}));
}
}
