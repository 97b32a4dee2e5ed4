/*
 * Shows one item's information in a box that opens and closes with a scale tween. InitBody lets
 * the base class fill the information, then decides whether the hero button is visible. Show
 * activates the object and plays the tween forward; Hide plays it backward and leaves the
 * deactivation to a delayed call of hide.
 */
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// The row by a key test: the information's own fill has logged a miss already.
Ref<ConfigsData::ItemDateTxt> ItemBoxRow(uint32_t itemId)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>> rows = ConfigsData::cfg_ItemData;
    Ref<ConfigsData::ItemDateTxt> row;
    // A missing table and an unknown id both give null, which the callers test.
    return rows.Get() != nullptr && rows->TryGetValue(itemId, &row) ? row : nullptr;
}

bool ItemBoxIsHeroSoul(uint32_t itemId)
{
    Ref<ConfigsData::ItemDateTxt> row = ItemBoxRow(itemId);
    return row.Get() != nullptr && row->Type == 2 && row->Stype == 4;
}
}

void UIBox_ItemMsg::InitBody()
{
    UIItemInfoBase::InitBody();
    // The base fill may destroy the box or leave it unfilled, and the hero button then keeps its
    // state.
    if (!Object::op_Implicit(this) || !filled)
        return;
    if (Object::op_Implicit(bt_heroInfo))
        bt_heroInfo->get_gameObject()->SetActive(ItemBoxIsHeroSoul(itemId));
}

void UIBox_ItemMsg::Start()
{
    if (Object::op_Implicit(bt_close))
        EventDelegate::Add(bt_close->onClick, EventDelegate::Callback::New<&UIBox_ItemMsg::Hide>(this));
    if (Object::op_Implicit(bt_heroInfo))
        EventDelegate::Add(bt_heroInfo->onClick, EventDelegate::Callback::New<&UIBox_ItemMsg::OnShowHeroInfo>(this));
}

void UIBox_ItemMsg::Show()
{
    // Activated before the tween starts, since an inactive object does not animate.
    get_gameObject()->SetActive(true);
    if (Object::op_Implicit(ts))
        ts->PlayForward();
}

void UIBox_ItemMsg::Hide()
{
    // A box without its tween closes at once rather than never.
    if (!Object::op_Implicit(ts))
    {
        hide();
        return;
    }
    ts->PlayReverse();
    // Waits for the whole reverse run: a delay of 0.1 and a duration of 0.3 deactivate the box
    // after 0.4 seconds. The method is found by its name, so renaming hide means changing this
    // string too.
    Invoke(u"hide"_managed, ts->delay + ts->duration);
}

void UIBox_ItemMsg::hide()
{
    get_gameObject()->SetActive(false);
}

void UIBox_ItemMsg::OnShowHeroInfo()
{
    if (Ref<ConfigsData::ItemDateTxt> row = ItemBoxRow(itemId); row.Get() != nullptr)
        UIPopupManager::ShowHeroMoreInfo(row->compose);
}

void UIBox_ItemMsg::OnDestroyBody()
{
    UIItemInfoBase::OnDestroyBody();
    ts = nullptr;
    bt_close = nullptr;
}
}
