/*
 * Swaps the shell's surroundings for process-wide substitutes: a tick source that tests move by
 * hand, and a ShellEngine table filled with lambdas. Those lambdas append to one shared call list,
 * and the graphics and frame ones also drive the current GfxDevice. ShellRun then launches a
 * controller against that table, so a RecordingEngine has to exist before it for the launch to be
 * recorded. Since this state is static, two live instances of a helper would share it.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/OvrinAppController.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Platform/Graphics/GLESPlatform.h"
#include "Platform/System/MonotonicClock.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IOSPlatform/GfxDevicePlatformHooks.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
// Not reset between FakeClock instances, so time never runs backwards from one test to the next;
// tests should rely on differences, not on the starting value.
uint64_t s_FakeTicks = 1000000000ull;

uint64_t FakeTicks()
{
    return s_FakeTicks;
}

void Record(const std::string& call)
{
    RecordingEngine::Calls().push_back(call);
}

void RunOneFrame()
{
    GfxDevice* device = CurrentGfxDevice();
    // Without a device, as before InitApplicationGraphics has run, the step is still recorded but
    // draws nothing.
    if (device == nullptr)
        return;
    device->BeginFrame();
    device->EndFrame();
    device->PresentFrame(nullptr);
}
}

bool StartHeadlessGLES()
{
    return InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0});
}

CurrentGLESContext::CurrentGLESContext()
{
    if (StartHeadlessGLES())
        m_Context = GLESContext::Create(kGLESAPI3, nullptr);
    // EXPECT rather than ASSERT, because a constructor cannot use the return that ASSERT makes on
    // failure.
    EXPECT_NE(m_Context, nullptr) << "no headless OpenGL ES context";
    SetCurrentGLESContext(m_Context);
}

CurrentGLESContext::~CurrentGLESContext()
{
    // Unbound first, so the context is not current when it is destroyed.
    SetCurrentGLESContext(nullptr);
    GLESContext::Destroy(m_Context);
}

FakeClock::FakeClock()
{
    SetMonotonicTickSource(FakeTicks);
}

FakeClock::~FakeClock()
{
    SetMonotonicTickSource(nullptr);
}

void FakeClock::Advance(uint64_t ticks)
{
    s_FakeTicks += ticks;
}

void FakeClock::AdvanceRefreshes(int refreshes)
{
    // The division comes first and truncates: one refresh is 16,666,666 ticks, so 60 of them make
    // 999,999,960, 40 short of a second.
    s_FakeTicks += 1000000000ull / 60 * static_cast<uint64_t>(refreshes);
}

bool RecordingEngine::paused = false;
int RecordingEngine::targetFrameRate = -1;

std::vector<std::string>& RecordingEngine::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

std::vector<std::string> RecordingEngine::Take()
{
    std::vector<std::string> calls = std::move(Calls());
    // A moved-from vector has an unspecified content; clearing makes the next recording start
    // empty.
    Calls().clear();
    return calls;
}

RecordingEngine::RecordingEngine()
{
    Calls().clear();
    paused = false;
    targetFrameRate = -1;
    ShellEngine& engine = GetShellEngine();
    engine.InitApplicationNoGraphics = [](const char*) { Record("InitApplicationNoGraphics"); };
    engine.InitApplicationGraphics = [] {
        Record("InitApplicationGraphics");
        // A failure returns from this lambda only, so gfxInited is not reached without a device.
        ASSERT_TRUE(CreateGfxDeviceForPlayer(GetShellHooks().selectedRenderingAPI()));
        GetShellHooks().gfxInited();
    };
    engine.LoadApplication = [] { Record("LoadApplication"); };
    engine.PlayerLoopStep = [] {
        Record("PlayerLoopStep");
        // A paused player still logs the step but presents no frame; PlayerLoopStepUnchecked
        // presents one regardless.
        if (!paused)
            RunOneFrame();
    };
    engine.PlayerLoopStepUnchecked = [] {
        Record("PlayerLoopStepUnchecked");
        RunOneFrame();
    };
    engine.ShutdownApplication = [] { Record("ShutdownApplication"); };
    engine.UpdateShellInput = [] {};
    engine.SetPlayerFocus = [](bool focused) { Record(focused ? "SetPlayerFocus(true)" : "SetPlayerFocus(false)"); };
    engine.PausePlayer = [](bool pause) {
        paused = pause;
        Record(pause ? "PausePlayer(true)" : "PausePlayer(false)");
    };
    engine.IsPlayerPaused = [] { return paused; };
    // Below 1 means the default: -1 gives 30, 45 stays 45 and 120 is capped at 60.
    engine.GetTargetFrameRate = [] { return targetFrameRate < 1 ? 30 : (targetFrameRate > 60 ? 60 : targetFrameRate); };
}

RecordingEngine::~RecordingEngine()
{
    ResetShellEngine();
}

ShellRun::ShellRun()
{
    EXPECT_TRUE(StartHeadlessGLES()) << GetGLESPlatformError();
    InstallShellHooks();
    InstallGfxDevicePlatformHooks();
    InitScreenManager(std::make_unique<ScreenManagerIPhone>());
    controller = std::make_unique<OvrinAppController>();
    ApplicationLaunch(*controller);
}

void ShellRun::Start()
{
    RunLoopRunOnce(false);
}

ShellRun::~ShellRun()
{
    // The controller goes first, while the device and screen manager it was launched with still
    // exist.
    controller.reset();
    DestroyGfxDevice();
    RunLoopDiscardPendingCalls();
    ResetApplicationForTests();
    ResetShellStateForTests();
    ReleaseScreenManager();
    ResetScreenState();
}

std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    // Four bytes a pixel with no row padding: width 10, x 3, y 2 starts at byte 92. The point must
    // lie inside the image.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}
}
