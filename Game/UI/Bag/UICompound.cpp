/*
 * Runs the screen on which jewels are compounded into better items and colourful gems are used.
 * Entering it builds the slots, sorts the jewels and selects the first entry; a slot click goes to
 * OnItemChange, which fills the part places and resets the amount. OnCompound checks the amount of
 * a jewel against the pieces and silver before it sends a request. Results come back through
 * GetItem, GetHero or the RouletteSteps coroutine, and CompRefresh then brings grid and selection
 * up to date. The methods share curItem, num and one display order: the colourful gems first, then
 * curItemsData.
 */
#include "Game/UI/Bag/UICompound.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Bag/BagWidgets.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
using Items = corlib::List<Ref<msg::Item>>;

// Seconds the marker rests on its last stop before RestAmin moves it away.
constexpr float kRouletteRestDelay = 1.0f;

// The row without a second miss line (the bag's lists logged a missing one).
Ref<ConfigsData::ItemDateTxt> CompRow(Ref<msg::Item> item)
{
    // Gives null both for a null item and for an id without a row, so one test by the caller
    // covers both cases.
    return item.Get() != nullptr ? gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), item->get_ItemId()) : nullptr;
}

bool IsColourfulGem(Ref<ConfigsData::ItemDateTxt> row)
{
    // A null row counts as not colourful, so callers that need a row must still test for null
    // themselves.
    return row.Get() != nullptr && row->Sstype == kColourfulGemKind;
}

int32_t CompCount(Ref<Items> list)
{
    return list.Get() != nullptr ? list->Count() : 0;
}

// The colourful gems and the jewels: what the grid shows.
int32_t CompShownCount(Ref<UICompound> screen)
{
    return CompCount(UIGlobal::colourfulGemDate.Get()) + CompCount(screen->curItemsData);
}

int32_t CompBagCount()
{
    // Counts the whole bag, not just the gems and jewels shown here; SetValue uses it to decide
    // how many slots may still be added.
    Ref<msg::ItemData> data = UIGlobal::itemData;
    ListOf<msg::Item> items = data.Get() != nullptr ? ListOf<msg::Item>(data->get_Items()) : ListOf<msg::Item>(nullptr);
    return items.Get() != nullptr ? items->Count() : 0;
}

uint32_t CompSilver()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Silver() : 0;
}

void CompSetText(Ref<uikit::UILabel> label, const std::string& text)
{
    if (Object::op_Implicit(label))
        label->set_text(String::New(text.c_str()));
}

void CompHookClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

Ref<UIBackSackSlot::clickDelegate> CompSlotClick(Ref<UICompound> screen)
{
    // The delegate is bound to this screen, so a click on a filled slot arrives in OnItemChange
    // with the slot's item.
    return UIBackSackSlot::clickDelegate::New<&UICompound::OnItemChange>(screen);
}

// Jewels enough for a compound first, each part by item id.
std::tuple<bool, uint32_t> CompIncompleteThenId(Ref<msg::Item> item)
{
    Ref<ConfigsData::ItemDateTxt> row = CompRow(item);
    // False sorts before true, hence the negation in the key. With 3 pieces needed, item 12 with 5
    // held gives {false, 12} and comes before item 7 with 2 held, {true, 7}. A null item gives
    // {true, UINT32_MAX} and so comes last.
    const bool complete = row.Get() != nullptr && item->get_Num() >= row->composeValue;
    return {!complete, item.Get() != nullptr ? item->get_ItemId() : UINT32_MAX};
}

// A row that takes no pieces or no silver for a compound has no sensible maximum: it is not
// compounded, and said once an item.
bool CompoundableRow(Ref<ConfigsData::ItemDateTxt> row)
{
    // Both values are divisors in SetCompoundNum's maximum, so a zero in either must be refused
    // before that division.
    if (row->composeValue != 0 && row->composeMoney != 0)
        return true;
    // The set lives as long as the program, so an item is reported once even when the screen is
    // closed and opened again.
    static std::set<uint32_t> logged;
    if (logged.insert(row->ID).second)
        gamelogin::Debuger::LogError(String::New(("UICompound: item " + std::to_string(row->ID) + " has no pieces or silver for a compound").c_str()));
    return false;
}

