/*
 * Shows the player's own profile, another player's profile, and the head and hero rows inside
 * them. The own panel reads UIGlobal::playerdata and UIGlobal::heroData and offers one head for
 * each owned hero with a table row; a click on a head sends the change request. The other player's
 * panel is filled from the LookUpInfo handed to Init, which it keeps so that the duel button knows
 * whom to ask. Both panels destroy their old rows before adding new ones and let the grid lay them
 * out afterwards.
 */
#include "Game/UI/Main/UIPlayerInfoMessage.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroInfo.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/Msg/Classes/Pinfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using tavrec::vm::corlib::Concat;
using uikit::EventDelegate;

namespace
{
// The head taken as the current one when there is no player data or its head icon is 0.
constexpr uint32_t kInfoDefaultHead = 36;
// Seconds between two duel requests; the tip in RequestPK spells out the same 20, so the two
// change together.
constexpr float kInfoDuelCooldown = 20.0f;
// Added to curDepth by Init and taken off again by OnExit, so both must use the same step.
constexpr int32_t kProfileDepthStep = 10;

StringRef InfoNumber(uint32_t value)
{
    return tavrec::vm::String::New(std::to_string(value).c_str());
}

// Gives null for a missing table as well as for an unknown id, so callers test just the row.
Ref<ConfigsData::Hero> InfoHeroRow(uint32_t id)
{
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>> rows = ConfigsData::cfg_hero;
    Ref<ConfigsData::Hero> row;
    if (rows.Get() != nullptr && rows->TryGetValue(id, &row))
        return row;
    return nullptr;
}

// Off the grid at once: a panel redrawn in one frame lays its new rows out from the top.
void DestroyInfoRows(ListOf<GameObject> rows)
{
    // Rows that are already gone fail the test and are skipped; the list is emptied afterwards, so
    // the next fill starts at index 0 with no stale entries.
    for (int32_t i = 0; i < rows->Count(); ++i)
        if (Ref<GameObject> row = rows->Get(i); Object::op_Implicit(row))
            uikit::NGUITools::Destroy(row);
    rows->Clear();
}
}

void UIPlayerInfoMessage::Start()
{
    instance = this;
    if (Object::op_Implicit(bt_enter))
        EventDelegate::Add(bt_enter->onClick, EventDelegate::Callback::New<&UIPlayerInfoMessage::OnEnter>(this));
}

void UIPlayerInfoMessage::OnEnter()
{
    // The panel is refilled on each click, which is why Init clears the old rows first.
    Init();
}

void UIPlayerInfoMessage::Init()
{
    Ref<msg::PlayerData> me = UIGlobal::playerdata;
    if (me.Get() == nullptr)
        return;
    SetLabelText(lb_name, me->get_Nickname());
    SetLabelText(lb_info_left, Concat({u"阵营: "_managed, UIMethod::SetCampName(me->get_Faction()).Get(), u"\nID: "_managed,
                                       InfoNumber(me->get_Accid()).Get()}));
    Ref<msg::VipInfo> vip = me->get_Vip();
    // Without VIP data the label reads "Vip 0" and does not keep an older number.
    SetLabelText(lb_vip, Concat({u"Vip "_managed, InfoNumber(vip.Get() != nullptr ? vip->get_Lv() : 0).Get()}));
    // The bar takes a share from 0 to 1, so both numbers become floats before the division: 50 of
    // 200 gives 0.25, where whole numbers would give 0.
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>> levels = ConfigsData::cfg_Exp;
    Ref<ConfigsData::Exp> level;
    // A level the table lacks (or one needing no experience) leaves the bar as it is.
    if (Object::op_Implicit(sl_exp) && levels.Get() != nullptr && levels->TryGetValue(me->get_Lv(), &level) &&
        level.Get() != nullptr && level->playerExp != 0)
        sl_exp->set_value(float(me->get_Exp()) / float(level->playerExp));
    SetHeadIcon();
    // The icon call may have run code that took this panel away, so the panel is tested before
    // rows are built for it.
    if (!Object::op_Implicit(this))
        return;
    DestroyInfoRows(go_List);
    Ref<msg::HeroData> owned = UIGlobal::heroData;
    ListOf<msg::Hero> heroes = owned.Get() != nullptr ? owned->get_Hero() : nullptr;
    // The head prefab and the grid are tested on each pass, because adding a row can run the new
    // object's own code.
    for (int32_t i = 0; heroes.Get() != nullptr && i < heroes->Count() && Object::op_Implicit(go_head) && Object::op_Implicit(grid); ++i)
    {
        Ref<msg::Hero> hero = heroes->Get(i);
        Ref<ConfigsData::Hero> row = hero.Get() != nullptr ? InfoHeroRow(hero->get_ActorId()) : nullptr;
        if (row.Get() == nullptr)
            continue; // a hero the table lacks offers no head
        Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), go_head);
        // The row's type serves as the head id: UIHeadMsg compares it with the player's head icon
        // and sends it on a click.
        if (Ref<UIHeadMsg> head = go->GetComponent<UIHeadMsg>(); Object::op_Implicit(head))
            head->Init(row->type);
        go_List->Add(go);
    }
    // The grid lays itself out on its next update, once for the whole batch of rows.
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

