/*
 * Runs the team screen: it holds the current slot and hero, refreshes the views that depend on
 * them and leads from its buttons to other hero screens. Slot toggles raise UITeamHeroMsg's change
 * event, which StartBody connects to onChange; that stores the selection, then updates signs,
 * card, name and equipment. Init redraws the slots on entry, while UpdateCurTeamDate looks the
 * current slot up again in UIGlobal's team before it repeats onChange. currentHero can be null
 * before a selection, so the level-up, awakening and advance buttons go through ActedOnHero.
 */
#include "Game/UI/Team/UITeamManager.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Main/OpenLevels.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UIReplaceHero.tav.h"
#include "Game/UI/Team/UITeamFormat.tav.h"
#include "Game/UI/Team/UITeamHeroAnimation.tav.h"
#include "Game/UI/Team/UITeamHeroMsg.tav.h"
#include "Game/UI/Team/UITeamInfo.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <cstdint>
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
constexpr float kTeamEnterDelay = 0.002f;
// Length of the count in Amina_fignt, which iTween takes as seconds.
constexpr float kTeamPowerCountSeconds = 2.0f;
// Key of the OpenLevelRow entry whose level OnInlay demands.
constexpr uint32_t kAwakeningFeature = 3;

std::string TeamPowerText(int64_t value)
{
    return "总战力 " + std::to_string(value);
}

// Gives null when no team is held, so callers test the list before they count it.
ListOf<msg::TeamData> TeamMembers()
{
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    return team.Get() != nullptr ? team->get_Team() : nullptr;
}

// The hero the hero buttons act on: the shown one, or on a screen just opened, where no slot has
// been chosen yet, the selected slot's (the level-up, awakening and advance buttons opened nothing).
Ref<msg::Hero> ActedOnHero(const UITeamManager& team)
{
    if (team.currentHero.Get() != nullptr)
        return team.currentHero;
    // A null result makes the button handlers return without opening a screen.
    Ref<msg::TeamData> selected = team.currentTeamData;
    return selected.Get() != nullptr ? HeroOfRecord(StoredHeroRecord(selected->get_HeroId())) : nullptr;
}

void TeamUpdateEquipment()
{
    if (Ref<UIEquiptment> equipment = UIEquiptment::instance; equipment.Get() != nullptr)
        equipment->UpdateEqSlot();
}
}

void UITeamManager::Awake()
{
    // UITeamInfo's Start and UITeamHeroMsg's OnClick reach the screen through instance, so it is
    // set this early.
    instance = this;
    // The first member becomes the current slot, but currentHero is left alone; ActedOnHero covers
    // that state.
    if (ListOf<msg::TeamData> members = TeamMembers(); members.Get() != nullptr && members->Count() > 0)
        currentTeamData = members->Get(0);
    RegisterHeroScreen(this);
}

void UITeamManager::StartBody()
{
    UIBase::StartBody();
    WireHeroScreenButton(bt_lvUp, EventDelegate::Callback::New<&UITeamManager::OnLvUp>(this));
    WireHeroScreenButton(bt_awake, EventDelegate::Callback::New<&UITeamManager::OnInlay>(this));
    WireHeroScreenButton(bt_advanced, EventDelegate::Callback::New<&UITeamManager::OnAdvanced>(this));
    WireHeroScreenButton(bt_replace, EventDelegate::Callback::New<&UITeamManager::OnReplace>(this));
    WireHeroScreenButton(bt_rune, EventDelegate::Callback::New<&UITeamManager::OnRune>(this));
    WireHeroScreenButton(bt_format, EventDelegate::Callback::New<&UITeamManager::OnFormat>(this));
    using Select = void (UITeamManager::*)(Ref<msg::TeamData>, Ref<msg::Hero>);
    for (int32_t i = 0; heroList.Get() != nullptr && i < heroList->Count(); ++i)
    {
        Ref<UITeamHeroMsg> slot = heroList->Get(i);
        if (!Object::op_Implicit(slot))
            continue;
        // onChange has two overloads, so the cast to Select picks the one whose parameters fit the
        // delegate.
        slot->add_onChangeEvent(UITeamHeroMsg::changeDelegate::New<static_cast<Select>(&UITeamManager::onChange)>(this));
        // onChange pairs heroTs with heroList by index, so the tweens go in in slot order.
        heroTs->Add(slot->GetComponent<uikit::TweenScale>());
    }
}

void UITeamManager::OnEnterBody()
{
    Init();
}

