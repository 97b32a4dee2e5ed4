// The application entry: the command line, the platform's graphics (a window when a display is
// there, headless otherwise) and the application's run loop with the shell's controller.

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/OvrinAppController.h"
#include "Classes/PlayerOptions.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Classes/ShellEngine.h"
#include "Classes/UI/InputScriptRunner.h"
#include "Classes/UI/OvrinView.h"
#include "Classes/UI/WindowInput.h"
#include "Game/Login/Debuger.tav.h"
#include "Platform/Keychain/SecretStore.h"
#include "Platform/Store/StorePackage.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/Screen.h"
#include "Platform/Camera/TestPatternCamera.h"
#include "Platform/Graphics/GLESPlatform.h"
#include "Platform/Graphics/PNGFile.h"
#include "Platform/System/SystemFolders.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/SendMessageQueue.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "Runtime/PlatformBindings/PlatformScriptHooks.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Mono/ScriptingAPI.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <cstdio>

namespace
{
PlayerOptions s_Options;
bool s_LastFrameWritten = false;
bool s_LastFrameFailed = false;
uint32_t s_FramesRun = 0;
bool s_LevelMissing = false;

// The main display's last presented frame as PNG.
bool WritePresentedFrame(const std::string& path, std::string& error)
{
    DisplayManager* displays = DisplayManager::Instance();
    OvrinDisplaySurfaceGLES* surface = displays != nullptr ? displays->mainDisplay()->surfaceGLES() : nullptr;
    const GLESDrawable* layer = surface != nullptr ? surface->layer : nullptr;
    if (layer == nullptr || layer->GetPresentCount() == 0)
        error = "No frame was presented: " + path + " not written";
    else if (!WritePNGFile(path, layer->GetWidth(), layer->GetHeight(), layer->LastFramePixels(), error) && error.empty())
        error = "cannot write " + path;
    return error.empty();
}

// The main display's last presented frame, once.
void WriteLastFrame()
{
    if (s_Options.lastFramePath.empty() || s_LastFrameWritten)
        return;
    s_LastFrameWritten = true;
    std::string error;
    if (WritePresentedFrame(s_Options.lastFramePath, error))
        return;
    // The run asked for the picture: without it the run failed.
    s_LastFrameFailed = true;
    std::fprintf(stderr, "OvrinPlayer: %s\n", error.c_str());
}

// The main screen becomes width x height pixels: its geometry, the view's bounds and the
// rendering resolution, which the view's next frame builds its surface at.
bool ResizeMainScreen(int width, int height, std::string& error)
{
    OvrinAppController* controller = OvrinAppController::Instance();
    OvrinView* view = controller != nullptr ? controller->ovrinView() : nullptr;
    if (view == nullptr)
    {
        error = "the player shows no view yet";
        return false;
    }
    if (!IsGLESPlatformHeadless())
    {
        error = "a window keeps the size it was given (-width, -height)";
        return false;
    }
    SetMainPlatformScreen(static_cast<float>(width), static_cast<float>(height), 1.0f);
    view->boundsWidth = static_cast<float>(width);
    view->boundsHeight = static_cast<float>(height);
    view->layoutSubviews();
    RequestRenderingResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
    return true;
}

// The input script's runner takes each frame's steps before the engine reads the frame's input.
std::unique_ptr<InputScriptRunner> s_InputScript;

// The test camera captures one frame per engine frame, so a run shows the same pictures each time.
capture::TestPatternService* s_TestCamera = nullptr;
void (*s_UpdateShellInputBeforeCamera)() = nullptr;
void UpdateShellInputWithTestCamera()
{
    s_TestCamera->Camera().DeliverFrame();
    s_UpdateShellInputBeforeCamera();
}
void (*s_UpdateShellInput)() = nullptr;
void UpdateShellInputWithScript()
{
    s_InputScript->RunFrame();
    s_UpdateShellInput();
}

// A headless run is shown to no one: its clocks step by the player's fixed frames, as under an input
// script, so that each of its frames (a screenshot, what scripts log) is the same on every run.
void UpdateShellInputHeadless()
{
    if (TimeManager* time = PeekTimeManager())
        time->SetFixedFrameStep(InputScriptRunner::kFrameStep);
    s_UpdateShellInput();
}

// Once a turn: the window's close button, or the frame count reached.
bool ShouldEnd()
{
    // Termination runs one more frame (the pause after resigning): the count is taken here.
    s_FramesRun = GetGfxDeviceFrameCount();
    static bool s_FirstFrameAnnounced = false;
    DisplayManager* displays = DisplayManager::Instance();
    OvrinDisplaySurfaceGLES* surface = displays != nullptr ? displays->mainDisplay()->surfaceGLES() : nullptr;
    if (!s_FirstFrameAnnounced && surface != nullptr && surface->layer != nullptr && surface->layer->GetPresentCount() > 0)
    {
        // Scripts and tests watching the output know the window shows a frame from here on.
        s_FirstFrameAnnounced = true;
        std::printf("Presented the first frame\n");
        std::fflush(stdout);
    }
    if (s_LevelMissing || PollGLESWindowCloseRequest())
        return true;
    if (s_InputScript != nullptr && s_InputScript->Status() != InputScriptStatus::Running)
        return true;
    return s_Options.frames > 0 && s_FramesRun >= static_cast<uint32_t>(s_Options.frames);
}


// -level: level 0, then the named one in its place; a name the build lacks ends the run.
void LoadApplicationOnLevel()
{
    if (HasCommandLineArgument("report"))
        ReportEngineClassesAndLabels();
    if (PlayerLoadFirstScene(s_Options.level))
        return;
    std::fprintf(stderr, "OvrinPlayer: -level: no level \"%s\" in the build settings\n", s_Options.level.c_str());
    s_LevelMissing = true;
}
}

