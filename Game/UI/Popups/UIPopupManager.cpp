/*
 * Opens popups for the rest of the game: floating tips, item and guide boxes, confirm boxes, hero
 * cards, player profiles, rune popups and lists of gained items. The entry points find the live
 * manager through the shared instance pointer, raise its panel relative to UIGlobal::curDepth,
 * then fill and activate the popup, in an order that differs between them. Tips are queued in a
 * shared list, which Update drains at a set pace. Without a live manager several calls are passed
 * to RecordCall as text, and confirm requests go into the shared confirms list.
 */
#include "Game/UI/Popups/UIPopupManager.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/UI/Common/UIBubblingTips.tav.h"
#include "Game/UI/Common/UIConfirmTips.tav.h"
#include "Game/UI/Common/UIDestroySelf.tav.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"
#include "Game/UI/Main/UIPlayerInfoMessage.tav.h"
#include "Game/UI/Popups/UIBox_ItemGuide.tav.h"
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"
#include "Game/UI/Popups/UIShowGetItems.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UISetPanelDepth.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
// Above the open screens: the item and guide boxes by one, the other popups by two.
constexpr int32_t kItemBoxAbove = 1;
// With curDepth 30 an item box puts the panel at 31 and the other popups at 32. They share one
// panel, so the last popup opened decides its depth.
constexpr int32_t kPopupAbove = 2;
// Least time between two tips, in seconds, measured by summing frame times.
constexpr float kTipsApart = 0.15f;
constexpr float kRunePopupSeconds = 2.0f;
constexpr float kGotItemsEffectSeconds = 3.0f;

// Returns the instance only while its object is alive. A destroyed manager that the static field
// still refers to comes back as null, so callers need a single null test.
Ref<UIPopupManager> LiveManager()
{
    Ref<UIPopupManager> manager = UIPopupManager::instance;
    return Object::op_Implicit(manager) ? manager : nullptr;
}

// The depth follows curDepth at the moment of the call, so it has to be set again on each opening;
// screens opened later may have moved curDepth up.
void RaiseBoxPanel(UIPopupManager* manager, int32_t above)
{
    if (Object::op_Implicit(manager->panel))
        manager->panel->set_depth(UIGlobal::curDepth + above);
}

// The confirm box draws in a panel of its own: raised with the manager's, and never left below the
// screens opened since (a box under the top screen could be neither read nor answered).
void ShowConfirmBox(UIPopupManager* manager)
{
    // Callers must have checked confirmTips first: the box is dereferenced below without a test of
    // its own.
    RaiseBoxPanel(manager, kPopupAbove);
    Ref<UIConfirmTips> box = manager->confirmTips;
    // The larger depth wins: with curDepth 30 a box at 5 moves to 33, while one already at 50
    // stays there.
    if (Object::op_Implicit(box->panel))
        box->panel->set_depth(std::max(box->panel->get_depth(), UIGlobal::curDepth + kPopupAbove + 1));
}

// A copy of the effect prefab, unparented, gone after the seconds.
void PlayPopupEffect(UIPopupManager* manager, float seconds)
{
    if (!Object::op_Implicit(manager->go_heroCardEff))
        return;
    Ref<GameObject> effect = tavrec::vm::As<GameObject>(Object::Instantiate(manager->go_heroCardEff).Get());
    // The timer component goes on the copy, not on the prefab, which stays usable for the next
    // effect.
    if (Object::op_Implicit(effect))
        effect->AddComponent<UIDestroySelf>()->delayTime = seconds;
}
}

// Both lists belong to the class rather than to one manager, so a tip queued while no manager is
// alive waits until there is one.
void UIPopupManager::StaticCtorBody()
{
    mBubblingTip = New<corlib::List<Ref<BubblingTip>>>();
    confirms = New<corlib::List<StringRef>>();
}

void UIPopupManager::Awake()
{
    // A second manager is reported but still takes over: the last one to wake becomes the
    // instance.
    if (Ref<UIPopupManager> was = instance; Object::op_Implicit(was))
        gamelogin::Debuger::LogError(corlib::Concat({u"UIPopupManager more than one! at GameObject:"_managed, get_gameObject()->get_name().Get()}));
    instance = this;
}

