// The sample level's frame: the player's start-up on the data folder the sample writer makes, its
// level 0 (a camera, a directional and a point light, ambient light and linear fog, a cube, a sphere
// and a plane in "Diffuse" materials) rendered through the render manager on the OpenGL ES 3.0
// device and presented, against eglretrace replaying apitrace's recording of the same frames.
// llvmpipe runs with LP_NUM_THREADS=2 so both sides rasterise alike on a loaded machine.

#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/RenderManager.h"
#include "bench/Support/BenchCensus.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/EglretracePeer.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
constexpr int kWidth = 160, kHeight = 120;

// Set in the process apitrace records: draw this many presented frames after a first one, then stop.
constexpr const char* kRecordFramesVariable = "OVRIN_BENCH_RECORD_SAMPLE_FRAMES";
constexpr const char* kBenchmarkName = "BM_SampleLevelFrame_ES3VsEglretrace";

// The engine without graphics on a fresh sample data folder, removed when the process ends.
bool StartPlayerWithoutGraphics()
{
    static RemovedAtExit s_Bundle;
    static const bool s_Started = KeptOnPurpose("the player's first managers, kept for the process", [] {
        InitEngineRuntimeOnce();
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 1);
        char pattern[] = "/tmp/ovrin-bench-sample-XXXXXX";
        if (mkdtemp(pattern) == nullptr || !InitializeEngine())
            return false;
        s_Bundle.path = pattern;
        return WriteSampleDataFolder(s_Bundle.path) &&
               PlayerInitEngineNoGraphics(JoinPath(s_Bundle.path, "Data"), s_Bundle.path);
    });
    return s_Started;
}

// The rest of the player's start-up on the target's device, once; false when a step failed.
bool StartGraphics(ES3Target& target)
{
    return target.device != nullptr && PlayerInitEngineGraphics();
}

// Level 0 loaded on the target's device.
void LoadTheSampleLevel(ES3Target& target)
{
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(target.width), float(target.height)));
    PlayerLoadFirstScene();
}

// One frame of the level's cameras, presented (the renderers brought up to date first, as the
// player's loop does); the draws it made.
int PresentedFrame(ES3Target& target)
{
    const int before = target.device->GetFrameStats().drawCalls;
    UpdateAllRenderers();
    RenderManagerInstance().RenderCameras();
    target.device->FinishRendering();
    target.drawable.Present(target.framebuffer);
    return target.device->GetFrameStats().drawCalls - before;
}

// Ours is the presented frame of the sample level; the peer is eglretrace replaying its GL calls.
void BM_SampleLevelFrame_ES3VsEglretrace(benchmark::State& state)
{
    if (!StartPlayerWithoutGraphics())
    {
        state.SkipWithError("the sample data folder did not start the player");
        return;
    }
    if (const char* record = std::getenv(kRecordFramesVariable))
    {
        ES3Target target(kGLESPlatformHeadlessPbuffer, kWidth, kHeight);
        const bool loaded = StartGraphics(target);
        if (loaded)
            LoadTheSampleLevel(target);
        for (int frame = 0, frames = std::atoi(record); loaded && frame <= frames; ++frame)
            PresentedFrame(target);
        state.SkipWithError(loaded ? "frames recorded" : "no OpenGL ES device on a pbuffer");
        return;
    }
    static ES3Target target(kGLESPlatformHeadless, kWidth, kHeight);
    static const bool s_Started =
        KeptOnPurpose("the rest of the player's start-up: its managers and resources, kept for the process",
                      [] { return StartGraphics(target); });
    if (!s_Started)
    {
        state.SkipWithError("no OpenGL ES 3.0 device for the sample level");
        return;
    }
    target.MakeCurrent();
    // The level goes when the benchmark ends: its camera and shapes would join the scenes of the
    // executable's other benchmarks.
    LoadTheSampleLevel(target);
    // The level's three shapes draw (the floor's base pass at least): the frame is not a bare clear.
    const int draws = PresentedFrame(target);
    if (draws < 3)
        state.SkipWithError("the sample level's frame drew fewer than its three shapes");
    else
    {
        state.counters["draws"] = draws;
        static const eglretrace_peer::FrameTraces traces(kRecordFramesVariable, kBenchmarkName);
        eglretrace_peer::TimeAgainstReplay(state, traces, [&] { PresentedFrame(target); }, 1.0);
    }
    UnloadCurrentLevel();
}
BENCHMARK(BM_SampleLevelFrame_ES3VsEglretrace);
}