// The first reward item of the list, or 0.
uint32_t FirstRewardItem(uint32_t listId, UIMethod::RewardType type)
{
    // Zero also covers a missing list, an empty one and a null first entry; OnItemChange reads it
    // as having no further compound to show.
    ListOf<ConfigsData::TxtReward> rewards = UIMethod::GetReward(listId, type);
    if (rewards.Get() == nullptr || rewards->Count() == 0)
        return 0;
    Ref<ConfigsData::TxtReward> first = rewards->Get(0);
    return first.Get() != nullptr ? first->itemId : 0;
}

void CompRefresh(Ref<UICompound> screen)
{
    // The order matters: the slots are bound to the present lists, then curItem is exchanged for
    // the present record of the same item, and last the places and the amount are drawn from it.
    // The screen is tested between the steps because one of them may end its life.
    screen->SetValue();
    if (!Object::op_Implicit(screen))
        return;
    screen->UpdateCurItem();
    if (Object::op_Implicit(screen))
        screen->OnItemChange(screen->curItem);
}
}

void UICompound::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UICompound::StartBody()
{
    UIBase::StartBody();
    CompHookClick(bt_compound, EventDelegate::Callback::New<&UICompound::OnCompound>(this));
    // The three amount buttons share one handler, which finds out from UIButton::current which of
    // them was pressed.
    for (Ref<uikit::UIButton> button : {Ref<uikit::UIButton>(bt_sub), Ref<uikit::UIButton>(bt_add), Ref<uikit::UIButton>(bt_max)})
        CompHookClick(button, EventDelegate::Callback::New<&UICompound::SetCompoundNum>(this));
}

void UICompound::OnEnterBody()
{
    // Slots left from an earlier visit go first, so none are doubled. The new ones must exist
    // before SetButtonSelect, which fills them and switches on the toggle of the first.
    DestroySlot();
    CreatSlot();
    SetButtonSelect();
    UpdateGold();
    UpdateSilver();
}

void UICompound::OnExitBody()
{
    DestroySlot();
}

void UICompound::OnDestroy()
{
    UnRegisterSelf();
    // Cleared only while it still points here: another screen's Awake may have put itself in
    // instance already, and that reference must survive.
    if (Ref<UICompound> open = instance; open.Get() == this)
        instance = nullptr;
    SetNull();
}

void UICompound::SetNull()
{
    grid = nullptr;
    go_slot = moveAmin = aminCollider = nullptr;
    item_af = nullptr;
    bt_compound = bt_sub = bt_add = bt_max = nullptr;
    lb_compound = lb_num = lb_money = lb_silver = lb_gold = nullptr;
    compInfo = nullptr;
}

void UICompound::CreatSlot()
{
    if (!Object::op_Implicit(grid) || !Object::op_Implicit(go_slot))
        return;
    // Reads gemData directly because curItemsData is not assigned until SetButtonSelect, which
    // runs after this on entry.
    const int32_t shown = CompCount(UIGlobal::colourfulGemDate.Get()) + CompCount(UIGlobal::gemData.Get());
    // The division drops the remainder; the two extra rows hold that remainder and leave empty
    // space below. With 5 slots a row, for example, 12 items give 12 / 5 + 2 = 4 rows, or 20
    // slots. The next line caps the total at kBagSlotsMost.
    const int32_t rows = shown / kBagSlotsPerRow + 2;
    const int32_t slots = rows * kBagSlotsPerRow > kBagSlotsMost - 1 ? kBagSlotsMost : rows * kBagSlotsPerRow;
    AddBagSlots(grid, go_slot, slotList, itemList, slots);
}

void UICompound::DestroySlot()
{
    DestroyBagSlots(slotList, itemList);
}

void UICompound::SetButtonSelect()
{
    // This is the list UIGlobal holds, not a copy of it.
    curItemsData = UIGlobal::gemData.Get();
    gamelogin::Debuger::Log(String::New(("colourful gems " + std::to_string(CompCount(UIGlobal::colourfulGemDate.Get()))).c_str()));
    // Undoes NotItem, which may have switched these buttons off.
    for (Ref<uikit::UIButton> button : {Ref<uikit::UIButton>(bt_add), Ref<uikit::UIButton>(bt_sub), Ref<uikit::UIButton>(bt_max)})
        if (Object::op_Implicit(button))
            button->set_isEnabled(true);
    // Sorting comes before SetValue and SelecFrist, since both go by position in the list.
    SortBagItems(curItemsData, CompIncompleteThenId);
    SetValue();
    if (Object::op_Implicit(this))
        SelecFrist();
}

