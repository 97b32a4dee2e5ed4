/*
 * Shows the activity dungeons in two steps: the player picks one of three kinds, then one of its
 * three levels, and the chosen level is entered. OnSelectFB stores the kind in curType and
 * prepares the level panel; OnLv combines curType with the pressed button into the table id, so it
 * relies on OnSelectFB having run. Both learn which button was pressed from UIButton::current, as
 * one handler serves several buttons. Player level and attempts are read from UIGlobal::playerdata
 * at each use, with 0 when it is not there.
 */
#include "Game/UI/Dungeon/UIActivityFB.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Color;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
// The common purchase box's kind for the activity dungeons' attempts.
constexpr int32_t kAttemptsPurchase = 3;
// A row id is kind * 10000 + level: a kind with the value 2 has its level 3 in row 20003.
constexpr uint32_t kLevelsPerKind = 3, kRowsPerKind = 10000;

struct FBKind
{
    FBType type;
    const char* name;
    const char* picture;
};

// With no player data the level is 0, which leaves open only rows that open at level 0.
uint32_t PlayerLv()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Lv() : 0;
}

uint32_t Attempts()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_SoulFb() : 0;
}

// The row's opening level; a row the table lacks opens at level 0 (the server still checks).
uint32_t OpenLv(uint32_t id)
{
    Ref<ConfigsData::TxtChallengeFB> row = gamedata::TableRowOf(ConfigsData::cfg_ChallengeFb.Get(), id);
    return row.Get() != nullptr ? row->opneLv : 0;
}

void FBButtonHook(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

void OpenPurchase()
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonBuy(kAttemptsPurchase);
}

void FBTip(const std::string& text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(String::New(text.c_str()));
}
}

void UIActivityFB::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIActivityFB::StartBody()
{
    UIBase::StartBody();
    for (Ref<uikit::UIButton> button : {Ref<uikit::UIButton>(bt_exp), Ref<uikit::UIButton>(bt_eq), Ref<uikit::UIButton>(bt_silver)})
        FBButtonHook(button, EventDelegate::Callback::New<&UIActivityFB::OnSelectFB>(this));
    for (Ref<uikit::UIButton> button : {Ref<uikit::UIButton>(bt_Lv1), Ref<uikit::UIButton>(bt_Lv2), Ref<uikit::UIButton>(bt_Lv3)})
        FBButtonHook(button, EventDelegate::Callback::New<&UIActivityFB::OnLv>(this));
    FBButtonHook(bt_buy, EventDelegate::Callback::New<&UIActivityFB::OnBuy>(this));
}

void UIActivityFB::OnEnterBody()
{
    Init();
}

void UIActivityFB::OnExitBody()
{
}

// Both OnEnterBody and UpdateTimeNum come here for the attempts text; lb_num in the level panel is
// written by OnSelectFB instead.
void UIActivityFB::Init()
{
    SetLabelText(lb_time, String::New(("挑战次数" + std::to_string(Attempts()) + "/" + std::to_string(MaxTime)).c_str()));
}

void UIActivityFB::UpdateTimeNum()
{
    RecordCall("UIActivityFB.UpdateTimeNum");
    Init();
}

void UIActivityFB::OnSelectFB()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    const FBKind kinds[] = {{FBType::FB_EXP, "力量副本", "ui_fbnd_ll"}, {FBType::FB_SILVER, "魔法副本", "ui_fbnd_mf"}, {FBType::FB_EQ, "敏捷副本", "ui_fbnd_mj"}};
    // Same order as kinds: the index found here picks the entry there.
    const Ref<uikit::UIButton> buttons[] = {bt_exp, bt_silver, bt_eq};
    const FBKind* chosen = nullptr;
    for (int i = 0; i < 3; ++i)
        if (pressed.Get() != nullptr && pressed.Get() == buttons[i].Get())
            chosen = &kinds[i];
    if (chosen == nullptr)
        return;
    const uint32_t kind = uint32_t(chosen->type), lv = PlayerLv();
    // Level 1 stands for the whole kind: below its opening level the tip is shown, and curType and
    // the panel stay as they were.
    if (const uint32_t opens = OpenLv(kind * kRowsPerKind + 1); lv < opens)
    {
        FBTip(chosen->name + std::to_string(opens) + "开启");
        return;
    }
    curType = chosen->type;
    SetLabelText(lb_num, String::New(("副本可挑战" + std::to_string(Attempts()) + "/" + std::to_string(MaxTime) + "次").c_str()));
    const Ref<uikit::UISprite> pictures[] = {sp_lv1, sp_lv2, sp_lv3};
    const Ref<uikit::UIButton> levels[] = {bt_Lv1, bt_Lv2, bt_Lv3};
    const Ref<uikit::UILabel> opening[] = {lb_Lv1_open, lb_Lv2_open, lb_Lv3_open};
    for (uint32_t level = 1; level <= kLevelsPerKind; ++level)
    {
        // With opening levels 10, 20 and 30 and a player at 20, the first two are enabled with a
        // white picture, and the third is disabled and black.
        const uint32_t opens = OpenLv(kind * kRowsPerKind + level);
        SetLabelText(opening[level - 1], String::New((std::to_string(opens) + "级开启").c_str()));
        const bool open = lv >= opens;
        if (Ref<uikit::UISprite> picture = pictures[level - 1]; Object::op_Implicit(picture))
        {
            picture->set_spriteName(String::New(chosen->picture));
            picture->set_color(open ? Color::get_white() : Color::get_black());
        }
        if (Object::op_Implicit(levels[level - 1]))
            levels[level - 1]->set_isEnabled(open);
    }
    // Shown last, when all three levels are filled in.
    ShowPart(ui_selectLv, true);
}

void UIActivityFB::OnLv()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    const Ref<uikit::UIButton> levels[] = {bt_Lv1, bt_Lv2, bt_Lv3};
    for (uint32_t level = 1; level <= kLevelsPerKind; ++level)
        if (pressed.Get() != nullptr && pressed.Get() == levels[level - 1].Get())
            _id = uint32_t(curType) * kRowsPerKind + level;
    // Attempts come before the level check, so a player with none left is offered the purchase
    // whatever the level.
    if (Attempts() == 0)
    {
        OpenPurchase();
        return;
    }
    // OnSelectFB has disabled the levels that were too high; this tests the player's level as it
    // is at the click.
    if (PlayerLv() < OpenLv(_id))
    {
        FBTip("等级不够");
        return;
    }
    StartCoroutine(UIQuickEnter::EnterChallengeReady(_id, 0.02f));
}

void UIActivityFB::OnBuy()
{
    OpenPurchase();
}

void UIActivityFB::EnterFB()
{
}

void UIActivityFB::SetNull()
{
    bt_exp = bt_silver = bt_eq = bt_buy = bt_Lv1 = bt_Lv2 = bt_Lv3 = nullptr;
    lb_time = lb_num = lb_Lv1_open = lb_Lv2_open = lb_Lv3_open = nullptr;
    ui_selectLv = nullptr;
    sp_lv1 = sp_lv2 = sp_lv3 = nullptr;
}

void UIActivityFB::OnDestroy()
{
    // Another UIActivityFB may have put itself here in its Awake since; only the own entry is
    // cleared.
    if (Ref<UIActivityFB> shown = instance; shown.Get() == this)
        instance = nullptr;
    UnRegisterSelf();
    SetNull();
}
}
