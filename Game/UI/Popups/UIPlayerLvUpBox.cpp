/*
 * Fills a level-up popup from the current player's data: pairs of labels show a value before and
 * after the level gained, and one label lists what the level table opens at the new level. Start
 * wires the exit button, Init does the whole fill and plays the sound, and OnExit clears the
 * shared UIGlobal::isLvUpNow flag. Init reads UIGlobal::playerdata on the spot, so that data must
 * already hold the new level when it runs.
 */
#include "Game/UI/Popups/UIPlayerLvUpBox.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

#include <algorithm>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// Skips a label that is missing or destroyed, so a prefab without one of them still gets the
// others filled.
void LvUpBoxSet(uikit::UILabel* label, const std::string& text)
{
    if (Object::op_Implicit(label))
        label->set_text(String::New(text.c_str()));
}
}

void UIPlayerLvUpBox::Start()
{
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIPlayerLvUpBox::OnExit>(this));
}

void UIPlayerLvUpBox::Init()
{
    // Hero levels up to 10 are open from the start; above, the limit follows the player's level.
    constexpr uint32_t kFirstHeroLvLimit = 10;
    constexpr int32_t kBoxAboveScreens = 10;
    constexpr uint32_t kPowerGained = 10;
    if (Object::op_Implicit(panel))
        panel->set_depth(UIGlobal::curDepth + kBoxAboveScreens);
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Without player data both values are 0, and the box reads lv0 to lv0 with power 0 to 0.
    const uint32_t lv = player.Get() != nullptr ? player->get_Lv() : 0;
    const uint32_t power = player.Get() != nullptr ? player->get_Power() : 0;
    // Level 0 and a power below the gain count down to 0, not round to four thousand million.
    const uint32_t before = lv > 0 ? lv - 1 : 0;
    LvUpBoxSet(lb_lv_bf.Get(), "lv" + std::to_string(before));
    LvUpBoxSet(lb_lv_af.Get(), "lv" + std::to_string(lv));
    // Power 130 shows 120 before the gain; power 4 shows 0.
    LvUpBoxSet(lb_power_bf.Get(), std::to_string(power - std::min(power, kPowerGained)));
    LvUpBoxSet(lb_power_af.Get(), std::to_string(power));
    const bool firstLimit = lv <= kFirstHeroLvLimit;
    // At level 10 both labels read 10; at 11 they read 10 and 11.
    LvUpBoxSet(lb_heroLv_bf.Get(), std::to_string(firstLimit ? kFirstHeroLvLimit : before));
    LvUpBoxSet(lb_heroLv_af.Get(), std::to_string(firstLimit ? kFirstHeroLvLimit : lv));
    if (Object::op_Implicit(lb_newFunction))
    {
        // Several rows may carry this level: each adds its desc and a line break. With no match
        // the label is emptied rather than left with the previous text.
        StringRef opened = u""_managed;
        if (Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenLv>>> rows = ConfigsData::cfg_openLv; rows.Get() != nullptr)
            for (auto [action, row] : *rows)
                if (row.Get() != nullptr && row->lv == lv)
                    opened = corlib::Concat({opened.Get(), row->desc.Get(), u"\n"_managed});
        lb_newFunction->set_text(opened);
    }
    if (Object::op_Implicit(sound))
        uikit::NGUITools::PlaySound(sound, 1.0f);
}

void UIPlayerLvUpBox::OnExit()
{
    UIGlobal::isLvUpNow = false;
}

void UIPlayerLvUpBox::OnDestroy()
{
    lb_lv_bf = nullptr;
    lb_lv_af = nullptr;
    lb_power_bf = nullptr;
    lb_power_af = nullptr;
    lb_heroLv_bf = nullptr;
    lb_heroLv_af = nullptr;
    bt_exit = nullptr;
    panel = nullptr;
    lb_newFunction = nullptr;
    sound = nullptr;
}
}
