/*
 * Builds the launch image's resource name and remembers which window the splash covers and which
 * view carries the activity indicator. Nothing is drawn here: shown means that the stored pointer
 * is not null, and hiding clears it. The name depends on the query alone, not on that state.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/Ovrin/DisplayManager.h"

#include <algorithm>

namespace
{
DisplayWindow* s_SplashWindow = nullptr;
PlatformView* s_IndicatorParent = nullptr;
int s_IndicatorStyle = -1;
}

// A non-tablet query of 375 by 667 at scale 2, with systemAtLeast7 set and no rotation, gives
// "LaunchImage-800-667h@2x". A rotating tablet in supported portrait at scale 2 gives
// "LaunchImage-700-Portrait@2x~ipad".
std::string LaunchImageName(const LaunchImageQuery& q)
{
    const bool portraitQuery = q.orientation == 1 || q.orientation == 2;
    const bool landscapeQuery = q.orientation == 3 || q.orientation == 4;
    std::string orientation;
    if (q.splashRotates)
    {
        if (portraitQuery && q.portraitSupported)
            orientation = "-Portrait";
        else if (landscapeQuery && q.landscapeSupported)
            orientation = "-Landscape";
        else
            orientation = q.portraitSupported ? "-Portrait" : "-Landscape";
    }
    std::string system = q.systemAtLeast7 ? "-700" : "";
    if (q.tablet)
    {
        const float scale = std::min(q.screenScale, 2.0f);
        return "LaunchImage" + system + orientation + (scale > 1.0f ? "@2x" : "") + "~ipad";
    }
    const float scale = std::min(q.screenScale, 3.0f);
    std::string scalePart = scale <= 1.0f ? "" : (scale <= 2.0f ? "@2x" : "@3x");
    std::string size;
    const auto side = [&](float value) { return q.boundsWidth == value || q.boundsHeight == value; };
    if (side(568.0f))
        size = "-568h";
    else if (side(667.0f))
    {
        size = "-667h";
        system = "-800";
        // At scale 3 this size still names "@2x", while the 736 size keeps "@3x".
        if (q.screenScale > 2.0f)
            scalePart = "@2x";
    }
    else if (side(736.0f))
    {
        size = "-736h";
        system = "-800";
    }
    return "LaunchImage" + system + orientation + size + scalePart;
}

void ShowSplashScreen(DisplayWindow* window)
{
    s_SplashWindow = window;
}

void HideSplashScreen()
{
    s_SplashWindow = nullptr;
}

bool IsSplashScreenShown()
{
    return s_SplashWindow != nullptr;
}

void ShowActivityIndicator(PlatformView* parent, int style)
{
    // The first parent stays until HideActivityIndicator; a later call with another parent changes
    // nothing.
    if (s_IndicatorParent == nullptr && style >= 0)
        s_IndicatorParent = parent;
}

void HideActivityIndicator()
{
    s_IndicatorParent = nullptr;
}

bool IsActivityIndicatorShown()
{
    return s_IndicatorParent != nullptr;
}

int LoadingActivityIndicatorStyle()
{
    return s_IndicatorStyle;
}

void SetLoadingActivityIndicatorStyle(int style)
{
    s_IndicatorStyle = style;
}
