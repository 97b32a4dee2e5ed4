/*
 * Runs the hero level-up screen: it shows the hero's values now and one level on, lists the
 * experience items of the bag as tiles, and spends those items by single clicks or in an automatic
 * run. A click asks the server to use one piece and leaves the hero as it is until UpdataLv or
 * UpdataExp writes the new value. An automatic run is a local simulation on copies (tempItemList,
 * tempLv, tempExp): AutoUseStep drives StepStart, a wait and StepUse for each piece, and EndRun
 * then sends the total in one request. ShowItem must have filled expItem and itemStList before
 * either way of spending works.
 */
#include "Game/UI/Hero/UIHeroLvUp.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Hero/UILvUPMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UISetModelQueue.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Rendering/ParticleSystem.tav.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace gameui
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// Below this level a hero is not held back by the player's level.
constexpr uint32_t kLvUpFreeLevel = 10;
// ShowItem creates tiles in whole rows of this many, so it has to match the row length the grid is
// laid out with.
constexpr int32_t kLvUpTilesPerRow = 4;
// Equal to kLvUpFlySeconds, so a piece's icon lands about when StepUse counts the piece; changing
// one alone separates the two.
constexpr float kLvUpStepSeconds = 0.5f;
constexpr float kLvUpFlySeconds = 0.5f;

// Without player data the level is 0: LvUpCap then gives 10, and EventClick accepts only heroes
// below level 10.
uint32_t LvUpPlayerLevel()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Lv() : 0;
}

// The simulation's level cap: the player's level, but never below 10. (Taking the player's level
// as soon as the hero reaches 10 would, under a player below 10, pull the simulated hero back
// down to the player's level.)
uint32_t LvUpCap()
{
    // A player at 7 gives a cap of 10, a player at 35 gives 35.
    const uint32_t player = LvUpPlayerLevel();
    return player > kLvUpFreeLevel ? player : kLvUpFreeLevel;
}

// The experience that completes the level (the bar's full width); 0, logged, for a level the
// table lacks, which reads as a full bar.
uint32_t LvUpNeedOf(uint32_t lv)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>> rows = ConfigsData::cfg_Exp;
    Ref<ConfigsData::Exp> row;
    if (rows.Get() != nullptr && rows->TryGetValue(lv, &row) && row.Get() != nullptr)
        return row->heroExp;
    // With a need of 0, OnAuUse refuses to start when the missing level is the cap, since unsigned
    // experience is never below 0.
    LogLine("UIHeroLvUp: cfg_Exp has no level " + std::to_string(lv));
    return 0;
}

// All three type columns of the item's row must match. A null item, an unloaded table or an id
// without a row counts as no match, so such items never reach expItem.
bool LvUpIsExperienceItem(Ref<msg::Item> item)
{
    Ref<ConfigsData::ItemDateTxt> row;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>> rows = ConfigsData::cfg_ItemData;
    return item.Get() != nullptr && rows.Get() != nullptr && rows->TryGetValue(item->get_ItemId(), &row) && row.Get() != nullptr &&
           row->Type == 2 && row->Stype == 2 && row->Sstype == 1007;
}

// The experience one piece adds in the simulation; an item the table lacks adds 0.
uint32_t LvUpValueOf(uint32_t itemId)
{
    Ref<ConfigsData::ItemDateTxt> row;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>> rows = ConfigsData::cfg_ItemData;
    return rows.Get() != nullptr && rows->TryGetValue(itemId, &row) && row.Get() != nullptr ? row->Value : 0;
}

// The bar at the experience of the level; its fill hidden at 0 experience.
void LvUpShowBar(Ref<uikit::UISlider> bar, uint32_t exp, uint32_t lv)
{
    if (!Object::op_Implicit(bar))
        return;
    const uint32_t need = LvUpNeedOf(lv);
    bar->set_value(ExperienceBarValue(exp, need));
    if (Ref<uikit::UIWidget> fill = bar->foregroundWidget; Object::op_Implicit(fill))
        fill->set_alpha(exp != 0 ? 1.0f : 0.0f);
}

// The level and the four values, one a line.
std::string LvUpLines(uint32_t lv, float con, float attack, float phydef, float magdef)
{
    // One value a line in a fixed order, so the lines of lb_BfLvUp and lb_AfLvUp correspond.
    return std::to_string(lv) + "\n" + WholeNumberText(con) + "\n" + WholeNumberText(attack) + "\n" + WholeNumberText(phydef) + "\n" +
           WholeNumberText(magdef) + "\n";
}

