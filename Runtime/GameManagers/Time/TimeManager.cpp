/*
 * Keeps game time on a frame clock and a fixed clock, and publishes a copy of the active one in
 * m_Readings. Update moves the frame clock once per frame; StepFixedTime is then called until it
 * returns false, which lets the fixed clock catch up and makes the frame clock active again. Real
 * time is measured against m_GameTimeOrigin, which SetTime moves whenever game time departs from
 * the platform clock. Pollers read through g_PolledTime, which follows the manager's slot.
 */
#include "Runtime/GameManagers/Time/TimeManager.h"

#include "Platform/System/MonotonicClock.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(TimeManager)

namespace
{
// The step of the frame that follows a held frame or a pause change.
const float kStepAfterPause = 0.02f;
// Frames shorter than this advance by it instead, so time never stands still.
const float kMinimumFrameStep = 1e-5f;
const float kUnitScaleTolerance = 1e-6f;
const float kMinimumFixedTimestep = 0.0001f;
const float kMaximumFixedTimestep = 10.0f;
const float kMaximumTimeScale = 100.0f;
// How the three settings are marked in the type tree.
const uint32_t kTimeFieldMetaFlags = 0x800;

float InverseOrOne(float delta)
{
    // 0.02 gives 50; a frame at time scale 0 has delta 0 and gives 1 instead of a division by
    // zero.
    return delta > kMinimumFrameStep ? 1.0f / delta : 1.0f;
}
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_FixedClock(), m_FrameClock(), m_Readings{{}, 0.0, 0.0, 0, 1.0f}, m_InFixedStep(false),
      m_MaximumTimestep(1.0f / 3.0f)
{
    // Must precede ResetTime, which divides by it and leaves it unchanged.
    m_FixedClock.delta = 0.02f;
    ResetTime();
}

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedClock.delta, "Fixed Timestep", kTimeFieldMetaFlags);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kTimeFieldMetaFlags);
    transfer.Transfer(m_Readings.timeScale, "m_TimeScale", kTimeFieldMetaFlags);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(TimeManager)

void TimeManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The transfer writes only the delta, so the values derived from it are renewed here.
    m_FixedClock.inverseDelta = 1.0f / m_FixedClock.delta;
    m_FixedClock.smoothedDelta = m_FixedClock.delta;
}

void TimeManager::CheckConsistency()
{
    // Negated so that NaN, which fails every comparison, also becomes the minimum.
    if (!(m_FixedClock.delta >= kMinimumFixedTimestep))
        m_FixedClock.delta = kMinimumFixedTimestep;
    else if (m_FixedClock.delta > kMaximumFixedTimestep)
        m_FixedClock.delta = kMaximumFixedTimestep;
    // Uses the delta clamped above: a fixed step of 0.5 raises a maximum of 1/3 to 0.5.
    if (!(m_MaximumTimestep >= m_FixedClock.delta))
        m_MaximumTimestep = m_FixedClock.delta;
    // The range SetTimeScale accepts; NaN would make game time NaN, a negative scale run it back.
    if (std::isnan(m_Readings.timeScale))
        m_Readings.timeScale = 1.0f;
    else
        m_Readings.timeScale = std::clamp(m_Readings.timeScale, 0.0f, kMaximumTimeScale);
}

void TimeManager::ResetTime()
{
    m_FrameClock.current = m_FrameClock.previous = 0.0;
    m_FrameClock.delta = 0.02f;
    m_FrameClock.inverseDelta = 50.0f;
    m_FrameClock.smoothedDelta = m_FrameClock.smoothingWeight = 0.0f;
    m_FixedClock.current = m_FixedClock.previous = 0.0;
    m_FixedClock.inverseDelta = 1.0f / m_FixedClock.delta;
    m_Readings.activeClock = m_FrameClock;
    m_HoldFirstFrame = m_StepAfterPause = m_FirstFixedStep = true;
    m_Readings.frameCount = m_SecondFrameCount = 0;
    m_GameTimeOrigin = m_StartupRealtime = GetMachTimeSeconds();
    m_LevelLoadOffset = m_Readings.frameRealtime = m_Readings.unscaledDelta = 0.0;
}

void TimeManager::ApplyFrameAdvance(float delta)
{
    TimeClock& clock = m_FrameClock;
    clock.delta = delta;
    clock.inverseDelta = InverseOrOne(delta);
    // From weight 0, the first frame gets weight 0.2 and factor 1, so the smoothed delta is its
    // own delta. The next gets 0.36 and about 0.56; the factor settles towards 0.2.
    float weight = clock.smoothingWeight * 0.8f + 0.2f;
    clock.smoothingWeight = weight;
    float factor = 0.2f / weight;
    clock.smoothedDelta = delta * factor + (1.0f - factor) * clock.smoothedDelta;
    m_Readings.activeClock = clock;
}

