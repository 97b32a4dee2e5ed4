#include "Game/UI/BattleMode/UIBackMainScene.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIBackMainScene::RecUI(int32_t backUI)
{
    RecordCall(CallText("UIBackMainScene.RecUI", {ArgText(backUI)}));
}

void UIBackMainScene::Back()
{
    RecordCall("UIBackMainScene.Back");
}
}
