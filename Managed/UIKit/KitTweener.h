#pragma once
// What the kit's tweeners share: a value between two ends at an eased factor (not clamped to the
// ends, so an overshooting curve overshoots), the object's tweener a Begin resets, and the update
// each tweener class runs with its own OnUpdate.

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Math/Vector3.tav.h"
#include "Managed/UIKit/KitEasing.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/UITweener.tav.h"
#include "Runtime/Mono/ScriptUpdateExceptions.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace uikit
{
inline ovrinengine::Vector3 TweenBetween(ovrinengine::Vector3 from, ovrinengine::Vector3 to, float factor)
{
    return ovrinengine::Vector3{from.x + (to.x - from.x) * factor, from.y + (to.y - from.y) * factor,
                                from.z + (to.z - from.z) * factor};
}

// The T on the object, added when missing; null without an object.
template <class T> tavrec::vm::Ref<T> TweenerOn(tavrec::vm::Ref<ovrinengine::GameObject> go)
{
    if (!ovrinengine::Object::op_Implicit(go))
        return nullptr;
    tavrec::vm::Ref<T> tween = ComponentOrAdded<T>(go);
    return ovrinengine::Object::op_Implicit(tween) ? tween : nullptr;
}

// A subclass's Begin: its tweener on the object run once from the present value to the one given.
template <class T, class Value>
tavrec::vm::Ref<T> BeginFromPresent(tavrec::vm::Ref<ovrinengine::GameObject> go, float duration, Value to)
{
    tavrec::vm::Ref<T> tween = TweenerOn<T>(go);
    if (!tween)
        return nullptr;
    tween->from = tween->get_value();
    tween->to = to;
    tween->BeginOnce(duration);
    return tween;
}

// The factor a tweener gains per second forward: a duration of 0 or less (or NaN) gets there in one step.
inline float TweenerPerSecond(float duration)
{
    return duration > 0.0f ? 1.0f / duration : 1000.0f;
}

// A tweener's ease method at a factor within 0..1, each method's curve called directly. The
// methods are told apart by compares in two groups, too few for a table: a moving frame's jump
// through a table cost it more than these compares.
inline float TweenerEaseWithin(UITweener::Method method, float factor)
{
    using Method = UITweener::Method;
    if (method < Method::BounceIn)
    {
        if (method == Method::EaseIn)
            return InSineEase(factor);
        if (method == Method::EaseOut)
            return OutSineEase(factor);
        if (method == Method::EaseInOut)
            return InOutSineEase(factor);
        return factor;
    }
    if (method == Method::BounceIn)
        return InBounceEase(factor);
    if (method == Method::BounceOut)
        return OutBounceEase(factor);
    return factor;
}

// A tweener's ease method at the factor, clamped to 0..1 as the kits' curves take it (a number
// outside the enumeration eases linearly).
inline float TweenerEase(UITweener::Method method, float factor)
{
    return TweenerEaseWithin(method, factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor));
}

// How a tweener that only moves on between the ends (most of them) goes on this frame: the factor's
// step, and what the step and the curve were worked out from.
struct TweenerPace
{
    float duration;
    float direction;
    UITweener::Method method;
    bool ignoreTimeScale;
    float step;

