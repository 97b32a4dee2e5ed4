// The shell's services against what a user would otherwise do: a 100 MB download from a loopback
// server through the engine's web request against the curl client writing to /dev/null, and one
// frame of touch delivery (ten moving fingers) against copying the touch table.

#include "bench/Support/BenchRatio.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "tests/Support/LoopbackHTTPServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr size_t kDownloadBytes = 100u * 1024 * 1024;

void ServeDownload(const ovrintest::HTTPRequest&, ovrintest::HTTPResponder& out)
{
    static const std::string block(1024 * 1024, 'd');
    out.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kDownloadBytes) + "\r\nConnection: close\r\n\r\n");
    for (size_t sent = 0; sent < kDownloadBytes; sent += block.size())
        if (!out.Write(block))
            return;
}

void DownloadAgainstCurl(benchmark::State& state)
{
    ovrintest::LoopbackHTTPServer server(ServeDownload);
    const std::string url = server.URL("/download");
    const std::string curl = "curl -s -o /dev/null " + url;
    const auto download = [&]
    {
        WWW* request = CreateWWWRequest(url.c_str(), nullptr, 0, {});
        while (!request->IsDone())
            RunLoopRunOnce(true);
        if (request->GetSize() != static_cast<int32_t>(kDownloadBytes))
            state.SkipWithError("short download");
        WWW::Release(request);
    };
    // A single run swings with the loopback's and the machine's moment by half its time: the runs
    // are compared in pairs, after one untimed run of each (ours then keeps its body's memory
    // from one download to the next, as a game that downloads again does).
    // Throughput goal 0.8 of curl's: time at most 1.25 times curl's.
    PairedSideBySide(state, 5, double(kDownloadBytes), 1.25, download,
                     [&] { benchmark::DoNotOptimize(std::system(curl.c_str())); });
}
BENCHMARK(DownloadAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer: a plain copy of the 128-record table, as a frame snapshot at least costs.
struct TableCopy
{
    __attribute__((noinline)) static void Run(const std::vector<TouchRecord>& from, std::vector<TouchRecord>& to)
    {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(TouchRecord));
        benchmark::ClobberMemory();
    }
};

void TouchFrameAgainstTableCopy(benchmark::State& state)
{
    GetScreenState().currentWidth = 2048;
    GetScreenState().currentHeight = 1536;
    static const TouchView view{1024, 768};
    SetMainTouchView(&view);
    StartTouchInput();
    int identities[10];
    std::vector<const void*> all;
    for (int& identity : identities)
        all.push_back(&identity);
    std::vector<PlatformTouch> touches;
    for (int i = 0; i < 10; ++i)
        touches.push_back({&identities[i], &view, kTouchBegan, 10.0f * i, 10, 10.0f * i, 10, 1, 0});
    HandleTouchEvent(touches.data(), touches.size(), all.data(), all.size());
    UpdateTouchesForFrame();
    for (PlatformTouch& touch : touches)
        touch.phase = kTouchMoved;
    std::vector<TouchRecord> from(kMaxTouchCount), to(kMaxTouchCount);
    double ours = 0, peer = 0;
    constexpr int kFrames = 1000;
    for (auto _ : state)
    {
        ours += SecondsOf(
            [&]
            {
                for (int frame = 0; frame < kFrames; ++frame)
                {
                    for (PlatformTouch& touch : touches)
                        touch.previousY = touch.y, touch.y += 0.5f;
                    HandleTouchEvent(touches.data(), touches.size(), all.data(), all.size());
                    UpdateTouchesForFrame();
                }
            });
        peer += SecondsOf(
            [&]
            {
                for (int frame = 0; frame < kFrames; ++frame)
                    TableCopy::Run(from, to);
            });
    }
    ReportRatio(state, ours, peer, static_cast<double>(state.iterations()) * kFrames, 10.0);
    SetMainTouchView(nullptr);
}
BENCHMARK(TouchFrameAgainstTableCopy);
}
