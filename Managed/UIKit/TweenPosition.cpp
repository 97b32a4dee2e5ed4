/*
 * Moves a transform between two points, in world or local space. UpdateBody hands the frame to
 * UpdateTweener, and OnUpdateBody writes the point for a factor. Reads and writes go to the engine
 * transform kept through mTrans.
 */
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

namespace
{
void SetPositionOf(::Transform& transform, bool worldSpace, ovrinengine::Vector3 value)
{
    if (worldSpace)
        transform.SetPosition(ToEngineVector(value));
    else
        transform.SetLocalPosition(ToEngineVector(value));
}
}

void TweenPosition::set_value(ovrinengine::Vector3 value)
{
    // Writes in the space get_value reads. Changing worldSpace during a tween leaves from and to
    // as they are, so the same numbers then mean other places.
    SetPositionOf(KeptEngineTransform(this, mTrans), worldSpace, value);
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
    // The transform found first, the ends read after: read before, they were kept on the stack
    // across the lookup's slow path.
    ::Transform& transform = KeptEngineTransform(this, mTrans);
    SetPositionOf(transform, worldSpace, TweenBetween(from, to, factor));
}
}
