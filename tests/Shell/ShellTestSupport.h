#pragma once
// What the shell tests share: headless OpenGL ES, a clock that stands still until a test moves
// it, a recording stand-in for the engine, and a started shell.

#include "Classes/ShellEngine.h"
#include "Platform/Graphics/GLESPlatform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OvrinAppController;

namespace ovrintest
{
// Surfaceless EGL once per process; true when it is there.
bool StartHeadlessGLES();

// The monotonic clock stands still until Advance; the machine's clock comes back at the end.
class FakeClock
{
public:
    FakeClock();
    ~FakeClock();
    static void Advance(uint64_t ticks);
    // n display refreshes of 60 Hz.
    static void AdvanceRefreshes(int refreshes);
};

// Records every call the shell makes into the engine, by name, in order. Graphics start as the
// engine's would (device, then the shell's gfxInited); a frame begins, clears and presents.
class RecordingEngine
{
public:
    RecordingEngine();
    ~RecordingEngine();
    static std::vector<std::string>& Calls();
    static bool paused;
    static int targetFrameRate;
    // The calls since the last Take, then forgotten.
    static std::vector<std::string> Take();
};

// A controller launched headless on the recording engine (the first activation queued startOvrin).
struct ShellRun
{
    ShellRun();
    ~ShellRun();
    // Runs the queued start: graphics, the first level, two frames, the display link.
    void Start();
    std::unique_ptr<OvrinAppController> controller;
};

// A headless OpenGL ES 3 context, current while it lives (the test fails without one).
class CurrentGLESContext
{
public:
    CurrentGLESContext();
    ~CurrentGLESContext();
    CurrentGLESContext(const CurrentGLESContext&) = delete;
    CurrentGLESContext& operator=(const CurrentGLESContext&) = delete;

private:
    GLESContext* m_Context = nullptr;
};

// RGBA of one pixel of rows top first.
std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y);
}
