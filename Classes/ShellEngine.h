#pragma once
// The calls the shell makes into the engine at start-up, per frame and on life-cycle events,
// gathered in one table so a test can record them in order. It holds the player interface's
// functions unless a test installs others.

struct ShellEngine
{
    void (*InitApplicationNoGraphics)(const char* bundlePath);
    void (*InitApplicationGraphics)();
    void (*LoadApplication)();
    void (*PlayerLoopStep)();
    void (*PlayerLoopStepUnchecked)();
    void (*ShutdownApplication)();
    void (*UpdateShellInput)();
    void (*SetPlayerFocus)(bool focused);
    void (*PausePlayer)(bool paused);
    bool (*IsPlayerPaused)();
    int (*GetTargetFrameRate)();
};

ShellEngine& GetShellEngine();
// The player interface's functions again.
void ResetShellEngine();
