/*
 * Runs the player loop with its steps replaced by recorders and compares the order of their calls
 * with an expected frame. The step functions, the script probes, the audio object and the device
 * all append to s_Calls, which Frame() clears before it runs one PlayerLoop and returns the
 * result. Time moves only when a test advances the manual clock, so the test controls which fixed
 * steps fall due. The device flags and s_BehaviourUpdateAction are shared by the whole file and
 * reset in SetUp; through them a test can lose the device, throw or call the loop again in the
 * middle of a frame.
 */
#include "Platform/System/MonotonicClock.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
std::vector<std::string> s_Calls;
// What LoopDevice answers when asked whether it is valid and whether it can recover. A successful
// recovery sets s_DeviceValid again, so a test that wants a lasting loss must clear both flags.
bool s_DeviceValid = true;
bool s_DeviceRecovers = true;
int s_RecoveryAttempts = 0;
// A copy taken inside the present, because the live statistics are zeroed after it.
FrameTimingStats s_StatsAtPresent = {};
// Runs inside the script probe's Update, which makes it the tests' way into the middle of a frame.
// It is a plain function pointer, so a lambda given to it cannot capture anything.
void (*s_BehaviourUpdateAction)() = nullptr;

void Record(const std::string& call)
{
    s_Calls.push_back(call);
}

