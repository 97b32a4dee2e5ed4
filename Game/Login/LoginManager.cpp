#include "Game/Login/LoginManager.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gamelogin
{
void LoginManager::CreatloginMainUI(bool show)
{
    gameui::RecordCall(gameui::CallText("LoginManager.CreatloginMainUI", {gameui::ArgText(show)}));
}

void LoginManager::OnSaveAccout()
{
    gameui::RecordCall("LoginManager.OnSaveAccout");
}

void LoginManager::SetautBase(StringRef account)
{
    gameui::RecordCall(gameui::CallText("LoginManager.SetautBase", {gameui::ArgText(account)}));
}
}