// The level formulas alone at the level; empty for a hero the tables lack.
std::string LvUpFormulaLines(uint32_t lv, uint32_t actorId)
{
    if (HeroRowOrLog(actorId).Get() == nullptr)
        return std::string();
    return LvUpLines(lv, UIMethod::Con(lv, actorId), UIMethod::Attack(lv, actorId), UIMethod::Phydef(lv, actorId),
                     UIMethod::Magdef(lv, actorId));
}

void LvUpEnable(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

// Object::op_Implicit is also false for a destroyed object, so callers get a null reference both
// for an unset and for a destroyed component.
Ref<GameObject> LvUpObjectOf(Ref<ovrinengine::Component> component)
{
    return Object::op_Implicit(component) ? component->get_gameObject() : Ref<GameObject>();
}
}

// The registration here is undone in OnDestroy, which also uses instance to tell whether this
// screen is still the current one.
void UIHeroLvUp::Awake()
{
    instance = this;
    RegisterHeroScreen(this);
}

void UIHeroLvUp::StartBody()
{
    UIBase::StartBody();
    WireHeroScreenButton(bt_auUse, EventDelegate::Callback::New<&UIHeroLvUp::OnAuUse>(this));
    WireHeroScreenButton(bt_backHero, EventDelegate::Callback::New<&UIHeroLvUp::OnBack>(this));
    WireHeroScreenButton(bt_nextHero, EventDelegate::Callback::New<&UIHeroLvUp::OnNext>(this));
}

// next stays false until SetHeroModel has finished, so the arrow buttons do nothing while the
// screen is being filled.
void UIHeroLvUp::OnEnterBody()
{
    init();
    ShowItem();
    next = false;
    SetHeroModel();
}

// Gives up whatever OnEnterBody builds: the tiles, the three lists and the model are made anew at
// the next entry. Clearing expItem also releases the references to the bag's items.
void UIHeroLvUp::OnExitBody()
{
    const UI current = UIGlobal::currentUI;
    LogLine(std::to_string(int32_t(current)));
    if (Object::op_Implicit(lvEff))
        lvEff->Stop();
    for (int32_t i = 0; itemList.Get() != nullptr && i < itemList->Count(); ++i)
        if (Ref<GameObject> tile = itemList->Get(i); Object::op_Implicit(tile))
            Object::Destroy(tile);
    itemList->Clear();
    expItem->Clear();
    itemStList->Clear();
    if (Object::op_Implicit(go_heroModel))
        Object::Destroy(go_heroModel);
    go_heroModel = nullptr;
}

// Writes the new level into the stored hero first, because init() reads it back from there for the
// bar and both columns.
void UIHeroLvUp::UpdataLv(uint32_t _lv)
{
    RecordCall(CallText("UIHeroLvUp.UpdataLv", {ArgText(_lv)}));
    // An answer for a hero no longer shown (or not owned) changes nothing here.
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    if (hero.Get() == nullptr)
        return;
    hero->set_Lv(_lv);
    init();
    if (Object::op_Implicit(lvEff))
        lvEff->Play();
}

// Redraws only the bar: the columns depend on the level and the record's values, which experience
// alone does not change.
void UIHeroLvUp::UpdataExp(uint32_t _exp)
{
    RecordCall(CallText("UIHeroLvUp.UpdataExp", {ArgText(_exp)}));
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    if (hero.Get() == nullptr)
        return;
    hero->set_Exp(_exp);
    LvUpShowBar(sl_exp, _exp, hero->get_Lv());
}

