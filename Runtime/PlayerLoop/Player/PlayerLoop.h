#pragma once
// PlayerLoop: one whole frame of the player, on the main thread. The order of its steps is the
// contract every engine feature relies on. Optional feature modules take part through
// PlayerLoopModuleHooks; the engine subsystems that this build does not have yet take part through
// PlayerLoopEngineSteps. Both are tables of function pointers, null until installed; the loop reads
// them afresh at every call site and skips an empty entry. The graphics device is the current
// device (CurrentGfxDevice); with none the loop runs as with a valid device that does nothing.

#include <cstdint>

using PlayerLoopHook = void (*)();

// Filled by the feature modules during engine start-up; the navigation slot is cleared again with its
// manager.
struct PlayerLoopModuleHooks
{
    PlayerLoopHook AnimatorFixedUpdatePass2;
    PlayerLoopHook AnimatorUpdatePass2;
    PlayerLoopHook AnimatorUpdatePass1;
    PlayerLoopHook AnimatorFixedUpdatePass1;
    PlayerLoopHook PhysicsFixedUpdate;
    PlayerLoopHook PhysicsInterpolate;
    PlayerLoopHook PhysicsZeroTimeStep;
    PlayerLoopHook PhysicsClothUpdate;
    PlayerLoopHook PhysicsRestoreBodyPoses;
    PlayerLoopHook Physics2DInterpolate;
    PlayerLoopHook Physics2DFixedUpdate;
    PlayerLoopHook NavMeshUpdate;
    PlayerLoopHook AnimationUpdate;
    PlayerLoopHook CanvasWorldSpacePass;
    PlayerLoopHook CanvasCameraSpacePass;
    PlayerLoopHook CanvasOverlayRender;
    PlayerLoopHook CanvasUpdateRectTransforms;
    PlayerLoopHook CanvasCameraPlacementUpdate;
    PlayerLoopHook CanvasWillRenderCanvases;
};

// Steps owned by subsystems this build does not have yet, in frame order.
struct PlayerLoopEngineSteps
{
    PlayerLoopHook SubstanceUpdate;
    PlayerLoopHook RendererSceneApplyPendingChanges;
    void (*RenderBufferGarbageCollect)(int frames);
    PlayerLoopHook TextMeshGarbageCollect;
    PlayerLoopHook DispatchPendingPlatformScriptEvents;
    PlayerLoopHook GUIEventDispatch;
    bool (*GUIEventWasUsed)();
    // The scripts' mouse events: (event used, 1).
    void (*SendMouseEvents)(int eventUsed, int one);
    PlayerLoopHook ParticleSystemBeginUpdateAll;
    PlayerLoopHook ParticleEmitterUpdateAll;
    PlayerLoopHook ParticleSystemEndUpdateAll;
    PlayerLoopHook UpdateAllRenderers;
    PlayerLoopHook UpdateAllSkinning;
    PlayerLoopHook DispatchQueuedSendMessages;
    PlayerLoopHook RenderOffscreenCameras;
    PlayerLoopHook RenderCameras;
    PlayerLoopHook GUISendRepaintEvent;
    PlayerLoopHook IntermediateRenderersClear;
    PlayerLoopHook GUIEventQueueClear;
    PlayerLoopHook FontFrameAdvance;
    PlayerLoopHook DeleteAllParsedShaders;
    PlayerLoopHook DispatchQueuedSocialCallbacks;
};

// Elapsed monotonic ticks per kind of work since the last present, when the record is zeroed.
struct FrameTimingStats
{
    uint64_t fixedBehaviourTicks;
    uint64_t physicsTicks;
    uint64_t behaviourTicks;
    uint64_t coroutineTicks;
    uint64_t skinningTicks;
    uint64_t animationTicks;
    uint64_t renderTicks;
    int32_t fixedStepCount; // of the last frame, stored not added
};

PlayerLoopModuleHooks& GetPlayerLoopModuleHooks();
PlayerLoopEngineSteps& GetPlayerLoopEngineSteps();
FrameTimingStats* GetFrameTimingStats();
// The draw calls of the last frame the loop ran, as its device counted them (0 before the first).
int32_t GetLastFrameDrawCalls();

// One frame. A call while a frame runs logs "PlayerLoop called recursively!" and returns.
void PlayerLoop();
// Renders every camera and the GUI; with presentNow also ends and presents the frame.
void RenderPlayerFrame(bool presentNow);
// Presents, then zeroes the timing statistics.
void PresentPendingFrame();
bool IsFrameAwaitingPresent();

// Any value; -1 until set. The platform layer re-times its display link from it.
void SetTargetFrameRate(int frameRate);
int GetTargetFrameRateSetting();
// Told of every new target frame rate; null when none is installed.
void SetTargetFrameRateListener(void (*listener)(int frameRate));

// Sleeps the calling thread for 0.02 s.
void SleepBriefly();
