/*
 * Paints one equipment slot of the team member on the battle-team screen, or a placeholder picture
 * when nothing is worn there. Init finds the slot whose number equals stype, keeps it in eqSlot,
 * fills the widgets from it and ends with UpdateSign, which switches the sign object. OnClick
 * hands the kept slot to the subscribers of clickEven, so a click carries whatever the last Init
 * found.
 */
#include "Game/UI/Hero/UIHeroSlot.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
// The team member the battle-team screen shows; null without that screen.
Ref<msg::TeamData> ShownTeam()
{
    Ref<UITeamManager> screen = UITeamManager::instance;
    return screen.Get() != nullptr ? Ref<msg::TeamData>(screen->currentTeamData) : nullptr;
}

// Zero covers both a missing slot and a slot with nothing in it, so callers need one test for
// empty.
uint32_t EquippedId(Ref<msg::EqSlot> slot)
{
    Ref<msg::Equiptment> eq = slot.Get() != nullptr ? slot->get_Eq() : nullptr;
    return eq.Get() != nullptr ? eq->get_Id() : 0;
}

void SetSprite(Ref<uikit::UISprite> sprite, StringRef name)
{
    // The engine's own truth test is used rather than a plain null check, since a widget can be
    // destroyed while a reference to it remains.
    if (Object::op_Implicit(sprite))
        sprite->set_spriteName(name);
}
}

void UIHeroSlot::Init()
{
    // The first slot of this type; none keeps the slot as it was.
    Ref<msg::TeamData> team = ShownTeam();
    // Without a team the list is null, and the loop condition tests for that before it asks for
    // the count.
    ListOf<msg::EqSlot> slots = team.Get() != nullptr ? team->get_Eq() : ListOf<msg::EqSlot>();
    for (int32_t i = 0; slots.Get() != nullptr && i < slots->Count(); ++i)
        if (Ref<msg::EqSlot> slot = slots->Get(i); slot.Get() != nullptr && slot->get_Slot() == uint32_t(stype))
        {
            eqSlot = slot;
            break;
        }
    Ref<msg::EqSlot> shown = eqSlot;
    // A nonzero id proves that both the slot and its equipment exist, which is why the level is
    // read further down without another test.
    const uint32_t id = EquippedId(shown);
    Ref<uikit::UISprite> badge = sp_lv;
    if (id != 0)
    {
        Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(id);
        if (row.Get() != nullptr && Object::op_Implicit(eqIcon))
        {
            Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
            // When the search finds no atlas, the icon keeps the one it has and only its sprite
            // name changes.
            Ref<uikit::UIAtlas> atlas = Object::op_Implicit(atlases) ? UIMethod::SearchAtlas(atlases->itemAtlas, row->Icon) : nullptr;
            if (Object::op_Implicit(atlas))
                eqIcon->set_atlas(atlas);
            eqIcon->set_spriteName(row->Icon);
        }
        // A row the table lacks (GetItemData logs it) reads as the lowest quality.
        StringRef frame = UIMethod::SetItemColorIcon(row.Get() != nullptr ? row->Color : 0);
        SetSprite(eqColor, frame);
        if (Object::op_Implicit(badge))
            badge->get_gameObject()->SetActive(true);
        SetLabelText(lb_lv, corlib::Concat(shown->get_Eq()->get_Lv()));
        // The badge's sprite name is the frame's name plus "_t", so frame and badge always follow
        // the same quality.
        SetSprite(badge, corlib::Concat(frame, u"_t"_managed));
    }
    else
    {
        SetSprite(eqIcon, setEqIcon_Emty());
        SetLabelText(lb_lv, u""_managed);
        SetSprite(eqColor, u"ui_wpk_pt"_managed);
        if (Object::op_Implicit(badge))
            badge->get_gameObject()->SetActive(false);
    }
    UpdateSign();
}

// Improvable here means a refine line can be opened: the evolution check needs the bag's materials,
// which the client keeps nowhere yet.
void UIHeroSlot::UpdateSign()
{
    Ref<msg::EqSlot> shown = eqSlot;
    if (EquippedId(shown) == 0 || !Object::op_Implicit(go_sign))
        return;
    go_sign->SetActive(UIMethod::HasRefineOpen(shown));
}

// Gives the placeholder picture by slot type; a type outside the four gets an empty sprite name.
StringRef UIHeroSlot::setEqIcon_Emty()
{
    switch (stype)
    {
    case SlotSType::WEAPON:
        return u"ui_wpk_wq"_managed;
    case SlotSType::ARMOUR:
        return u"ui_wpk_kj"_managed;
    case SlotSType::NECKLACE:
        return u"ui_wpk_xl"_managed;
    case SlotSType::BOOT:
        return u"ui_wpk_xz"_managed;
    default:
        return u""_managed;
    }
}

void UIHeroSlot::OnClick()
{
    // The slot may be null here, so the type goes along to tell the handler which place was
    // clicked.
    if (Ref<ClickDelegate> handlers = clickEven; handlers.Get() != nullptr)
        handlers->Invoke(eqSlot, uint32_t(stype));
}

void UIHeroSlot::OnDestroy()
{
    eqSlot = nullptr;
    eqIcon = nullptr;
    eqColor = nullptr;
    lb_lv = nullptr;
    sp_lv = nullptr;
    go_sign = nullptr;
}
}