void UIPopupManager::Start()
{
    // References that are already set win; the scene path is searched only for a missing boxPanel.
    // The panel is looked up second because it is read from boxPanel.
    if (!Object::op_Implicit(boxPanel))
        boxPanel = GameObject::Find(u"UI Root/UIPopupPanel/BoxPanel"_managed);
    if (!Object::op_Implicit(panel) && Object::op_Implicit(boxPanel))
        panel = boxPanel->GetComponent<uikit::UIPanel>();
}

// Each call shows at most one tip, so a burst of requests spreads over several frames.
void UIPopupManager::Update()
{
    // A manager that another has replaced starts no tips of its own.
    if (Ref<UIPopupManager> current = instance; current.Get() == this)
        ShowBubblingTips();
}

void UIPopupManager::BubblingTipsBody(StringRef tips)
{
    // The short form lets the tip travel 200 units up the y axis from the origin, with time 1.
    BubblingTips(tips, ovrinengine::Vector3{0.0f, 0.0f, 0.0f}, ovrinengine::Vector3{0.0f, 200.0f, 0.0f}, 1.0f);
}

// Only queues the request; drawing waits for ShowBubblingTips. Equal texts are not merged, so a
// text queued twice is shown twice.
void UIPopupManager::BubblingTipsBody(StringRef tips, ovrinengine::Vector3 from, ovrinengine::Vector3 to, float time)
{
    Ref<BubblingTip> tip = New<BubblingTip>();
    tip->tips = tips;
    tip->from = from;
    tip->to = to;
    tip->time = time;
    mBubblingTip->Add(tip);
}

void UIPopupManager::ShowBubblingTipsBody()
{
    Ref<UIPopupManager> manager = LiveManager();
    if (manager.Get() == nullptr)
        return;
    // The interval also grows while the queue is empty, so a tip arriving after a quiet spell need
    // not wait. With frames of 0.06 s it stands at 0.06 after a tip, then 0.12, then 0.18, and the
    // next tip appears on the third frame after the first.
    if (mBubblingTip->Count() == 0 || manager->mTipsInterval < kTipsApart)
    {
        if (manager->mTipsInterval < kTipsApart)
            manager->mTipsInterval += ovrinengine::Time::get_deltaTime();
        return;
    }
    RaiseBoxPanel(manager.Get(), kPopupAbove);
    Ref<BubblingTip> tip = mBubblingTip->Get(0);
    // The tip leaves the queue before the prefab test, so one that cannot be drawn is dropped
    // instead of holding up those behind it. The interval restarts for a dropped tip too.
    mBubblingTip->RemoveAt(0);
    manager->mTipsInterval = ovrinengine::Time::get_deltaTime();
    if (!Object::op_Implicit(manager->go_bubblingTis) || !Object::op_Implicit(manager->boxPanel))
    {
        gamelogin::Debuger::LogError(u"UIPopupManager has no tip prefab or box panel: a tip is dropped"_managed);
        return;
    }
    Ref<GameObject> shown = uikit::NGUITools::AddChild(manager->boxPanel, manager->go_bubblingTis);
    if (Ref<UIBubblingTips> floating = shown->GetComponent<UIBubblingTips>(); Object::op_Implicit(floating))
        floating->Init(tip->tips, tip->from, tip->to, tip->time);
}

