#pragma once
// Our path against the peer a user would otherwise use, timed side by side in the same iterations so
// that a loaded machine slows both alike. `./build.sh bench` prints one line per benchmark that
// reports these counters: nanoseconds per item for ours and the peer, and ours over the peer (below
// 1, ours is faster), beside the goal that ratio should stay within.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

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

// Times ours and the peer in turns, rounds times in each iteration, every other round with the
// peer first (after one untimed run of each, so both start on warm data), and reports the
// quickest run of each over itemsPerRun items: the run the machine's other work disturbed least,
// so that equal code reads 1 instead of swinging with whichever side ran at a busier moment.
template <class Ours, class Peer>
void QuickestSideBySide(benchmark::State& state, int rounds, double itemsPerRun, double goal, Ours&& ours, Peer&& peer)
{
    ours();
    peer();
    double oursQuickest = std::numeric_limits<double>::infinity();
    double peerQuickest = oursQuickest;
    bool peerFirst = false;
    for (auto _ : state)
    {
        for (int round = 0; round < rounds; ++round, peerFirst = !peerFirst)
        {
            if (peerFirst)
                peerQuickest = std::min(peerQuickest, SecondsOf(peer));
            oursQuickest = std::min(oursQuickest, SecondsOf(ours));
            if (!peerFirst)
                peerQuickest = std::min(peerQuickest, SecondsOf(peer));
        }
    }
    const bool timed = oursQuickest < std::numeric_limits<double>::infinity(); // not when skipped
    ReportRatio(state, timed ? oursQuickest : 0, timed ? peerQuickest : 0, itemsPerRun, goal);
}