void TimeManager::SetTime(double time)
{
    m_FrameClock.previous = m_FrameClock.current;
    m_FrameClock.current = time;
    ApplyFrameAdvance(static_cast<float>(m_FrameClock.current - m_FrameClock.previous));
    // Makes now minus the origin equal the new time. Otherwise the part of a 2 s stall cut off by
    // the maximum step would come back in the next frame.
    m_GameTimeOrigin = GetMachTimeSeconds() - m_FrameClock.current;
}

void TimeManager::Update()
{
    ++m_Readings.frameCount;
    ++m_SecondFrameCount;
    // After a reset both flags are set, so the hold takes one frame and the 0.02 s step the next.
    // That step's SetTime moves the origin, which drops the real time spent meanwhile.
    if (m_HoldFirstFrame)
    {
        m_HoldFirstFrame = false;
        return;
    }
    if (m_StepAfterPause)
    {
        m_StepAfterPause = false;
        SetTime(m_FrameClock.current + kStepAfterPause * m_Readings.timeScale);
        // SetTime has just raised the weight and copied the clock, so clear both; the next frame's
        // smoothing then starts from its own delta.
        m_FrameClock.smoothingWeight = m_Readings.activeClock.smoothingWeight = 0.0f;
        return;
    }

    if (m_FixedFrameStep > 0.0f)
    {
        m_Readings.unscaledDelta = m_FixedFrameStep;
        m_Readings.frameRealtime += m_FixedFrameStep;
        SetTime(m_FrameClock.current + m_FixedFrameStep * m_Readings.timeScale);
        return;
    }
    double now = GetMachTimeSeconds();
    double realtime = now - m_StartupRealtime;
    // Also covers held and after-pause frames, which return before updating frameRealtime.
    m_Readings.unscaledDelta = realtime - m_Readings.frameRealtime;
    m_Readings.frameRealtime = realtime;
    double candidate = now - m_GameTimeOrigin;
    double elapsed = candidate - m_FrameClock.current;

    // The limits apply to unscaled time: with a maximum of 1/3 and scale 2, a 1 s stall advances
    // game time by 2/3 s.
    if (elapsed > m_MaximumTimestep)
        SetTime(m_FrameClock.current + m_MaximumTimestep * m_Readings.timeScale);
    else if (elapsed < static_cast<double>(kMinimumFrameStep))
        SetTime(m_FrameClock.current + kMinimumFrameStep * m_Readings.timeScale);
    else if (std::fabs(m_Readings.timeScale - 1.0f) < kUnitScaleTolerance)
    {
        // Real time followed exactly: the origin stays, so no drift accumulates.
        m_FrameClock.previous = m_FrameClock.current;
        m_FrameClock.current = candidate;
        ApplyFrameAdvance(static_cast<float>(elapsed));
    }
    else
        SetTime(m_FrameClock.current + static_cast<float>(elapsed) * m_Readings.timeScale);
}

bool TimeManager::StepFixedTime()
{
    // With a 0.02 step and the frame clock at 0.05, steps run at 0, 0.02 and 0.04; 0.06 lies
    // ahead, so the loop ends.
    double next = m_FixedClock.current + m_FixedClock.delta;
    if (next > m_FrameClock.current && !m_FirstFixedStep)
    {
        m_Readings.activeClock = m_FrameClock;
        m_InFixedStep = false;
        return false;
    }
    m_FixedClock.previous = m_FixedClock.current;
    // The first step after a reset runs at fixed time 0.
    if (!m_FirstFixedStep)
        m_FixedClock.current = next;
    // A copy, so it must follow the changes to the fixed clock.
    m_Readings.activeClock = m_FixedClock;
    m_InFixedStep = true;
    m_FirstFixedStep = false;
    return true;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
        m_Readings.timeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::NotifyLevelLoaded()
{
    // Added to the current time by GetTimeSinceLevelLoad: loaded at 12.5, a reading at 13 gives
    // 0.5.
    m_LevelLoadOffset = -m_FrameClock.current;
    m_HoldFirstFrame = m_StepAfterPause = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    if (m_FixedFrameStep > 0.0f)
        return m_Readings.frameRealtime;
    return GetMachTimeSeconds() - m_StartupRealtime;
}

namespace
{
// Constant-initialised, so it is in place before any static initialiser could read the clock.
constexpr TimeReadings kTimeAtRest{{}, 0.0, 0.0, 0, 1.0f};

void FollowTimeManagerSlot(GameManager* manager)
{
    const TimeManager* time = ObjectCast<TimeManager>(manager);
    // Points into the manager itself, so its updates show at once; the pointer must move off
    // before that manager is destroyed.
    g_PolledTime = time != nullptr ? &time->GetReadings() : &kTimeAtRest;
}
}

constinit const TimeReadings* g_PolledTime = &kTimeAtRest;

void RegisterTimeManagerClass()
{
    // Without this listener g_PolledTime would stay at rest even with the slot filled.
    SetGameManagerSlotListener(kTimeManagerSlot, &FollowTimeManagerSlot);
    RegisterClassCallbacks(TimeManager::kClassID, &TimeManager::RegisterClass, nullptr, nullptr, nullptr);
}
