// The shell's cost per frame against the player loop alone (an empty scene, headless at the
// drawable's size), and presenting by read-back against glReadPixels alone.

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/OvrinAppController.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/Screen.h"
#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/IOSPlatform/GfxDevicePlatformHooks.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// A started shell on the real player interface, without data: the engine runs an empty frame.
OvrinAppController* StartShell(int width, int height)
{
    static std::unique_ptr<OvrinAppController> s_Controller;
    if (s_Controller != nullptr)
        return s_Controller.get();
    InitEngineRuntimeOnce();
    InitializeEngine();
    InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0});
    SetMainPlatformScreen(static_cast<float>(width), static_cast<float>(height), 1.0f);
    InstallShellHooks();
    InstallGfxDevicePlatformHooks();
    InitScreenManager(std::make_unique<ScreenManagerIPhone>());
    s_Controller = std::make_unique<OvrinAppController>();
    // Launching with the engine's start-up left out: there is no data folder.
    s_Controller->selectRenderingAPI();
    DisplayManager::Initialize();
    DisplayManager::Instance()->mainDisplay()->createView(true, false);
    InitApplicationGraphics();
    return s_Controller.get();
}

void PlayerLoopAlone(benchmark::State& state)
{
    StartShell(640, 480);
    for (auto _ : state)
        PlayerLoop();
}
BENCHMARK(PlayerLoopAlone);

void ShellFrame(benchmark::State& state)
{
    StartShell(640, 480);
    for (auto _ : state)
        RepaintFrameNow();
}
BENCHMARK(ShellFrame);

void PresentByReadBack(benchmark::State& state)
{
    StartShell(640, 480);
    OvrinDisplaySurfaceGLES* surface = DisplayManager::Instance()->mainDisplay()->surfaceGLES();
    SetCurrentGLESContext(surface->context);
    for (auto _ : state)
        surface->layer->Present(surface->systemFB);
}
BENCHMARK(PresentByReadBack);

void GLReadPixelsAlone(benchmark::State& state)
{
    StartShell(640, 480);
    OvrinDisplaySurfaceGLES* surface = DisplayManager::Instance()->mainDisplay()->surfaceGLES();
    SetCurrentGLESContext(surface->context);
    std::vector<uint8_t> pixels(640 * 480 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB);
    for (auto _ : state)
    {
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(GLReadPixelsAlone);
}
