/*
 * Fills one military rank panel from the honour table row of the given level; without a table or
 * row it logs an error and leaves the widgets as they were.
 */
#include "Game/UI/Main/UIMilitaryMsg.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

void UIMilitaryMsg::Init(uint32_t lv)
{
    auto rows = ConfigsData::cfg_honorLv.Get();
    Ref<ConfigsData::TxtHonorLv> row;
    if (rows.Get() == nullptr || !rows->TryGetValue(lv, &row) || row.Get() == nullptr)
    {
        gamelogin::Debuger::LogError(String::New(("UIMilitaryMsg: no honour row for rank level " + std::to_string(lv)).c_str()));
        return;
    }
    if (Object::op_Implicit(sp_icon))
        sp_icon->set_spriteName(UIMethod::HonorLvIcon(row->lv));
    // The numbers come from the row, not from the argument: a row with lv 3 and needHonor 500
    // gives "3级军衔" here and "荣誉达到500获得" below.
    SetLabelText(lb_lv, String::New((std::to_string(row->lv) + "级军衔").c_str()));
    SetLabelText(lb_name, row->title.Get() != nullptr ? row->title : StringRef(String::New("")));
    SetLabelText(lb_needHonor, String::New(("荣誉达到" + std::to_string(row->needHonor) + "获得").c_str()));
}

void UIMilitaryMsg::OnDestroy()
{
    sp_icon = nullptr;
    lb_lv = nullptr;
    lb_name = nullptr;
    lb_needHonor = nullptr;
}
}
