/*
 * Drives one player frame in a fixed order: device check, update, render, present, housekeeping.
 * PlayerLoop hands the work to UpdateFrame, RenderAndPresent and FinishFrame in turn. They reach
 * other systems through two tables of function pointers, through managers looked up where they are
 * needed, and through the current graphics device, and they skip whatever is absent. The statics
 * below carry state between frames and have no lock, so the functions that change them belong on
 * the main thread.
 */
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"

#include <cmath>

namespace
{
PlayerLoopModuleHooks s_ModuleHooks = {};
PlayerLoopEngineSteps s_EngineSteps = {};
FrameTimingStats s_TimingStats = {};
// Copied from the device just before its statistics are reset, so the count stays readable
// afterwards.
int32_t s_LastFrameDrawCalls = 0;
bool s_InPlayerLoop = false;
// Set once RenderPlayerFrame has drawn; cleared by a present, by an invalid device at the start of
// a frame, and by an applied resolution change.
bool s_FrameAwaitingPresent = false;
int s_TargetFrameRate = -1;
void (*s_TargetFrameRateListener)(int) = nullptr;

// Below this time scale the physics world is stepped with zero length every frame.
const float kTimeScaleAtRest = 1e-6f;
// Frames a temporary render texture may stay unused before it is released.
const int kRenderBufferUnusedFrames = 15;

void Run(PlayerLoopHook hook)
{
    if (hook != nullptr)
        hook();
}

// Adds the ticks the work takes to the accumulator; the ticks wrap like the clock.
template <class Work>
void Timed(uint64_t FrameTimingStats::*accumulator, Work&& work)
{
    // Unsigned subtraction keeps the difference right across one wrap: a start 10 ticks below the
    // wrap and an end of 5 give 15. If the work throws, nothing is added.
    uint64_t start = GetMonotonicTicks();
    work();
    uint64_t end = GetMonotonicTicks();
    s_TimingStats.*accumulator += end - start;
}

void UpdateDelayedCalls(int mask)
{
    // The cast is unchecked, so this slot must hold either null or a DelayedCallManager.
    if (GameManager* calls = GetGameManagerBySlot(kDelayedCallManagerSlot))
        static_cast<DelayedCallManager*>(calls)->Update(mask);
}

void UpdateBehaviours(BaseBehaviourManager* manager)
{
    if (manager != nullptr)
        manager->Update();
}

// With no device the loop runs as with one that is always valid and does nothing.
bool DeviceIsValid()
{
    GfxDevice* device = CurrentGfxDevice();
    return device == nullptr || device->IsValidState();
}

// False without a device, but callers ask only after DeviceIsValid has failed, which already needs
// a device.
bool DeviceRecovers()
{
    GfxDevice* device = CurrentGfxDevice();
    return device != nullptr && device->HandleInvalidState();
}

void DeviceEndFrame()
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->EndFrame();
}

void DevicePresentFrame()
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->PresentFrame(nullptr);
}

// The frame statistics are reset after the frame, or before it, as the device asks; the frame's
// draw calls are kept first.
void DeviceResetFrameStats(bool atFrameEnd)
{
    // PlayerLoop calls this twice a frame, with false before the update and true at the very end.
    // Only the call that matches the device's answer passes, so the statistics are reset at one of
    // the two points, not both.
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || device->ResetsStatsAtFrameEnd() != atFrameEnd)
        return;
    s_LastFrameDrawCalls = device->GetFrameStats().drawCalls;
    device->ResetFrameStats();
}

