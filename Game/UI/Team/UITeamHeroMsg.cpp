/*
 * Draws one hero slot of the team screen and reports its selection. Init first finds the slot's
 * TeamData and hero, then derives lock state, quality frame, icon and signs from them. A toggle
 * change travels through onChange to the handlers in onChangeEvent, with the slot's data and hero
 * as arguments. A click on an open, empty slot takes another path: it makes that slot current in
 * UITeamManager and opens UIReplaceHero.
 */
#include "Game/UI/Team/UITeamHeroMsg.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Team/UIReplaceHero.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{

// Any equipped item of the slot can be improved now.
bool TeamSlotEquipmentSign(Ref<msg::TeamData> data)
{
    ListOf<msg::EqSlot> slots = data.Get() != nullptr ? data->get_Eq() : nullptr;
    for (int32_t i = 0; slots.Get() != nullptr && i < slots->Count(); ++i)
    {
        Ref<msg::EqSlot> slot = slots->Get(i);
        Ref<msg::Equiptment> worn = slot.Get() != nullptr ? slot->get_Eq() : nullptr;
        // An id of 0 counts as nothing worn, so HasRefineOpen is asked just for a real item. The
        // first match ends the search.
        if (worn.Get() != nullptr && worn->get_Id() != 0 && UIMethod::HasRefineOpen(slot))
            return true;
    }
    return false;
}
}

void UITeamHeroMsg::Start()
{
    if (Object::op_Implicit(toggle))
        uikit::EventDelegate::Add(toggle->onChange, uikit::EventDelegate::Callback::New<&UITeamHeroMsg::onChange>(this));
}

void UITeamHeroMsg::Init()
{
    // This comes first because the steps below read teamData and hero; on a refresh those would
    // otherwise still hold the previous values.
    GetHero();
    SetState();
    Ref<msg::Hero> shown = hero;
    if (shown.Get() != nullptr && shown->get_Quality() != 0 && Object::op_Implicit(sp_quality))
    {
        Ref<ConfigsData::Hero> row = HeroRowOrLog(shown->get_ActorId());
        // A missing config row falls back to colour 0 instead of leaving the old frame in place.
        sp_quality->set_spriteName(UIMethod::SetHeroColorIcon(row.Get() != nullptr ? row->color : 0));
    }
    SetHeroIcon();
    SetSign();
    uikit::NGUITools::MarkParentAsChanged(get_gameObject());
}

void UITeamHeroMsg::GetHero()
{
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    ListOf<msg::TeamData> members = team.Get() != nullptr ? team->get_Team() : nullptr;
    // Both slot numbers are widened to 64 bits, so a slot of -1 cannot match an unsigned
    // 4294967295. With no match teamData keeps its earlier value.
    for (int32_t i = 0; members.Get() != nullptr && i < members->Count(); ++i)
        if (Ref<msg::TeamData> member = members->Get(i); member.Get() != nullptr && int64_t(member->get_Slot()) == int64_t(slot))
        {
            teamData = member;
            break;
        }
    Ref<msg::TeamData> data = teamData;
    if (data.Get() == nullptr)
        return;
    // A hero the cache lacks keeps the slot's previous hero.
    if (Ref<HeroProperty> record = StoredHeroRecord(data->get_HeroId()); record.Get() != nullptr)
        hero = record->hero;
    else if (data->get_HeroId() != 0)
        LogMissingRowOnce("the hero cache", data->get_HeroId());
}

