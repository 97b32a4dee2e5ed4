// A frame of the sample level with an input script running (its steps taken, a tap's touch fed
// through the touch input every other frame, the clocks stepped) against the same frame without
// one: the frame's touches read, its renderers brought up to date and its cameras drawn and
// presented on the OpenGL ES 3.0 device. The script may cost at most 5 % of a frame.

#include "Classes/UI/InputScriptRunner.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/RenderManager.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/LevelUnloadedAtEnd.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr int kWidth = 160, kHeight = 120;

bool StartTheSampleLevel(ES3Target*& target)
{
    static RemovedAtExit s_Bundle;
    static ES3Target* s_Target = nullptr;
    static const bool s_Started = []
    {
        InitEngineRuntimeOnce();
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 1);
        char pattern[] = "/tmp/ovrin-bench-script-XXXXXX";
        if (mkdtemp(pattern) == nullptr || !InitializeEngine())
            return false;
        s_Bundle.path = pattern;
        if (!WriteSampleDataFolder(s_Bundle.path) ||
            !PlayerInitEngineNoGraphics(JoinPath(s_Bundle.path, "Data"), s_Bundle.path))
            return false;
        s_Target = new ES3Target(kGLESPlatformHeadless, kWidth, kHeight);
        if (s_Target->device == nullptr || !PlayerInitEngineGraphics())
            return false;
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kWidth), float(kHeight)));
        StartTouchInput();
        return true;
    }();
    target = s_Target;
    // Loaded by each run of the benchmark and unloaded as it ends.
    if (s_Started)
        PlayerLoadFirstScene();
    return s_Started;
}

void Frame(ES3Target& target)
{
    UpdateTouchesForFrame();
    UpdateAllRenderers();
    RenderManagerInstance().RenderCameras();
    target.device->FinishRendering();
    target.drawable.Present(target.framebuffer);
}

// A tap on the cube every other frame, its state checked between: a script of a busy screen.
InputScript LongScript()
{
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "@+1 tap Cube\nexpect Cube active true\n";
    InputScript script;
    std::string error;
    ParseInputScript(text, "bench.txt", script, error);
    return script;
}

void BM_SampleLevelFrame_WithInputScriptVsWithout(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    ES3Target* target = nullptr;
    if (!StartTheSampleLevel(target))
    {
        state.SkipWithError("the sample level did not start on an OpenGL ES 3.0 device");
        return;
    }
    static InputScriptRunner runner(LongScript(), InputScriptServices{});
    PairedSideBySide(
        state, 20, 1, 1.05,
        [&]
        {
            runner.RunFrame();
            Frame(*target);
        },
        [&] { Frame(*target); });
    if (runner.Status() != InputScriptStatus::Running)
        state.SkipWithError(("the script stopped: " + runner.Failure()).c_str());
}
BENCHMARK(BM_SampleLevelFrame_WithInputScriptVsWithout);
}
