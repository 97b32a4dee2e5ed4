/*
 * Shows the first top-up gift as a grid of item cells beside a hero card, with a button to the pay
 * shop. Init builds the cells and keeps them in items; OnExit destroys them and empties the list,
 * which is what lets the next Init build them again.
 */
#include "Game/UI/Event/UIOpenSerFirstPay.tav.h"

#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Event/OpenServicePages.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr uint32_t kFirstPayHeroCard = 204404;
}

void UIOpenSerFirstPay::Start()
{
    if (Object::op_Implicit(bt_pay))
        EventDelegate::Add(bt_pay->onClick, EventDelegate::Callback::New<&UIOpenSerFirstPay::OnPay>(this));
    LoadPageHeroCard(te_hero, kFirstPayHeroCard);
}

void UIOpenSerFirstPay::Init()
{
    // Start loads the card as well; this loads it again if the texture is not there when the page
    // is shown.
    if (Object::op_Implicit(te_hero) && !Object::op_Implicit(te_hero->get_mainTexture()))
        LoadPageHeroCard(te_hero, kFirstPayHeroCard);
    // The gift is built once per stay on the screen.
    if (items.Get() == nullptr || items->Count() > 0)
        return;
    ListOf<ConfigsData::TxtReward> rewards =
        UIMethod::GetReward(UIConstValue::frisPayPrizeId, UIMethod::RewardType::OTHER);
    for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
    {
        Ref<ConfigsData::TxtReward> reward = rewards->Get(i);
        if (reward.Get() == nullptr)
            continue;
        bool alive = true;
        if (Ref<UIItemBase> cell = AddGridRow<UIItemBase>(this, grid, go_item, nullptr, alive); cell.Get() != nullptr)
        {
            cell->itemId = reward->itemId;
            cell->itemNum = reward->num;
            cell->Init();
            // The page is checked again after the cell's Init, before its own list is touched.
            if (!Object::op_Implicit(this))
                return;
            items->Add(cell);
        }
        // A null cell with alive still true skips just this reward; alive turned false ends the
        // build.
        if (!alive)
            return;
    }
    // NGUI lays the grid out on its next update, so setting the flag once after the loop covers
    // the new cells together.
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

void UIOpenSerFirstPay::OnExit()
{
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<UIItemBase> cell = items->Get(i); Object::op_Implicit(cell))
            Object::Destroy(cell->get_gameObject());
    // Destroying the objects leaves their references in the list, and a non-empty list would stop
    // Init from building.
    if (items.Get() != nullptr)
        items->Clear();
}

void UIOpenSerFirstPay::OnPay()
{
    EnterPayShop(this);
}
}
