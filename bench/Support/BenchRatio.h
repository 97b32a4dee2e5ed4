#pragma once
// Our path against the peer a user would otherwise use, timed side by side in the same iterations so
// that a loaded machine slows both alike. `./build.sh bench` prints one line per benchmark that
// reports these counters: nanoseconds per item for ours and the peer, and ours over the peer (below
// 1, ours is faster), beside the goal that ratio should stay within.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Keeps a value that was read, in a register, so the read itself happens (DoNotOptimize of an
// lvalue may take the variable as a memory operand and read nothing).
template <class T>
inline void KeepValue(T value)
{
    asm volatile("" : : "r"(value));
}

// The value, hidden from the optimiser: a benchmark's argument it cannot fold into the loop.
// (benchmark::DoNotOptimize of an lvalue is no substitute: gcc may take its register form and drop
// the variable's store, so a lambda reading the variable reads garbage.)
template <class T>
inline T OpaqueValue(T value)
{
    asm volatile("" : "+r"(value));
    return value;
}

template <class Work>
double SecondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void ReportRatio(benchmark::State& state, double oursSeconds, double peerSeconds, double items, double goal)
{
    state.counters["ours_ns"] = items > 0 ? oursSeconds * 1e9 / items : 0;
    state.counters["peer_ns"] = items > 0 ? peerSeconds * 1e9 / items : 0;
    state.counters["ratio"] = peerSeconds > 0 ? oursSeconds / peerSeconds : 0;
    state.counters["goal"] = goal;
}

// Times ours and the peer over the same number of repetitions in each iteration, side by side.
template <class Ours, class Peer>
void SideBySide(benchmark::State& state, int repetitions, double goal, Ours&& ours, Peer&& peer)
{
    double oursSeconds = 0, peerSeconds = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        oursSeconds += SecondsOf([&] {
            for (int i = 0; i < repetitions; ++i)
                ours();
        });
        peerSeconds += SecondsOf([&] {
            for (int i = 0; i < repetitions; ++i)
                peer();
        });
        ++iterations;
    }
    ReportRatio(state, oursSeconds, peerSeconds, double(iterations) * repetitions, goal);
}

// The middle value (the mean of the middle two); 0 for none.
inline double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + long(middle), values.end());
    if (values.size() % 2 != 0)
        return values[middle];
    return (values[middle] + *std::max_element(values.begin(), values.begin() + long(middle))) / 2;
}

// Times ours and the peer back to back, rounds pairs in each iteration, every other pair with the
// peer first (after one untimed run of each, so both start on warm data). The ratio is the median
// of the pairs' ratios: the two runs of a pair share the machine's moment (what else runs, the
// clock), so equal code reads 1 instead of swinging with whichever side ran at a quieter moment;
// the times are each side's median run over itemsPerRun items.
struct NothingAfterRun
{
    void operator()() const {}
};
// afterEachRun runs untimed after every run of either side (to release what a side's run kept,
// when only the making is the measured work).
template <class Ours, class Peer, class AfterEachRun = NothingAfterRun>
void PairedSideBySide(benchmark::State& state, int rounds, double itemsPerRun, double goal, Ours&& ours, Peer&& peer,
                      AfterEachRun&& afterEachRun = {})
{
    auto timed = [&](auto& side) {
        const double seconds = SecondsOf(side);
        afterEachRun();
        return seconds;
    };
    timed(ours);
    timed(peer);
    std::vector<double> oursRuns, peerRuns, ratios;
    bool peerFirst = false;
    for (auto _ : state)
    {
        for (int round = 0; round < rounds; ++round, peerFirst = !peerFirst)
        {
            const double peerBefore = peerFirst ? timed(peer) : 0;
            const double oursSeconds = timed(ours);
            const double peerSeconds = peerFirst ? peerBefore : timed(peer);
            oursRuns.push_back(oursSeconds);
            peerRuns.push_back(peerSeconds);
            ratios.push_back(peerSeconds > 0 ? oursSeconds / peerSeconds : 0);
        }
    }
    ReportRatio(state, MedianOf(oursRuns), MedianOf(peerRuns), itemsPerRun, goal);
    state.counters["ratio"] = MedianOf(ratios);
    // A cost that falls in only some runs (a collection, a region cleared ahead) leaves the median
    // but not the total: the ratio of totals goes beside it.
    double oursTotal = 0, peerTotal = 0;
    for (size_t i = 0; i < oursRuns.size(); ++i)
        oursTotal += oursRuns[i], peerTotal += peerRuns[i];
    state.counters["total_ratio"] = peerTotal > 0 ? oursTotal / peerTotal : 0;
}