void UpdateCursorInsideWindow()
{
    ScreenManager* screen = GetScreenManager();
    InputManager* input = PeekInputManager();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    // Both edges count as inside: on a screen 800 wide, x = 0 and x = 800 pass and 800.5 does not.
    bool inside = position.x >= 0.0f && position.x <= static_cast<float>(screen->GetWidth()) &&
                  position.y >= 0.0f && position.y <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

// Runs one round for each true StepFixedTime, so a frame may hold none, one or several. Answers of
// true, true, false run two rounds and store a count of 2; a null time runs none and stores 0.
void RunFixedSteps(TimeManager* time)
{
    int steps = 0;
    while (time != nullptr && time->StepFixedTime())
    {
        // Once per frame, before the first step and not between steps; a frame without a step
        // skips it.
        if (steps == 0)
            Run(s_ModuleHooks.PhysicsRestoreBodyPoses);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        Timed(&FrameTimingStats::fixedBehaviourTicks, [] { UpdateBehaviours(GetFixedBehaviourManager()); });
        Timed(&FrameTimingStats::animationTicks, [] {
            Run(s_ModuleHooks.AnimatorFixedUpdatePass1);
            Run(s_ModuleHooks.AnimationUpdate);
        });
        Timed(&FrameTimingStats::physicsTicks, [] {
            Run(s_ModuleHooks.PhysicsFixedUpdate);
            Run(s_ModuleHooks.Physics2DFixedUpdate);
        });
        // The second animator pass needs the physics step done first. It runs outside the timers,
        // so its cost does not show in animationTicks.
        Run(s_ModuleHooks.AnimatorFixedUpdatePass2);
        Timed(&FrameTimingStats::coroutineTicks, [] { UpdateDelayedCalls(kRunFixedFrameRate); });
        ++steps;
    }
    s_TimingStats.fixedStepCount = steps;
}

void SendMouseEventsToScripts()
{
    BuildSettings* build = PeekBuildSettings();
    if (build == nullptr || !build->usesOnMouseEvents || s_EngineSteps.SendMouseEvents == nullptr)
        return;
    // With no GUIEventWasUsed installed the event counts as unused. UpdateFrame runs
    // GUIEventDispatch just before this, so the answer can take this frame's GUI events into
    // account.
    bool used = s_EngineSteps.GUIEventWasUsed != nullptr && s_EngineSteps.GUIEventWasUsed();
    s_EngineSteps.SendMouseEvents(used ? 1 : 0, 1);
}

void UpdateNetworkManagers()
{
    for (int slot : kNetworkManagerSlots)
    {
        if (GameManager* manager = GetGameManagerBySlot(slot))
            manager->NetworkUpdate();
    }
}

// The frame after input: everything up to rendering.
void UpdateFrame(TimeManager* time)
{
    UpdateCursorInsideWindow();
    // The clock moves before the loads, input and scripts below, so they all work with this
    // frame's time.
    if (time != nullptr)
        time->Update();
    // What finalisers gave up since the last frame, before anything of this frame uses it.
    RunQueuedMainThreadReleases();
    UpdateWebStreamsForPlayerLoop();
    PreloadManager::Get().UpdateOnMainThread();
    Run(s_EngineSteps.RendererSceneApplyPendingChanges);
    if (s_EngineSteps.RenderBufferGarbageCollect != nullptr)
        s_EngineSteps.RenderBufferGarbageCollect(kRenderBufferUnusedFrames);
    Run(s_EngineSteps.TextMeshGarbageCollect);
    Run(s_ModuleHooks.CanvasUpdateRectTransforms);
    if (InputManager* input = PeekInputManager())
        input->ProcessInput();
    // Delayed calls run at several points with different masks: here, in each fixed step, after
    // the behaviours, after the late behaviours, and at the end of the frame. The last falls under
    // renderTicks, the others under coroutineTicks.
    Timed(&FrameTimingStats::coroutineTicks, [] { UpdateDelayedCalls(kRunStartupFrame); });
    // The absolute value catches tiny negative scales too: 0 and 0.0000005 take the zero-length
    // step, 0.01 does not.
    if (time != nullptr && std::fabs(time->GetTimeScale()) < kTimeScaleAtRest)
        Run(s_ModuleHooks.PhysicsZeroTimeStep);
    Run(s_EngineSteps.DispatchPendingPlatformScriptEvents);

    RunFixedSteps(time);
    // Interpolation runs every frame, including those in which no fixed step fell.
    Run(s_ModuleHooks.PhysicsInterpolate);
    Run(s_ModuleHooks.Physics2DInterpolate);

    Run(s_EngineSteps.GUIEventDispatch);
    SendMouseEventsToScripts();
    Run(s_ModuleHooks.NavMeshUpdate);
    Timed(&FrameTimingStats::behaviourTicks, [] { UpdateBehaviours(GetBehaviourManager()); });
    Timed(&FrameTimingStats::coroutineTicks, [] { UpdateDelayedCalls(kRunDynamicFrameRate); });
    Timed(&FrameTimingStats::animationTicks, [] {
        Run(s_ModuleHooks.AnimatorUpdatePass1);
        Run(s_ModuleHooks.AnimationUpdate);
        Run(s_ModuleHooks.AnimatorUpdatePass2);
    });
    UpdateNetworkManagers();
    Run(s_EngineSteps.ParticleSystemBeginUpdateAll);
    // Late behaviours follow the animation passes, so their scripts see this frame's animated
    // result.
    Timed(&FrameTimingStats::behaviourTicks, [] { UpdateBehaviours(GetLateBehaviourManager()); });
    Timed(&FrameTimingStats::coroutineTicks, [] { UpdateDelayedCalls(kRunDynamicFrameRate); });
    if (IAudio* audio = GetIAudio())
        audio->Update();
    Run(s_EngineSteps.ParticleEmitterUpdateAll);
    // Asked again here and below rather than remembered from the start of the frame, because the
    // device can become invalid while the frame runs.
    if (DeviceIsValid())
        Run(s_ModuleHooks.PhysicsClothUpdate);
    Run(s_EngineSteps.ParticleSystemEndUpdateAll);
    Run(s_EngineSteps.UpdateAllRenderers);
    // The clock is read even when the device cannot skin.
    Timed(&FrameTimingStats::skinningTicks, [] {
        if (DeviceIsValid())
            Run(s_EngineSteps.UpdateAllSkinning);
    });
    Run(s_EngineSteps.DispatchQueuedSendMessages);
    UpdateBehaviours(GetUpdateManager());
    IAudio* audio = GetIAudio();
    if (DeviceIsValid() && audio != nullptr)
        audio->UpdateVideoTextures();
    // Canvases are placed and their callbacks run before the world and camera passes. The overlay
    // pass waits for RenderPlayerFrame, where it follows the cameras.
    Run(s_ModuleHooks.CanvasCameraPlacementUpdate);
    Run(s_ModuleHooks.CanvasWillRenderCanvases);
    Run(s_ModuleHooks.CanvasWorldSpacePass);
    Run(s_ModuleHooks.CanvasCameraSpacePass);
}

void RenderAndPresent()
{
    uint64_t start = GetMonotonicTicks();
    // Passing false leaves the device's frame open, so the end-of-frame delayed calls run after
    // rendering but before the frame is ended and presented.
    RenderPlayerFrame(false);
    UpdateDelayedCalls(kEndOfFrame);
    DeviceEndFrame();
    PresentPendingFrame();
    // Added after the present zeroed the record: a frame's render time shows in the next frame's.
    s_TimingStats.renderTicks += GetMonotonicTicks() - start;
}

void FinishFrame()
{
    Run(s_EngineSteps.IntermediateRenderersClear);
    if (ScreenManager* screen = GetScreenManager())
    {
        if (screen->ApplyRequestedResolution())
            s_FrameAwaitingPresent = false;
    }
    // Input is closed only after the scripts and the end-of-frame calls have run, so they all read
    // the same frame's input.
    if (InputManager* input = PeekInputManager())
        input->InputEndFrame();
    Run(s_EngineSteps.GUIEventQueueClear);
    Run(s_EngineSteps.FontFrameAdvance);
    Run(s_EngineSteps.DeleteAllParsedShaders);
    EngineMemoryManager::Instance().FrameMaintenance(false);
    Run(s_EngineSteps.DispatchQueuedSocialCallbacks);
    DeviceResetFrameStats(true);
}

// Clears the in-loop flag on every way out, exceptions included.
struct InPlayerLoopScope
{
    InPlayerLoopScope() { s_InPlayerLoop = true; }
    ~InPlayerLoopScope() { s_InPlayerLoop = false; }
};
}

