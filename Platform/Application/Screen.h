#pragma once
// Screens as geometry: the bounds in points and the scale to pixels. The main screen is the
// window's (its size when one is open) or, headless, a configured size; further screens are
// connected and disconnected by the platform (and by tests), each change posted as a
// notification whose object is the screen.

#include <vector>

struct PlatformScreen
{
    float width;  // points
    float height; // points
    float scale;
    float nativeScale;
};

extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

// The main screen first, then connected screens in connection order.
const std::vector<PlatformScreen*>& GetPlatformScreens();
PlatformScreen* GetMainPlatformScreen();
// Sets the main screen's geometry (the window's size, or the headless size).
void SetMainPlatformScreen(float width, float height, float scale);
// The screen must outlive its connection; posts kScreenDidConnectNotification.
void ConnectPlatformScreen(PlatformScreen* screen);
// Posts kScreenDidDisconnectNotification, then forgets the screen; the main one stays.
void DisconnectPlatformScreen(PlatformScreen* screen);