    // Whether the tweener would work out this pace (its method aside), bit for bit.
    bool Fits(const UITweener& tween) const
    {
        return BitsOf(tween.duration) == BitsOf(duration) && BitsOf(tween.mDirection) == BitsOf(direction) &&
               tween.ignoreTimeScale == ignoreTimeScale;
    }
    // Read as an integer: a float register would be loaded and moved for each compare.
    static uint32_t BitsOf(const float& value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
};

// Whether the object is of Tween itself: one of a derived class goes through its own OnUpdate slot.
template <class Tween> bool IsOfTweenerClass(Tween& tween)
{
    return tavrec::vm::ObjectOf(&tween)->klass == tavrec::vm::ClassOf<Tween>();
}

// The tweener's pace this frame. deltaTimeOf(ignoreTimeScale) is the frame's step of the clock the
// tweener runs by.
template <class DeltaTimeOf>
[[gnu::always_inline]] inline TweenerPace PaceOf(const UITweener& tween, const DeltaTimeOf& deltaTimeOf)
{
    // The arithmetic of UITweener's update, so that both reach the same values.
    return TweenerPace{tween.duration, tween.mDirection, tween.method, tween.ignoreTimeScale,
                       TweenerPerSecond(tween.duration) * tween.mDirection * deltaTimeOf(tween.ignoreTimeScale)};
}

// The pace of a tweener whose frame may only move it on: its delay done, a duration, an object of
// the class itself. Nothing for any other (a wait, an end with its finish, a subclass object).
template <class Tween, class DeltaTimeOf>
[[gnu::always_inline]] inline std::optional<TweenerPace> MovingPaceOf(Tween& tween, const DeltaTimeOf& deltaTimeOf)
{
    if (!(tween.mDelayDone && tween.duration > 0.0f && IsOfTweenerClass(tween)))
        return std::nullopt;
    return PaceOf(tween, deltaTimeOf);
}

// Whether 0 < factor < 1, in one compare of its bits: read as unsigned numbers, the floats strictly
// between 0 and 1 are 1 up to just below 1.0f; +0 is 0, and 1 and above, NaN, -0 and the negatives
// lie above.
inline bool StrictlyBetweenEnds(float factor)
{
    return std::bit_cast<uint32_t>(factor) - 1u < std::bit_cast<uint32_t>(1.0f) - 1u;
}

// The frame at the step when the factor stays strictly between the ends, eased by ease, its class's
// own OnUpdate called directly: the slot's dispatch and a second frame were a tenth of a running
// tweener's frame. False, with nothing changed, at an end.
template <class Tween, class Ease>
[[gnu::always_inline]] inline bool MoveTweenerBy(Tween& tween, float step, const Ease& ease)
{
    const float factor = tween.mFactor + step;
    if (!StrictlyBetweenEnds(factor)) [[unlikely]]
        return false;
    tween.mFactor = factor;
    tween.Tween::OnUpdateBody(ease(factor), false);
    return true;
}

// A frame that only moves the tweener on, and its pace; nothing, with nothing changed, for any other.
template <class Tween, class DeltaTimeOf>
[[gnu::always_inline]] inline std::optional<TweenerPace> MoveTweenerOn(Tween& tween, const DeltaTimeOf& deltaTimeOf)
{
    const std::optional<TweenerPace> pace = MovingPaceOf(tween, deltaTimeOf);
    if (pace && MoveTweenerBy(tween, pace->step, [&](float factor) { return TweenerEaseWithin(pace->method, factor); }))
        return pace;
    return std::nullopt;
}

// The update pass's runs of adjacent tweeners of one class: the pass's call a member and the
// clock read by each were a sixth of a moving tweener's frame. The clocks are read once a run,
// and again after a frame that may have run a script. The members that follow a moving one with
// its method go on in a loop of that method's curve, without its dispatch, and at the pace before
// them while theirs is the same (one screen's tweeners set up together), told by compares in place
// of the division. Every member of the kits' runs is a
// script behaviour called by its update's direct entry: what a frame throws goes to the handler
// those entries hold, as the pass would send it, also when the frame's script took the member off
// the list before it threw; the run goes on with the next member, and a frame that threw is not
// taken again the slow way.
template <class Tween>
struct TweenerRuns
{
    [[gnu::flatten]] static size_t Update(BehaviourUpdateRun run)
    {
        // By ignoreTimeScale: the game's clock, then the real one.
        float clocks[2] = {ovrinengine::Time::get_deltaTime(), RealTime::get_deltaTime()};
        const auto deltaTimeOf = [&](bool ignoreTimeScale) { return clocks[ignoreTimeScale]; };
        void* target = run.Next();
        while (target != nullptr)
        {
            Tween* const tween = static_cast<Tween*>(target);
            std::optional<TweenerPace> pace;
            // A setter may reach a script (a widget's change, a transform's change handlers).
            try
            {
                pace = MoveTweenerOn(*tween, deltaTimeOf);
            }
            catch (...)
            {
                LogCaughtScriptUpdateException(tween);
                target = run.Next();
                continue;
            }
            if (pace) [[likely]]
            {
                target = MoveAlike(run, *pace, deltaTimeOf);
                continue;
            }
            StepThrough(tween);
            clocks[0] = ovrinengine::Time::get_deltaTime();
            clocks[1] = RealTime::get_deltaTime();
            target = run.Next();
        }
        return run.NextIndex();
    }

