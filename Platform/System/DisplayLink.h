#pragma once
// The display link of this machine: there is no screen, so a 60 Hz tick is kept on the monotonic
// clock, and the application waits for it between frames. The frame interval (in ticks) follows the
// target frame rate the engine announces; 2 ticks, 30 frames a second, until one is announced.

// Sets the frame interval to 60 / rate ticks (1 for a rate of 0 or below, at least 1).
void OvrinNotifyFramerateChange(int rate);
int GetDisplayLinkFrameInterval();

// Sleeps until the next frame is due by the frame interval; the first call returns at once.
void WaitForNextDisplayLinkFrame();