void UICompound::SetValue()
{
    const int32_t shown = CompShownCount(this);
    // Adds slots until every shown entry has one. The counts are read anew on each pass because
    // the previous pass changed them.
    if (Object::op_Implicit(grid) && Object::op_Implicit(go_slot))
        while (slotList->Count() < shown)
        {
            const int32_t bag = CompBagCount();
            // Adds one row, or less near the limit. With 5 slots a row and a limit of 200, a bag
            // of 198 leaves 2; the slots already made set a second bound. A bag above the limit
            // gives a negative number, which ends the loop below.
            const int32_t room = std::min(bag + kBagSlotsPerRow <= kBagSlotsMost ? kBagSlotsPerRow : kBagSlotsMost - bag, kBagSlotsMost - slotList->Count());
            // No room: the entries past the last slot are not shown.
            if (room <= 0)
                break;
            AddBagSlots(grid, go_slot, slotList, itemList, room);
        }
    Ref<Items> colourful = UIGlobal::colourfulGemDate;
    Ref<Items> gems = curItemsData;
    const int32_t first = CompCount(colourful);
    // One index runs over both lists. With 3 colourful gems, index 2 is the last of them and index
    // 5 is jewel 2. A null list counts as 0 entries, so it is not reached through the lambda.
    FillBagSlots(
        itemList, shown, [&](int32_t i) { return i < first ? Ref<msg::Item>(colourful->Get(i)) : Ref<msg::Item>(gems->Get(i - first)); },
        CompSlotClick(this));
}

void UICompound::SelecFrist()
{
    Ref<Items> colourful = UIGlobal::colourfulGemDate;
    Ref<Items> gems = curItemsData;
    // The colourful gems are tried first, as in the grid, so that the chosen item is the one in
    // slot 0 highlighted below.
    if (CompCount(colourful) != 0)
        curItem = colourful->Get(0);
    else if (CompCount(gems) != 0)
        curItem = gems->Get(0);
    else
    {
        // With nothing to select, the toggles, curItem and the part places are all cleared, or the
        // last item would still look selected. OnCompound then answers with its tip to choose an
        // item.
        for (int32_t i = 0; i < itemList->Count(); ++i)
            if (Ref<UIBackSackSlot> slot = itemList->Get(i); Object::op_Implicit(slot) && Object::op_Implicit(slot->tg_toggle))
                slot->tg_toggle->set_value(false);
        curItem = nullptr;
        for (int32_t i = 0; i < item_bf->Count(); ++i)
            ShowPart(Ref<UICompoundItem>(item_bf->Get(i)), false);
        ShowPart(item_af, false);
        return;
    }
    if (itemList->Count() != 0)
        if (Ref<UIBackSackSlot> slot = itemList->Get(0); Object::op_Implicit(slot))
        {
            if (Object::op_Implicit(slot->sp_currentSp))
                slot->sp_currentSp->set_alpha(1.0f);
            if (Object::op_Implicit(slot->tg_toggle))
                slot->tg_toggle->set_value(true);
        }
    // Called directly, so the places and amount are filled even when there is no slot to
    // highlight.
    OnItemChange(curItem);
}

void UICompound::UpdateCurItem()
{
    Ref<msg::Item> selected = curItem;
    if (selected.Get() == nullptr)
        return;
    Ref<msg::ItemData> data = UIGlobal::itemData;
    ListOf<msg::Item> items = data.Get() != nullptr ? ListOf<msg::Item>(data->get_Items()) : ListOf<msg::Item>(nullptr);
    // The bag may hold a new record for the same item after an answer, so the match is by net id
    // and not by reference. An item no longer in the bag falls through to SelecFrist.
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> item = items->Get(i); item.Get() != nullptr && item->get_NetId() == selected->get_NetId())
        {
            curItem = item;
            return;
        }
    SelecFrist();
}