void UIHeroLvUp::init()
{
    // From the formation the record carries the slot's bonuses.
    Ref<HeroProperty> record = recUI == UI::TEAM ? CHeroData::GetHeroPro(curHeroCid) : StoredHeroRecord(curHeroCid);
    Ref<msg::Hero> hero = HeroOfRecord(record);
    if (hero.Get() == nullptr)
        return;
    // The record is used without a further null test from here on, as a hero was found in it.
    const uint32_t lv = hero->get_Lv();
    const uint32_t actorId = hero->get_ActorId();
    LvUpShowBar(sl_exp, hero->get_Exp(), lv);
    SetLabelText(lb_BfLvUp, LvUpLines(lv, record->con, record->attack, record->phydef, record->magdef));
    // At the highest level there is no next one to compute, so the right column is emptied and the
    // player is told; a level above the maximum is treated alike.
    if (lv >= UIConstValue::get_MaxLv())
    {
        HeroScreenTip("已满级!");
        SetLabelText(lb_AfLvUp, std::string());
        return;
    }
    // The record's bonuses stay; only the level's part changes.
    if (HeroRowOrLog(actorId).Get() == nullptr)
    {
        SetLabelText(lb_AfLvUp, std::string());
        return;
    }
    // Swapping the formula part keeps whatever else the record holds. If con is 530 where the
    // formula gives 500 at this level and 520 at the next, the right column shows 530 - 500 + 520
    // = 550, with the bonus of 30 intact.
    const uint32_t up = lv + 1;
    SetLabelText(lb_AfLvUp, LvUpLines(up, record->con - UIMethod::Con(lv, actorId) + UIMethod::Con(up, actorId),
                                      record->attack - UIMethod::Attack(lv, actorId) + UIMethod::Attack(up, actorId),
                                      record->phydef - UIMethod::Phydef(lv, actorId) + UIMethod::Phydef(up, actorId),
                                      record->magdef - UIMethod::Magdef(lv, actorId) + UIMethod::Magdef(up, actorId)));
}

// Rebuilds the tiles from the bag. expItem, itemList and itemStList are emptied together because
// they are used by common index: tile k shows expItem's entry k. expItem holds the bag's own item
// objects, not copies, so a change to one of them would change the bag.
void UIHeroLvUp::ShowItem()
{
    RecordCall("UIHeroLvUp.ShowItem");
    for (int32_t i = 0; i < itemList->Count(); ++i)
        if (Ref<GameObject> tile = itemList->Get(i); Object::op_Implicit(tile))
            Object::Destroy(tile);
    itemList->Clear();
    expItem->Clear();
    itemStList->Clear();
    Ref<msg::ItemData> bag = UIGlobal::itemData;
    ListOf<msg::Item> items = bag.Get() != nullptr ? ListOf<msg::Item>(bag->get_Items()) : ListOf<msg::Item>();
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> item = items->Get(i); LvUpIsExperienceItem(item))
            expItem->Add(item);
    // Insertion sort by item id: stable, so equal ids keep the bag's order.
    for (int32_t i = 1; i < expItem->Count(); ++i)
    {
        Ref<msg::Item> moving = expItem->Get(i);
        int32_t k = i - 1;
        // The strict comparison is what keeps the sort stable. Ids 5, 3, 3 become 3, 3, 5 with the
        // two 3s in their old order; with >= they would change places.
        for (; k >= 0 && Ref<msg::Item>(expItem->Get(k))->get_ItemId() > moving->get_ItemId(); --k)
            expItem->Set(k + 1, expItem->Get(k));
        expItem->Set(k + 1, moving);
    }
    const int32_t n = expItem->Count();
    // Fills up the last row and leaves at least one empty tile: 0 to 3 items give 4 tiles, 4 items
    // give 8, 5 items also give 8.
    const int32_t tiles = kLvUpTilesPerRow * (n / kLvUpTilesPerRow + 1);
    Ref<GameObject> gridObject = LvUpObjectOf(grid);
    for (int32_t i = 0; Object::op_Implicit(lvItem) && i < tiles; ++i)
    {
        Ref<GameObject> tile = tavrec::vm::As<GameObject>(Object::Instantiate(lvItem));
        if (Object::op_Implicit(gridObject))
            tile->get_transform()->set_parent(gridObject->get_transform());
        // Scale and position are relative to the parent, so they are set after the tile is
        // attached to the grid.
        tile->get_transform()->set_localScale(ovrinengine::Vector3::get_one());
        tile->get_transform()->set_localPosition(ovrinengine::Vector3::get_zero());
        itemList->Add(tile);
        // Added even when the tile has no UILvUPMsg, so that the index stays the same as in
        // itemList; readers of itemStList therefore test each entry.
        itemStList->Add(tile->GetComponent<UILvUPMsg>());
    }
    for (int32_t k = 0; k < n && k < itemStList->Count(); ++k)
    {
        Ref<UILvUPMsg> slot = itemStList->Get(k);
        if (!Object::op_Implicit(slot))
            continue;
        slot->item = expItem->Get(k);
        slot->Init();
        // Tiles beyond the item count get no item and no handler, so a click on a filler tile does
        // not reach EventClick.
        slot->add_eventClick(UILvUPMsg::DelegateClick::New<&UIHeroLvUp::EventClick>(this));
    }
    // NGUI's grid arranges its children at its next update, not at this assignment.
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
    LvUpEnable(bt_auUse, n != 0);
}