void UIPlayerInfoMessage::SetHeadIcon()
{
    RecordCall("UIPlayerInfoMessage.SetHeadIcon");
    if (Ref<msg::PlayerData> me = UIGlobal::playerdata; me.Get() != nullptr)
        UIMethod::SetPlayerHeadIcon(me->get_HeadIcon(), sp_curHead);
}

void UIPlayerInfoMessage::OnDestroy()
{
    // A newer panel may have taken over instance in its Start; only the panel still registered
    // clears it.
    if (Ref<UIPlayerInfoMessage> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    lb_info_left = nullptr;
    lb_name = nullptr;
    lb_vip = nullptr;
    sp_curHead = nullptr;
    go_head = nullptr;
    grid = nullptr;
    bt_enter = nullptr;
    sl_exp = nullptr;
    sl_vip = nullptr;
}

void UIOtherPlayerInfo::Start()
{
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIOtherPlayerInfo::OnExit>(this));
    if (Object::op_Implicit(bt_pk))
        EventDelegate::Add(bt_pk->onClick, EventDelegate::Callback::New<&UIOtherPlayerInfo::OnPK>(this));
}

void UIOtherPlayerInfo::Init(Ref<msg::LookUpInfo> playInfo)
{
    // Kept even when null, so that a duel press after an empty Init finds nobody to ask and sends
    // nothing.
    player = playInfo;
    // With curDepth at 30 the panel goes to 40, and OnExit later computes 40 - 10 and sets
    // curDepth to 30.
    if (Object::op_Implicit(panel))
        panel->set_depth(UIGlobal::curDepth + kProfileDepthStep);
    DestroyInfoRows(heroList);
    if (playInfo.Get() == nullptr)
        return;
    Ref<msg::Pinfo> info = playInfo->get_Info();
    // Without this part the four labels keep their text, but the hero rows below are still built.
    if (info.Get() != nullptr)
    {
        SetLabelText(lb_fight, Concat({u"总战力："_managed, InfoNumber(info->get_FightScore()).Get()}));
        SetLabelText(lb_lv, Concat({u"等级："_managed, InfoNumber(info->get_Lv()).Get(), u"\n"_managed}));
        SetLabelText(lb_vip, Concat({u"VIP："_managed, InfoNumber(info->get_Vip()).Get(), u"\n阵营："_managed,
                                     UIMethod::SetCampName(info->get_Camp()).Get()}));
        SetLabelText(lb_name, info->get_Name());
    }
    ListOf<msg::HeroInfo> heroes = playInfo->get_Heros();
    for (int32_t i = 0; heroes.Get() != nullptr && i < heroes->Count() && Object::op_Implicit(go_hero) && Object::op_Implicit(grid); ++i)
    {
        Ref<GameObject> go = uikit::NGUITools::AddChild(grid->get_gameObject(), go_hero);
        // A null entry in the list still gets a row, which keeps the prefab's look because its
        // Init returns at once.
        if (Ref<UIPlayerHeroInfo> row = go->GetComponent<UIPlayerHeroInfo>(); Object::op_Implicit(row))
            row->Init(heroes->Get(i));
        heroList->Add(go);
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

void UIOtherPlayerInfo::OnExit()
{
    if (Object::op_Implicit(panel))
        UIGlobal::curDepth = panel->get_depth() - kProfileDepthStep;
    // The rows go on leaving, not in OnDestroy, so a panel that stays loaded holds no heroes of
    // the last player.
    DestroyInfoRows(heroList);
}

void UIOtherPlayerInfo::OnPK()
{
    RequestPK(ovrinengine::Time::get_realtimeSinceStartup());
}

// The time comes in as an argument, and the limit itself is still inside the cooldown: after a
// request at 100 seconds, one at exactly 120 gets the tip and one at 120.5 goes through.
void UIOtherPlayerInfo::RequestPK(float now)
{
    // No request yet means no cooldown, however soon after start-up.
    if (hasWaitPK && now - f_WaitPK <= kInfoDuelCooldown)
    {
        if (Ref<UIBoxManager> box = UIBoxManager::instance.Get(); Object::op_Implicit(box))
            box->CommonTips(u"请在20秒后再次发起切磋"_managed);
        return;
    }
    // Tested before the time is stored, so a press with no player shown does not start the
    // cooldown.
    Ref<msg::LookUpInfo> shown = player;
    if (shown.Get() == nullptr)
        return;
    f_WaitPK = now;
    hasWaitPK = true;
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_FRIEND_PK(shown->get_Id());
}

void UIOtherPlayerInfo::OnDestroy()
{
    lb_fight = nullptr;
    lb_name = nullptr;
    lb_lv = nullptr;
    lb_vip = nullptr;
    grid = nullptr;
    go_hero = nullptr;
    bt_exit = nullptr;
    panel = nullptr;
    bt_pk = nullptr;
}

void UIPlayerHeroInfo::Init(Ref<msg::HeroInfo> hInfo)
{
    if (hInfo.Get() == nullptr)
        return;
    // A hero id the table lacks still gets its row: the fallback icon and its level.
    Ref<ConfigsData::Hero> row = InfoHeroRow(hInfo->get_HeroId());
    // An unknown hero takes the icon of colour 0.
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetHeroColorIcon(row.Get() != nullptr ? row->color : 0));
    if (Object::op_Implicit(sp_icon))
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        Ref<uikit::UIAtlas> heroes = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->heroAtlas) : nullptr;
        // The atlas is set ahead of the sprite name, since a sprite name has meaning only within
        // its atlas.
        sp_icon->set_atlas(heroes);
        StringRef icon = row.Get() != nullptr ? StringRef(row->icon) : StringRef();
        // The table's icon is used only if the atlas really holds it; a null or unknown name gives
        // the fallback sprite.
        const bool held = icon.Get() != nullptr && UIMethod::SearchAtlas(heroes, icon);
        sp_icon->set_spriteName(held ? icon : u"item_hero_nvjing_09"_managed);
    }
    SetLabelText(lb_lv, Concat({u"Lv."_managed, InfoNumber(hInfo->get_Lv()).Get()}));
}

void UIPlayerHeroInfo::OnDestroy() {}

void UIPlayerInfoManager::Start() {}
void UIPlayerInfoManager::Update() {}

void UIHeadMsg::Init(uint32_t id)
{
    headId = id;
    UIMethod::SetPlayerHeadIcon(headId, sp_icon);
    Ref<msg::PlayerData> me = UIGlobal::playerdata;
    // A head icon of 0 counts as unset: with 0 stored, the row whose id is 36 is the one switched
    // on.
    const uint32_t current = me.Get() != nullptr && me->get_HeadIcon() != 0 ? me->get_HeadIcon() : kInfoDefaultHead;
    if (current == headId && Object::op_Implicit(tg))
        tg->set_value(true);
}

void UIHeadMsg::OnClick()
{
    // Only the request goes out here; neither the toggle nor the stored player data is changed.
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() != nullptr)
        send->SEND_CG_REQ_CHANGE_HEAD(headId);
}

void UIHeadMsg::Start() {}
}
