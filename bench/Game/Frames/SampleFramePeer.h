#pragma once
// The game's frame benchmarks' shared parts: the headless OpenGL ES 3.0 device at the frames' size,
// a whole player frame finished on it, and the peer, a frame of the sample writer's level (its
// rendered scene: a camera, two lights, a cube, a sphere and a plane). Two players cannot share a
// process (each has its data folder's global managers), so the sample's runs in a child forked
// before this process starts anything of the engine's; the two take turns over pipes, a run of
// frames each, so that both share the machine's moment.

#include "bench/Support/ES3BenchTarget.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/types.h>

namespace gameframes
{
constexpr int kWidth = 640, kHeight = 360;
// Frames run after a load before the timing, so that the screens' Start and first layout are done.
constexpr int kSettlingFrames = 30;
constexpr int kTimedFrames = 20;

struct Started
{
    ES3Target* target = nullptr;
};

// The headless device at the frames' size, the engine's graphics on it.
bool StartDrawing(Started& started);
// The game's data folder written by the content writer into <game>/Data, the player started on it.
bool StartGame(Started& started, const std::string& game);
// One player frame (PlayerLoop: behaviours, panels' upkeep, culling, drawing), finished on the device.
void Frame(const Started& started);
// The seconds of kTimedFrames frames.
double TimedFrames(const Started& started);
// The level by its build settings' name in place of whatever ran before; false when there is none.
bool LoadLevel(const std::string& name);

// The sample's player in a child process, asked for one run of kTimedFrames frames at a time.
struct SamplePlayer
{
    pid_t pid = -1;
    int runs = -1, times = -1;

    SamplePlayer();
    ~SamplePlayer();
    SamplePlayer(const SamplePlayer&) = delete;
    SamplePlayer& operator=(const SamplePlayer&) = delete;
    // The seconds of one run of frames; negative when the sample did not start.
    double Run() const;
};

// The game's frames against the sample's, a run of each an iteration, their ratio reported against
// the goal of 1.5 (the "ratio" counter the median of the iterations' own); the benchmark skipped
// with an error when the sample did not start.
void FramesAgainstTheSample(benchmark::State& state, const Started& game, const SamplePlayer& sample);
}