void UITeamManager::OnExitBody()
{
    // The tabs are switched off and then the first one on, so the next visit starts on the first
    // tab.
    for (int32_t i = 0; toggleList.Get() != nullptr && i < toggleList->Count(); ++i)
        if (Ref<uikit::UIToggle> tab = toggleList->Get(i); Object::op_Implicit(tab))
            tab->set_value(false);
    if (toggleList.Get() != nullptr && toggleList->Count() > 0)
        if (Ref<uikit::UIToggle> first = toggleList->Get(0); Object::op_Implicit(first))
            first->set_value(true);
    // The hero slots are deselected too. recSlot is not reset here, so choosing the same slot on
    // the next visit plays no card transition.
    for (int32_t i = 0; heroList.Get() != nullptr && i < heroList->Count(); ++i)
        if (Ref<UITeamHeroMsg> slot = heroList->Get(i); Object::op_Implicit(slot) && Object::op_Implicit(slot->toggle))
            slot->toggle->set_value(false);
    Ref<corlib::List<UI>> open = UIGlobal::openUI;
    // The main screen's team sign is refreshed only while that screen is in the open list.
    if (open.Get() != nullptr && open->Contains(UI::MAIN))
        if (Ref<UIMainMessage> hud = UIMainMessage::instance; Object::op_Implicit(hud))
            hud->SetTeamSign();
}

void UITeamManager::Init()
{
    RecordCall("UITeamManager.Init");
    SetLabelText(lb_fightCapability, TeamPowerText(UIMethod::AllFightCapability()));
    // This reference is tested between slots and after the loop, so the work stops if the screen
    // is destroyed during a slot's Init.
    Ref<UITeamManager> self = this;
    for (int32_t i = 0; heroList.Get() != nullptr && i < heroList->Count() && Object::op_Implicit(self); ++i)
        if (Ref<UITeamHeroMsg> slot = heroList->Get(i); Object::op_Implicit(slot))
            slot->Init();
    if (!Object::op_Implicit(self))
        return;
    UpdateJewelInlaySign();
    UpdataHeroAdvancedSign();
    TeamUpdateEquipment();
}

void UITeamManager::onChange()
{
    // Repeats the refresh for the stored selection, for callers that bring no new data.
    onChange(currentTeamData, currentHero);
}

void UITeamManager::onChange(Ref<msg::TeamData> teamData, Ref<msg::Hero> hero)
{
    // The fields are stored first because UpdataHeroAdvancedSign and SetIcon read them, not the
    // parameters.
    currentHero = hero;
    currentTeamData = teamData;
    UpdateJewelInlaySign();
    UpdataHeroAdvancedSign();
    bool changed = false;
    bool direction = true;
    for (int32_t i = 0; heroList.Get() != nullptr && i < heroList->Count(); ++i)
    {
        Ref<UITeamHeroMsg> slot = heroList->Get(i);
        Ref<uikit::TweenScale> pulse = heroTs.Get() != nullptr && i < heroTs->Count() ? heroTs->Get(i) : nullptr;
        // The toggle must be enabled as well as on. UITeamHeroMsg's SetState disables it for a
        // locked or empty slot, which therefore does not count as selected.
        const bool selected = Object::op_Implicit(slot) && Object::op_Implicit(slot->toggle) && slot->toggle->get_value() &&
                              slot->toggle->get_enabled();
        if (selected && recSlot != slot->slot)
        {
            // Going from slot 3 to slot 1 gives true, and Play sends the old card to posLeft; from
            // 1 to 3 gives false and the sides swap. The comparison needs the old recSlot, so that
            // is updated last. Choosing the same slot again leaves changed false and the card
            // still.
            direction = recSlot >= slot->slot;
            changed = true;
            recSlot = slot->slot;
        }
        // Slots that are not selected play backwards, so the one just left returns to its starting
        // scale.
        if (Object::op_Implicit(pulse))
            selected ? pulse->PlayForward() : pulse->PlayReverse();
    }
    // The copy is taken before SetIcon changes the picture, or the outgoing card would already
    // show the new hero. Play follows once card and name are updated.
    if (changed && Object::op_Implicit(anim))
        anim->CreatHeroCard();
    SetIcon();
    Ref<msg::Hero> shown = currentHero;
    if (shown.Get() != nullptr && Object::op_Implicit(lb_name))
    {
        Ref<ConfigsData::Hero> row = HeroRowOrLog(shown->get_ActorId());
        // The [-] closes the colour code placed before the name. A missing row leaves the name
        // empty.
        SetLabelText(lb_name, Utf8Of(UIMethod::SetHeroNameColor(shown->get_ActorId())) + (row.Get() != nullptr ? Utf8Of(row->name) : "") + "[-]");
    }
    TeamUpdateEquipment();
    if (changed && Object::op_Implicit(anim))
        anim->Play(direction);
}

