/*
 * Runs one playing instance of a clip: its time, weight, fades, mixing transforms and the firing
 * of the clip's events. AdvanceTime drives a step: it moves m_Time, which runs on unwrapped,
 * derives m_WrappedTime, the position in the clip, lets FireEventsUpTo call the events passed on
 * the way, and ends with the fades. Event receivers may call the setters or destroy the state, so
 * setters record disruptive changes in the cursor state, which FireEventsUpTo reads after each
 * call.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

namespace
{
// Serials count up while addresses can be reused, so FireEventsUpTo can tell whether the state
// found after a callback is still the same one.
uint64_t s_NextStateSerial = 1;
AnimationState::WrapperReleaseFunction s_ReleaseStateWrapper = nullptr;

bool StopsByItself(int wrapMode)
{
    return uint32_t(wrapMode) <= 1;
}

int SignOf(float value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}
}

float WrapAnimationTime(float t, float start, float end, int wrapMode)
{
    // The end is excluded: at t equal to end a loop gives start, while ping-pong and the clamping
    // modes give end.
    if (start <= t && t < end)
        return t;
    const float length = end - start;
    switch (wrapMode)
    {
    case kWrapOnce:
    case kWrapClampForever:
        return t < start ? start : end;
    case kWrapLoop:
        if (!(length > 0))
            return start;
        // Floor rather than truncation also brings times before start into range: for 1 to 3, both
        // 6 and 0 give 2.
        return start + ((t - start) - length * std::floor((t - start) / length));
    case kWrapPingPong:
    {
        if (!(length > 0))
            return start;
        // u is the signed distance from the turn at end, within a period of twice the length: for
        // 0 to 2, a time of 3 gives u = 1 and the position 1.
        const float u = (t - start) - 2 * length * std::floor((t - start) / (2 * length)) - length;
        return start + (length - std::fabs(u));
    }
    default:
        return t;
    }
}

void AnimationState::SetWrapperReleaseFunction(WrapperReleaseFunction release)
{
    s_ReleaseStateWrapper = release;
}

AnimationState::AnimationState() : m_Serial(s_NextStateSerial++) {}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    FreeCurves();
    // Called while the members still exist for the function to read, though the clip and curves
    // are already let go.
    if (m_ScriptHandle != 0 && s_ReleaseStateWrapper != nullptr)
        s_ReleaseStateWrapper(*this);
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    if (clip != nullptr)
    {
        m_Range = clip->GetRange();
        clip->GetStateList().InsertBefore(*this);
        m_Name = name;
        SetFlag(kHasEvents, clip->HasEvents());
    }
    m_BlendMode = kBlendModeBlend;
    m_Weight = 0;
    m_WrappedTime = 0;
    m_AutoFadeLength = 0;
    m_EventCursor = -1;
    m_Time = 0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = 1;
    m_EffectiveSpeed = 1;
    // Must keep the flags set above; kOwnsCurves stays so that FreeCurves still deletes the array.
    // Flags of an earlier run, such as kEnabled and kFading, end here.
    m_Flags &= kOwnsCurves | kHasEvents | kIsClone;
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapAnimationTime(0, m_Range.first, m_Range.second, m_WrapMode);
    SetCursorState(kCursorNeedsSearch);
    m_DirtyBits = kDirtyRebind | kDirtyResort;
}

void AnimationState::ClipChanged(AnimationClip* clip)
{
    if (clip != nullptr)
    {
        m_Range = clip->GetRange();
        SetFlag(kHasEvents, clip->HasEvents());
    }
    else
    {
        m_Clip = nullptr;
        SetFlag(kHasEvents, false);
    }
    m_DirtyBits |= kDirtyRebind;
}

void AnimationState::RecomputeStopTime()
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (StopsByItself(m_WrapMode))
        m_StopTime = m_Speed < 0 ? m_Range.first : m_Range.second;
    else
        m_StopTime = m_Speed < 0 ? -kInfinity : kInfinity;
}

void AnimationState::ApplySpeed(float s)
{
    m_Speed = m_EffectiveSpeed = s;
    RecomputeStopTime();
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapAnimationTime(float(m_Time), m_Range.first, m_Range.second, mode);
    RecomputeStopTime();
}

void AnimationState::SetTime(float t)
{
    m_Time = t;
    m_WrappedTime = WrapAnimationTime(t, m_Range.first, m_Range.second, m_WrapMode);
    SetCursorState(kCursorNeedsSearch);
}

int AnimationState::PingPongHalfCycle(double time) const
{
    const float length = m_Range.second - m_Range.first;
    if (!(length > 0))
        return 0;
    float q = float((time - m_Range.first) / length);
    // Moves negative quotients down by almost one so that truncation acts like floor: for 0 to 2,
    // a time of -1 gives -0.5, then about -1.5, then half cycle -1. Odd half cycles play from end
    // to start.
    if (q < 0)
        q += -0.99999994f;
    if (!std::isfinite(q) || std::fabs(q) > 1e9f)
        return 0;
    return int(q);
}

void AnimationState::SetSpeed(float s)
{
    // The event under the cursor has already fired, and a search would find it again. Resuming
    // steps past it in the direction of travel, which in an odd ping-pong half cycle is opposite
    // to the sign of the speed.
    if (GetCursorState() == kCursorPausedOnEvent)
    {
        if (s != 0)
        {
            int direction = s > 0 ? 1 : -1;
            if (m_WrapMode == kWrapPingPong && (PingPongHalfCycle(m_Time) & 1) != 0)
                direction = -direction;
            SetCursorState(kCursorValid);
            m_EventCursor += direction;
        }
    }
    else if (SignOf(m_Speed) != SignOf(s))
        SetCursorState(kCursorNeedsSearch);
    ApplySpeed(s);
}

void AnimationState::SetEnabled(bool enabled)
{
    // Without this the disabled time would count as play: enabled at 15 s after a pause from 10 s,
    // an update at 15.02 s advances by 0.02 s.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = GetPolledTime().GetCurTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetLayer(int layer)
{
    if (layer != m_Layer)
        m_DirtyBits |= kDirtyResort;
    m_Layer = layer;
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared, so that only a running state asks for removal.
    if (GetEnabled() && HasFlag(kAutoCleanup))
        SetFlag(kRemovalPending, true);
    m_Flags &= uint16_t(~(kEnabled | kFading | kStopWhenFadedOut));
    m_Time = 0;
    m_WrappedTime = WrapAnimationTime(0, m_Range.first, m_Range.second, m_WrapMode);
    SetCursorState(kCursorNeedsSearch);
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFadedOut)
{
    const float rate = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A running fade to the same target is not slowed down: at weight 0.5, fading to 1 at 2 per
    // second, a new FadeTo(1, 1) has a rate of 0.5 and the 2 stays.
    const bool keepRunning = HasFlag(kFading) && std::fabs(m_FadeTarget - target) < 0.0001f &&
                             std::fabs(m_FadeSpeed) > std::fabs(rate);
    if (!keepRunning)
        m_FadeSpeed = rate;
    // A fade to the weight already held has a rate of 0 and would never pass its target, so
    // StepFade could not finish it.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    m_Flags &= uint16_t(~(kFading | kStopWhenFadedOut | kAutoFadeStarted));
    SetFlag(kStopWhenFadedOut, stopWhenFadedOut);
    SetFlag(kFading, true);
}

void AnimationState::SetWeightAndStopFlag(float weight, bool stopWhenFadedOut)
{
    m_Weight = weight;
    m_Flags &= uint16_t(~(kFading | kStopWhenFadedOut | kAutoFadeStarted));
    SetFlag(kStopWhenFadedOut, stopWhenFadedOut);
}

bool AnimationState::StepFade(float dt, bool forceComplete)
{
    m_Weight += m_FadeSpeed * dt;
    const bool arrived = forceComplete || (m_FadeSpeed > 0 && m_Weight > m_FadeTarget) ||
                         (m_FadeSpeed <= 0 && m_Weight < m_FadeTarget);
    if (!arrived)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags &= uint16_t(~(kFading | kAutoFadeStarted));
    if (!HasFlag(kStopWhenFadedOut))
        return false;
    // Stop resets m_WrappedTime, so the last position is saved first for BeginStoppedPoseSample.
    m_TimeAtStop = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateAutoFadeAndFading(float dt)
{
    bool stopped = false;
    if (!HasFlag(kAutoFadeStarted) && StopsByItself(m_WrapMode))
    {
        // Play time already spent inside the closing fade: with a stop time of 2, a fade length of
        // 0.5 and m_Time at 1.6, over is 0.1.
        const float over = m_Speed >= 0 ? float(m_Time - double(m_StopTime - m_AutoFadeLength))
                                        : float(double(m_StopTime + m_AutoFadeLength) - m_Time);
        if (over > 0)
        {
            FadeTo(0, m_AutoFadeLength, true);
            // Set after FadeTo, which clears it; it keeps the closing fade from being started
            // again while it runs.
            SetFlag(kAutoFadeStarted, true);
            stopped = StepFade(over, m_AutoFadeLength == 0);
        }
    }
    // A fade completed above has cleared kFading, so its result is not overwritten here.
    if (HasFlag(kFading))
        stopped = StepFade(dt, false);
    return stopped;
}

// Fires events from the cursor up to and including endTime. True lets a wrapping caller go on with
// its next leg. False means that a receiver took the clip away, changed position or direction, or
// removed the state, so the rest of the step's events are dropped; after destroyed is set, no
// member may be touched.
bool AnimationState::FireEventsUpTo(float endTime, bool forward, Animation& owner, float wrapOrigin, float timeOrigin,
                                    bool reversed, bool& destroyed)
{
    if (m_Clip == nullptr)
        return true;
    const AnimationList<AnimationEvent>* events = &m_Clip->m_Events;
    int count = int(events->size());
    // Both scans take the first match, so they rely on events in time order. An event exactly at
    // the current position counts as still to come.
    if (GetCursorState() == kCursorNeedsSearch)
    {
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if ((*events)[size_t(i)].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if ((*events)[size_t(i)].time <= m_WrappedTime)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventCursor = found;
            SetCursorState(kCursorValid);
        }
        else
            SetCursorState(kCursorExhausted);
    }
    if (GetCursorState() != kCursorValid)
        return true;
    const float speedAtEntry = m_EffectiveSpeed;
    const float wrappedAtEntry = m_WrappedTime;
    const AnimationEventFireFunction fire = GetAnimationEventFireFunction();
    const int32_t ownerID = owner.GetInstanceID();
    const uint64_t serial = m_Serial;
    while (m_EventCursor >= 0 && m_EventCursor < count)
    {
        // A copy: the receiver may edit or destroy the clip, this state and its owner.
        AnimationEvent event = (*events)[size_t(m_EventCursor)];
        // The cursor stays on this event, so a later step in the same direction begins with it.
        if (forward ? event.time > endTime : event.time < endTime)
            return true;
        if (fire != nullptr)
        {
            fire(event, this, &owner);
            // The owner is looked up by id because its pointer may dangle after the callback, and
            // the state by serial because another may sit at its address.
            Animation* alive = StillAlive<Animation>(ownerID);
            if (alive != &owner || alive->FindStateBySerial(serial) != this)
            {
                destroyed = true;
                return false;
            }
            if (m_Clip == nullptr)
                return false;
            events = &m_Clip->m_Events;
            count = int(events->size());
        }
        if (GetCursorState() == kCursorNeedsSearch)
        {
            // A position the receiver moved, or a search requested without a change of direction,
            // stands as the receiver left it. Only a pure change of speed sign goes on to halt at
            // the event.
            if (SignOf(m_EffectiveSpeed) == SignOf(speedAtEntry) || m_WrappedTime != wrappedAtEntry)
                return false;
            const float offset = event.time - wrapOrigin;
            m_Time = reversed ? timeOrigin - offset : timeOrigin + offset;
            m_WrappedTime = event.time;
            if (m_EffectiveSpeed != 0)
            {
                // Play now runs the other way, so the cursor moves to the neighbour on that side
                // and the event just fired is not repeated.
                m_EventCursor += forward ? -1 : 1;
                SetCursorState(kCursorValid);
            }
            else
                SetCursorState(kCursorPausedOnEvent);
            return false;
        }
        m_EventCursor += forward ? 1 : -1;
    }
    return true;
}

AdvanceResult AnimationState::AdvanceTime(double globalTime, Animation& owner)
{
    const float dt = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_EffectiveSpeed * dt;
    if (delta != 0)
    {
        const double newTime = m_Time + double(delta);
        // Written before the events fire, so that a receiver's SetTime is not overwritten.
        m_Time = newTime;
        const float oldWrapped = m_WrappedTime;
        const float candidate = oldWrapped + delta;
        const float start = m_Range.first;
        const float end = m_Range.second;
        const float length = end - start;
        const bool forward = m_EffectiveSpeed >= 0;
        bool destroyed = false;
        float newWrapped = candidate;
        switch (m_WrapMode)
        {
        case kWrapDefault:
            if (HasFlag(kHasEvents))
                FireEventsUpTo(candidate, forward, owner, start, start, false, destroyed);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            newWrapped = newTime < start ? start : (newTime > end ? end : float(newTime));
            if (HasFlag(kHasEvents))
                FireEventsUpTo(float(newTime), forward, owner, start, start, false, destroyed);
            break;
        case kWrapLoop:
            if (!(length > 0))
            {
                // A range of length 0 holds at its start, as ClampForever would.
                newWrapped = start;
                if (HasFlag(kHasEvents))
                    FireEventsUpTo(float(newTime), forward, owner, start, start, false, destroyed);
                break;
            }
            if (start <= candidate && candidate < end)
            {
                if (HasFlag(kHasEvents))
                    FireEventsUpTo(candidate, forward, owner, start, float(newTime - (candidate - start)), false,
                                   destroyed);
                break;
            }
            newWrapped =
                float(double(start) + ((newTime - start) - double(length) * std::floor((newTime - start) / length)));
            if (HasFlag(kHasEvents))
            {
                if (candidate >= end)
                {
                    // The unwrapped time at which the lap being left began: for 0 to 2, a step
                    // from 3.75 to 4.25 gives 4.25 - 0.25 - 2 = 2, so an event at 1.9 lies at 3.9.
                    // The second leg uses 4.
                    const float origin = float(newTime - (newWrapped - start) - length);
                    if (FireEventsUpTo(end, forward, owner, start, origin, false, destroyed))
                    {
                        // Placed directly, because a search would start from m_WrappedTime, which
                        // still holds the position before the wrap.
                        m_EventCursor = 0;
                        SetCursorState(kCursorValid);
                        FireEventsUpTo(newWrapped, forward, owner, start, origin + length, false, destroyed);
                    }
                }
                else
                {
                    const float origin = float(newTime + (end - newWrapped));
                    if (FireEventsUpTo(start, forward, owner, start, origin, false, destroyed))
                    {
                        m_EventCursor = m_Clip != nullptr ? int(m_Clip->m_Events.size()) - 1 : -1;
                        SetCursorState(kCursorValid);
                        FireEventsUpTo(newWrapped, forward, owner, start, origin - length, false, destroyed);
                    }
                }
            }
            break;
        case kWrapPingPong:
        {
            if (!(length > 0))
            {
                newWrapped = start;
                if (HasFlag(kHasEvents))
                    FireEventsUpTo(float(newTime), forward, owner, start, start, false, destroyed);
                break;
            }
            const float ft = float(newTime);
            const float u = (ft - start) - 2 * length * std::floor((ft - start) / (2 * length)) - length;
            newWrapped = start + (length - std::fabs(u));
            if (!HasFlag(kHasEvents))
                break;
            // m_Time has already moved, so the time before the step is recovered by subtracting
            // delta.
            const int oldCycle = PingPongHalfCycle(newTime - delta);
            const int newCycle = PingPongHalfCycle(newTime);
            const bool newOdd = (newCycle & 1) != 0;
            if (oldCycle == newCycle)
            {
                FireEventsUpTo(newWrapped, forward != newOdd, owner, start, float(newTime - (newWrapped - start)),
                               false, destroyed);
                break;
            }
            // Even half cycles run from start to end. For 0 to 2, forward play from 3.9 to 4.2
            // goes from half cycle 1 to 2, so it turned at start, and turnTime is 4.2 - 0.2 = 4.
            const bool turnedAtStart = forward != newOdd;
            float turnTime;
            if (turnedAtStart)
                turnTime = float(forward ? newTime - (newWrapped - start) : newTime + (newWrapped - start));
            else
                turnTime = float(forward ? newTime - (end - newWrapped) : newTime + (end - newWrapped));
            const int eventCount = m_Clip != nullptr ? int(m_Clip->m_Events.size()) : 0;
            if (turnedAtStart)
            {
                if (FireEventsUpTo(start, false, owner, start, turnTime, forward, destroyed) && m_Clip != nullptr)
                {
                    // The first leg includes start itself, so a first event lying there belongs to
                    // that leg and the second begins at index 1.
                    const bool firstAtStart = eventCount > 0 && m_Clip->m_Events.front().time == start;
                    m_EventCursor = firstAtStart ? 1 : 0;
                    SetCursorState(kCursorValid);
                    FireEventsUpTo(newWrapped, true, owner, end, turnTime, !forward, destroyed);
                }
            }
            else
            {
                if (FireEventsUpTo(end, true, owner, end, turnTime, !forward, destroyed) && m_Clip != nullptr)
                {
                    const bool lastAtEnd = eventCount > 0 && m_Clip->m_Events.back().time == end;
                    m_EventCursor = lastAtEnd ? eventCount - 2 : eventCount - 1;
                    SetCursorState(kCursorValid);
                    FireEventsUpTo(newWrapped, false, owner, start, turnTime, forward, destroyed);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        // The state may already be freed, so this comes before any further member access.
        if (destroyed)
            return AdvanceResult::kDestroyed;
        // Written only if the position is still the one the step began with; a receiver's SetTime
        // or a halt at an event otherwise keeps its value.
        if (m_WrappedTime == oldWrapped)
            m_WrappedTime = newWrapped;
    }
    // Fades also advance when the speed is 0, since dt is the elapsed global time and not scaled
    // by speed.
    return UpdateAutoFadeAndFading(dt) ? AdvanceResult::kStopped : AdvanceResult::kPlaying;
}

void AnimationState::AddMixingTransform(Transform* transform, bool recursive)
{
    m_MixingTransforms.emplace(transform != nullptr ? transform->GetInstanceID() : 0, recursive);
    m_DirtyBits |= kDirtyRebind;
}

void AnimationState::RemoveMixingTransform(Transform* transform)
{
    const int32_t id = transform != nullptr ? transform->GetInstanceID() : 0;
    if (m_MixingTransforms.erase(id) == 0)
        ErrorStringFormat("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You "
                          "can only remove transforms that have been added through AddMixingTransform",
                          transform != nullptr ? transform->GetName() : "");
    m_DirtyBits |= kDirtyRebind;
}

bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    // With no entries there is no restriction, and the whole hierarchy is animated.
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [id, recursive] : m_MixingTransforms)
    {
        if (recursive)
        {
            // A recursive entry needs the live transform for the parent test; one that has been
            // destroyed matches nothing.
            Transform* mixed = StillAlive<Transform>(id);
            if (mixed != nullptr && (mixed == &transform || transform.IsChildOf(*mixed)))
                return true;
        }
        else if (id == transform.GetInstanceID())
            return true;
    }
    return false;
}

void AnimationState::AllocateCurves(int count)
{
    FreeCurves();
    // The trailing parentheses set all entries to null, so a curve not bound yet can be
    // recognised.
    m_Curves = new const void*[size_t(count > 0 ? count : 0)]();
    SetFlag(kOwnsCurves, true);
}

void AnimationState::FreeCurves()
{
    if (HasFlag(kOwnsCurves))
        delete[] m_Curves;
    m_Curves = nullptr;
    SetFlag(kOwnsCurves, false);
}

void AnimationState::ShareCurvesWith(const AnimationState& source)
{
    // Drops an owned array and clears kOwnsCurves, so the borrowed pointer is not deleted here.
    // The source must keep its array while this state uses it.
    FreeCurves();
    m_Curves = source.m_Curves;
}

void AnimationState::BeginStoppedPoseSample()
{
    // Puts the state back at the position where its fade ended, for one sample.
    // EndStoppedPoseSample swaps again, so the calls must come in pairs. The flag is set directly
    // because SetEnabled would also reset m_LastGlobalTime.
    std::swap(m_WrappedTime, m_TimeAtStop);
    m_SavedWeight = m_Weight;
    m_Weight = kStoppedPoseWeight;
    SetFlag(kEnabled, true);
}

void AnimationState::EndStoppedPoseSample()
{
    std::swap(m_WrappedTime, m_TimeAtStop);
    m_Weight = m_SavedWeight;
    SetFlag(kEnabled, false);
}
