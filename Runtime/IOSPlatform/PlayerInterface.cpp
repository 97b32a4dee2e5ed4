/*
 * Holds the entry points through which the shell starts, steps, pauses and stops the player, along
 * with the queries it makes about screen and settings. ParseCommandLine comes first because it
 * sets up the engine runtime and installs the hooks; start-up without graphics, graphics start-up
 * and the first scene follow, then PlayerLoopStep for each frame. Calls back to the shell go
 * through GetShellHooks, whose entries are tested for null before they are called. The loop
 * reaches notifications, social callbacks and sent messages through function pointers set here.
 */
#include "Runtime/IOSPlatform/PlayerInterface.h"

#include "Platform/Graphics/GLESPlatform.h"
#include "Platform/System/PlayerPrefs.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/IOSPlatform/GfxDevicePlatformHooks.h"
#include "Runtime/IOSPlatform/HardwareStats.h"
#include "Runtime/IOSPlatform/MotionSensors.h"
#include "Runtime/IOSPlatform/MouseEmulation.h"
#include "Runtime/IOSPlatform/PlatformNotifications.h"
#include "Runtime/IOSPlatform/SendMessageQueue.h"
#include "Runtime/IOSPlatform/ShellFonts.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/IOSPlatform/SocialPlatform.h"
#include "Runtime/IOSPlatform/SocialScriptInvoker.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Ends the process with status 1. Because it does not return, callers go on without checking
// whether the failed step left anything usable.
[[noreturn]] void FailStartup(const char* message)
{
    LogPrintf("   %s\n", message);
    // Flushed before the cleanup, so the message is out even if the cleanup does not get as far as
    // the exit.
    std::fflush(stdout);
    // What start-up made goes as at a quit: the engine's objects, then the script runtime.
    CleanupEngine();
    StopScriptingRuntime();
    std::exit(1);
}

void RunPlayerLoop()
{
    PlayerLoop();
}

// May be null, so each reader here brings its own fallback.
PlayerSettings* Settings()
{
    return PeekPlayerSettings();
}

// The hardware report's request, from graphics start to shutdown.
WWW* s_HardwareStatsRequest = nullptr;

void DispatchSendMessages()
{
    DispatchQueuedSendMessages(GetSendMessageQueue());
}
}

int ParseCommandLine(int argc, const char* const* argv)
{
    // The runtime set-up and the hooks happen on the first call only; a later call just replaces
    // the command line set-up. The result is 1 in either case.
    static bool s_RuntimeReady = false;
    if (!s_RuntimeReady)
    {
        s_RuntimeReady = true;
        InitEngineRuntimeOnce();
        InstallGfxDevicePlatformHooks();
        InstallShellFontHooks();
        SetTargetFrameRateListener(OvrinNotifyFramerateChange);
        PlayerLoopEngineSteps& steps = GetPlayerLoopEngineSteps();
        steps.DispatchPendingPlatformScriptEvents = DispatchPendingPlatformScriptEvents;
        steps.DispatchQueuedSocialCallbacks = DispatchQueuedSocialCallbacks;
        SetSocialScriptInvoker(InvokeSocialScriptMethod);
        steps.DispatchQueuedSendMessages = DispatchSendMessages;
        SetGUIEventQueueHook(&QueueEmulatedMouseEventForGUI);
        LoadHardwareStatsSettingsFromEnvironment();
    }
    SetupCommandLine(argc, argv);
    return 1;
}