void UICompound::OnItemChange(Ref<msg::Item> it)
{
    if (it.Get() == nullptr)
        return;
    // Set before the row is looked up: an item without a row becomes the selection, but the places
    // and the amount stay as they were.
    curItem = it;
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(it->get_ItemId());
    if (row.Get() == nullptr)
        return;
    if (IsColourfulGem(row))
    {
        // A colourful gem uses all the places, since they show its possible outcomes and not the
        // pieces it takes.
        for (int32_t i = 0; i < compSlot->Count(); ++i)
            ShowPart(Ref<GameObject>(compSlot->Get(i)), true);
        for (int32_t i = 0; i < item_bf->Count(); ++i)
            ShowPart(Ref<UICompoundItem>(item_bf->Get(i)), true);
        CompSetText(lb_compound, "使用");
        SetColourfulGem(it);
        if (Object::op_Implicit(item_af))
            item_af->Init(it->get_ItemId(), it->get_Num());
    }
    else
    {
        // A jewel uses only places 0, 2 and 4, which SetBf fills. The odd ones are hidden here
        // because a colourful gem shown before may have left them visible.
        for (int32_t i : {1, 3, 5})
        {
            if (i < compSlot->Count())
                ShowPart(Ref<GameObject>(compSlot->Get(i)), false);
            if (i < item_bf->Count())
                ShowPart(Ref<UICompoundItem>(item_bf->Get(i)), false);
        }
        CompSetText(lb_compound, "合成");
        SetBf(it);
        // A compose of 0 means the row names no compound. That and an empty reward list both end
        // in the branch that hides the result place.
        const uint32_t result = row->compose != 0 ? FirstRewardItem(row->compose, UIMethod::RewardType::COMPOUND) : 0;
        if (result != 0 && Object::op_Implicit(item_af))
        {
            item_af->Init(result, 1);
            ShowPart(item_af, true);
        }
        else
        {
            gamelogin::Debuger::Log(u"最高级了"_managed);
            ShowPart(item_af, false);
        }
    }
    if (!Object::op_Implicit(this))
        return;
    // Each newly shown item starts again at an amount of 1. When none of the three amount buttons
    // is being pressed, the call only rewrites the amount and price labels.
    num = 1;
    SetCompoundNum();
}

void UICompound::SetBf(Ref<msg::Item> it)
{
    const uint32_t held = it->get_Num();
    // Place 0 always, place 2 from two pieces, place 4 from three.
    for (const auto& [place, least] : {std::pair{0, 1u}, std::pair{2, 2u}, std::pair{4, 3u}})
    {
        if (place >= item_bf->Count())
            continue;
        Ref<UICompoundItem> shown = item_bf->Get(place);
        if (held >= least && Object::op_Implicit(shown))
            shown->Init(it->get_ItemId(), held);
        ShowPart(shown, held >= least);
    }
}

void UICompound::SetColourfulGem(Ref<msg::Item> it)
{
    Ref<ConfigsData::ItemDateTxt> row = CompRow(it);
    // For a colourful gem the row's Value is the id of a reward list, and entry i of that list
    // goes to place i.
    ListOf<ConfigsData::TxtReward> outcomes = row.Get() != nullptr ? UIMethod::GetReward(row->Value, UIMethod::RewardType::OTHER) : nullptr;
    // Stops at the shorter of the two lists, so extra outcomes or extra places do no harm.
    for (int32_t i = 0; outcomes.Get() != nullptr && i < outcomes->Count() && i < item_bf->Count(); ++i)
        if (Ref<UICompoundItem> place = item_bf->Get(i); Object::op_Implicit(place))
            if (Ref<ConfigsData::TxtReward> outcome = outcomes->Get(i); outcome.Get() != nullptr)
                place->Init(outcome->itemId, outcome->num);
}

