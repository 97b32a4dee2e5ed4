#include "Managed/UIKit/TweenScale.tav.h"

#include "Managed/UIKit/KitTweener.h"

namespace uikit
{
ovrinengine::Vector3 TweenScale::get_value()
{
    Ref<ovrinengine::Transform> transform = KeptTransform(this, mTrans);
    return transform->get_localScale();
}

void TweenScale::set_value(ovrinengine::Vector3 value)
{
    Ref<ovrinengine::Transform> transform = KeptTransform(this, mTrans);
    transform->set_localScale(value);
}

Ref<TweenScale> TweenScale::BeginBody(Ref<ovrinengine::GameObject> go, float duration, ovrinengine::Vector3 scale)
{
    return BeginFromPresent<TweenScale>(go, duration, scale);
}

void TweenScale::OnUpdateBody(float factor, bool)
{
    set_value(TweenBetween(from, to, factor));
}
}
