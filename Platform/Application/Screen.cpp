/*
 * Keeps the list of screens, which starts with the static main screen, and posts a notification
 * when another one joins or leaves. The list holds plain pointers and has no lock.
 */
#include "Platform/Application/Screen.h"

#include "Platform/Application/NotificationCenter.h"

#include <algorithm>

const char* const kScreenDidConnectNotification = "ScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "ScreenDidDisconnectNotification";

namespace
{
PlatformScreen s_MainScreen{640.0f, 480.0f, 1.0f, 1.0f};

std::vector<PlatformScreen*>& Screens()
{
    static std::vector<PlatformScreen*> s_Screens{&s_MainScreen};
    return s_Screens;
}
}

const std::vector<PlatformScreen*>& GetPlatformScreens()
{
    return Screens();
}

PlatformScreen* GetMainPlatformScreen()
{
    return &s_MainScreen;
}

void SetMainPlatformScreen(float width, float height, float scale)
{
    // Overwritten in place, so pointers to the main screen stay valid. No notification is posted.
    s_MainScreen = PlatformScreen{width, height, scale, scale};
}

void ConnectPlatformScreen(PlatformScreen* screen)
{
    // A screen already listed is ignored, without a second notification.
    if (screen == nullptr || std::find(Screens().begin(), Screens().end(), screen) != Screens().end())
        return;
    Screens().push_back(screen);
    NotificationCenter::Default().Post(kScreenDidConnectNotification, screen);
}

void DisconnectPlatformScreen(PlatformScreen* screen)
{
    if (screen == &s_MainScreen || std::find(Screens().begin(), Screens().end(), screen) == Screens().end())
        return;
    // Posted before the removal, so observers still find the screen in the list.
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen);
    std::erase(Screens(), screen);
}
