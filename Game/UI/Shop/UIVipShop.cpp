#include "Game/UI/Shop/UIVipShop.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIVipShop::UpdataGold()
{
    RecordCall("UIVipShop.UpdataGold");
}

void UIVipShop::UpdataSilver()
{
    RecordCall("UIVipShop.UpdataSilver");
}

void UIVipShop::SetFristGift()
{
    RecordCall("UIVipShop.SetFristGift");
}

void UIVipShop::Init()
{
    RecordCall("UIVipShop.Init");
}
}