void UITeamHeroMsg::SetState()
{
    Ref<msg::TeamData> data = teamData;
    // Lock value 1 means open, and a slot without TeamData counts as locked. Since filled requires
    // open, the leader test below reads data only when it is present.
    const bool open = data.Get() != nullptr && data->get_Lock() == 1;
    const bool filled = open && data->get_HeroId() != 0;
    if (Object::op_Implicit(toggle))
        toggle->set_enabled(filled);
    ShowPart(go_lock, !open);
    if (Object::op_Implicit(sp_icon))
        sp_icon->get_gameObject()->SetActive(filled);
    ShowPart(go_catainIcon, filled && data->get_Leader() == 1);
    if (!open && Object::op_Implicit(lb_openLv))
    {
        Ref<ConfigsData::TxtTeamSlotLv> row;
        Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtTeamSlotLv>>> rows = ConfigsData::cfg_teamSlotLv;
        // The test for a negative slot comes before the cast, which would turn -1 into the key
        // 4294967295. For slot 3 and a row with lv 20 the label reads 20级.
        if (rows.Get() != nullptr && slot >= 0 && rows->TryGetValue(uint32_t(slot), &row) && row.Get() != nullptr)
            SetLabelText(lb_openLv, std::to_string(row->lv) + "级");
        else
        {
            LogMissingRowOnce("TeamSlotOpenLv", slot);
            SetLabelText(lb_openLv, std::string());
        }
    }
}

void UITeamHeroMsg::SetHeroIcon()
{
    Ref<msg::TeamData> data = teamData;
    if (data.Get() == nullptr || data->get_HeroId() == 0 || !Object::op_Implicit(sp_icon))
        return;
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->heroAtlas.Get()) : Ref<uikit::UIAtlas>();
    // The atlas goes in before the name, because the sprite looks its name up in the atlas.
    sp_icon->set_atlas(atlas);
    Ref<msg::Hero> shown = hero;
    Ref<ConfigsData::Hero> row = shown.Get() != nullptr ? HeroRowOrLog(shown->get_ActorId()) : nullptr;
    // A name the atlas lacks would draw no icon, so a fixed sprite name takes its place; a missing
    // hero, row or icon ends the same way.
    const bool held = row.Get() != nullptr && row->icon.Get() != nullptr && UIMethod::SearchAtlas(atlas, row->icon);
    sp_icon->set_spriteName(held ? StringRef(row->icon.Get()) : u"item_hero_nvjing_09"_managed);
}

void UITeamHeroMsg::SetSign()
{
    Ref<msg::TeamData> data = teamData;
    if (data.Get() != nullptr && data->get_HeroId() != 0)
    {
        ShowPart(go_addHero, false);
        ShowPart(go_sign, UIMethod::Icon_HeroAdvanced(hero) || TeamSlotEquipmentSign(data));
        return;
    }
    // For an empty slot one test drives both the add marker and the sign, so they appear together
    // or not at all.
    const bool free = UIMethod::HasHeroBattle(data);
    ShowPart(go_addHero, free);
    ShowPart(go_sign, free);
}

void UITeamHeroMsg::SetAddSign()
{
}

void UITeamHeroMsg::OnClick()
{
    Ref<msg::TeamData> data = teamData;
    // A filled slot is chosen through its toggle instead, and a locked one does not react.
    if (data.Get() == nullptr || data->get_HeroId() != 0 || data->get_Lock() != 1)
        return;
    Ref<UIReplaceHero> replace = UIReplaceHero::instance;
    Ref<UITeamManager> team = UITeamManager::instance;
    if (!Object::op_Implicit(replace) || team.Get() == nullptr)
    {
        LogLine("UITeamHeroMsg: no replacement panel for slot " + std::to_string(slot));
        return;
    }
    if (Object::op_Implicit(replace->ui_self))
        replace->ui_self->SetActive(true);
    replace->isReplace = false;
    // The former current slot is saved before the next line overwrites it; in the other order both
    // fields would name the clicked slot.
    replace->recTeamData = team->currentTeamData;
    team->currentTeamData = data;
    replace->OnEnter();
}

void UITeamHeroMsg::onChange()
{
    // Handlers are not told whether the toggle went on or off; UITeamManager reads the toggles
    // itself to find the selected slot.
    if (Ref<changeDelegate> handlers = onChangeEvent; handlers.Get() != nullptr)
        handlers->Invoke(teamData, hero);
}

void UITeamHeroMsg::SetNull()
{
    sp_icon = nullptr;
    sp_quality = nullptr;
    go_catainIcon = nullptr;
    go_addHero = nullptr;
    go_lock = nullptr;
    lb_openLv = nullptr;
    toggle = nullptr;
    go_sign = nullptr;
}

void UITeamHeroMsg::OnDestroy()
{
    SetNull();
    hero = nullptr;
    teamData = nullptr;
}
}