void UIPopupManager::ShowItemInfoBody(uint32_t itemId, uint32_t itemNum)
{
    Ref<UIPopupManager> manager = LiveManager();
    if (manager.Get() == nullptr)
    {
        RecordCall(CallText("UIPopupManager.ShowItemInfo", {ArgText(itemId), ArgText(itemNum)}));
        return;
    }
    Ref<GameObject> boxObject = manager->ui_itemMsg;
    // A box that is already open keeps its item: a call for another id is ignored, neither queued
    // nor recorded.
    if (!Object::op_Implicit(boxObject) || boxObject->get_activeSelf())
        return;
    Ref<UIBox_ItemMsg> box = boxObject->GetComponent<UIBox_ItemMsg>();
    if (!Object::op_Implicit(box))
        return;
    RaiseBoxPanel(manager.Get(), kItemBoxAbove);
    // Init takes no arguments, so the id and the amount are handed over through these fields and
    // must be set before it.
    box->itemId = itemId;
    box->itemNum = itemNum;
    box->Init();
    // An item the table lacks leaves the box as it was, and hidden.
    if (Object::op_Implicit(box) && box->filled)
        box->Show();
}

void UIPopupManager::ShowItemGuideBody(uint32_t itemId)
{
    Ref<UIPopupManager> manager = LiveManager();
    if (manager.Get() != nullptr)
    {
        RaiseBoxPanel(manager.Get(), kItemBoxAbove);
        // An open item box keeps the guide from opening; this call ends without a record.
        if (Object::op_Implicit(manager->ui_itemMsg) && manager->ui_itemMsg->get_activeSelf())
            return;
        Ref<GameObject> box = manager->ui_itemGuide;
        if (Ref<UIBox_ItemGuide> guide = Object::op_Implicit(box) ? box->GetComponent<UIBox_ItemGuide>() : nullptr;
            Object::op_Implicit(guide))
        {
            // Filled while still hidden, then shown; the box is tested again in between because
            // the fill may have destroyed it.
            guide->Init(itemId);
            if (Object::op_Implicit(box))
                box->SetActive(true);
            return;
        }
    }
    // Reached in two cases: no manager is alive, or the manager has no usable guide box.
    RecordCall(CallText("UIPopupManager.ShowItemGuide", {ArgText(itemId)}));
}

// The short form passes 0 as the value.
void UIPopupManager::ConfirmTipsBody(ConfirmType kind, StringRef title, StringRef text)
{
    ConfirmTips(kind, title, text, 0);
}

void UIPopupManager::ConfirmTipsBody(ConfirmType kind, StringRef title, StringRef text, uint32_t value)
{
    Ref<UIPopupManager> manager = LiveManager();
    if (manager.Get() != nullptr && Object::op_Implicit(manager->confirmTips))
    {
        ShowConfirmBox(manager.Get());
        Ref<UIConfirmTips> box = manager->confirmTips;
        box->Init(kind, title, text, value);
        // Init may destroy the box, so it is tested again before activation.
        if (Object::op_Implicit(box))
            box->get_gameObject()->SetActive(true);
        return;
    }
    auto textOf = [](StringRef part) { return part.Get() != nullptr ? String::ToUtf8(part.Get()) : std::string(); };
    // Without a live box the request is kept as one line, for example "0|Title|Text". A null part
    // becomes empty, giving "0||Text". The value is not part of the line.
    confirms->Add(String::New((std::to_string(int32_t(kind)) + "|" + textOf(title) + "|" + textOf(text)).c_str()));
}

void UIPopupManager::ConfirmTipsBody(ConfirmType kind, StringRef title, StringRef text, uint32_t value, uint32_t value2)
{
    Ref<UIPopupManager> manager = LiveManager();
    if (manager.Get() == nullptr || !Object::op_Implicit(manager->confirmTips))
    {
        // The four-argument form meets the same missing box and adds the line to confirms; value2
        // goes no further than here.
        ConfirmTips(kind, title, text, value);
        return;
    }
    ShowConfirmBox(manager.Get());
    Ref<UIConfirmTips> box = manager->confirmTips;
    box->Init(kind, title, text, value, value2);
    if (Object::op_Implicit(box))
        box->get_gameObject()->SetActive(true);
}

