#pragma once
// The splash view that covers the window while the engine starts, and the optional loading
// activity indicator over it; both go once the game's view is shown.

#include <string>

struct DisplayWindow;
class PlatformView;

struct LaunchImageQuery
{
    bool tablet;
    float screenScale;
    float boundsWidth;  // points
    float boundsHeight; // points
    bool systemAtLeast7;
    bool systemAtLeast8;
    bool splashRotates;
    int orientation; // engine orientation
    bool portraitSupported;
    bool landscapeSupported;
};

// The launch image's resource name (type "png") for the device and orientation.
std::string LaunchImageName(const LaunchImageQuery& query);

void ShowSplashScreen(DisplayWindow* window);
void HideSplashScreen();
bool IsSplashScreenShown();
// A negative style shows nothing.
void ShowActivityIndicator(PlatformView* parent, int style);
void HideActivityIndicator();
bool IsActivityIndicatorShown();

// The bundle information value "Ovrin_LoadingActivityIndicatorStyle"; -1 when absent.
int LoadingActivityIndicatorStyle();
void SetLoadingActivityIndicatorStyle(int style);