void InitApplicationNoGraphics(const char* bundlePath)
{
    // A null path counts as empty. A bundle of "/x/Game.app" gives the data folder
    // "/x/Game.app/Data" and the script folder "/x/Game.app/Data/Managed".
    const std::string bundle = bundlePath != nullptr ? bundlePath : "";
    const std::string dataFolder = bundle + "/Data";
    if (!ScriptingSetRuntimeString(dataFolder + "/Managed"))
        FailStartup("TAVREC intialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
    {
        LogPrintf("Data folder: %s\n", dataFolder.c_str());
        FailStartup("engine intialization failed");
    }
    // Unreadable preferences are reported but do not stop the start.
    const std::string preferencesProblem = PlayerPrefsTakeLoadProblem();
    if (!preferencesProblem.empty())
        ErrorString(("The player preferences could not be read: " + preferencesProblem).c_str());
    // Has to come before the calls below, which use the screen manager without a null test.
    // Ownership passes along with the unique_ptr.
    InitScreenManager(std::make_unique<ScreenManagerIPhone>());
    SetAttemptRotationToDeviceOrientation(GetShellHooks().attemptRotationToDeviceOrientation);
    ScreenManager* screen = GetScreenManager();
    screen->InitAutorotationFromPlayerSettings();
    PlayerSettings* settings = Settings();
    // A default of 4 requests autorotation; other values are applied as a fixed default. Without
    // settings no orientation is requested.
    if (settings != nullptr && settings->defaultScreenOrientation == 4)
        screen->RequestOrientation(kAutoRotation);
    else if (settings != nullptr)
        screen->ApplyDefaultOrientation(settings->defaultScreenOrientation);
}

void InitApplicationGraphics()
{
    // The device is created first, then the shell is told, and only then does the engine's
    // graphics start-up run. Touch and motion input start last, once both failure exits are
    // behind.
    if (!CreateGfxDeviceForPlayer(GetRenderingAPIForDevice()))
        FailStartup("gfx device intialization failed");
    if (GetShellHooks().gfxInited != nullptr)
        GetShellHooks().gfxInited();
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    StartTouchInput();
    StartMotionSensors(Settings() != nullptr ? Settings()->accelerometerFrequency : 0);
    SendHardwareStats(&s_HardwareStatsRequest);
}

void LoadApplication()
{
    PlayerLoadFirstScene();
}

void PlayerLoopStep()
{
    // Any non-zero pause state skips the frame, whereas PlayerLoopStepUnchecked runs one
    // regardless.
    if (GetPlayerPause() != 0)
        return;
    RunPlayerLoop();
    // The quit request is read after the loop, so the frame that asked for it still finishes. The
    // shell hook runs while the engine is still up; after that this call does not return.
    InputManager* input = PeekInputManager();
    if (input != nullptr && input->GetQuitRequested())
    {
        if (GetShellHooks().willExitOnQuit != nullptr)
            GetShellHooks().willExitOnQuit();
        PlayerShutdown();
        ReleaseEngineRuntimeAtExit();
        std::fflush(stdout);
        std::exit(0);
    }
}

void PlayerLoopStepUnchecked()
{
    RunPlayerLoop();
}

void ShutdownApplication()
{
    // The held request is released and the sensors are stopped before the player shuts down, since
    // accelerometer samples arrive on another thread. The graphics device outlives PlayerShutdown,
    // and the engine runtime goes last.
    ReleaseHeldWWW(&s_HardwareStatsRequest);
    StopMotionSensors();
    PlayerShutdown();
    InitializeTouchInput();
    DestroyGfxDevice();
    ReleaseEngineRuntimeAtExit();
}

void UpdateShellInput()
{
    PollMotionSensors();
    UpdateTouchesForFrame();
    DeliverDueLocalNotifications();
}

void SetPlayerFocus(bool focused)
{
    HandlePlayerFocusChange(focused);
}

void PausePlayer(bool paused)
{
    // This pause is state 2, the only value IsPlayerPaused reports. Another non-zero state would
    // stop PlayerLoopStep without showing up there.
    SetPlayerPause(paused ? 2 : 0);
    // Saved on pause and on resume alike. iOS may end a suspended app without calling it again, so
    // the save at pause can be the last chance.
    SavePlayerPreferences();
}

bool IsPlayerPaused()
{
    return GetPlayerPause() == 2;
}

int GetTargetFrameRate()
{
    const int rate = GetTargetFrameRateSetting();
    // Rates below 1, including -1 for unset, become 30 and rates above 60 become 60; 45 stays 45.
    return rate < 1 ? 30 : (rate > 60 ? 60 : rate);
}

bool IsRenderingAPIAllowed(int api)
{
    PlayerSettings* settings = Settings();
    const int highest = settings != nullptr ? settings->targetIOSGraphics : -1;
    // A limit of -1 allows every API; a limit of 2 allows 0 to 2 and refuses 3.
    return highest == -1 || highest >= api;
}

bool GLESExtensionSupportedForShell(const char* extension)
{
    return GLESExtensionSupported(extension);
}

void RequestRenderingResolution(unsigned width, unsigned height)
{
    LogPrintf("Requesting Resolution: %ux%u\n", width, height);
    if (ScreenManager* screen = GetScreenManager())
        screen->RequestResolution(static_cast<int>(width), static_cast<int>(height), 1, -1);
}

void GetRenderingResolution(unsigned& width, unsigned& height)
{
    const ScreenState& state = GetScreenState();
    // A requested size wins over the current one, so the shell sees a request before it has taken
    // effect. Width and height are chosen separately, and zero or less means nothing is requested.
    width = static_cast<unsigned>(state.requestedWidth > 0 ? state.requestedWidth : state.currentWidth);
    height = static_cast<unsigned>(state.requestedHeight > 0 ? state.requestedHeight : state.currentHeight);
}

void GetSystemResolution(unsigned& width, unsigned& height)
{
    width = GetScreenState().systemWidth;
    height = GetScreenState().systemHeight;
}

void UpdateSystemSurfaceSize(unsigned width, unsigned height, int orientation)
{
    SetSystemScreenSize(width, height, orientation);
}

void SetMainBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    ActivateBackBufferGLES(color, depth);
    // A null colour surface is still passed to the device above, but the resolution and the window
    // rectangle keep their last values, as there is no size to read.
    if (color == nullptr)
        return;
    SetCurrentResolution(color->width, color->height);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetWindowRect(Rectf(0.0f, 0.0f, float(color->width), float(color->height)));
}

