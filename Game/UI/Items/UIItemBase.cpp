/*
 * Fills an item widget from the item table's row for itemId, and opens the item's information on a
 * click. The prefab parts are optional, so one fill serves layouts that have only some of them.
 * Whoever shows an item sets itemId, itemNum and itemLv before the fill, which only reads them.
 */
#include "Game/UI/Items/UIItemBase.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

void UIItemBase::InitBody()
{
    // One lookup: a miss is logged once however many parts need the row.
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(itemId);
    if (Ref<uikit::UISprite> icon = sp_icon; Object::op_Implicit(icon))
    {
        // With an icon or a frame in the layout, an unknown id ends the fill before the count is
        // written. A layout with neither still gets its count, since that needs no row.
        if (row.Get() == nullptr)
            return;
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        UIMethod::SetSpriteFromAtlases(icon, Object::op_Implicit(atlases) ? atlases->itemAtlas : nullptr, row->Icon);
        if (Ref<ovrinengine::GameObject> debris = go_debris; Object::op_Implicit(debris))
            debris->SetActive(row->hasDebrisIcon == 1);
    }
    if (Ref<uikit::UISprite> frame = sp_color; Object::op_Implicit(frame))
    {
        if (row.Get() == nullptr)
            return;
        frame->set_spriteName(UIMethod::SetItemColorIcon(row->Color));
    }
    // A count of zero shows as blank text, not as "0".
    if (Ref<uikit::UILabel> count = lb_num; Object::op_Implicit(count))
        count->set_text(itemNum != 0 ? UIMethod::SetNum(itemNum) : StringRef(u""_managed));
    if (row.Get() == nullptr)
        return;
    if (Ref<uikit::UILabel> name = lb_name; Object::op_Implicit(name))
        name->set_text(tavrec::vm::corlib::Concat({UIMethod::ItemStringColor(row->Color).Get(), row->Name.Get()}));
    if (Ref<uikit::UILabel> quality = lb_quality; Object::op_Implicit(quality))
        quality->set_text(String::New(("品质: " + std::to_string(row->Quality)).c_str()));
    if (Ref<uikit::UISprite> badge = sp_lv; Object::op_Implicit(badge))
    {
        // Only Type 1 rows carry the level badge. For other types its object is switched off,
        // which matters when one widget is filled again with a different item.
        const bool equipment = row->Type == 1;
        badge->get_gameObject()->SetActive(equipment);
        if (!equipment)
            return;
        // The badge takes the frame's colour: the frame shown now, "_t" after it.
        StringRef frameName = Object::op_Implicit(sp_color) ? sp_color->get_spriteName() : UIMethod::SetItemColorIcon(row->Color);
        // The frame was written further up, so its sprite name is already this item's; without a
        // frame the name is worked out from the row's colour. A frame "x" gives the badge "x_t".
        badge->set_spriteName(tavrec::vm::corlib::Concat({frameName.Get(), u"_t"_managed}));
        if (Ref<uikit::UILabel> level = lb_lv; Object::op_Implicit(level))
            level->set_text(String::New(std::to_string(itemLv).c_str()));
    }
}

void UIItemBase::OnClickBody()
{
    if (canClick)
        UIPopupManager::ShowItemInfo(itemId, itemNum);
}

void UIItemBase::OnDestroy()
{
    sp_icon = nullptr;
    sp_color = nullptr;
    lb_num = nullptr;
    lb_name = nullptr;
    lb_quality = nullptr;
    sp_lv = nullptr;
    lb_lv = nullptr;
    go_debris = nullptr;
}
}
