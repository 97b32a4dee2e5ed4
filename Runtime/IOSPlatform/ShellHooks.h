#pragma once
// The engine reaches the shell only through these hooks, which the shell installs at start-up.
// Each is null until installed; callers skip a missing one.

class GLESContext;

struct ShellHooks
{
    // The graphics device has just been created.
    void (*gfxInited)();
    // Present every display (the frame-statistics record is the engine's and the shell ignores it).
    void (*present)(const int* frameStats, int wordCount);
    // Scripts set a target frame rate.
    void (*framerateChange)(int frameRate);
    // The device's start-up: set up the main display's surface; the rendering resolution out.
    void (*initMainDisplayRendering)(int* width, int* height);
    GLESContext* (*mainDisplayContext)();
    GLESContext* (*mainGLContext)();
    int (*selectedRenderingAPI)();
    // The set of autorotation orientations changed.
    void (*attemptRotationToDeviceOrientation)();
    // The main screen's size in pixels (for the resolution presets).
    void (*mainScreenSize)(int* width, int* height);
    // Scripts asked to quit: the process ends after this returns.
    void (*willExitOnQuit)();
};

ShellHooks& GetShellHooks();
