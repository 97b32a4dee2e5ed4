#pragma once
// The progress record the threaded loaders advance one step per object.

#include <atomic>
#include <cstdint>

struct LoadProgress
{
    // The operation's reported progress, which the main thread reads while the loader writes; may be null.
    std::atomic<float>* output = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    // The highest value written: a whole file's objects join the total when its read starts, which
    // would otherwise move the reported progress back.
    float reported = 0.0f;

    // One step: done grows up to total, and output becomes done x weight / total (1 with no total),
    // never less than it was.
    void Step()
    {
        done = done + 1.0f < total ? done + 1.0f : total;
        const float value = total == 0.0f ? 1.0f : done * weight / total;
        if (value > reported)
            reported = value;
        if (output != nullptr)
            *output = reported;
    }
};

// Advances progress when one is given.
inline void StepLoadProgress(LoadProgress* progress)
{
    if (progress != nullptr)
        progress->Step();
}

// Hand-overs from the loading thread to the main thread: objects ready for integration, an
// operation's main-thread half, an operation or the thread itself ended. The main thread's polling
// waits end at the next hand-over instead of sleeping out their interval.
uint64_t LoadingHandOverCount();
void AnnounceLoadingHandOver();
// Waits at most maxSeconds for a hand-over after the one counted as `seen`.
void WaitForLoadingHandOver(uint64_t seen, double maxSeconds);
