/*
 * Paints one item cell with number, quality frame and icon, or blanks it when there is no item.
 * The item field has to be set before Init, and OnClick passes that same item on together with the
 * cell's game object.
 */
#include "Game/UI/Hero/UILvUPMsg.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

void UILvUPMsg::Start()
{
}

void UILvUPMsg::Update()
{
}

void UILvUPMsg::Init()
{
    Ref<msg::Item> shown = item;
    if (shown.Get() == nullptr)
    {
        BeEmpty();
        return;
    }
    // The number is written before the table lookup, so it is shown even for an item id without a
    // row.
    SetLabelText(lb_num, std::to_string(shown->get_Num()));
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(shown->get_ItemId());
    if (row.Get() == nullptr)
        return;
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetItemColorIcon(row->Color));
    if (!Object::op_Implicit(sp_icon))
        return;
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    Ref<uikit::UIAtlas> other = Object::op_Implicit(atlases) ? Ref<uikit::UIAtlas>(atlases->item_other.Get()) : Ref<uikit::UIAtlas>();
    sp_icon->set_atlas(other);
    // An icon name that this atlas doesn't hold is replaced by a fixed picture.
    sp_icon->set_spriteName(UIMethod::SearchAtlas(other, row->Icon) ? StringRef(row->Icon.Get()) : u"item_111001"_managed);
}

// The cell itself stays active; only the number, frame and icon are reset.
void UILvUPMsg::BeEmpty()
{
    SetLabelText(lb_num, std::string());
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(u"ui_bb_tbk_hui"_managed);
    if (Object::op_Implicit(sp_icon))
        sp_icon->set_spriteName(u""_managed);
}

void UILvUPMsg::OnClick()
{
    // An empty cell can be clicked too, so handlers have to expect a null item.
    if (Ref<DelegateClick> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(item, get_gameObject());
}

void UILvUPMsg::OnDestroy()
{
    lb_num = nullptr;
    sp_icon = nullptr;
    sp_color = nullptr;
    item = nullptr;
}
}
