#include "Managed/UIKit/TweenPosition.tav.h"

#include "Managed/UIKit/KitTransforms.h"
#include "Managed/UIKit/KitTweener.h"

namespace uikit
{
ovrinengine::Vector3 TweenPosition::get_value()
{
    const ::Transform& transform = KeptEngineTransform(this, mTrans);
    return ToManagedVector(worldSpace ? transform.GetPosition() : transform.GetLocalPosition());
}

void TweenPosition::set_value(ovrinengine::Vector3 value)
{
    ::Transform& transform = KeptEngineTransform(this, mTrans);
    if (worldSpace)
        transform.SetPosition(ToEngineVector(value));
    else
        transform.SetLocalPosition(ToEngineVector(value));
}

Ref<TweenPosition> TweenPosition::BeginBody(Ref<ovrinengine::GameObject> go, float duration, ovrinengine::Vector3 pos)
{
    return BeginFromPresent<TweenPosition>(go, duration, pos);
}

void TweenPosition::UpdateBody()
{
    UpdateTweener(*this);
}

void TweenPosition::OnUpdateBody(float factor, bool)
{
    set_value(TweenBetween(from, to, factor));
}
}