void UIPopupManager::OpenNewRuneBody()
{
    // UIGlobal::newRune is a slot for one waiting rune, where 0 means none. It is emptied at the
    // very end, so the early returns below leave the rune in place for a later call.
    const uint32_t rune = UIGlobal::newRune;
    Ref<UIPopupManager> manager = LiveManager();
    if (rune == 0 || manager.Get() == nullptr)
        return;
    RaiseBoxPanel(manager.Get(), kPopupAbove);
    Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(u"UIPrefabs/openRune"_managed).Get());
    if (!Object::op_Implicit(prefab) || !Object::op_Implicit(manager->boxPanel))
    {
        // The rune stays waiting for a scene that can show it.
        gamelogin::Debuger::LogError(u"UIPopupManager: no \"UIPrefabs/openRune\" or box panel for the new rune"_managed);
        return;
    }
    Ref<GameObject> popup = uikit::NGUITools::AddChild(manager->boxPanel, prefab);
    // Remembered so that GetNewHero can hold back while this popup is on screen.
    manager->newRune = popup;
    popup->SetActive(true);
    popup->AddComponent<UIDestroySelf>()->delayTime = kRunePopupSeconds;
    Ref<ConfigsData::TxtRuneSkill> row;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtRuneSkill>>> rows = ConfigsData::cfg_runeSkill;
    // A rune without a table row keeps the icon the prefab came with.
    if (Ref<uikit::UISprite> icon = popup->GetComponentInChildren<uikit::UISprite>(); Object::op_Implicit(icon))
        if (rows.Get() != nullptr && rows->TryGetValue(rune, &row) && row.Get() != nullptr)
            icon->set_spriteName(row->icon);
    // Added as a child of the popup, so it goes when the popup is destroyed. It comes after the
    // icon search, which therefore cannot pick up a sprite of the animation.
    if (Object::op_Implicit(manager->opneAnim) && Object::op_Implicit(popup))
        uikit::NGUITools::AddChild(popup, manager->opneAnim);
    UIGlobal::newRune = 0;
}

void UIPopupManager::GetNewHeroBody()
{
    const uint32_t hero = UIGlobal::newHero;
    // A rune goes before a hero: while one waits here, or its popup is still active in the test
    // below, the hero stays in newHero for a later call.
    if (hero == 0 || UIGlobal::newRune != 0)
        return;
    if (Ref<UIPopupManager> manager = LiveManager(); manager.Get() != nullptr && Object::op_Implicit(manager->newRune) && manager->newRune->get_activeSelf())
        return;
    ShowHero(hero, u""_managed, true);
    UIGlobal::newHero = 0;
}

// Hero id 0 means no hero and ends the call before anything is raised or recorded.
void UIPopupManager::ShowHeroBody(uint32_t heroId, StringRef desc, bool eff)
{
    if (heroId == 0)
        return;
    Ref<UIPopupManager> manager = LiveManager();
    if (manager.Get() != nullptr)
    {
        RaiseBoxPanel(manager.Get(), kPopupAbove);
        if (Ref<UIHeroCardBase> card = manager->heroCard; Object::op_Implicit(card))
        {
            // Hidden first, so a card already showing starts over.
            Ref<GameObject> shown = card->get_gameObject();
            if (shown->get_activeSelf())
                shown->SetActive(false);
            // Card and description are filled before activation, so the card appears with the new
            // hero already on it.
            card->Init(heroId);
            card->SetDesc(desc);
            shown->SetActive(true);
        }
        if (eff)
            PlayPopupEffect(manager.Get(), 5.0f);
        // The effect copy is made only when eff is true, but the light is set both ways: a plain
        // card switches off the light left on by the card before it.
        if (Object::op_Implicit(manager->go_light_hero))
            manager->go_light_hero->SetActive(eff);
    }
    // Recorded with or without a manager, unlike ShowItemInfo, which records only when none is
    // alive.
    RecordCall(CallText("UIPopupManager.ShowHero", {ArgText(heroId), ArgText(desc), ArgText(eff)}));
}

