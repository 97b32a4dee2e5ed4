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

void LoginManager::ShowUpdata(bool Isshow)
{
    gameui::RecordCall(gameui::CallText("LoginManager.ShowUpdata", {gameui::ArgText(Isshow)}));
}

void LoginManager::ShowPrgress(float data)
{
    gameui::RecordCall(gameui::CallText("LoginManager.ShowPrgress", {gameui::ArgText(data)}));
}

void LoginManager::ShowsdErr(bool show)
{
    gameui::RecordCall(gameui::CallText("LoginManager.ShowsdErr", {gameui::ArgText(show)}));
}

void LoginManager::CreatAutoLogin(bool Isshow)
{
    gameui::RecordCall(gameui::CallText("LoginManager.CreatAutoLogin", {gameui::ArgText(Isshow)}));
}

void LoginManager::InitServer()
{
    gameui::RecordCall("LoginManager.InitServer");
}
}
