#pragma once
// What a benchmark leaves behind slows the benchmarks after it in the same program (a behaviour
// still updated in their frames, a heap the collector must trace): the benchmarks' main counts each
// entry added here after every benchmark and reports one that grew by more than its tolerance, on
// stderr and as the run's counter named by the entry (which `print_ratios.py --check` fails on).
// An entry's count is negative while its area has not started; the first count after it has is
// the base (a start once per process is no leftover).

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

struct BenchCensusEntry
{
    // What is counted, as the report says it ("live engine objects").
    const char* what;
    // The counter a run that left some gets: "left_" and a name.
    const char* counter;
    int64_t (*count)();
    int64_t tolerance;
    // Optional, called after each census of the entry (and once before the first benchmark, with
    // null): says on stderr what the benchmark left, when it left more than the tolerance.
    void (*explain)(const char* leftBy) = nullptr;
};

// Adds the entry for every later benchmark (from a static initialiser: the main's registry is
// built on first use). Returns true.
bool AddBenchCensus(const BenchCensusEntry& entry);

// Runs tearDown once the running benchmark's last run is reported, before the census counts: the
// end of a fixture the benchmark keeps from run to run (a scene made by its first run).
void AfterThisBenchmark(std::function<void()> tearDown);

// Adds a tear-down run after every benchmark, before the census counts (from a static
// initialiser, as AddBenchCensus): state an area makes on first use and keeps for the process,
// put back as a fresh process has it, so that each benchmark makes it in its own runs, as it
// would run alone, and none inherits it from the one before. Returns true.
bool AfterEveryBenchmark(void (*tearDown)());

// Runs make, whose leftovers are shared on purpose with the later benchmarks of the program (a
// fixture the next benchmark starts from as this one left it, a table the process keeps): the
// census does not count what make left as the running benchmark's, and says what it kept and why.
void KeptOnPurpose(const char* why, const std::function<void()>& make);

// As KeptOnPurpose, for a fixture made by a call: returns what make returned.
template <class Make>
    requires std::is_object_v<std::invoke_result_t<Make&>>
std::invoke_result_t<Make&> KeptOnPurpose(const char* why, Make make)
{
    std::optional<std::invoke_result_t<Make&>> made;
    KeptOnPurpose(why, std::function<void()>([&] { made.emplace(make()); }));
    return std::move(*made);
}
