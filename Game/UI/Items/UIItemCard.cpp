/*
 * Shows an item on a card that turns over. PlayTurn fills the card, starts the rotation and
 * schedules OnTurn, which switches the item's object on while the card turns. Init does the
 * filling and can be used without the turn. The card hands the id and count to its inner item
 * widget, then writes its own texts over what that widget showed.
 */
#include "Game/UI/Items/UIItemCard.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::Object;

void UIItemCard::Start()
{
    // Missing parts are gathered into one message: without item and tw it ends in " has no item
    // tw". The card goes on working without them, as each use tests its part.
    std::string missing;
    for (const auto& [set, name] : {std::pair{Object::op_Implicit(item), " item"}, std::pair{Object::op_Implicit(tw), " tw"},
                                    std::pair{Object::op_Implicit(sp_itemColor), " sp_itemColor"}})
        if (!set)
            missing += name;
    if (!missing.empty())
        gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat(
            {u"Item card "_managed, get_gameObject()->get_name().Get(), String::New((" has no" + missing).c_str())}));
}

void UIItemCard::PlayTurn(uint32_t itemId, uint32_t itemNum, uint32_t color)
{
    Init(itemId, itemNum, color);
    // The item's fill may run handlers that destroy the card.
    if (!Object::op_Implicit(this))
        return;
    if (Object::op_Implicit(tw))
        tw->PlayForward();
    // OnTurn is found by its name after a quarter of a second, so renaming the method means
    // changing this string too.
    Invoke(u"OnTurn"_managed, 0.25f);
}

void UIItemCard::Init(uint32_t itemId, uint32_t itemNum, uint32_t color)
{
    Ref<UIItemBase> shown = item;
    if (Object::op_Implicit(shown))
    {
        shown->itemId = itemId;
        shown->itemNum = itemNum;
        shown->Init();
        // Both are tested again because the fill may have destroyed either one, and the code below
        // uses both.
        if (!Object::op_Implicit(this) || !Object::op_Implicit(shown))
            return;
        // This has to follow the item's fill, which writes the bare number into the same label. A
        // count of zero, blank there, is written here after the "×".
        if (Ref<uikit::UILabel> count = shown->lb_num; Object::op_Implicit(count))
            count->set_text(tavrec::vm::corlib::Concat({u"×"_managed, UIMethod::SetNum(itemNum).Get()}));
        // A key test: the item's own fill has logged a miss already.
        Ref<corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::ItemDateTxt>>> rows = gamedata::ConfigsData::cfg_ItemData;
        Ref<gamedata::ConfigsData::ItemDateTxt> row;
        // The name is written again in the caller's colour, which may differ from the row's own.
        // An unknown id leaves the label as the fill left it.
        if (Ref<uikit::UILabel> name = shown->lb_name; Object::op_Implicit(name) && rows.Get() != nullptr && rows->TryGetValue(itemId, &row))
            name->set_text(tavrec::vm::corlib::Concat({UIMethod::ItemStringColor(color).Get(), row->Name.Get()}));
    }
    if (Object::op_Implicit(sp_itemColor))
        sp_itemColor->set_spriteName(UIMethod::SetItemColorIcon(color));
}

void UIItemCard::OnTurn()
{
    if (Object::op_Implicit(item))
        item->get_gameObject()->SetActive(true);
}

void UIItemCard::SetIcon()
{
    if (Object::op_Implicit(go_icon))
        go_icon->SetActive(true);
}

void UIItemCard::OnClick()
{
    if (Ref<ClickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(this);
}
}
