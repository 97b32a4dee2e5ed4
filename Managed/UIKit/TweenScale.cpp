/*
 * Scales a transform between two local scales. UpdateBody hands the frame to UpdateTweener, and
 * OnUpdateBody writes the scale for a factor. Reads and writes use the engine transform kept
 * through mTrans.
 */
#include "Managed/UIKit/TweenScale.tav.h"

#include "Managed/UIKit/KitTransforms.h"
#include "Managed/UIKit/KitTweener.h"

namespace uikit
{
ovrinengine::Vector3 TweenScale::get_value()
{
    return ToManagedVector(KeptEngineTransform(this, mTrans).GetLocalScale());
}

void TweenScale::set_value(ovrinengine::Vector3 value)
{
    KeptEngineTransform(this, mTrans).SetLocalScale(ToEngineVector(value));
}

Ref<TweenScale> TweenScale::BeginBody(Ref<ovrinengine::GameObject> go, float duration, ovrinengine::Vector3 scale)
{
    return BeginFromPresent<TweenScale>(go, duration, scale);
}

void TweenScale::UpdateBody()
{
    UpdateTweener(*this);
}

void TweenScale::OnUpdateBody(float factor, bool)
{
    set_value(TweenBetween(from, to, factor));
}
}