int main(int argc, char** argv)
{
    std::string error;
    if (!ParsePlayerOptions(argc, argv, s_Options, error))
    {
        std::fprintf(stderr, "OvrinPlayer: %s\n%s", error.c_str(), PlayerUsage());
        return 2;
    }
    if (s_Options.help)
    {
        std::fputs(PlayerUsage(), stdout);
        return 0;
    }
    if (s_Options.seed >= 0)
        GetScriptRandomState() = ScriptRandomStateFromSeed(static_cast<uint32_t>(s_Options.seed));
    // A bad script ends the run before its first frame.
    InputScript script;
    if (!s_Options.inputScriptPath.empty())
    {
        if (!LoadInputScript(s_Options.inputScriptPath, script, error))
        {
            std::fprintf(stderr, "OvrinPlayer: %s\n", error.c_str());
            return 2;
        }
        if (!s_Options.framesGiven)
            s_Options.frames = 0;
    }
    // The game's secrets in the session's Secret Service when one answers, else in memory for this
    // run only (never a file); the store package's results reach scripts as queued messages.
    if (platformkeychain::Available())
        gamelogin::Keychain::SetStore({&platformkeychain::Load, &platformkeychain::Save, &platformkeychain::Remove});
    storepackage::SetPoster(&OvrinQueueSendMessage);
    const std::string bundle = GetApplicationBundlePath();
    // Writes to closed sockets return errors instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    ParseCommandLine(argc, argv);
    // Before anything opens the audio output.
    if (!s_Options.audioOutPath.empty() && audiokit::SetWaveFileOutput(s_Options.audioOutPath.c_str()) != audiokit::kOK)
    {
        std::fprintf(stderr, "OvrinPlayer: cannot send the audio output to %s (%s)\n", s_Options.audioOutPath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    StartScriptingRuntime(argc, argv);
    InstallShellHooks();
    InstallPlatformScriptHooks();
    GetShellHooks().willExitOnQuit = WriteLastFrame;

    const GLESPlatformMode mode = s_Options.headless ? kGLESPlatformHeadless : (s_Options.window ? kGLESPlatformWindow : kGLESPlatformAuto);
    if (!InitializeGLESPlatform(mode, GLESWindowConfig{"Ovrin", s_Options.width, s_Options.height}))
    {
        std::fprintf(stderr, "OvrinPlayer: %s%s\n", IsGLESPlatformDisplayUnreachable() ? "" : "OpenGL ES is not available: ",
                     GetGLESPlatformError().c_str());
        return 1;
    }
    int width = s_Options.width, height = s_Options.height;
    if (!IsGLESPlatformHeadless())
        GetGLESWindowSize(width, height);
    SetMainPlatformScreen(static_cast<float>(width), static_cast<float>(height), 1.0f);
    std::printf("Rendering %s at %dx%d\n", IsGLESPlatformHeadless() ? "headless" : "in a window", width, height);
    if (!IsGLESPlatformHeadless())
        InstallWindowInput(static_cast<float>(width), static_cast<float>(height));
    InstallGameControllers();
    capture::TestPatternService testCamera;
    if (s_Options.testCamera)
    {
        s_TestCamera = &testCamera;
        capture::SetService(&testCamera);
        s_UpdateShellInputBeforeCamera = GetShellEngine().UpdateShellInput;
        GetShellEngine().UpdateShellInput = UpdateShellInputWithTestCamera;
    }
    if (!s_Options.inputScriptPath.empty())
    {
        s_InputScript = std::make_unique<InputScriptRunner>(
            std::move(script), InputScriptServices{WritePresentedFrame, ResizeMainScreen, GetLastFrameDrawCalls, s_Options.unpaced});
        s_UpdateShellInput = GetShellEngine().UpdateShellInput;
        GetShellEngine().UpdateShellInput = UpdateShellInputWithScript;
    }
    else if (IsGLESPlatformHeadless())
    {
        s_UpdateShellInput = GetShellEngine().UpdateShellInput;
        GetShellEngine().UpdateShellInput = UpdateShellInputHeadless;
    }

    OvrinAppController controller;
    controller.bundlePath = bundle;
    controller.unpacedFrames = s_Options.unpaced;
    if (HasCommandLineArgument("report"))
        GetShellEngine().LoadApplication = [] {
            ReportEngineClassesAndLabels();
            LoadApplication();
        };
    if (!s_Options.level.empty())
        GetShellEngine().LoadApplication = LoadApplicationOnLevel;
    SetApplicationCloseRequestPoller(ShouldEnd);
    const int status = ApplicationMain(controller);
    std::printf("Ran %u frames\n", s_FramesRun);
    std::fflush(stdout);
    WriteLastFrame();
    int scriptStatus = 0;
    if (s_InputScript != nullptr)
    {
        const InputScriptStatus ended = s_InputScript->Status();
        if (ended == InputScriptStatus::Failed || ended == InputScriptStatus::Invalid)
        {
            std::fprintf(stderr, "OvrinPlayer: %s\n", s_InputScript->Failure().c_str());
            scriptStatus = ended == InputScriptStatus::Invalid ? 2 : 1;
        }
        s_InputScript.reset();
    }
    if (s_UpdateShellInput != nullptr)
        GetShellEngine().UpdateShellInput = s_UpdateShellInput;
    // Installed first, undone last.
    if (s_TestCamera != nullptr)
    {
        GetShellEngine().UpdateShellInput = s_UpdateShellInputBeforeCamera;
        capture::SetService(nullptr);
        s_TestCamera = nullptr;
    }
    UninstallWindowInput();
    DisplayManager::Release();
    ShutdownGLESPlatform();
    return status != 0 ? status : scriptStatus != 0 ? scriptStatus : (s_LastFrameFailed || s_LevelMissing) ? 1 : 0;
}