// Asks the server to use one piece of the clicked item on the hero. The level and experience are
// not predicted here.
void UIHeroLvUp::EventClick(Ref<msg::Item> it, Ref<GameObject> go)
{
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    if (hero.Get() == nullptr || it.Get() == nullptr)
        return;
    const uint32_t player = LvUpPlayerLevel(), lv = hero->get_Lv();
    // A hero below level 10 may always be fed. From 10 on, the player's level must not be below
    // the hero's, and the experience must be under what the player's level needs: a level 12 hero
    // under a level 15 player is fed while its experience is below the need of level 15.
    if (!(lv < kLvUpFreeLevel || (player >= lv && hero->get_Exp() < LvUpNeedOf(player))))
    {
        HeroScreenTip("已到达角色等级，请先提升角色等级！");
        return;
    }
    // After a run the tiles show copies without an instance id: the piece is taken from the bag's
    // stack of that item.
    Ref<msg::Item> stack = it;
    // The loop runs only while the chosen stack has no instance id and ends at the first bag stack
    // of the same item that has one. A tile that still shows a bag item skips it altogether.
    for (int32_t i = 0; stack->get_NetId() == 0 && i < expItem->Count(); ++i)
        if (Ref<msg::Item> held = expItem->Get(i); held->get_ItemId() == it->get_ItemId() && held->get_NetId() != 0)
            stack = held;
    // No stack with an instance id is held for this item, so there is nothing the request could
    // name.
    if (stack->get_NetId() == 0)
        return;
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_USE_ITEM(stack->get_NetId(), 1, hero->get_Cid());
    if (Object::op_Implicit(go))
        Fly(it, go->get_transform()->get_position());
}

// Purely visual: a copy of the icon template moves from the given position to the hero card while
// shrinking to half size. No count or experience is touched, so returning early for want of a
// template costs only the animation.
void UIHeroLvUp::Fly(Ref<msg::Item> it, ovrinengine::Vector3 from)
{
    if (!Object::op_Implicit(item_fly) || !Object::op_Implicit(item_fly_parent))
        return;
    Ref<GameObject> icon = uikit::NGUITools::AddChild(item_fly_parent, item_fly);
    icon->get_transform()->set_position(from);
    // The icon goes when its flight ends, also from a template without its fly component.
    if (!Object::op_Implicit(icon->GetComponent<UIHeroLvUp_FlyItem>()))
        icon->AddComponent<UIHeroLvUp_FlyItem>();
    if (Ref<uikit::UISprite> sprite = icon->GetComponent<uikit::UISprite>(); Object::op_Implicit(sprite))
    {
        Ref<ConfigsData::ItemDateTxt> row;
        Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>> rows = ConfigsData::cfg_ItemData;
        if (rows.Get() != nullptr && rows->TryGetValue(it->get_ItemId(), &row) && row.Get() != nullptr)
        {
            Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
            UIMethod::SetSpriteFromAtlases(sprite, Object::op_Implicit(atlases) ? atlases->itemAtlas.Get() : nullptr, row->Icon);
        }
    }
    // Without a hero card the icon shrinks where it started, and the completion call still removes
    // it.
    const ovrinengine::Vector3 to = Object::op_Implicit(heroCard) ? heroCard->get_transform()->get_position() : from;
    // iTween calls the method named by oncomplete on the moved object, here
    // UIHeroLvUp_FlyItem::OnComplete. The name is a string, so renaming that method would leave
    // the icons on screen without any compile error.
    tweenkit::iTween::MoveTo(icon, tweenkit::iTween::HashOf("position", to, "time", kLvUpFlySeconds, "oncomplete", "OnComplete"));
    tweenkit::iTween::ScaleTo(icon, tweenkit::iTween::HashOf("scale", ovrinengine::Vector3{0.5f, 0.5f, 0.5f}, "time", kLvUpFlySeconds));
}

