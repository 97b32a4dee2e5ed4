#pragma once
// What the kit's tweeners share: a value between two ends at an eased factor (not clamped to the
// ends, so an overshooting curve overshoots), and the object's tweener a Begin resets.

#include "Managed/Engine/Math/Vector3.tav.h"
#include "Managed/UIKit/KitLookups.h"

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
}
