#pragma once
// The screen's size as scripts read it; the player installs where it comes from (0 until then).

struct ScreenSizeSource
{
    int (*width)() = nullptr;
    int (*height)() = nullptr;
};
void SetScreenSizeSource(const ScreenSizeSource& source);