PlayerLoopModuleHooks& GetPlayerLoopModuleHooks()
{
    return s_ModuleHooks;
}

PlayerLoopEngineSteps& GetPlayerLoopEngineSteps()
{
    return s_EngineSteps;
}

FrameTimingStats* GetFrameTimingStats()
{
    return &s_TimingStats;
}

void PlayerLoop()
{
    if (s_InPlayerLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return;
    }
    // Built after the test above: a refused inner call returns without this object and so cannot
    // clear the flag of the frame still running.
    InPlayerLoopScope scope;

    // A lost device drops the waiting frame. If it recovers, the frame goes on as usual; if not,
    // the whole frame is skipped, clock, input and scripts included.
    if (!DeviceIsValid())
    {
        s_FrameAwaitingPresent = false;
        if (!DeviceRecovers())
        {
            LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    DeviceResetFrameStats(false);
    Run(s_EngineSteps.SubstanceUpdate);
    UpdateFrame(PeekTimeManager());
    RenderAndPresent();
    FinishFrame();
}

namespace
{
// The immediate-mode GUI draws over each eye of a stereo screen, else once.
void RepaintGUI()
{
    // Read before the first repaint, so a stereo change made by a script during it takes effect on
    // the next frame.
    const ScreenManager* screen = GetScreenManager();
    const bool stereo = screen != nullptr && screen->IsStereoscopic();
    Run(s_EngineSteps.GUISendRepaintEvent);
    if (!stereo)
        return;
    // Looked up again: the repaint runs scripts.
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetStereoTarget(1);
    Run(s_EngineSteps.GUISendRepaintEvent);
    // Back to target 0, which the first repaint of the next frame relies on because it sets no
    // target itself.
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetStereoTarget(0);
}
}

void RenderPlayerFrame(bool presentNow)
{
    // One retry after a recovery: a device that claims to recover but stays invalid would
    // otherwise spin here forever.
    for (int attempt = 0;; ++attempt)
    {
        // Validity is tested after BeginFrame, so a loss that shows up there is caught too.
        // Attempt 0 may recover and go round again; if attempt 1 is still invalid, the function
        // logs and returns without marking a frame as waiting. A frame already open is not begun
        // twice.
        GfxDevice* device = CurrentGfxDevice();
        if (device != nullptr && !device->IsInsideFrame())
            device->BeginFrame();
        if (DeviceIsValid())
            break;
        if (attempt > 0 || !DeviceRecovers())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    // Draw order is stacking order: the overlay canvas and then the GUI land on top of what the
    // cameras drew.
    Run(s_EngineSteps.RenderOffscreenCameras);
    Run(s_EngineSteps.RenderCameras);
    Run(s_ModuleHooks.CanvasOverlayRender);
    RepaintGUI();
    s_FrameAwaitingPresent = true;
    // Unlike PresentPendingFrame, this path leaves the timing statistics as they are.
    if (presentNow)
    {
        DeviceEndFrame();
        DevicePresentFrame();
        s_FrameAwaitingPresent = false;
    }
}

void PresentPendingFrame()
{
    DevicePresentFrame();
    s_FrameAwaitingPresent = false;
    // Clears the whole record, fixedStepCount included, so a reader who wants a frame's numbers
    // must take them before its present.
    s_TimingStats = {};
}

int32_t GetLastFrameDrawCalls()
{
    return s_LastFrameDrawCalls;
}

bool IsFrameAwaitingPresent()
{
    return s_FrameAwaitingPresent;
}

void SetTargetFrameRate(int frameRate)
{
    // Stored before the listener is called, so a listener that reads the setting back gets the new
    // value.
    s_TargetFrameRate = frameRate;
    if (s_TargetFrameRateListener != nullptr)
        s_TargetFrameRateListener(frameRate);
}

int GetTargetFrameRateSetting()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRateListener(void (*listener)(int frameRate))
{
    // Installing a listener does not call it; a rate set earlier has to be read with
    // GetTargetFrameRateSetting.
    s_TargetFrameRateListener = listener;
}

void SleepBriefly()
{
    ThreadSleep(static_cast<double>(0.02f));
}
