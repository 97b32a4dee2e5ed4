#include "Game/UI/Event/UIOpenserCheckIn.tav.h"

#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Event/OpenServicePages.h"
#include "Game/UI/Event/UICheckInMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

namespace gameui
{
using ovrinengine::Object;

namespace
{
constexpr int32_t kDays = 7;

// The first day of 1 to 7 whose bit (day - 1) is clear, 7 when all are set; bit 7 (signed today)
// is not looked at.
int32_t TodayOf(uint32_t sign)
{
    for (int32_t day = 1; day <= kDays; ++day)
        if ((sign >> (day - 1) & 1u) == 0)
            return day;
    return kDays;
}
}

void UIOpenserCheckIn::Start()
{
    LoadPageHeroCard(te_hero, kHeroCard);
}

void UIOpenserCheckIn::Init()
{
    RecordCall("UIOpenserCheckIn.Init");
    // Before the player record every row shows as not signed: day 1 is today's.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    const int32_t today = TodayOf(player.Get() != nullptr ? player->get_Sign() : 0);
    for (int32_t i = 0; msgList.Get() != nullptr && i < msgList->Count(); ++i)
    {
        Ref<UICheckInMsg> row = msgList->Get(i);
        if (!Object::op_Implicit(row))
            continue;
        row->Init();
        row->SetState(today);
        // As after any step that may reach scripts.
        if (!Object::op_Implicit(this) || msgList.Get() == nullptr)
            return;
    }
    if (Object::op_Implicit(te_hero) && !Object::op_Implicit(te_hero->get_mainTexture()))
        LoadPageHeroCard(te_hero, kHeroCard);
}

void UIOpenserCheckIn::SetNull()
{
    msgList = nullptr;
}

void UIOpenserCheckIn::OnDestroy()
{
    SetNull();
}
}