// Starts or stops an automatic run with the same button. isUse is true while the button offers a
// start and false during a run. Stopping only raises stopLvUp and resets the buttons; the request
// goes out later, when the next StepStart sees the flag and EndRun follows.
void UIHeroLvUp::OnAuUse()
{
    if (!isUse)
    {
        stopLvUp = true;
        SetLabelText(lb_auUseLabel, "自动使用");
        LvUpEnable(bt_exit, true);
        isUse = true;
        return;
    }
    // A stopped run's last step still waits: it ends that run first.
    if (stepPending)
        return;
    if (expItem->Count() == 0)
    {
        HeroScreenTip("没有升级物品");
        return;
    }
    // The run counts down these copies. expItem keeps the counts from before the run, which
    // CompareItem needs to work out what was used.
    CopyItemList(expItem, tempItemList);
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    if (hero.Get() == nullptr)
        return;
    tempLv = hero->get_Lv();
    tempExp = hero->get_Exp();
    playLv = LvUpCap();
    // StepStart makes the same test before each piece. Here it comes before any button changes, so
    // a refused start leaves the screen as it was.
    if (tempExp >= LvUpNeedOf(playLv))
    {
        HeroScreenTip("请先升级角色");
        return;
    }
    stopLvUp = false;
    StartCoroutine(Test());
    SetLabelText(lb_auUseLabel, "停止");
    // The exit button stays off during the run and comes back on a stop or in EndRun.
    LvUpEnable(bt_exit, false);
    isUse = false;
}

Ref<corlib::IEnumerator> UIHeroLvUp::Test()
{
    return New<AutoUseStep>(this);
}

// Decides whether another piece is used and, if so, starts its icon; false ends the run. The cap
// is read afresh each time, so a player level gained during the run counts from the next piece.
bool UIHeroLvUp::StepStart()
{
    if (stopLvUp)
        return false;
    playLv = LvUpCap();
    if (tempExp >= LvUpNeedOf(playLv) || tempItemList->Count() == 0)
    {
        if (tempItemList->Count() == 0)
            LogLine(std::to_string(tempItemList->Count()));
        return false;
    }
    // The run always uses the front stack, which the first tile shows, so the icon starts there.
    Ref<UILvUPMsg> first = itemStList->Count() != 0 ? itemStList->Get(0) : nullptr;
    if (Object::op_Implicit(first))
        Fly(tempItemList->Get(0), first->get_transform()->get_position());
    return true;
}

