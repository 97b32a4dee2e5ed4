#pragma once
// The application shell of this machine: no window and no touch screen, so it starts the engine
// headless from the bundle's data folder, runs frames paced by the display link and shuts down.

// Stores the command line and sets up the runtime once.
void ParseCommandLine(int argc, const char* const* argv);
// Each ends the process with exit code 1, after printing why, when its start-up phase fails.
void InitApplicationNoGraphics();
void InitApplicationGraphics();
void LoadApplication();
// One display-link tick: a frame while the player runs; when a script asked to quit, the player
// shuts down and the process ends with exit code 0.
void RepaintFrame();
// The shell's pause (paused: true) and focus notifications.
void PausePlayer(bool paused);
void SetPlayerFocus(bool focused);
// The application is terminating: the player shuts down and the runtime is released.
void ApplicationWillTerminate();