void UITeamManager::SetIcon()
{
    Ref<msg::Hero> shown = currentHero;
    Ref<ConfigsData::Hero> row = shown.Get() != nullptr ? HeroRowOrLog(shown->get_ActorId()) : nullptr;
    // A row is found only through a hero, so shown needs no further null test below. Without a row
    // the previous icon, stars and card stay.
    if (row.Get() == nullptr)
        return;
    if (Object::op_Implicit(sp_stypeIcon))
        sp_stypeIcon->set_spriteName(UIMethod::SetHeroStype(row->stype));
    // Stars repeat in groups of three: qualities 4, 5 and 6 give 1, 2 and 3. A remainder of 0
    // stands for three stars, so quality 0 gives three as well.
    const int32_t stars = row->quality % 3 == 0 ? 3 : int32_t(row->quality % 3);
    for (int32_t i = 0; go_stars.Get() != nullptr && i < go_stars->Count(); ++i)
        ShowPart(go_stars->Get(i), i < stars);
    if (Object::op_Implicit(card))
    {
        if (Ref<gamedata::DownLoadManager> downloads = gamedata::DownLoadManager::instance; Object::op_Implicit(downloads))
            downloads->SetHeroCard(card, shown->get_ActorId());
        // The card's position comes from the hero's config row, so it has to be set again whenever
        // the hero changes.
        card->get_transform()->set_localPosition(row->pos);
    }
}

void UITeamManager::UpdateTeamHeroSign()
{
    // A lighter pass than Init: the slots work out their signs from the data and hero they already
    // hold.
    for (int32_t i = 0; heroList.Get() != nullptr && i < heroList->Count(); ++i)
        if (Ref<UITeamHeroMsg> slot = heroList->Get(i); Object::op_Implicit(slot))
            slot->SetSign();
}

void UITeamManager::UpdateJewelInlaySign()
{
    // The jewel sign's test belongs to the red-dot service, which has none yet: the sign stays off.
    ShowPart(go_awkeSign, false);
}

void UITeamManager::UpdataHeroAdvancedSign()
{
    Ref<msg::Hero> shown = currentHero;
    ShowPart(go_advancedSign, shown.Get() != nullptr && UIMethod::Icon_HeroAdvanced(shown));
}

void UITeamManager::UpdataHeroEqSign()
{
}

void UITeamManager::UpdataHeroBattleSign()
{
}

void UITeamManager::UpdateCurTeamDate()
{
    RecordCall("UITeamManager.UpdateCurTeamDate");
    Ref<msg::TeamData> current = currentTeamData;
    ListOf<msg::TeamData> members = TeamMembers();
    if (current.Get() == nullptr || members.Get() == nullptr)
        return;
    // Matching goes by slot number, not by object, so an entry that was replaced in the team list
    // is found again and the stored reference moves to the new object.
    const uint32_t number = current->get_Slot();
    for (int32_t i = 0; i < members->Count(); ++i)
        if (Ref<msg::TeamData> member = members->Get(i); member.Get() != nullptr && member->get_Slot() == number)
        {
            currentTeamData = member;
            currentHero = HeroOfRecord(StoredHeroRecord(member->get_HeroId()));
            break;
        }
    // A negative slot is ruled out before the cast, so -1 cannot match 4294967295. A toggle that
    // is already on raises no change event, so the direct onChange call below is still needed.
    for (int32_t i = 0; heroList.Get() != nullptr && i < heroList->Count(); ++i)
        if (Ref<UITeamHeroMsg> slot = heroList->Get(i);
            Object::op_Implicit(slot) && slot->slot >= 0 && uint32_t(slot->slot) == number && Object::op_Implicit(slot->toggle))
            slot->toggle->set_value(true);
    Ref<UITeamManager> self = this;
    onChange(currentTeamData, currentHero);
    // The info panel reads currentHero from this screen, so it is refreshed after onChange and
    // only if the screen still exists.
    if (Ref<UITeamInfo> info = UITeamInfo::instance; Object::op_Implicit(self) && Object::op_Implicit(info))
        info->Init();
}

void UITeamManager::UpdateCurHero()
{
    Ref<msg::Hero> shown = currentHero;
    // The Cid finds the stored hero again. If the cache lacks it, the present reference stays, so
    // a failed lookup does not lose the shown hero.
    if (shown.Get() != nullptr)
        if (Ref<msg::Hero> cached = HeroOfRecord(StoredHeroRecord(shown->get_Cid())); cached.Get() != nullptr)
            currentHero = cached;
}

