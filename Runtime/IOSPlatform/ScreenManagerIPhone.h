#pragma once
// The engine's screen manager on this platform: it answers from one screen state that the player
// interface keeps up to date from the main view, and keeps resolution requests in the aspect of
// the orientation they will be shown in (width and height swapped when they do not fit).

#include "Runtime/PlayerLoop/Player/ScreenManager.h"

struct ScreenState
{
    unsigned systemWidth = 0;
    unsigned systemHeight = 0;
    int currentWidth = 0;
    int currentHeight = 0;
    int requestedWidth = -1;
    int requestedHeight = -1;
    int screenOrientation = 0;
    int requestedOrientation = 0;
};

ScreenState& GetScreenState();
// Back to the state at start (tests).
void ResetScreenState();

// Whether (w, h) has the aspect of orientation o: portrait ones taller, landscape ones wider.
bool SizeFitsOrientation(int width, int height, int orientation);

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, int fullscreen, int refreshRate) override;
    ScreenResolution GetCurrentResolution() const override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    void SetScreenOrientation(int orientation) override;
};

// The main view's drawable size and orientation changed.
void SetSystemScreenSize(unsigned width, unsigned height, int orientation);
// The rendering size changed.
void SetCurrentResolution(int width, int height);
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