// Uses one piece of the front stack in the simulation and redraws the tiles. It relies on
// StepStart having returned true, which guarantees that tempItemList has an entry.
void UIHeroLvUp::StepUse()
{
    Ref<msg::Item> first = tempItemList->Get(0);
    first->set_Num(first->get_Num() - 1);
    tempExp += LvUpValueOf(first->get_ItemId());
    TestLvUp();
    if (first->get_Num() == 0)
    {
        // The remaining stacks move up one tile, so all tiles are emptied before the refill below;
        // otherwise the last one would keep showing a stack that has moved.
        tempItemList->RemoveAt(0);
        for (int32_t i = 0; i < itemStList->Count(); ++i)
            if (Ref<UILvUPMsg> slot = itemStList->Get(i); Object::op_Implicit(slot))
            {
                slot->item = nullptr;
                slot->BeEmpty();
            }
    }
    for (int32_t i = 0; i < tempItemList->Count() && i < itemStList->Count(); ++i)
        if (Ref<UILvUPMsg> slot = itemStList->Get(i); Object::op_Implicit(slot))
        {
            slot->item = tempItemList->Get(i);
            slot->Init();
        }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

// Closes a run, whether stopped, out of items or at the cap. The server hears of the run only
// here, in one request with the amount used per item. The flags and buttons go back to the idle
// state OnAuUse expects, which after a manual stop repeats what it already set.
void UIHeroLvUp::EndRun()
{
    LogLine("sendMsg");
    ListOf<msg::ItemList> used = CompareItem();
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_ADD_EXP(curHeroCid, used);
    stopLvUp = true;
    SetLabelText(lb_auUseLabel, "自动使用");
    LvUpEnable(bt_exit, true);
    isUse = true;
}

// Turns the experience of one piece into levels, possibly several. With needs of 100 at level 5
// and 120 at level 6, 250 experience at level 5 becomes 150 at level 6, then 30 at level 7,
// provided the cap is at least 7.
void UIHeroLvUp::TestLvUp()
{
    bool levelled = false;
    for (;;)
    {
        playLv = LvUpCap();
        const uint32_t need = LvUpNeedOf(tempLv);
        // Experience equal to the need does not level up.
        if (tempExp <= need)
            break;
        // At the cap the surplus is dropped and the bar left exactly full. That equality is also
        // what makes the next StepStart end the run.
        if (tempLv >= playLv)
        {
            tempLv = playLv;
            tempExp = LvUpNeedOf(playLv);
            break;
        }
        tempExp -= need;
        tempLv += 1;
        levelled = true;
    }
    TestInit();
    if (levelled && Object::op_Implicit(lvEff))
        lvEff->Play();
}

// Draws the simulated state. Unlike init(), it uses the level formulas alone, so the columns omit
// bonuses held in the record while a run is shown.
void UIHeroLvUp::TestInit()
{
    LogLine("TestInit");
    LvUpShowBar(sl_exp, tempExp, tempLv);
    Ref<msg::Hero> hero = HeroOfRecord(StoredHeroRecord(curHeroCid));
    const uint32_t actorId = hero.Get() != nullptr ? hero->get_ActorId() : 0;
    SetLabelText(lb_BfLvUp, LvUpFormulaLines(tempLv, actorId));
    SetLabelText(lb_AfLvUp, tempLv < UIConstValue::get_MaxLv() ? LvUpFormulaLines(tempLv + 1, actorId) : std::string());
}

// Lists what the run used by setting the bag's stacks against the counted-down copies. A stack of
// 10 whose copy holds 7 gives an entry of 3, and an untouched stack gives none.
ListOf<msg::ItemList> UIHeroLvUp::CompareItem()
{
    auto used = New<corlib::List<Ref<msg::ItemList>>>();
    auto entry = [&](uint32_t id, uint32_t num) {
        auto line = New<msg::ItemList>();
        line->set_Id(id);
        line->set_Num(num);
        used->Add(line);
        LogLine(std::to_string(id) + ":" + std::to_string(num));
    };
    for (int32_t i = 0; i < expItem->Count(); ++i)
    {
        Ref<msg::Item> stack = expItem->Get(i);
        bool found = false;
        for (int32_t k = 0; k < tempItemList->Count(); ++k)
        {
            Ref<msg::Item> copy = tempItemList->Get(k);
            if (copy->get_ItemId() != stack->get_ItemId())
                continue;
            found = true;
            LogLine(std::to_string(stack->get_Num()) + ":" + std::to_string(copy->get_Num()));
            if (copy->get_Num() != stack->get_Num())
            {
                entry(stack->get_ItemId(), stack->get_Num() - copy->get_Num());
                break;
            }
        }
        // A stack used up has no copy left: all of it went.
        if (!found)
            entry(stack->get_ItemId(), stack->get_Num());
    }
    return used;
}

// Copies only the item id and the count, into new objects, so counting down never reaches the bag.
// The instance id is left out, which is how EventClick tells a copy from a bag stack. The target
// is cleared first, dropping leftovers of an earlier run.
void UIHeroLvUp::CopyItemList(ListOf<msg::Item> form, ListOf<msg::Item> to)
{
    to->Clear();
    for (int32_t i = 0; i < form->Count(); ++i)
    {
        Ref<msg::Item> source = form->Get(i);
        auto copy = New<msg::Item>();
        copy->set_ItemId(source->get_ItemId());
        copy->set_Num(source->get_Num());
        to->Add(copy);
    }
}

// Replaces the model, destroying the old one first so that two never stand on the same background.
// A hero without a record or prefab simply leaves the place empty.
void UIHeroLvUp::SetHeroModel()
{
    if (Object::op_Implicit(go_heroModel))
        Object::Destroy(go_heroModel);
    go_heroModel = nullptr;
    Ref<HeroProperty> record = StoredHeroRecord(curHeroCid);
    Ref<msg::Hero> hero = HeroOfRecord(record);
    if (record.Get() != nullptr && Object::op_Implicit(sp_heroBg))
        sp_heroBg->set_spriteName(UIMethod::SetHeroModelBg(record->color));
    Ref<GameObject> parent = LvUpObjectOf(sp_heroBg);
    if (hero.Get() != nullptr && Object::op_Implicit(parent))
        if (Ref<GameObject> prefab = UIMethod::InsHeroModel(hero->get_ActorId()); Object::op_Implicit(prefab))
        {
            go_heroModel = uikit::NGUITools::AddChild(parent, prefab);
            Ref<ovrinengine::Transform> at = go_heroModel->get_transform();
            at->set_localScale(ovrinengine::Vector3{0.85f, 0.85f, 0.85f});
            at->set_localPosition(ovrinengine::Vector3{0.0f, -80.0f, 0.0f});
            go_heroModel->AddComponent<UISetModelQueue>();
        }
    // Set even when no model could be made; otherwise the arrow buttons would stay dead on such a
    // hero.
    next = true;
}

void UIHeroLvUp::OnNext()
{
    StepHero(1);
}

void UIHeroLvUp::OnBack()
{
    StepHero(-1);
}

// Ignored until the model of the hero shown is in place.
void UIHeroLvUp::StepHero(int32_t by)
{
    if (!next)
        return;
    curHeroCid = SteppedHeroCid(curHeroCid, by);
    init();
    // SetHeroModel raises the flag again as its last step.
    next = false;
    SetHeroModel();
}

void UIHeroLvUp::SetNull()
{
    sl_exp = nullptr;
    lb_BfLvUp = nullptr;
    lb_AfLvUp = nullptr;
    bt_auUse = nullptr;
    lb_auUseLabel = nullptr;
    heroCard = nullptr;
    sp_heroBg = nullptr;
    lvItem = nullptr;
    grid = nullptr;
    bt_nextHero = nullptr;
    bt_backHero = nullptr;
    lvEff = nullptr;
    go_heroModel = nullptr;
    item_fly = nullptr;
    item_fly_parent = nullptr;
}

void UIHeroLvUp::OnDestroy()
{
    UnregisterHeroScreen(this);
    // Cleared only if it still points to this screen, so a later screen that has taken over in
    // Awake is not lost.
    if (Ref<UIHeroLvUp> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIHeroLvUp::AutoUseStep::CtorBody(Ref<UIHeroLvUp> screen)
{
    m_Screen = screen;
}

// Each coroutine handles a single piece. State 0 asks StepStart and waits half a second; state 1
// applies the piece and starts a new coroutine for the next one. If the screen is destroyed during
// the wait, the run ends without a request.
bool UIHeroLvUp::AutoUseStep::MoveNextBody()
{
    Ref<UIHeroLvUp> screen = m_Screen;
    if (!Object::op_Implicit(screen))
        return false;
    switch (m_State)
    {
    case 0:
        m_State = 1;
        // Marks the span between a piece's start and its use. OnAuUse refuses a new run during it,
        // because a restart would clear stopLvUp and replace the lists this step still has to work
        // on.
        screen->stepPending = true;
        if (!screen->StepStart())
        {
            screen->stepPending = false;
            screen->EndRun();
            return false;
        }
        m_Current = New<ovrinengine::WaitForSeconds>(kLvUpStepSeconds);
        return true;
    case 1:
        // The piece in flight is used even when a stop came meanwhile; the next step ends the run.
        m_State = 2;
        // Lowered before the next coroutine is started, since that one raises it again for its own
        // piece.
        screen->stepPending = false;
        screen->StepUse();
        screen->StartCoroutine(screen->Test());
        return false;
    default:
        return false;
    }
}

ObjectRef UIHeroLvUp::AutoUseStep::get_CurrentBody()
{
    return m_Current;
}

void UIHeroLvUp::AutoUseStep::ResetBody()
{
}

void UIHeroLvUp_FlyItem::Start()
{
    // An icon the screen already sends to the hero card keeps that move.
    if (Object::op_Implicit(get_gameObject()->GetComponent<tweenkit::iTween>()))
        return;
    Ref<ovrinengine::Transform> parent = get_transform()->get_parent();
    if (!Object::op_Implicit(parent))
        return;
    // Fallback for an icon nobody has set moving: it flies to its parent's position and is removed
    // on arrival.
    tweenkit::iTween::MoveTo(get_gameObject(),
                             tweenkit::iTween::HashOf("position", parent->get_position(), "time", 0.4f, "oncomplete", "OnComplete"));
}

void UIHeroLvUp_FlyItem::OnComplete()
{
    Object::Destroy(get_gameObject());
}
}