void UIPopupManager::ShowHeroMoreInfoBody(uint32_t heroId)
{
    if (heroId == 0)
        return;
    // Recorded first, so the request is noted even when there is no sheet to show.
    RecordCall(CallText("UIPopupManager.ShowHeroMoreInfo", {ArgText(heroId)}));
    Ref<UIPopupManager> manager = LiveManager();
    Ref<UIHeroMoreInformation> sheet = manager.Get() != nullptr ? Ref<UIHeroMoreInformation>(manager->heroMoreInfo.Get()) : nullptr;
    if (!Object::op_Implicit(sheet))
        return;
    // Three above the open screens puts the sheet's own panel over the manager's popup panel,
    // which sits at two.
    if (Ref<uikit::UIPanel> own = sheet->get_gameObject()->GetComponent<uikit::UIPanel>(); Object::op_Implicit(own))
        own->set_depth(UIGlobal::curDepth + 3);
    if (Ref<UISetPanelDepth> depth = sheet->setPnael; Object::op_Implicit(depth))
        depth->SetDepth();
    sheet->Init(heroId);
    // The sheet's fill may have run anything: look it up again.
    sheet = manager->heroMoreInfo;
    if (Object::op_Implicit(sheet) && Object::op_Implicit(sheet->ui_self))
        sheet->ui_self->SetActive(true);
}

void UIPopupManager::PlayerInfoBody(Ref<msg::LookUpInfo> info)
{
    Ref<UIPopupManager> manager = LiveManager();
    if (manager.Get() != nullptr)
        RaiseBoxPanel(manager.Get(), kPopupAbove);
    Ref<UIOtherPlayerInfo> profile = manager.Get() != nullptr ? Ref<UIOtherPlayerInfo>(manager->msg_playerInfo) : nullptr;
    if (!Object::op_Implicit(profile))
    {
        // Covers both a missing manager and a manager without a profile window; a null info is
        // written as "null".
        RecordCall(CallText("UIPopupManager.PlayerInfo", {info.Get() != nullptr ? ArgText(info->get_Id()) : std::string("null")}));
        return;
    }
    // Here activation comes before the fill, so handlers run by the activation do not see the new
    // player's data yet.
    profile->get_gameObject()->SetActive(true);
    // Its activation may have run anything: look it up again.
    profile = manager->msg_playerInfo;
    if (Object::op_Implicit(profile))
        profile->Init(info);
}

void UIPopupManager::ShowGetItemsBody(ListOf<msg::Item> msg)
{
    Ref<UIPopupManager> manager = LiveManager();
    if (manager.Get() == nullptr)
    {
        RecordCall(CallText("UIPopupManager.ShowGetItems", {ArgText(msg)}));
        return;
    }
    // Nothing gained means no raised panel, no effect and no list. The manager test comes first,
    // so without a manager even an empty list is recorded.
    if (msg.Get() == nullptr || msg->Count() < 1)
        return;
    RaiseBoxPanel(manager.Get(), kPopupAbove);
    // The effect does not depend on the list window: it plays even if that window is missing.
    PlayPopupEffect(manager.Get(), kGotItemsEffectSeconds);
    Ref<UIShowGetItems> list = manager->ui_showGetItems;
    if (!Object::op_Implicit(list))
        return;
    // Activated before the fill; Init then arms the timer that hides this same object again.
    list->get_gameObject()->SetActive(true);
    if (Object::op_Implicit(list))
        list->Init(msg);
}

void UIPopupManager::OnDestroy()
{
    // Clears the pointer only if it still names this object: a replaced manager destroyed late
    // must not unhook its successor.
    if (Ref<UIPopupManager> current = instance; current.Get() == this)
        instance = nullptr;
    SetNull();
}

// Drops this manager's references. The shared tip and confirm lists are left alone, so what is
// queued outlives the manager.
void UIPopupManager::SetNull()
{
    ui_itemMsg = nullptr;
    go_bubblingTis = nullptr;
    boxPanel = nullptr;
    panel = nullptr;
    msg_playerInfo = nullptr;
    confirmTips = nullptr;
    heroCard = nullptr;
    go_heroCardEff = nullptr;
    heroMoreInfo = nullptr;
    ui_showGetItems = nullptr;
    ui_itemGuide = nullptr;
    opneAnim = nullptr;
    newRune = nullptr;
    go_light_hero = nullptr;
}
}
