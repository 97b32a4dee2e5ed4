#pragma once
// The player interface: the flat set of functions through which the shell drives the engine
// (start-up, the frame, pause and focus, shutdown), reads the settings it needs and hands over
// what the screen reports. Main thread only. The shell reaches the engine through nothing else.

// Stores the command line and sets up the engine's runtime once; returns 1.
int ParseCommandLine(int argc, const char* const* argv);
// Engine start without graphics from the bundle's "Data" folder; on failure prints why and ends
// the process with status 1.
void InitApplicationNoGraphics(const char* bundlePath);
// The graphics device (which calls back gfxInited) and engine graphics; ends the process with
// status 1 on failure.
void InitApplicationGraphics();
void LoadApplication();
// One frame unless paused; a quit requested by scripts shuts down and ends the process (0).
void PlayerLoopStep();
// One frame, paused or not.
void PlayerLoopStepUnchecked();
void ShutdownApplication();
void UpdateShellInput();
void SetPlayerFocus(bool focused);
// Pause state 2 (true) or 0 (false), then the preferences are saved.
void PausePlayer(bool paused);
bool IsPlayerPaused();
// The engine's target frame rate: 30 when below 1, 60 when above 60.
int GetTargetFrameRate();

bool IsRenderingAPIAllowed(int api);
bool GLESExtensionSupportedForShell(const char* extension);
void RequestRenderingResolution(unsigned width, unsigned height);
// The requested size where above 0, else the current one, each independently.
void GetRenderingResolution(unsigned& width, unsigned& height);
void GetSystemResolution(unsigned& width, unsigned& height);
void UpdateSystemSurfaceSize(unsigned width, unsigned height, int orientation);
// Makes the records the engine's back buffer and their size the current rendering size.
struct RenderSurfaceGLES;
void SetMainBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
bool IsAutorotationEnabled(int bit);
int GetRequestedOrientation();
bool Use32bitColorBuffer();
bool Use24bitDepthBuffer();
bool UseOSAutorotation();
int GetTargetResolutionPreset();
// The quality level's anti-aliasing when quality settings exist, else the default; 0..4.
int GetAntiAliasingLevel(int defaultLevel);
void FinishRenderingBeforeRotation();
int GetRenderingAPIForDevice();

// The frame-statistics record handed to the shell's present hook: the player's timing block
// (ticks since the last present), then the presenting device's counters of the frame. A 64-bit
// accumulator takes two words, low word first.
enum FrameStatsWord : int
{
    kFrameStatsFixedBehaviourTicks = 0,
    kFrameStatsPhysicsTicks = 2,
    kFrameStatsBehaviourTicks = 4,
    kFrameStatsCoroutineTicks = 6,
    kFrameStatsSkinningTicks = 8,
    kFrameStatsAnimationTicks = 10,
    kFrameStatsRenderTicks = 12,
    kFrameStatsDeviceStateCounters = 14, // four words
    kFrameStatsFixedStepCount = 18,
    kFrameStatsDrawCalls = 19,
    kFrameStatsPrimitives,
    kFrameStatsVertices,
    kFrameStatsBatches,
    kFrameStatsBatchedDrawCalls,
    kFrameStatsBatchedPrimitives,
    kFrameStatsBatchedVertices,
    kFrameStatsRenderTargetChanges,
    kFrameStatsDrawTicks, // the device's draw and batch times, saturated at the largest word
    kFrameStatsBatchTicks,
    kFrameStatsWordCount
};
static_assert(kFrameStatsWordCount == 29);

// The graphics device's present step: builds the frame-statistics record and hands it to the
// shell, which presents every display.
void PresentFrameWithStats();
// Scripts set the target frame rate.
void OvrinNotifyFramerateChange(int frameRate);

// The display list changed: the pending "displays updated" script event is set and the list of
// available screens (in screen order) is handed to the display-list listener.
void UpdateDisplayListInScripts(const void* const* screens, int count);
bool ConsumePendingDisplaysUpdated();
void SetDisplayListListener(void (*listener)(const void* const* screens, int count));
// A display goes away: every camera rendering into its buffers goes back to the default target.
void ResetCamerasOfDisplaySurface(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
// The cameras' part of that reset; null while no camera renders into display buffers.
void SetCameraTargetResetHook(void (*hook)(RenderSurfaceGLES* color, RenderSurfaceGLES* depth));