void UICompound::SetCompoundNum()
{
    Ref<msg::Item> selected = curItem;
    Ref<ConfigsData::ItemDateTxt> row = CompRow(selected);
    if (row.Get() == nullptr)
        return;
    // UIButton::current is set while a button's click is being handled. The buttons are compared
    // by identity, and a call from elsewhere leaves all three flags false.
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    const bool add = pressed.Get() != nullptr && pressed.Get() == Ref<uikit::UIButton>(bt_add).Get();
    const bool sub = pressed.Get() != nullptr && pressed.Get() == Ref<uikit::UIButton>(bt_sub).Get();
    const bool max = pressed.Get() != nullptr && pressed.Get() == Ref<uikit::UIButton>(bt_max).Get();
    // Widened to 64 bits so that an unsigned count compares correctly with the signed num.
    const int64_t held = selected->get_Num();
    if (IsColourfulGem(row))
    {
        // The amount of a colourful gem is bound by the number held, and using one costs no
        // silver, hence the fixed 0 below.
        if (add && num < held)
            ++num;
        else if (max)
            num = int32_t(std::min<int64_t>(held, INT32_MAX));
        else if (sub && num >= 2)
            --num;
        CompSetText(lb_money, "0");
    }
    else
    {
        // For a jewel the plus button is not bound by pieces or silver; OnCompound makes those
        // checks before it sends anything.
        if (add && num < INT32_MAX)
            ++num;
        else if (max)
        {
            // The scarcer of pieces and silver decides. With 17 held at 3 a compound and 1000
            // silver at 300 each, 17 / 3 = 5 and 1000 / 300 = 3, so the maximum is 3.
            // CompoundableRow comes first to keep zero out of both divisions.
            const int64_t most = CompoundableRow(row) ? std::min<int64_t>(held / row->composeValue, CompSilver() / row->composeMoney) : 0;
            // When not even one compound is affordable the amount still shows 1, the same floor
            // the minus button keeps.
            num = most == 0 ? 1 : int32_t(std::min<int64_t>(most, INT32_MAX));
        }
        else if (sub && num >= 2)
            --num;
        // The product is taken in 64 bits: a price of 50000 times 100000 is 5000000000, more than
        // 32 bits can hold.
        CompSetText(lb_money, std::to_string(int64_t(row->composeMoney) * num));
    }
    CompSetText(lb_num, std::to_string(num));
}

void UICompound::OnCompound()
{
    Ref<msg::Item> selected = curItem;
    if (selected.Get() == nullptr)
    {
        ShowCommonTip(u"请先选择物品"_managed);
        return;
    }
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(selected->get_ItemId());
    if (row.Get() == nullptr)
        return;
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    // Colourful gems go out as a use request and leave here, so the piece and silver checks below
    // concern jewels and hero pieces only.
    if (IsColourfulGem(row))
    {
        if (send.Get() != nullptr)
            send->SEND_CG_REQ_USE_ITEM(selected->get_NetId(), uint32_t(num), 0);
        return;
    }
    // In this mode Sstype ties the item to a hero type. An owned hero whose row has the same type
    // stops the compound before any material is checked.
    if (curType == UIType::ADAM)
    {
        Ref<msg::HeroData> owned = UIGlobal::heroData;
        ListOf<msg::Hero> heroes = owned.Get() != nullptr ? ListOf<msg::Hero>(owned->get_Hero()) : ListOf<msg::Hero>(nullptr);
        for (int32_t i = 0; heroes.Get() != nullptr && i < heroes->Count(); ++i)
            if (Ref<msg::Hero> hero = heroes->Get(i); hero.Get() != nullptr)
                if (Ref<ConfigsData::Hero> heroRow = gamedata::TableRowOf(ConfigsData::cfg_hero.Get(), hero->get_ActorId());
                    heroRow.Get() != nullptr && heroRow->type == row->Sstype)
                {
                    ShowCommonTip(u"此英雄已有，不能再合成"_managed);
                    return;
                }
    }
    // Pieces are checked before silver, so a player short of both sees the pieces tip. At 4 pieces
    // a compound and an amount of 3, 12 are needed and 11 are refused.
    if (!CompoundableRow(row) || int64_t(selected->get_Num()) < int64_t(row->composeValue) * num)
    {
        ShowCommonTip(u"材料数量不足，无法合成"_managed);
        return;
    }
    if (int64_t(CompSilver()) < int64_t(row->composeMoney) * num)
    {
        ShowCommonTip(u"银币太少啦，无法合成"_managed);
        return;
    }
    // Nothing is deducted on this side; the request carries only the item's net id and the amount.
    if (send.Get() != nullptr)
        send->SEND_CG_REQ_COMPOUND_ITEM(selected->get_NetId(), uint32_t(num));
}

