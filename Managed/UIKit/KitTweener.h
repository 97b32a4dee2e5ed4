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

// A tweener's ease method as the kits' curve at the factor.
inline float TweenerEase(UITweener::Method method, float factor)
{
    EaseCurve curve = EaseCurve::Linear;
    switch (method)
    {
    case UITweener::Method::EaseIn: curve = EaseCurve::InSine; break;
    case UITweener::Method::EaseOut: curve = EaseCurve::OutSine; break;
    case UITweener::Method::EaseInOut: curve = EaseCurve::InOutSine; break;
    case UITweener::Method::BounceIn: curve = EaseCurve::InBounce; break;
    case UITweener::Method::BounceOut: curve = EaseCurve::OutBounce; break;
    case UITweener::Method::Linear: break;
    }
    return EvaluateEase(curve, factor);
}

// A tweener's update, its class's own OnUpdate called directly in the frames where it only moves on
// between the ends (most of them): the slot's dispatch and a second frame were a tenth of a
// running tweener's frame, and only one frame of its own with everything of its class inlined
// shows it. An object of a class derived from Tween keeps its slot; a wait, an end and a finish
// take UITweener's update.
template <class Tween> [[gnu::flatten]] void UpdateTweener(Tween& tween)
{
    if (tween.mDelayDone && tween.duration > 0.0f &&
        tavrec::vm::ObjectOf(&tween)->klass == tavrec::vm::ClassOf<Tween>()) [[likely]]
    {
        const float deltaTime = tween.ignoreTimeScale ? RealTime::get_deltaTime() : ovrinengine::Time::get_deltaTime();
        // The arithmetic of UITweener's update, so that both reach the same values.
        const float factor = tween.mFactor + TweenerPerSecond(tween.duration) * tween.mDirection * deltaTime;
        if (factor > 0.0f && factor < 1.0f) [[likely]]
        {
            tween.mFactor = factor;
            tween.Tween::OnUpdateBody(TweenerEase(tween.method, factor), false);
            return;
        }
    }
    tween.UITweener::UpdateBody();
}
}