bool IsAutorotationEnabled(int bit)
{
    ScreenManager* screen = GetScreenManager();
    // The argument is a mask, not a position: against a mask of 5, the value 4 gives true and 2
    // gives false.
    return screen != nullptr && (screen->GetAutorotationMask() & static_cast<unsigned>(bit)) != 0;
}

int GetRequestedOrientation()
{
    return GetScreenState().requestedOrientation;
}

bool Use32bitColorBuffer()
{
    return Settings() != nullptr && Settings()->use32BitDisplayBuffer;
}

bool Use24bitDepthBuffer()
{
    return Settings() != nullptr && Settings()->use24BitDepthBuffer;
}

bool UseOSAutorotation()
{
    return Settings() != nullptr && Settings()->useOSAutorotation;
}

int GetTargetResolutionPreset()
{
    return Settings() != nullptr ? Settings()->targetResolution : 0;
}

int GetAntiAliasingLevel(int defaultLevel)
{
    int level = defaultLevel;
    // The levels are tested for emptiness before the current one is read; otherwise the caller's
    // default stands. Either way the result is held to 0 to 4, so 8 becomes 4 and -1 becomes 0.
    if (QualitySettings* quality = PeekQualitySettings(); quality != nullptr && !quality->GetLevels().empty())
        level = quality->GetCurrent().antiAliasing;
    return level < 0 ? 0 : (level > 4 ? 4 : level);
}

void FinishRenderingBeforeRotation()
{
    GfxDeviceFinishRendering();
}

int GetRenderingAPIForDevice()
{
    // Without the shell's hook the answer is 0, which InitApplicationGraphics then passes on to
    // create the device.
    return GetShellHooks().selectedRenderingAPI != nullptr ? GetShellHooks().selectedRenderingAPI() : 0;
}

