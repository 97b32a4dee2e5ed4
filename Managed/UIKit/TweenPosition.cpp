#include "Managed/UIKit/TweenPosition.tav.h"

#include "Managed/UIKit/KitTweener.h"

namespace uikit
{
ovrinengine::Vector3 TweenPosition::get_value()
{
    if (mTrans.Get() == nullptr) // a component's transform lives as long as it does
        mTrans = get_transform();
    return worldSpace ? mTrans->get_position() : mTrans->get_localPosition();
}

void TweenPosition::set_value(ovrinengine::Vector3 value)
{
    if (mTrans.Get() == nullptr) // a component's transform lives as long as it does
        mTrans = get_transform();
    if (worldSpace)
        mTrans->set_position(value);
    else
        mTrans->set_localPosition(value);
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