void UICompound::NotItem()
{
    // The buttons stay off until SetButtonSelect turns them on again at the next entry.
    for (Ref<uikit::UIButton> button : {Ref<uikit::UIButton>(bt_add), Ref<uikit::UIButton>(bt_sub), Ref<uikit::UIButton>(bt_max)})
        if (Object::op_Implicit(button))
            button->set_isEnabled(false);
}

void UICompound::GetItem(Ref<msg::Item> it)
{
    Ref<UICompoundPopupInfo> popup = compInfo;
    if (it.Get() == nullptr || !Object::op_Implicit(popup))
        return;
    // SetCompoundPopupInfo uses its widgets and the row without testing them, so a missing one
    // arrives here as an exception and the popup is then filled by hand.
    try
    {
        popup->SetCompoundPopupInfo(it, it->get_Num());
    }
    catch (const TavrecExceptionWrapper&)
    {
        gamelogin::Debuger::LogError(u"!!!!Err"_managed);
        // Not the previous result: the popup keeps only what is known of this item, its name.
        if (!Object::op_Implicit(popup))
            return;
        Ref<ConfigsData::ItemDateTxt> row = CompRow(it);
        if (Ref<UIItemBase> card = popup->itemMsg; Object::op_Implicit(card))
        {
            // Icon, colour and number are blanked because they could still show the item of the
            // last result.
            if (Object::op_Implicit(card->sp_icon))
                card->sp_icon->set_spriteName(u""_managed);
            if (Object::op_Implicit(card->sp_color))
                card->sp_color->set_spriteName(u""_managed);
            if (Object::op_Implicit(card->lb_num))
                card->lb_num->set_text(u""_managed);
            if (Object::op_Implicit(card->lb_name))
                card->lb_name->set_text(row.Get() != nullptr ? StringRef(row->Name.Get()) : StringRef(u""_managed));
        }
        ShowPart(popup->ui_hero, false);
        ShowPart(popup->ui_item, true);
    }
}

void UICompound::GetHero(Ref<msg::Hero> hero)
{
    if (hero.Get() == nullptr)
        return;
    if (Ref<UICompoundPopupInfo> popup = compInfo; Object::op_Implicit(popup))
        popup->SetCompoundPopupInfo(hero);
    // The sound is played even when there is no popup to show the hero.
    uikit::NGUITools::PlaySound(UISoundEffectManager::get_S_getHero(), 1.0f);
}

Ref<corlib::IEnumerator> UICompound::UseColourfulGemAmin(ListOf<msg::Item> its)
{
    // Only creates the coroutine object; the steps run when its MoveNext is called.
    return New<RouletteSteps>(this, its);
}

void UICompound::RestAmin()
{
    // Puts the roulette back to its first stop and step time and parks the marker far outside the
    // places. RouletteSteps also invokes this method by its name in a string, so a rename must
    // change that string too.
    aminIdex = 0;
    aminSpend = 0.1f;
    if (Object::op_Implicit(moveAmin))
        moveAmin->get_transform()->set_localPosition(ovrinengine::Vector3{4000.0f, 4000.0f, 0.0f});
}

void UICompound::UpdateGold()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    if (Object::op_Implicit(lb_gold))
        lb_gold->set_text(UIMethod::SetNum(player.Get() != nullptr ? player->get_Gold() : 0));
}

void UICompound::UpdateSilver()
{
    if (Object::op_Implicit(lb_silver))
        lb_silver->set_text(UIMethod::SetNum(CompSilver()));
}

void UICompound::RouletteSteps::CtorBody(Ref<UICompound> owner, ListOf<msg::Item> items)
{
    m_Owner = owner;
    m_Items = items;
}

