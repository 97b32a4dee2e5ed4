// Writing the game's content with WriteGameContent against copying the bytes it writes with
// `cp -r`, each a program started afresh (what a build step costs either way). The sources are the
// whole of Game/Content, as `./build.sh run` writes it. A build-time figure: writing may cost at
// most 5 times the copy.

#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

void BM_WriteGameContent_VsCopyOfItsOutput(benchmark::State& state)
{
    static TemporaryFolder work("/tmp/ovrin-bench-content-");
    if (work.Path().empty())
    {
        state.SkipWithError("no folder for the output");
        return;
    }
    const std::string writer = std::string(OVRIN_WRITE_GAME_CONTENT) + " " + OVRIN_GAME_CONTENT + " " + work.Path() + "/out";
    const std::string copy = "rm -rf " + work.Path() + "/copy && cp -r " + work.Path() + "/out " + work.Path() + "/copy";
    if (!Run(writer) || !Run(copy))
    {
        state.SkipWithError("the writer or the copy failed");
        return;
    }
    bool failed = false;
    SideBySide(
        state, 1, 5.0, [&] { failed |= !Run(writer); }, [&] { failed |= !Run(copy); });
    if (failed)
        state.SkipWithError("a run failed");
}
BENCHMARK(BM_WriteGameContent_VsCopyOfItsOutput)->Unit(benchmark::kMillisecond);
}
