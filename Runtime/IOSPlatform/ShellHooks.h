#pragma once
// The engine reaches the shell only through these hooks, which the shell installs at start-up.
// Each is null until installed; callers skip a missing one.

class GLESContext;
struct RenderSurfaceGLES;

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
    // A display (the shell's screen, as the display list handed it over) for scripts: its system
    // extents in pixels (0 by 0 for an unknown screen), its rendering buffers (the display's render
    // surfaces, null for an unknown screen) and a new rendering resolution.
    void (*displaySystemExtents)(void* screen, int* width, int* height);
    void (*displayRenderingBuffers)(void* screen, RenderSurfaceGLES** color, RenderSurfaceGLES** depth);
    void (*displaySetRenderingResolution)(void* screen, int width, int height);
};

ShellHooks& GetShellHooks();
