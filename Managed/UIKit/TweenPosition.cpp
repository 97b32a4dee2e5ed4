#include "Managed/UIKit/TweenPosition.tav.h"

#include "Managed/UIKit/KitTweener.h"

namespace uikit
{
ovrinengine::Vector3 TweenPosition::get_value()
{
    Ref<ovrinengine::Transform> transform = KeptTransform(this, mTrans);
    return worldSpace ? transform->get_position() : transform->get_localPosition();
}

void TweenPosition::set_value(ovrinengine::Vector3 value)
{
    Ref<ovrinengine::Transform> transform = KeptTransform(this, mTrans);
    if (worldSpace)
        transform->set_position(value);
    else
        transform->set_localPosition(value);
}

Ref<TweenPosition> TweenPosition::BeginBody(Ref<ovrinengine::GameObject> go, float duration, ovrinengine::Vector3 pos)
{
    return BeginFromPresent<TweenPosition>(go, duration, pos);
}

void TweenPosition::OnUpdateBody(float factor, bool)
{
    set_value(TweenBetween(from, to, factor));
}
}
