/*
 * Tints the widget on its own object by blending two colours. UpdateBody hands the frame to
 * UpdateTweener, and OnUpdateBody writes the blend through set_value. Reads and writes share the
 * widget kept by TargetOf.
 */
#include "Managed/UIKit/TweenColor.tav.h"

#include "Managed/UIKit/KitTweener.h"
#include "Managed/UIKit/UIWidget.tav.h"

namespace uikit
{
namespace
{
Ref<UIWidget> TargetOf(TweenColor& tween)
{
    // A missing or destroyed widget is looked up again on each call, whatever mCached says.
    if (!tween.mCached || !tween.mWidget)
    {
        tween.mCached = true;
        tween.mWidget = ComponentOf<UIWidget>(&tween);
    }
    return tween.mWidget;
}
}

ovrinengine::Color TweenColor::get_value()
{
    Ref<UIWidget> widget = TargetOf(*this);
    return widget ? widget->get_color() : ovrinengine::Color{1.0f, 1.0f, 1.0f, 1.0f};
}

void TweenColor::set_value(ovrinengine::Color value)
{
    if (Ref<UIWidget> widget = TargetOf(*this))
        widget->set_color(value);
}

Ref<TweenColor> TweenColor::BeginBody(Ref<ovrinengine::GameObject> go, float duration, ovrinengine::Color color)
{
    return BeginFromPresent<TweenColor>(go, duration, color);
}

void TweenColor::UpdateBody()
{
    UpdateTweener(*this);
}

void TweenColor::OnUpdateBody(float factor, bool)
{
    const ovrinengine::Color a = from, b = to;
    // Alpha blends like the other channels: red from 0.2 to 0.6 at factor 0.25 writes 0.3.
    set_value(ovrinengine::Color{a.r + (b.r - a.r) * factor, a.g + (b.g - a.g) * factor, a.b + (b.b - a.b) * factor,
                                 a.a + (b.a - a.a) * factor});
}
}