namespace
{
// Splits a 64-bit count over two words, low half first: 0x100000002 is stored as 2 and then 1. A
// reader has to treat both as unsigned to join them again.
void PutTicks(int* record, int word, uint64_t ticks)
{
    record[word] = static_cast<int>(static_cast<uint32_t>(ticks));
    record[word + 1] = static_cast<int>(static_cast<uint32_t>(ticks >> 32));
}

// Clamps where a plain cast would wrap: 3000000000 becomes 2147483647, not a negative number.
int SaturatedWord(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
}

void PresentFrameWithStats()
{
    // Starts at zero, so the device counters read 0 when there is no device.
    int record[kFrameStatsWordCount] = {};
    const FrameTimingStats& timing = *GetFrameTimingStats();
    PutTicks(record, kFrameStatsFixedBehaviourTicks, timing.fixedBehaviourTicks);
    PutTicks(record, kFrameStatsPhysicsTicks, timing.physicsTicks);
    PutTicks(record, kFrameStatsBehaviourTicks, timing.behaviourTicks);
    PutTicks(record, kFrameStatsCoroutineTicks, timing.coroutineTicks);
    PutTicks(record, kFrameStatsSkinningTicks, timing.skinningTicks);
    PutTicks(record, kFrameStatsAnimationTicks, timing.animationTicks);
    PutTicks(record, kFrameStatsRenderTicks, timing.renderTicks);
    record[kFrameStatsFixedStepCount] = timing.fixedStepCount;
    // The presenting device: behind a threaded client that is the real device, on its thread.
    if (GfxDevice* device = RealGfxDevice())
    {
        const GfxDeviceStats& stats = device->GetFrameStats();
        for (int i = 0; i < 4; ++i)
            record[kFrameStatsDeviceStateCounters + i] = stats.stateCounters[i];
        record[kFrameStatsDrawCalls] = stats.drawCalls;
        record[kFrameStatsPrimitives] = stats.primitives;
        record[kFrameStatsVertices] = stats.vertices;
        record[kFrameStatsBatches] = stats.batches;
        record[kFrameStatsBatchedDrawCalls] = stats.batchedDrawCalls;
        record[kFrameStatsBatchedPrimitives] = stats.batchedPrimitives;
        record[kFrameStatsBatchedVertices] = stats.batchedVertices;
        record[kFrameStatsRenderTargetChanges] = stats.renderTargetChanges;
        // These times get a single word each, unlike the two-word tick counts above, and therefore
        // saturate.
        record[kFrameStatsDrawTicks] = SaturatedWord(stats.drawTime);
        record[kFrameStatsBatchTicks] = SaturatedWord(stats.batchTime);
    }
    // The record lives on this stack frame, so the hook must copy whatever it needs after
    // returning.
    if (GetShellHooks().present != nullptr)
        GetShellHooks().present(record, kFrameStatsWordCount);
}

void OvrinNotifyFramerateChange(int frameRate)
{
    if (GetShellHooks().framerateChange != nullptr)
        GetShellHooks().framerateChange(frameRate);
}

namespace
{
bool s_PendingDisplaysUpdated = false;
void (*s_DisplayListListener)(const void* const*, int) = nullptr;
void (*s_CameraTargetReset)(RenderSurfaceGLES*, RenderSurfaceGLES*) = nullptr;
}

void UpdateDisplayListInScripts(const void* const* screens, int count)
{
    // The listener gets the new list at once, while the script event waits for
    // DispatchPendingPlatformScriptEvents. Several updates before that dispatch give one event.
    s_PendingDisplaysUpdated = true;
    if (s_DisplayListListener != nullptr)
        s_DisplayListListener(screens, count);
}

bool ConsumePendingDisplaysUpdated()
{
    const bool pending = s_PendingDisplaysUpdated;
    s_PendingDisplaysUpdated = false;
    return pending;
}

void SetDisplayListListener(void (*listener)(const void* const* screens, int count))
{
    s_DisplayListListener = listener;
}

void ResetCamerasOfDisplaySurface(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    // Rendering is finished first, so drawing already submitted is done before the hook is handed
    // the surfaces.
    GfxDeviceFinishRendering();
    if (s_CameraTargetReset != nullptr)
        s_CameraTargetReset(color, depth);
}

void SetCameraTargetResetHook(void (*hook)(RenderSurfaceGLES* color, RenderSurfaceGLES* depth))
{
    s_CameraTargetReset = hook;
}
