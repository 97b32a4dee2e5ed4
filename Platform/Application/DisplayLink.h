#pragma once
// A display link: calls its action on the main run loop at the screen's refresh rate (60 Hz)
// divided by the frame interval. Ticks fall on a fixed grid of the monotonic clock from the
// link's creation; a tick that falls while the link is paused is dropped, not queued, so a slow
// frame delays the next tick instead of piling ticks up. Tests drive it by installing a tick
// source on the monotonic clock and turning the run loop.

#include <cstdint>
#include <functional>

class DisplayLink
{
public:
    static constexpr uint64_t kRefreshTicks = 1000000000ull / 60;

    // Adds itself to the main run loop; the first tick is one frame interval from now.
    explicit DisplayLink(std::function<void()> action, int frameInterval = 1);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Values below 1 become 1.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }
    void SetPaused(bool paused) { m_Paused = paused; }
    // An unpaced link is due at every run-loop turn it is not paused: for runs whose clocks step
    // by fixed frames (a headless scripted run), where waiting for the refresh only slows them.
    void SetUnpaced(bool unpaced) { m_Unpaced = unpaced; }
    bool IsUnpaced() const { return m_Unpaced; }
    bool IsPaused() const { return m_Paused; }
    int GetTickCount() const { return m_TickCount; }

    // Monotonic ticks of the next tick.
    uint64_t GetNextTickTime() const { return m_NextTick; }
    // The run loop's part: runs the action when a tick is due and the link is not paused; moves
    // the next tick past now either way. True when the action ran.
    bool FireIfDue(uint64_t now);

private:
    std::function<void()> m_Action;
    int m_FrameInterval;
    bool m_Paused = false;
    bool m_Unpaced = false;
    int m_TickCount = 0;
    uint64_t m_NextTick;
};