// Counts the power label from one total to the other and starts tw_fight alongside. iTween finds
// OnUpdateTween and OnComplete by the strings given here, so renaming either method means changing
// its string too.
void UITeamManager::Amina_fignt(int32_t from, int32_t to)
{
    RecordCall(CallText("UITeamManager.Amina_fignt", {ArgText(from), ArgText(to)}));
    // A screen already destroyed has no object to count on.
    if (Object::op_Implicit(this))
        tweenkit::iTween::ValueTo(get_gameObject(), tweenkit::iTween::HashOf("from", from, "to", to, "time", kTeamPowerCountSeconds,
                                                                             "onupdate", "OnUpdateTween", "oncomplete", "OnComplete"));
    if (Object::op_Implicit(tw_fight))
        tw_fight->PlayForward();
    // The refresh goes through instance rather than this object, so it reaches the live screen
    // even when this one is already gone.
    if (Ref<UITeamManager> shown = instance; Object::op_Implicit(shown))
        shown->UpdateCurTeamDate();
}

void UITeamManager::OnUpdateTween(int32_t value)
{
    SetLabelText(lb_fightCapability, TeamPowerText(value));
}

void UITeamManager::OnComplete()
{
    // The tween is stopped before the scale goes back to 1, or its next step could overwrite that
    // scale.
    if (Object::op_Implicit(tw_fight))
        tw_fight->set_enabled(false);
    if (Object::op_Implicit(lb_fightCapability))
        lb_fightCapability->get_transform()->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
    // The final text is computed afresh, so it can differ from the value the count ended on.
    SetLabelText(lb_fightCapability, TeamPowerText(UIMethod::AllFightCapability()));
}

void UITeamManager::OnLvUp()
{
    Ref<msg::Hero> shown = ActedOnHero(*this);
    // The hero is looked up again by Cid, so the level test below uses the cache's level rather
    // than that of the reference the screen holds.
    Ref<msg::Hero> cached = shown.Get() != nullptr ? HeroOfRecord(StoredHeroRecord(shown->get_Cid())) : nullptr;
    if (cached.Get() == nullptr)
        return;
    // Reaching the maximum is enough: with a maximum of 60, level 60 gets the tip and 59 goes on.
    if (cached->get_Lv() >= UIConstValue::get_MaxLv())
    {
        HeroScreenTip("此英雄已满级了");
        return;
    }
    StartCoroutine(UIQuickEnter::EnterHeroLvUp(cached->get_Cid(), kTeamEnterDelay));
}

void UITeamManager::OnInlay()
{
    Ref<msg::Hero> shown = ActedOnHero(*this);
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<ConfigsData::TxtOpenLv> gate = OpenLevelRow(kAwakeningFeature, "UITeamManager");
    if (shown.Get() == nullptr || player.Get() == nullptr || gate.Get() == nullptr)
        return;
    // The player's level counts here, not the hero's. With gate->lv at 30, a player at 29 gets the
    // tip 觉醒功能30级开放 and one at 30 goes in.
    if (player->get_Lv() < gate->lv)
    {
        HeroScreenTip(("觉醒功能" + std::to_string(gate->lv) + "级开放").c_str());
        return;
    }
    StartCoroutine(UIQuickEnter::EnterInlay(shown->get_Cid(), kTeamEnterDelay));
}

void UITeamManager::OnAdvanced()
{
    // This screen is entered by a plain call, without the coroutine and delay that the level-up
    // and awakening buttons use.
    if (Ref<msg::Hero> shown = ActedOnHero(*this); shown.Get() != nullptr)
        UIQuickEnter::EnterHeroAdvanced(shown->get_Cid());
}

void UITeamManager::OnReplace()
{
    Ref<UIReplaceHero> replace = UIReplaceHero::instance;
    // This just switches the panel on; isReplace and recTeamData, which UITeamHeroMsg's OnClick
    // sets, are left as they are.
    if (replace.Get() != nullptr && Object::op_Implicit(replace->ui_self))
        replace->ui_self->SetActive(true);
}

void UITeamManager::OnRune()
{
    // No hero is passed, so this button works without a selection.
    StartCoroutine(UIQuickEnter::EnterRune(kTeamEnterDelay));
}

void UITeamManager::OnFormat()
{
    if (Ref<UITeamFormat> shown = format; Object::op_Implicit(shown))
        shown->OnEnter();
}

void UITeamManager::SetNull()
{
    // Drops view references; currentHero, currentTeamData and the lists are not touched.
    sp_stypeIcon = nullptr;
    card = nullptr;
    lb_name = nullptr;
    lb_fightCapability = nullptr;
    tw_fight = nullptr;
    format = nullptr;
    bt_replace = nullptr;
    bt_lvUp = nullptr;
    bt_advanced = nullptr;
    bt_awake = nullptr;
    bt_format = nullptr;
    bt_rune = nullptr;
    go_lvUpSign = nullptr;
    go_advancedSign = nullptr;
    go_awkeSign = nullptr;
    anim = nullptr;
}

void UITeamManager::OnDestroy()
{
    UnregisterHeroScreen(this);
    // The instance is cleared only if it still points here, so a newer screen that has already
    // registered itself keeps it.
    if (Ref<UITeamManager> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}
}
