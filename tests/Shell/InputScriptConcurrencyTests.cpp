// The input-script runner and threads: its steps run on the main thread only, while the lines it
// matches may come from any thread, as the network client's pool thread writes them.

#include "Classes/UI/InputScriptRunner.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Shell/GameScriptRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace ovrintest
{
namespace
{
InputScript ParsedForThreads(const std::string& text)
{
    InputScript script;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, "threads.txt", script, error)) << error;
    return script;
}

TEST(InputScriptConcurrency, AFrameAskedForOnAnotherThreadFailsTheRunAndRunsNoStep)
{
    InputScriptRunner runner(ParsedForThreads("log never printed\nquit\n"), InputScriptServices{});
    InputScriptStatus seen = InputScriptStatus::Running;
    std::thread other([&] { seen = runner.RunFrame(); });
    other.join();
    EXPECT_EQ(seen, InputScriptStatus::Failed);
    EXPECT_EQ(runner.Failure(), "the input script runs on the main thread only (frame 1 was asked for on another thread)");
    EXPECT_EQ(runner.Frame(), 0u) << "no frame was counted";
    // The failure stands: the main thread's frames after it run nothing either.
    EXPECT_EQ(runner.RunFrame(), InputScriptStatus::Failed);
}

// Another thread logs without pause while the main thread steps: "expect log" finds its lines.
TEST(InputScriptConcurrency, ExpectLogSeesLinesAnotherThreadWritesWhileTheMainThreadSteps)
{
    InputScriptRunner runner(ParsedForThreads("@3 expect log \"from the pool thread\"\n@+1 expect log \"from the pool thread\"\n"),
                             InputScriptServices{});
    std::mutex mutex;
    std::condition_variable logged;
    int lines = 0; // lines the thread has finished logging
    std::atomic<bool> stop{false};
    std::thread pool(
        [&]
        {
            while (!stop.load())
            {
                LogString("a line from the pool thread");
                std::lock_guard<std::mutex> lock(mutex);
                ++lines;
                logged.notify_all();
            }
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        logged.wait(lock, [&] { return lines > 0; });
    }
    InputScriptStatus status = InputScriptStatus::Running;
    for (int frame = 0; frame < 3 && status == InputScriptStatus::Running; ++frame)
        status = runner.RunFrame();
    // The second step needs a line logged after the first step: the one counted next may have been
    // written before it, the one after that was not.
    {
        std::unique_lock<std::mutex> lock(mutex);
        const int after = lines + 2;
        logged.wait(lock, [&] { return lines >= after; });
    }
    status = runner.RunFrame();
    stop = true;
    pool.join();
    EXPECT_EQ(status, InputScriptStatus::Finished) << runner.Failure();
}

// The player's own run: the sample tap's script steps frame by frame on the main thread while the
// network client connects, reads and logs on its pool thread (under TSan: without a race report).
TEST(InputScriptConcurrency, TheSampleTapStepsOnTheMainThreadWhileTheNetworkClientRuns)
{
    TemporaryFolder folder;
#if defined(__SANITIZE_THREAD__)
    // TSan holds back the signals with which the collector stops the world (a collection then
    // aborts): under it the player runs with collection off. The software renderer draws on the
    // calling thread: its own worker threads are not instrumented, so TSan cannot see their locks.
    const GameScriptRun run = RunGameScript(folder, "sample-tap.txt", "GC_DONT_GC=1 LP_NUM_THREADS=0");
#else
    const GameScriptRun run = RunGameScript(folder, "sample-tap.txt");
#endif
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("SampleTapBox: Msg.PlayerData answered, Accid 10001, Nickname \"Rook\""), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("main thread only"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ThreadSanitizer"), std::string::npos) << run.output;
}
}
}
