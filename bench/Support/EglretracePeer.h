#pragma once
// eglretrace as a benchmark's peer: apitrace records this executable drawing a short and a long run
// of presented frames (in child processes that run one named benchmark with a variable set), and
// eglretrace --benchmark replays each. The difference of the two replays cancels start-up, the
// first frame and the tail, leaving the replay of the frames in between.

#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace eglretrace_peer
{
constexpr int kShortFrames = 10, kLongFrames = 60, kFramesApart = kLongFrames - kShortFrames;

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; its standard output and error, or "" when it could not start.
inline std::string OutputOf(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

// The recordings, made once; the directory goes with the object. The recording child sees
// recordVariable set to the number of frames to present after a first one.
struct FrameTraces
{
    std::string directory, shortTrace, longTrace, error;

    FrameTraces(const char* recordVariable, const char* benchmark)
    {
        char pattern[] = "/tmp/ovrin-frame-trace-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            error = "no temporary directory";
            return;
        }
        directory = pattern;
        shortTrace = Record(recordVariable, benchmark, kShortFrames);
        longTrace = Record(recordVariable, benchmark, kLongFrames);
    }
    ~FrameTraces()
    {
        if (!directory.empty())
            std::filesystem::remove_all(directory);
    }
    FrameTraces(const FrameTraces&) = delete;
    FrameTraces& operator=(const FrameTraces&) = delete;

    std::string Record(const char* recordVariable, const char* benchmark, int frames)
    {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string trace = directory + "/frames" + std::to_string(frames) + ".trace";
        const std::string output =
            OutputOf(std::string(recordVariable) + "=" + std::to_string(frames) +
                     " apitrace trace --api egl --output " + Quoted(trace) + " " + Quoted(self) +
                     " --benchmark_filter=" + Quoted(std::string("^") + benchmark + "$"));
        if (!std::filesystem::exists(trace) && error.empty())
            error = "apitrace recorded no trace: " + output.substr(0, 300);
        return trace;
    }
};

struct ReplayTime
{
    int frames = 0;
    double seconds = 0;
};

// One eglretrace --benchmark run of the trace; false, with eglretrace's words, when it did not replay.
inline bool Replay(const std::string& trace, ReplayTime& time, std::string& error)
{
    const std::string output =
        OutputOf("WAFFLE_PLATFORM=surfaceless_egl eglretrace --benchmark " + Quoted(trace));
    const size_t at = output.find("Rendered ");
    if (at != std::string::npos &&
        std::sscanf(output.c_str() + at, "Rendered %d frames in %lf secs", &time.frames, &time.seconds) == 2)
        return true;
    error = "eglretrace did not replay: " + output.substr(0, 300);
    return false;
}

// The seconds eglretrace takes for kFramesApart frames; false, with the reason, when a replay failed
// or the two replays did not differ by that many frames (the present made no swap).
inline bool ReplayFramesApart(const FrameTraces& traces, double& seconds, std::string& error)
{
    ReplayTime shortRun, longRun;
    if (!Replay(traces.shortTrace, shortRun, error) || !Replay(traces.longTrace, longRun, error))
        return false;
    if (longRun.frames - shortRun.frames != kFramesApart)
    {
        error = "the replays counted " + std::to_string(shortRun.frames) + " and " +
                std::to_string(longRun.frames) + " frames: the present made no swap";
        return false;
    }
    seconds = std::max(longRun.seconds - shortRun.seconds, 0.0);
    return true;
}

// The benchmark's loop: after a first frame of ours (as the replays' difference leaves out theirs),
// each iteration replays the short and the long trace and presents as many frames of ours
// (presentFrame draws and presents one), so that a loaded machine slows both alike; then ours
// against the replay, with the goal. A missing recording or a failed replay skips the benchmark
// with the reason.
template <class PresentFrame>
void TimeAgainstReplay(benchmark::State& state, const FrameTraces& traces, PresentFrame&& presentFrame, double goal)
{
    if (!traces.error.empty())
    {
        state.SkipWithError(traces.error.c_str());
        return;
    }
    presentFrame();
    static std::string error; // SkipWithError may keep the pointer
    double oursSeconds = 0, peerSeconds = 0;
    int frames = 0;
    for (auto _ : state)
    {
        double replaySeconds = 0;
        if (!ReplayFramesApart(traces, replaySeconds, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        peerSeconds += replaySeconds;
        oursSeconds += SecondsOf(
            [&]
            {
                for (int frame = 0; frame < kFramesApart; ++frame)
                    presentFrame();
            });
        frames += kFramesApart;
    }
    ReportRatio(state, oursSeconds, peerSeconds, frames, goal);
}
}