bool UICompound::RouletteSteps::MoveNextBody()
{
    // State 0 decides what to show, 1 moves the marker, and 2 and 3 are finished. A true return
    // hands out a wait in m_Current; false ends the coroutine.
    m_Current = nullptr;
    Ref<UICompound> screen = m_Owner;
    if (!Object::op_Implicit(screen))
        return false;
    ListOf<msg::Item> items = m_Items;
    if (m_State == 0)
    {
        // The roulette runs only for one item with a count of 1. Two items, a stack of 2 or a null
        // list go to the popup that lists them all.
        const bool one = items.Get() != nullptr && items->Count() == 1 && Ref<msg::Item>(items->Get(0))->get_Num() == 1;
        if (!one)
        {
            // Set before the popup opens, so a further call finds the coroutine finished.
            m_State = 3;
            UIPopupManager::ShowGetItems(items);
            if (Object::op_Implicit(screen))
                CompRefresh(screen);
            return false;
        }
        ShowPart(screen->aminCollider, true);
        screen->RestAmin();
        Ref<ConfigsData::ItemDateTxt> row = CompRow(items->Get(0));
        const int32_t stops = screen->compSlot->Count();
        // Sstype counts the stops from 1 and is capped at their number; an item without a row
        // takes the last stop.
        const int32_t target = row.Get() != nullptr ? int32_t(std::min<uint32_t>(row->Sstype, uint32_t(stops))) : stops;
        // loop full turns and the approach to the target at the step time, one more turn at twice it.
        m_FastSteps = screen->loop * stops + target;
        m_Steps = m_FastSteps + stops;
        m_Step = 0;
        m_State = 1;
    }
    // State 0 falls through to here, so the first stop is shown in the same call, without a wait
    // before it.
    if (m_State == 1)
    {
        const int32_t stops = screen->compSlot->Count();
        // The index moves on only after a wait has passed; the first call leaves it at 0.
        if (m_Step > 0 && stops > 0)
            screen->aminIdex = (screen->aminIdex + 1) % stops;
        if (m_Step < m_Steps && stops > 0)
        {
            Ref<GameObject> stop = screen->compSlot->Get(screen->aminIdex % stops);
            if (Object::op_Implicit(screen->moveAmin) && Object::op_Implicit(stop))
                screen->moveAmin->get_transform()->set_position(stop->get_transform()->get_position());
            m_Current = New<ovrinengine::WaitForSeconds>(m_Step < m_FastSteps ? screen->aminSpend : 2.0f * screen->aminSpend);
            ++m_Step;
            return true;
        }
        // Set before the popup and the refresh, so the result is not shown twice.
        m_State = 2;
        screen->Invoke(u"RestAmin"_managed, kRouletteRestDelay);
        screen->GetItem(items->Get(0));
        if (!Object::op_Implicit(screen))
            return false;
        ShowPart(screen->aminCollider, false);
        CompRefresh(screen);
    }
    return false;
}

ObjectRef UICompound::RouletteSteps::get_CurrentBody()
{
    return m_Current;
}

void UICompound::RouletteSteps::ResetBody()
{
}

void UICompoundItem::Init(uint32_t itemId, uint32_t)
{
    // The unnamed second argument is not used, so no count appears in a place. An item without a
    // row leaves the place as it was.
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    if (row.Get() == nullptr)
        return;
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(corlib::Concat(UIMethod::ItemStringColor(row->Color).Get(), row->Name.Get()));
    ShowBagItemIcon(sp_icon, row->Icon);
}

void UICompoundPopupInfo::SetCompoundPopupInfo(Ref<msg::Item> it, uint32_t n)
{
    // A widget the prefab lacks or an item the table lacks fails here; the screen's GetItem says so.
    Ref<UIItemBase> card = itemMsg;
    // Init takes no argument, so the id must be in the card before it is called.
    card->itemId = it->get_ItemId();
    card->Init();
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(it->get_ItemId());
    Ref<uikit::UILabel> name = card->lb_name;
    // Written after the card's Init so that this text, with colour code and count, is the one that
    // stays.
    name->set_text(corlib::Concat(UIMethod::ItemStringColor(row->Color).Get(), row->Name.Get(), u"×"_managed, n));
    ShowPart(ui_item, true);
    if (Object::op_Implicit(go_eff))
        Object::Instantiate(Ref<Object>(go_eff.Get()));
}

void UICompoundPopupInfo::SetCompoundPopupInfo(Ref<msg::Hero> hero)
{
    ShowPart(ui_hero, true);
    if (Object::op_Implicit(heroCard) && hero.Get() != nullptr)
        heroCard->Init(hero->get_ActorId());
}
}
