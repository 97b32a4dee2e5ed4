#pragma once
// TimeManager: the single source of game time. The player loop advances the frame clock once per
// frame and steps the fixed clock behind it; every reader sees the active clock, which is the
// fixed clock during a fixed step and the frame clock otherwise. A frame never advances time by
// more than the maximum allowed timestep times the time scale; the first frame after a reset or a
// level load holds time, and the next (and the first after a pause change) steps exactly 0.02 s
// times the scale. Main thread only.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

struct TimeClock
{
    double current;
    double previous;
    float delta;
    float smoothedDelta;
    float smoothingWeight; // 0 after a reset, moves towards 1
    float inverseDelta;    // 1 when delta is too small to invert
};

// What the clock's readers of every frame see.
struct TimeReadings
{
    double GetCurTime() const { return activeClock.current; }
    float GetDeltaTime() const { return activeClock.delta; }
    double GetRealtime() const { return frameRealtime; }
    double GetUnscaledDeltaTime() const { return unscaledDelta; }
    float GetTimeScale() const { return timeScale; }
    int GetFrameCount() const { return frameCount; }

    TimeClock activeClock;
    double frameRealtime;
    double unscaledDelta;
    int frameCount;
    float timeScale;
};

class TimeManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, 5)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    TimeManager(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    // Fixed timestep into 0.0001..10, the maximum step at least the fixed timestep.
    void CheckConsistency() override;

    // Per frame, from the player loop.
    virtual void Update();
    // Starts time anew at 0, holding the next frame.
    void ResetTime();
    // Sets the frame clock to an absolute time; game time continues from there.
    void SetTime(double time);
    // True when one more fixed step is due; the fixed clock is then the active clock. False ends the
    // fixed loop and makes the frame clock active again.
    bool StepFixedTime();
    // Refuses, with an error, a scale outside 0..100 (NaN included).
    void SetTimeScale(float scale);
    void NotifyLevelLoaded();
    void NotifyPauseChanged() { m_StepAfterPause = true; }
    // Seconds every frame advances the frame clock (times the scale) and the real time, whatever the
    // machine's clock says, so that a scripted run is the same on every run; 0 follows the clock.
    void SetFixedFrameStep(float seconds) { m_FixedFrameStep = seconds > 0.0f ? seconds : 0.0f; }
    float GetFixedFrameStep() const { return m_FixedFrameStep; }

    // What readers see.
    double GetCurTime() const { return m_Readings.GetCurTime(); }
    float GetDeltaTime() const { return m_Readings.GetDeltaTime(); }
    float GetInvDeltaTime() const { return m_Readings.activeClock.inverseDelta; }
    float GetSmoothDeltaTime() const { return m_Readings.activeClock.smoothedDelta; }
    float GetFixedDeltaTime() const { return m_FixedClock.delta; }
    double GetFixedTime() const { return m_FixedClock.current; }
    float GetTimeScale() const { return m_Readings.GetTimeScale(); }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    double GetRealtime() const { return m_Readings.GetRealtime(); }
    double GetUnscaledDeltaTime() const { return m_Readings.GetUnscaledDeltaTime(); }
    int GetFrameCount() const { return m_Readings.GetFrameCount(); }
    int GetRenderFrameCount() const { return m_SecondFrameCount; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }
    double GetTimeSinceLevelLoad() const { return m_Readings.activeClock.current + m_LevelLoadOffset; }
    // Reads the platform clock at every call (the frame's real time under a fixed frame step).
    double GetRealtimeSinceStartup() const;
    const TimeClock& GetFrameClock() const { return m_FrameClock; }
    const TimeReadings& GetReadings() const { return m_Readings; }

private:
    // Delta, inverse and smoothing of the frame clock after its current time moved.
    void ApplyFrameAdvance(float delta);

    TimeClock m_FixedClock;
    TimeClock m_FrameClock;
    TimeReadings m_Readings; // the active clock, frame count, frame realtime and its delta, scale
    bool m_HoldFirstFrame;
    bool m_StepAfterPause;
    bool m_FirstFixedStep;
    int m_SecondFrameCount;
    double m_GameTimeOrigin;
    double m_StartupRealtime;
    double m_LevelLoadOffset;
    bool m_InFixedStep;
    float m_MaximumTimestep;
    float m_FixedFrameStep = 0.0f;
};

// The manager in slot 7.
// Inline: the bindings scripts poll every frame read the slot directly.
inline TimeManager& GetTimeManager()
{
    return *static_cast<TimeManager*>(GetGameManagerBySlot(kTimeManagerSlot));
}
inline TimeManager* PeekTimeManager()
{
    return static_cast<TimeManager*>(PeekGameManagerSlot(kTimeManagerSlot));
}

// The readings of the manager in slot 7, or time at rest while the slot is empty (before the
// managers are loaded, or in a program without them): every time 0, frame 0, scale 1. Always
// there, so a reader of every frame reads it with no test.
extern const TimeReadings* g_PolledTime;
inline const TimeReadings& GetPolledTime()
{
    return *g_PolledTime;
}

void RegisterTimeManagerClass();
