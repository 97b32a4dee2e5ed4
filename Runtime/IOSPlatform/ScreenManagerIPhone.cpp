#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"

#include "Runtime/IOSPlatform/DeviceModel.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <utility>

namespace
{
ScreenState s_Screen;
bool s_IdleTimerEnabled = true;

bool HasValidRequest()
{
    return s_Screen.requestedWidth >= 1 && s_Screen.requestedHeight >= 1;
}

void FitRequestTo(int orientation)
{
    if (HasValidRequest() && !SizeFitsOrientation(s_Screen.requestedWidth, s_Screen.requestedHeight, orientation))
        std::swap(s_Screen.requestedWidth, s_Screen.requestedHeight);
}
}

ScreenState& GetScreenState()
{
    return s_Screen;
}

void ResetScreenState()
{
    s_Screen = ScreenState();
    s_IdleTimerEnabled = true;
}

bool SizeFitsOrientation(int width, int height, int orientation)
{
    if (orientation == 1 || orientation == 2)
        return height >= width;
    if (orientation == 3 || orientation == 4)
        return width >= height;
    return true;
}

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    s_Screen.requestedWidth = width;
    s_Screen.requestedHeight = height;
    if (width >= 1 && height >= 1)
        FitRequestTo(s_Screen.requestedOrientation == kAutoRotation ? s_Screen.screenOrientation : s_Screen.requestedOrientation);
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return {s_Screen.currentWidth, s_Screen.currentHeight, 60};
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return s_IdleTimerEnabled ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    s_IdleTimerEnabled = timeout != -1;
}

int ScreenManagerIPhone::GetWidth() const
{
    return s_Screen.currentWidth;
}

int ScreenManagerIPhone::GetHeight() const
{
    return s_Screen.currentHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return OvrinScreenDPI();
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    s_Screen.requestedOrientation = orientation;
    if (orientation >= 1 && orientation <= 4)
        FitRequestTo(orientation);
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return s_Screen.screenOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    LogPrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void SetSystemScreenSize(unsigned width, unsigned height, int orientation)
{
    s_Screen.systemWidth = width;
    s_Screen.systemHeight = height;
    if (orientation == 1 && height < width)
        orientation = 3;
    else if (orientation == 2 && height < width)
        orientation = 4;
    else if (orientation == 3 && width < height)
        orientation = 2;
    else if (orientation == 4 && width < height)
        orientation = 1;
    s_Screen.screenOrientation = orientation;
    FitRequestTo(orientation);
    s_Screen.currentWidth = s_Screen.requestedWidth > 0 ? s_Screen.requestedWidth : static_cast<int>(width);
    s_Screen.currentHeight = s_Screen.requestedHeight > 0 ? s_Screen.requestedHeight : static_cast<int>(height);
}

void SetCurrentResolution(int width, int height)
{
    s_Screen.currentWidth = width;
    s_Screen.currentHeight = height;
}

bool IsIdleTimerEnabled()
{
    return s_IdleTimerEnabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    s_IdleTimerEnabled = enabled;
}