// The recorded text is the function's own name. A new step therefore needs a line here, an entry
// in InstallEverything and its place in ExpectedFrame.
#define OVRIN_RECORDING_STEP(Name)                                                                           \
    void Name() { Record(#Name); }
OVRIN_RECORDING_STEP(AnimatorFixedUpdatePass2)
OVRIN_RECORDING_STEP(AnimatorUpdatePass2)
OVRIN_RECORDING_STEP(AnimatorUpdatePass1)
OVRIN_RECORDING_STEP(AnimatorFixedUpdatePass1)
OVRIN_RECORDING_STEP(PhysicsFixedUpdate)
OVRIN_RECORDING_STEP(PhysicsInterpolate)
OVRIN_RECORDING_STEP(PhysicsZeroTimeStep)
OVRIN_RECORDING_STEP(PhysicsClothUpdate)
OVRIN_RECORDING_STEP(PhysicsRestoreBodyPoses)
OVRIN_RECORDING_STEP(Physics2DInterpolate)
OVRIN_RECORDING_STEP(Physics2DFixedUpdate)
OVRIN_RECORDING_STEP(NavMeshUpdate)
OVRIN_RECORDING_STEP(AnimationUpdate)
OVRIN_RECORDING_STEP(CanvasWorldSpacePass)
OVRIN_RECORDING_STEP(CanvasCameraSpacePass)
OVRIN_RECORDING_STEP(CanvasOverlayRender)
OVRIN_RECORDING_STEP(CanvasUpdateRectTransforms)
OVRIN_RECORDING_STEP(CanvasCameraPlacementUpdate)
OVRIN_RECORDING_STEP(CanvasWillRenderCanvases)
OVRIN_RECORDING_STEP(SubstanceUpdate)
OVRIN_RECORDING_STEP(RendererSceneApplyPendingChanges)
OVRIN_RECORDING_STEP(TextMeshGarbageCollect)
OVRIN_RECORDING_STEP(DispatchPendingPlatformScriptEvents)
OVRIN_RECORDING_STEP(GUIEventDispatch)
OVRIN_RECORDING_STEP(ParticleSystemBeginUpdateAll)
OVRIN_RECORDING_STEP(ParticleEmitterUpdateAll)
OVRIN_RECORDING_STEP(ParticleSystemEndUpdateAll)
OVRIN_RECORDING_STEP(UpdateAllRenderers)
OVRIN_RECORDING_STEP(UpdateAllSkinning)
OVRIN_RECORDING_STEP(DispatchQueuedSendMessages)
OVRIN_RECORDING_STEP(RenderOffscreenCameras)
OVRIN_RECORDING_STEP(RenderCameras)
OVRIN_RECORDING_STEP(GUISendRepaintEvent)
OVRIN_RECORDING_STEP(IntermediateRenderersClear)
OVRIN_RECORDING_STEP(GUIEventQueueClear)
OVRIN_RECORDING_STEP(FontFrameAdvance)
OVRIN_RECORDING_STEP(DeleteAllParsedShaders)
OVRIN_RECORDING_STEP(DispatchQueuedSocialCallbacks)
#undef OVRIN_RECORDING_STEP

// Stands for the scripts: joined straight to the behaviour managers, it records each pass.
class LoopProbe : public Behaviour
{
public:
    using Behaviour::Behaviour;
    // Joins the per-frame, fixed-step and late lists, or the update manager's alone.
    void Join(bool updateManager)
    {
        if (updateManager)
        {
            // Both kinds of probe are called through the same Update, so the label is what tells
            // their passes apart in the list.
            m_UpdateLabel = "UpdateManagerUpdate";
            GetUpdateManager()->AddBehaviour(m_UpdateNode, 0);
            return;
        }
        GetBehaviourManager()->AddBehaviour(m_UpdateNode, 0);
        GetFixedBehaviourManager()->AddBehaviour(m_FixedNode, 0);
        GetLateBehaviourManager()->AddBehaviour(m_LateNode, 0);
    }
    void Update() override
    {
        Record(m_UpdateLabel);
        // The update manager's probe passes through here later in the same frame; without the
        // label test the action would run twice per frame.
        if (m_UpdateLabel == "BehaviourUpdate" && s_BehaviourUpdateAction != nullptr)
            s_BehaviourUpdateAction();
    }
    void FixedUpdate() override { Record("FixedBehaviourUpdate"); }
    void LateUpdate() override { Record("LateBehaviourUpdate"); }

private:
    std::string m_UpdateLabel = "BehaviourUpdate";
    // One node for each list, so that a probe can stand in the per-frame, fixed-step and late
    // lists at the same time.
    BehaviourListNode m_UpdateNode{this};
    BehaviourListNode m_FixedNode{this};
    BehaviourListNode m_LateNode{this};
};
// One call per mode that schedules itself again, so each pass of its mode runs it once.
void RecordDelayedPass(Object* target, void* mode)
{
    // The pointer carries the mode bits as a plain number, not an address; SetUp packs them the
    // same way.
    int bits = static_cast<int>(reinterpret_cast<intptr_t>(mode));
    Record("DelayedCalls " + std::to_string(bits));
    // Looks the manager up by slot on each run, so these calls need the delayed call manager to be
    // in its slot. The target is passed on by instance ID, the mode both as user data and as the
    // bits that choose the pass.
    static_cast<DelayedCallManager*>(GetGameManagerBySlot(kDelayedCallManagerSlot))
        ->CallDelayed(RecordDelayedPass, target->GetInstanceID(), 0.0f, mode, 0.0f, nullptr, bits);
}

// Unlike RecordDelayedPass it does not schedule itself again, so one CallDelayed should leave one
// entry.
void RecordFixedOrFrameCall(Object*, void*)
{
    Record("fixed-or-frame call");
}

class RecordingAudio : public IAudio
{
public:
    void FixedUpdate() override { Record("AudioFixedUpdate"); }
    void Update() override { Record("AudioUpdate"); }
    void UpdateVideoTextures() override { Record("AudioVideoTextureUpdate"); }
};
RecordingAudio s_Audio;
void RenderBufferGarbageCollect(int frames)
{
    // The argument goes into the text, so the expected frame also pins the 15 that the loop
    // passes.
    Record("RenderBufferGarbageCollect " + std::to_string(frames));
}
void SendMouseEvents(int used, int one)
{
    Record("SendMouseEvents " + std::to_string(used) + " " + std::to_string(one));
}
// Records nothing, so the loop's question does not show up among the calls.
bool GUIEventWasUsed()
{
    return true;
}
// The current device as the loop sees it: frames, presents and statistics resets go to the calls.
class LoopDevice : public FakeGfxDevice
{
public:
    // Not recorded either: the checks for a lost device leave no trace in the list, and tests
    // count s_RecoveryAttempts instead.
    bool IsValidState() override { return s_DeviceValid; }
    bool HandleInvalidState() override
    {
        ++s_RecoveryAttempts;
        if (s_DeviceRecovers)
            s_DeviceValid = true;
        return s_DeviceRecovers;
    }
    void BeginFrame() override { Record("BeginFrame"); }
    void EndFrame() override { Record("EndFrame"); }
    void PresentFrameImpl(const void*) override
    {
        Record("PresentFrame");
        // Must copy here. By the time PlayerLoop returns, the counts gathered before the present
        // are gone from the live statistics.
        s_StatsAtPresent = *GetFrameTimingStats();
    }
    void ResetFrameStats() override { Record("ResetFrameStats"); }
    void SetStereoTarget(int eye) override { Record("SetStereoTarget " + std::to_string(eye)); }
};
LoopDevice s_Device;

// A screen that shows a picture per eye.
class StereoScreen : public ScreenManager
{
public:
    bool IsStereoscopic() const override { return true; }
};

// One fixed step in order. AnimationUpdate also runs once in the per-frame part, so tests count
// FixedBehaviourUpdate, which occurs nowhere else, to learn the number of steps.
const std::vector<std::string> kFixedStep = {
    "AudioFixedUpdate",     "FixedBehaviourUpdate", "AnimatorFixedUpdatePass1", "AnimationUpdate",
    "PhysicsFixedUpdate",   "Physics2DFixedUpdate", "AnimatorFixedUpdatePass2", "DelayedCalls 1",
};

// Builds the full call list of an undisturbed frame with a valid device. ExpectedFrame(2, false)
// gives 6 opening calls, the script event dispatch, one PhysicsRestoreBodyPoses, 2 x 8 fixed-step
// calls and 40 closing ones, 64 in all.
std::vector<std::string> ExpectedFrame(int fixedSteps, bool zeroTimeStep)
{
    std::vector<std::string> calls = {"SubstanceUpdate",
                                      "RendererSceneApplyPendingChanges",
                                      "RenderBufferGarbageCollect 15",
                                      "TextMeshGarbageCollect",
                                      "CanvasUpdateRectTransforms",
                                      "DelayedCalls 4"};
    if (zeroTimeStep)
        calls.push_back("PhysicsZeroTimeStep");
    calls.push_back("DispatchPendingPlatformScriptEvents");
    for (int step = 0; step < fixedSteps; ++step)
    {
        // Body poses are restored once, before the first fixed step, however many follow; a frame
        // without fixed steps leaves the call out.
        if (step == 0)
            calls.push_back("PhysicsRestoreBodyPoses");
        calls.insert(calls.end(), kFixedStep.begin(), kFixedStep.end());
    }
    // "DelayedCalls 2" stands here twice on purpose: the dynamic pass runs after the scripts'
    // Update and again after their LateUpdate.
    const std::vector<std::string> rest = {
        "PhysicsInterpolate", "Physics2DInterpolate", "GUIEventDispatch", "SendMouseEvents 1 1", "NavMeshUpdate",
        "BehaviourUpdate", "DelayedCalls 2", "AnimatorUpdatePass1", "AnimationUpdate", "AnimatorUpdatePass2",
        "ParticleSystemBeginUpdateAll", "LateBehaviourUpdate", "DelayedCalls 2", "AudioUpdate",
        "ParticleEmitterUpdateAll", "PhysicsClothUpdate", "ParticleSystemEndUpdateAll", "UpdateAllRenderers",
        "UpdateAllSkinning", "DispatchQueuedSendMessages", "UpdateManagerUpdate", "AudioVideoTextureUpdate",
        "CanvasCameraPlacementUpdate", "CanvasWillRenderCanvases", "CanvasWorldSpacePass", "CanvasCameraSpacePass",
        "BeginFrame", "RenderOffscreenCameras", "RenderCameras", "CanvasOverlayRender", "GUISendRepaintEvent",
        "DelayedCalls 32", "EndFrame", "PresentFrame", "IntermediateRenderersClear", "GUIEventQueueClear",
        "FontFrameAdvance", "DeleteAllParsedShaders", "DispatchQueuedSocialCallbacks", "ResetFrameStats"};
    calls.insert(calls.end(), rest.begin(), rest.end());
    return calls;
}

// Compares whole entries, so a call recorded with arguments must be asked for with them, as in
// "SendMouseEvents 1 1".
int Count(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class PlayerLoopTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it starts the engine and destroys leftover managers, which would
        // otherwise take the ones created below with them.
        ManagerTest::SetUp();
        s_Calls.clear();
        s_DeviceValid = s_DeviceRecovers = true;
        s_RecoveryAttempts = 0;
        s_BehaviourUpdateAction = nullptr;
        InstallEverything();
        m_Time = CreateObjectFromCode<TimeManager>();
        SetGameManagerSlot(kTimeManagerSlot, m_Time);
        m_Input = CreateObjectFromCode<InputManager>();
        SetGameManagerSlot(kInputManagerSlot, m_Input);
        m_Build = CreateObjectFromCode<BuildSettings>();
        SetGameManagerSlot(kBuildSettingsSlot, m_Build);
        InitScreenManager();
        m_DelayedCalls = CreateObjectFromCode<DelayedCallManager>();
        SetGameManagerSlot(kDelayedCallManagerSlot, m_DelayedCalls);
        // Seeds one call for each of four modes; from then on each reschedules itself. They are
        // aimed at the time manager's instance ID, so m_Time has to exist before this loop.
        for (int mode : {kRunFixedFrameRate, kRunDynamicFrameRate, kRunStartupFrame, kEndOfFrame})
            m_DelayedCalls->CallDelayed(RecordDelayedPass, m_Time->GetInstanceID(), 0.0f,
                                        reinterpret_cast<void*>(static_cast<intptr_t>(mode)), 0.0f, nullptr, mode);
        SetIAudio(&s_Audio);
        m_Scripts = CreateObjectFromCode<LoopProbe>();
        m_Scripts->Join(false);
        m_Updater = CreateObjectFromCode<LoopProbe>();
        m_Updater->Join(true);
    }

    void TearDown() override
    {
        // The tables, the device and the audio object are shared by the process, so they are
        // detached here and do not reach into later tests.
        GetPlayerLoopModuleHooks() = {};
        GetPlayerLoopEngineSteps() = {};
        SetCurrentGfxDevice(nullptr);
        SetIAudio(nullptr);
        // Replaces a StereoScreen or RecordingScreen that the test may have installed.
        InitScreenManager();
        Object::DeleteObject(m_Scripts);
        Object::DeleteObject(m_Updater);
        ManagerTest::TearDown();
    }

    static void InstallEverything()
    {
        // Filled by position, so the order must match the fields of the hook table. The recorders
        // all have the same signature: two swapped names would still compile and show up only as a
        // wrong call order.
        GetPlayerLoopModuleHooks() = {
            AnimatorFixedUpdatePass2,  AnimatorUpdatePass2,   AnimatorUpdatePass1,         AnimatorFixedUpdatePass1,
            PhysicsFixedUpdate,        PhysicsInterpolate,    PhysicsZeroTimeStep,         PhysicsClothUpdate,
            PhysicsRestoreBodyPoses,   Physics2DInterpolate,  Physics2DFixedUpdate,        NavMeshUpdate,
            AnimationUpdate,           CanvasWorldSpacePass,  CanvasCameraSpacePass,       CanvasOverlayRender,
            CanvasUpdateRectTransforms, CanvasCameraPlacementUpdate, CanvasWillRenderCanvases,
        };
        PlayerLoopEngineSteps& steps = GetPlayerLoopEngineSteps();
        SetCurrentGfxDevice(&s_Device);
        steps.SubstanceUpdate = SubstanceUpdate;
        steps.RendererSceneApplyPendingChanges = RendererSceneApplyPendingChanges;
        steps.RenderBufferGarbageCollect = RenderBufferGarbageCollect;
        steps.TextMeshGarbageCollect = TextMeshGarbageCollect;
        steps.DispatchPendingPlatformScriptEvents = DispatchPendingPlatformScriptEvents;
        steps.GUIEventDispatch = GUIEventDispatch;
        steps.GUIEventWasUsed = GUIEventWasUsed;
        steps.SendMouseEvents = SendMouseEvents;
        steps.ParticleSystemBeginUpdateAll = ParticleSystemBeginUpdateAll;
        steps.ParticleEmitterUpdateAll = ParticleEmitterUpdateAll;
        steps.ParticleSystemEndUpdateAll = ParticleSystemEndUpdateAll;
        steps.UpdateAllRenderers = UpdateAllRenderers;
        steps.UpdateAllSkinning = UpdateAllSkinning;
        steps.DispatchQueuedSendMessages = DispatchQueuedSendMessages;
        steps.RenderOffscreenCameras = RenderOffscreenCameras;
        steps.RenderCameras = RenderCameras;
        steps.GUISendRepaintEvent = GUISendRepaintEvent;
        steps.IntermediateRenderersClear = IntermediateRenderersClear;
        steps.GUIEventQueueClear = GUIEventQueueClear;
        steps.FontFrameAdvance = FontFrameAdvance;
        steps.DeleteAllParsedShaders = DeleteAllParsedShaders;
        steps.DispatchQueuedSocialCallbacks = DispatchQueuedSocialCallbacks;
    }

    // One frame; answers its calls.
    std::vector<std::string> Frame()
    {
        s_Calls.clear();
        PlayerLoop();
        return s_Calls;
    }

    // As a member it is in place before SetUp and stays until after TearDown, so no part of a test
    // sees real time pass.
    ManualClock m_Clock;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
    BuildSettings* m_Build = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
    LoopProbe* m_Scripts = nullptr;
    LoopProbe* m_Updater = nullptr;
};

TEST_F(PlayerLoopTest, AFrameRunsEveryStepInItsPlace)
{
    // The first frame after a reset takes exactly one fixed step, at time 0.
    EXPECT_EQ(Frame(), ExpectedFrame(1, false));
    EXPECT_EQ(s_StatsAtPresent.fixedStepCount, 1);

    m_Clock.Advance(0.05);
    Frame(); // the fixed 0.02 step
    m_Clock.Advance(0.05);
    std::vector<std::string> calls = Frame();
    // A span of 0.05 seconds can hold two or three multiples of the 0.02 step, depending on where
    // it begins. The count is read from the frame itself and the order is then checked for that
    // count.
    int steps = Count(calls, "FixedBehaviourUpdate");
    EXPECT_TRUE(steps == 2 || steps == 3) << steps;
    EXPECT_EQ(calls, ExpectedFrame(steps, false));
    EXPECT_EQ(s_StatsAtPresent.fixedStepCount, steps);
}

TEST_F(PlayerLoopTest, AStereoScreenRepaintsTheGUIOverEachEye)
{
    InitScreenManager(std::make_unique<StereoScreen>());
    std::vector<std::string> expected = ExpectedFrame(1, false);
    const auto repaint = std::find(expected.begin(), expected.end(), "GUISendRepaintEvent");
    ASSERT_NE(repaint, expected.end());
    // The second repaint goes to eye 1, after which the device is set back to eye 0 before the
    // remaining calls of the frame.
    expected.insert(repaint + 1, {"SetStereoTarget 1", "GUISendRepaintEvent", "SetStereoTarget 0"});
    EXPECT_EQ(Frame(), expected);
}

TEST_F(PlayerLoopTest, EmptyTablesAndNoDeviceStillRunAFrame)
{
    GetPlayerLoopModuleHooks() = {};
    GetPlayerLoopEngineSteps() = {};
    SetCurrentGfxDevice(nullptr);
    SetIAudio(nullptr);
    Object::DeleteObject(m_DelayedCalls);
    Object::DeleteObject(m_Scripts);
    Object::DeleteObject(m_Updater);
    // Cleared so that TearDown does not delete the same probes again.
    m_Scripts = m_Updater = nullptr;
    PlayerLoop();
    PlayerLoop();
    // With no recorder left in place, the frame count is the evidence that both loops ran to the
    // point of counting.
    EXPECT_EQ(m_Time->GetFrameCount(), 2);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(PlayerLoopTest, FramesWithoutFixedStepsSkipRestoringBodyPoses)
{
    Frame();
    m_Clock.Advance(0.001);
    Frame(); // steps 0.02: one fixed step at 0.02
    // Time stands at 0.02 and moves on to 0.021, short of the next fixed step at 0.04, so this
    // frame has none.
    m_Clock.Advance(0.001);
    std::vector<std::string> calls = Frame();
    EXPECT_EQ(Count(calls, "FixedBehaviourUpdate"), 0);
    EXPECT_EQ(Count(calls, "PhysicsRestoreBodyPoses"), 0);
    EXPECT_EQ(calls, ExpectedFrame(0, false));
}

TEST_F(PlayerLoopTest, ACallForFixedStepsOrFramesRunsOnceAtTheFirstOfItsPlaces)
{
    auto scheduleCall = [this] {
        // Both mode bits on one entry: it may run in the fixed pass or in the dynamic pass,
        // whichever comes first, and is then used up.
        m_DelayedCalls->CallDelayed(RecordFixedOrFrameCall, m_Time->GetInstanceID(), 0.0f, nullptr, 0.0f, nullptr,
                                    kRunFixedFrameRate | kRunDynamicFrameRate);
    };
    // A missing call answers the size of the list, which would satisfy an EXPECT_GT; the Count
    // checks beside it rule that out.
    auto position = [](const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    scheduleCall();
    std::vector<std::string> withFixedStep = Frame();
    EXPECT_EQ(Count(withFixedStep, "fixed-or-frame call"), 1);
    EXPECT_GT(position(withFixedStep, "fixed-or-frame call"), position(withFixedStep, "Physics2DFixedUpdate"));
    EXPECT_LT(position(withFixedStep, "fixed-or-frame call"), position(withFixedStep, "PhysicsInterpolate"));

    m_Clock.Advance(0.001);
    Frame(); // the 0.02 step takes a fixed step
    m_Clock.Advance(0.001);
    // Scheduled after the frame that takes the 0.02 step, since that frame's fixed pass would
    // already have used the call up.
    scheduleCall();
    std::vector<std::string> withoutFixedStep = Frame();
    ASSERT_EQ(Count(withoutFixedStep, "FixedBehaviourUpdate"), 0);
    EXPECT_EQ(Count(withoutFixedStep, "fixed-or-frame call"), 1);
    // With no fixed pass in the frame, the call falls to the dynamic pass right after the scripts'
    // Update.
    EXPECT_GT(position(withoutFixedStep, "fixed-or-frame call"), position(withoutFixedStep, "BehaviourUpdate"));
    EXPECT_LT(position(withoutFixedStep, "fixed-or-frame call"), position(withoutFixedStep, "AnimatorUpdatePass1"));
    EXPECT_EQ(Count(Frame(), "fixed-or-frame call"), 0);
}

TEST_F(PlayerLoopTest, StoppedTimeRunsTheZeroStepAndNoFixedStep)
{
    m_Time->SetTimeScale(0.0f);
    Frame(); // the step at fixed time 0 still runs once
    for (int frame = 0; frame < 3; ++frame)
    {
        // At normal speed 0.1 seconds would be worth five fixed steps. At scale 0 the game time
        // stays put, so PhysicsZeroTimeStep runs instead.
        m_Clock.Advance(0.1);
        std::vector<std::string> calls = Frame();
        EXPECT_EQ(calls, ExpectedFrame(0, true));
        EXPECT_EQ(s_StatsAtPresent.fixedStepCount, 0);
    }
}

TEST_F(PlayerLoopTest, ARecursiveCallIsRefusedAndTheOuterFrameGoesOn)
{
    // The inner call comes from within BehaviourUpdate. It must return without recording a step or
    // counting a frame, which is why the list below is that of an ordinary frame and the count
    // stays 1.
    s_BehaviourUpdateAction = [] { PlayerLoop(); };
    LogCapture capture;
    std::vector<std::string> calls = Frame();
    EXPECT_EQ(calls, ExpectedFrame(1, false));
    EXPECT_TRUE(capture.HasMessageContaining("PlayerLoop called recursively!"));
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
}

TEST_F(PlayerLoopTest, AnExceptionLeavesTheLoopFreeForTheNextFrame)
{
    s_BehaviourUpdateAction = [] { throw std::runtime_error("script"); };
    // The exception travels out to the caller, so the mark that a loop is running has to be undone
    // while the stack unwinds; otherwise the next call would be refused as recursive.
    EXPECT_THROW(PlayerLoop(), std::runtime_error);
    s_BehaviourUpdateAction = nullptr;
    LogCapture capture;
    PlayerLoop();
    EXPECT_FALSE(capture.HasMessageContaining("PlayerLoop called recursively!"));
    // The frame cut short by the exception counts as well, which makes two.
    EXPECT_EQ(m_Time->GetFrameCount(), 2);
}

TEST_F(PlayerLoopTest, ALostDeviceSkipsTheWholeFrameAndTimeCatchesUpByOneStepAtMost)
{
    Frame();
    Frame();
    double before = m_Time->GetCurTime();
    int frames = m_Time->GetFrameCount();
    // Both flags are needed: with recovery still allowed, the first attempt would make the device
    // valid and the frame would run.
    s_DeviceValid = s_DeviceRecovers = false;
    {
        LogCapture capture;
        for (int frame = 0; frame < 5; ++frame)
        {
            m_Clock.Advance(1.0);
            EXPECT_TRUE(Frame().empty());
        }
        EXPECT_TRUE(capture.HasMessageContaining("Skipped frame because GfxDevice is in invalid state (device lost)"));
    }
    EXPECT_EQ(m_Time->GetFrameCount(), frames);
    // One recovery attempt for each of the five skipped frames.
    EXPECT_EQ(s_RecoveryAttempts, 5);

    // The device itself is still invalid here; the next frame has to recover it before it can run.
    s_DeviceRecovers = true;
    Frame();
    EXPECT_EQ(m_Time->GetFrameCount(), frames + 1);
    // Five seconds passed on the clock while frames were skipped, yet game time may grow by no
    // more than the maximum timestep. The 1e-9 allows for rounding.
    EXPECT_LE(m_Time->GetCurTime() - before, static_cast<double>(m_Time->GetMaximumTimestep()) + 1e-9);
}

TEST_F(PlayerLoopTest, ADeviceLostWhileRenderingStillEndsAndPresentsTheFrame)
{
    Frame();
    // The device fails after the frame has begun, inside the scripts' Update, so the check at the
    // start of the loop has already passed.
    s_BehaviourUpdateAction = [] {
        s_DeviceValid = false;
        s_DeviceRecovers = false;
    };
    LogCapture capture;
    std::vector<std::string> calls = Frame();
    EXPECT_TRUE(capture.HasMessageContaining("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_EQ(Count(calls, "RenderCameras"), 0);
    // Cloth, skinning and video textures come before the rendering in the frame, but they follow
    // the loss and are left out as well.
    EXPECT_EQ(Count(calls, "PhysicsClothUpdate"), 0);
    EXPECT_EQ(Count(calls, "UpdateAllSkinning"), 0);
    EXPECT_EQ(Count(calls, "AudioVideoTextureUpdate"), 0);
    // The closing steps must still run once each, so that end-of-frame calls fire and the frame
    // does not stay open.
    for (const char* call : {"DelayedCalls 32", "EndFrame", "PresentFrame", "ResetFrameStats"})
        EXPECT_EQ(Count(calls, call), 1) << call;
    EXPECT_FALSE(IsFrameAwaitingPresent());
}

// A device that claims to recover but stays invalid must not keep the render step retrying.
class ClaimsRecoveryDevice : public LoopDevice
{
public:
    // Reports success without touching s_DeviceValid, so the next validity check fails again.
    bool HandleInvalidState() override
    {
        ++s_RecoveryAttempts;
        return true;
    }
};

TEST_F(PlayerLoopTest, ADeviceThatClaimsRecoveryButStaysInvalidIsRetriedOnceWhileRendering)
{
    Frame();
    ClaimsRecoveryDevice device;
    SetCurrentGfxDevice(&device);
    s_BehaviourUpdateAction = [] { s_DeviceValid = false; };
    s_RecoveryAttempts = 0;
    LogCapture capture;
    std::vector<std::string> calls = Frame();
    EXPECT_TRUE(capture.HasMessageContaining("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    // Two BeginFrame calls are the first try and a single retry. Recovery is asked for once
    // between them, and the frame is still presented once.
    EXPECT_EQ(Count(calls, "BeginFrame"), 2);
    EXPECT_EQ(Count(calls, "PresentFrame"), 1);
    EXPECT_EQ(s_RecoveryAttempts, 1);
    // The local device is destroyed when the test body ends, before TearDown detaches the current
    // one, so the loop must not be left pointing at it.
    SetCurrentGfxDevice(&s_Device);
}

TEST_F(PlayerLoopTest, MouseEventsReachScriptsOnlyWhenTheBuildUsesThem)
{
    EXPECT_EQ(Count(Frame(), "SendMouseEvents 1 1"), 1);
    // The flag is on in a fresh BuildSettings, as the first frame shows, and a change takes effect
    // from the next frame.
    m_Build->usesOnMouseEvents = false;
    EXPECT_EQ(Count(Frame(), "SendMouseEvents 1 1"), 0);
}

TEST_F(PlayerLoopTest, TimedSpansReachTheStatisticsTheFrameIsPresentedWith)
{
    // The clock moves only inside the two timed steps: 1000 ticks in the scripts' Update and 3000
    // in RenderCameras, so any other tick in the totals would stand out.
    s_BehaviourUpdateAction = [] { ManualClock::Advance(0.000001); };
    GetPlayerLoopEngineSteps().RenderCameras = [] { ManualClock::Advance(0.000003); };
    Frame();
    EXPECT_EQ(s_StatsAtPresent.behaviourTicks, 1000u);
    EXPECT_EQ(s_StatsAtPresent.renderTicks, 0u);
    // The render span lands in the statistics after the present zeroed them.
    EXPECT_EQ(GetFrameTimingStats()->renderTicks, 3000u);
    // The script span had ended before the present, so its 1000 ticks were zeroed with the rest.
    EXPECT_EQ(GetFrameTimingStats()->behaviourTicks, 0u);
}

class RecordingScreen : public ScreenManager
{
public:
    // Records the request and changes nothing; the last argument is left out of the text.
    void SetResolutionImmediate(int width, int height, bool fullscreen, int) override
    {
        Record("SetResolutionImmediate " + std::to_string(width) + "x" + std::to_string(height) +
               (fullscreen ? " full" : ""));
    }
};

TEST_F(PlayerLoopTest, TheCursorCountsAsInsideUpToTheScreenEdges)
{
    GetScreenManager()->SetScreenSize(320.0f, 480.0f);
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The edges belong to the window: 0,0 and 320,480 count as inside, while half a unit beyond
    // the width or one beyond the height does not.
    const Case cases[] = {{0, 0, true}, {320, 480, true}, {320.5f, 10, false}, {-0.5f, 10, false}, {10, 481, false}};
    for (const Case& c : cases)
    {
        // The position must be set before the frame, because the loop is what works out whether
        // the cursor is inside.
        m_Input->SetMousePosition(Vector2f(c.x, c.y));
        Frame();
        EXPECT_EQ(GetScreenManager()->GetCursorInsideWindow(), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(PlayerLoopTest, AResolutionRequestIsAppliedAfterTheFrameIsPresented)
{
    InitScreenManager(std::make_unique<RecordingScreen>());
    GetScreenManager()->RequestResolution(640, 960, 1, 60);
    std::vector<std::string> calls = Frame();
    std::vector<std::string> expected = ExpectedFrame(1, false);
    // The new resolution takes effect between IntermediateRenderersClear and GUIEventQueueClear,
    // so the frame in progress is finished at the old size. The 1 in the request appears as "
    // full".
    expected.insert(std::find(expected.begin(), expected.end(), "GUIEventQueueClear"), "SetResolutionImmediate 640x960 full");
    EXPECT_EQ(calls, expected);
    // Applying the request uses it up, so the next frame does not set the resolution again.
    EXPECT_EQ(Count(Frame(), "SetResolutionImmediate 640x960 full"), 0);
}

TEST(PlayerLoopSettingsTest, TargetFrameRateIsStoredAndAnnounced)
{
    // Static, so that the listener can write to it without a capture.
    static int s_Announced = 0;
    // Holds only while nothing earlier in the process has set the rate, which is -1 from the
    // start.
    EXPECT_EQ(GetTargetFrameRateSetting(), -1);
    SetTargetFrameRateListener([](int rate) { s_Announced = rate; });
    SetTargetFrameRate(-7);
    // A negative rate is stored and announced as given, without being clamped to -1.
    EXPECT_EQ(GetTargetFrameRateSetting(), -7);
    EXPECT_EQ(s_Announced, -7);
    SetTargetFrameRate(30);
    EXPECT_EQ(s_Announced, 30);
    // Detaches the listener so that rates set by later tests are not announced to this one.
    SetTargetFrameRateListener(nullptr);
}
}
}