    // The members that follow, while each moves on by the pace's method, at the pace when it fits
    // (else at its own, kept for the next): the first that does not (null at the run's end), for the
    // frame of its own.
    template <class DeltaTimeOf>
    [[gnu::always_inline]] static void* MoveAlike(BehaviourUpdateRun& run, TweenerPace pace, const DeltaTimeOf& deltaTimeOf)
    {
        using Method = UITweener::Method;
        switch (pace.method)
        {
        case Method::Linear: return MoveAlikeBy<Method::Linear>(run, pace, deltaTimeOf);
        case Method::EaseIn: return MoveAlikeBy<Method::EaseIn>(run, pace, deltaTimeOf);
        case Method::EaseOut: return MoveAlikeBy<Method::EaseOut>(run, pace, deltaTimeOf);
        case Method::EaseInOut: return MoveAlikeBy<Method::EaseInOut>(run, pace, deltaTimeOf);
        case Method::BounceIn: return MoveAlikeBy<Method::BounceIn>(run, pace, deltaTimeOf);
        case Method::BounceOut: return MoveAlikeBy<Method::BounceOut>(run, pace, deltaTimeOf);
        }
        // A number outside the enumeration: each member its own frame.
        return run.Next();
    }
    template <UITweener::Method method, class DeltaTimeOf>
    [[gnu::always_inline]] static void* MoveAlikeBy(BehaviourUpdateRun& run, TweenerPace& pace, const DeltaTimeOf& deltaTimeOf)
    {
        while (void* const target = run.Next())
        {
            Tween* const tween = static_cast<Tween*>(target);
            try
            {
                if (!(tween->mDelayDone && tween->method == method && IsOfTweenerClass(*tween)))
                    return target;
                if (!pace.Fits(*tween)) [[unlikely]]
                {
                    if (!(tween->duration > 0.0f))
                        return target;
                    pace = PaceOf(*tween, deltaTimeOf);
                }
                if (!MoveTweenerBy(*tween, pace.step, [](float factor) { return TweenerEaseWithin(method, factor); }))
                    return target;
            }
            catch (...)
            {
                LogCaughtScriptUpdateException(tween);
            }
        }
        return nullptr;
    }

    // A wait, an end with its finish list, a subclass: out of the run's loop, which keeps its
    // registers for the frames that only move on.
    [[gnu::noinline]] static void StepThrough(Tween* tween)
    {
        try
        {
            tween->UITweener::UpdateBody();
        }
        catch (...)
        {
            LogCaughtScriptUpdateException(tween);
        }
    }
};

// Hands the update pass's runs of members whose update is the method to step, from the next pass.
void SetRunStepOf(const TavrecMethod* update, BehaviourRunStep step);

// A tweener's update called on its own (not in a run): the pass's first for it, a direct call.
template <class Tween> [[gnu::flatten]] void UpdateTweener(Tween& tween)
{
    static const bool s_RunStepSet =
        (SetRunStepOf(tavrec::vm::Class::GetMethodFromName(tavrec::vm::ClassOf<Tween>(), "Update", 0), &TweenerRuns<Tween>::Update), true);
    (void)s_RunStepSet;
    const auto deltaTimeOf = [](bool ignoreTimeScale) {
        return ignoreTimeScale ? RealTime::get_deltaTime() : ovrinengine::Time::get_deltaTime();
    };
    if (!MoveTweenerOn(tween, deltaTimeOf))
        tween.UITweener::UpdateBody();
}
}
