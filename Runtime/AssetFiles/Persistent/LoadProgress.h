#pragma once
// The progress record the threaded loaders advance one step per object.

#include <atomic>

struct LoadProgress
{
    // The operation's reported progress, which the main thread reads while the loader writes; may be null.
    std::atomic<float>* output = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    // One step: done grows up to total, and output becomes done x weight / total (1 with no total).
    void Step()
    {
        done = done + 1.0f < total ? done + 1.0f : total;
        if (output != nullptr)
            *output = total == 0.0f ? 1.0f : done * weight / total;
    }
};

// Advances progress when one is given.
inline void StepLoadProgress(LoadProgress* progress)
{
    if (progress != nullptr)
        progress->Step();
}
