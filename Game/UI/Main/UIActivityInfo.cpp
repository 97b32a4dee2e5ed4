#include "Game/UI/Main/UIActivityInfo.tav.h"

#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"

namespace gameui
{
using ovrinengine::Object;

namespace
{
// The arrows' thresholds on the list's scroll position (0 top, 1 bottom).
constexpr float kMoreAbove = 0.3f, kMoreBelow = 0.7f;
}

void UIActivityInfo::Awake()
{
    instance = this;
}

void UIActivityInfo::Start()
{
    SetCheckInSign();
    SetLevelUpRewardsSign();
    SetLivenessSign();
    SetOnlineSign();
    if (!Object::op_Implicit(this))
        return;
    ShowPart(go_down, true);
    ShowPart(go_up, false);
    if (Object::op_Implicit(proBar))
        proBar->set_value(0.0f);
}

void UIActivityInfo::Update()
{
    if (!Object::op_Implicit(ui_main) || !ui_main->get_activeSelf() || !Object::op_Implicit(proBar))
        return;
    const float at = proBar->get_value();
    ShowPart(go_up, at > kMoreAbove);
    ShowPart(go_down, at < kMoreBelow);
}

void UIActivityInfo::SetLevelUpRewardsSign()
{
    RecordCall("UIActivityInfo.SetLevelUpRewardsSign");
    ShowPart(go_levelUpRewards_sign, UIMethod::HasLevelUpRewards());
}

void UIActivityInfo::SetCheckInSign()
{
    RecordCall("UIActivityInfo.SetCheckInSign");
    ShowPart(go_checkIn_sign, UIMethod::HasMonCheckIn());
}

void UIActivityInfo::SetLivenessSign()
{
    RecordCall("UIActivityInfo.SetLivenessSign");
    ShowPart(go_liveness_sign, UIMethod::HasLiveness());
}

void UIActivityInfo::SetOnlineSign()
{
    RecordCall("UIActivityInfo.SetOnlineSign");
    ShowPart(go_online_sing, UIMethod::HasOnline());
}

void UIActivityInfo::OnDestroy()
{
    if (Ref<UIActivityInfo> shown = instance; shown.Get() == this)
        instance = nullptr;
    go_checkIn_sign = go_levelUpRewards_sign = go_liveness_sign = go_online_sing = nullptr;
    proBar = nullptr;
    go_up = go_down = ui_main = nullptr;
    pan = nullptr;
}
}
