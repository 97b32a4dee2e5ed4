/*
 * Turns a transform's local rotation between two sets of Euler angles. BeginBody converts both
 * rotations to angles, and OnUpdateBody blends the angles and builds a quaternion from them. The
 * transform is kept through mTrans.
 */
#include "Managed/UIKit/TweenRotation.tav.h"

#include "Managed/Engine/Math/Quaternion.tav.h"
#include "Managed/UIKit/KitTweener.h"

namespace uikit
{
ovrinengine::Quaternion TweenRotation::get_value()
{
    Ref<ovrinengine::Transform> transform = KeptTransform(this, mTrans);
    return transform->get_localRotation();
}

void TweenRotation::set_value(ovrinengine::Quaternion value)
{
    Ref<ovrinengine::Transform> transform = KeptTransform(this, mTrans);
    transform->set_localRotation(value);
}

Ref<TweenRotation> TweenRotation::BeginBody(Ref<ovrinengine::GameObject> go, float duration, ovrinengine::Quaternion rot)
{
    Ref<TweenRotation> tween = TweenerOn<TweenRotation>(go);
    if (!tween)
        return nullptr;
    // The ends are angles: the present rotation's and the target's.
    tween->from = tween->get_value().get_eulerAngles();
    tween->to = rot.get_eulerAngles();
    tween->BeginOnce(duration);
    return tween;
}

void TweenRotation::UpdateBody()
{
    UpdateTweener(*this);
}

void TweenRotation::OnUpdateBody(float factor, bool)
{
    // Angles are blended, not quaternions: ends of 350 and 10 degrees lie 340 degrees apart here,
    // not 20.
    set_value(ovrinengine::Quaternion::Euler(TweenBetween(from, to, factor)));
}
}
