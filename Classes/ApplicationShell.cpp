/*
 * Takes the engine from command line to first scene and then through its frames, one function per
 * phase. A failed engine or graphics start ends the process on the spot, so the code after it
 * never runs on a half-started engine. Both ways out, a quit request and termination, shut the
 * player down before the runtime is released.
 */
#include "Classes/ApplicationShell.h"

#include "Platform/System/DisplayLink.h"
#include "Platform/System/PlayerPrefs.h"
#include "Platform/System/SystemFolders.h"
#include "Runtime/ObjectModel/Utilities/CommandLine.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
[[noreturn]] void FailStartup(const char* what)
{
    std::printf("   %s\n", what);
    std::fflush(stdout);
    std::exit(1);
}
}

void ParseCommandLine(int argc, const char* const* argv)
{
    SetupCommandLine(argc, argv);
    InitEngineRuntimeOnce();
}

void InitApplicationNoGraphics()
{
    const std::string application = GetApplicationBundlePath();
    if (!PlayerInitEngineNoGraphics(JoinPath(application, "Data"), application))
        FailStartup("engine intialization failed");
    if (ScreenManager* screen = GetScreenManager())
        screen->InitAutorotationFromPlayerSettings();
}

void InitApplicationGraphics()
{
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
}

void LoadApplication()
{
    PlayerLoadFirstScene();
}

void RepaintFrame()
{
    WaitForNextDisplayLinkFrame();
    // A paused player skips its loop but still waits for the tick and still reaches the quit check
    // below, so a pending quit takes effect during a pause.
    if (GetPlayerPause() == 0)
        PlayerLoop();
    InputManager* input = PeekInputManager();
    if (input != nullptr && input->GetQuitRequested())
    {
        PlayerShutdown();
        ReleaseEngineRuntimeAtExit();
        std::exit(0);
    }
}

void PausePlayer(bool paused)
{
    // Pause is stored as 2, and RepaintFrame only compares it with 0. Preferences are saved on
    // resume as well as on pause.
    SetPlayerPause(paused ? 2 : 0);
    PlayerPrefsSave();
}

void SetPlayerFocus(bool focused)
{
    HandlePlayerFocusChange(focused);
}

void ApplicationWillTerminate()
{
    PlayerShutdown();
    ReleaseEngineRuntimeAtExit();
}
