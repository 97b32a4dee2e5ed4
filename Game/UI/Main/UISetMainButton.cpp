/*
 * Decides which feature buttons the main screen shows. Four depend on a level test, the quiz
 * button also on the player's answer state, and the checkerboard button on an activity time check
 * instead. Start makes the first pass through UpdateButton.
 */
#include "Game/UI/Main/UISetMainButton.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/OpenLevels.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
constexpr uint32_t kCity = 8, kBoss = 6, kCampFight = 22, kDailyQuiz = 13;
constexpr int32_t kCheckerboardActivity = 9;

}

void UISetMainButton::Awake()
{
    instance = this;
}

void UISetMainButton::Start()
{
    UpdateButton();
}

void UISetMainButton::OnDestroy()
{
    // Cleared only while it still points here, so a newer instance that has already run Awake
    // keeps its registration.
    if (instance.Get() == this)
        instance = nullptr;
}

bool UISetMainButton::CheckLvBody(uint32_t id)
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<ConfigsData::TxtOpenLv> row = OpenLevelRow(id, "UISetMainButton");
    // A missing row or missing player data counts as locked. The bound is inclusive: with lv 20,
    // level 20 passes and 19 does not.
    return row.Get() != nullptr && player.Get() != nullptr && player->get_Lv() >= row->lv;
}

void UISetMainButton::UpdateButton()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    ShowPart(bt_city, CheckLv(kCity));
    ShowPart(bt_boss, CheckLv(kBoss));
    ShowPart(bt_campFight, CheckLv(kCampFight));
    ShowPart(bt_checkerboard, UIOpenServiceActivity::CheckTime(kCheckerboardActivity));
    // Any non-zero answer value hides the quiz button, whatever the level.
    ShowPart(bt_dailyQuiz, CheckLv(kDailyQuiz) && player.Get() != nullptr && player->get_Answer() == 0);
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}
}
