#include "Game/UI/Items/UIItem_mail.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::Object;

void UIItem_mail::InitBody()
{
    // A key test: a currency id is no miss to log.
    Ref<corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::ItemDateTxt>>> rows = gamedata::ConfigsData::cfg_ItemData;
    if (rows.Get() != nullptr && rows->ContainsKey(itemId))
    {
        UIItemBase::InitBody();
        return;
    }
    const char* frame = nullptr;
    const char* icon = "";
    switch (itemId)
    {
    case 1001: frame = "ui_fbjsjm_yb"; break; // silver
    case 1002: frame = "ui_bb_tbk_hui"; icon = "ui_zjm_jb"; break;
    case 1006: frame = "ui_fbjsjm_exp"; break;
    default: break;
    }
    // An id with no icon of its own draws none: the atlas has no blank sprite to draw.
    if (Object::op_Implicit(sp_icon))
    {
        sp_icon->set_spriteName(String::New(icon));
        sp_icon->set_enabled(*icon != '\0');
    }
    if (Object::op_Implicit(lb_num))
        lb_num->set_text(String::New(std::to_string(itemNum).c_str()));
    if (frame != nullptr && Object::op_Implicit(sp_color))
        sp_color->set_spriteName(String::New(frame));
}
}
