/*
 * Fades a widget, or a panel where the object has no widget, between two alphas. UpdateBody hands
 * the frame to UpdateTweener, and OnUpdateBody turns a factor into an alpha. Both accessors pass
 * through FindTarget first.
 */
#include "Managed/UIKit/TweenAlpha.tav.h"

#include "Managed/UIKit/KitTweener.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"

namespace uikit
{
namespace
{
// The widget on the object, else its panel: found once, looked up again when destroyed since.
void FindTarget(TweenAlpha& tween)
{
    // With neither target found, mCached does not stop the search, so a widget added later is
    // still picked up.
    if (tween.mCached && (tween.mWidget || tween.mPanel))
        return;
    tween.mCached = true;
    tween.mWidget = ComponentOf<UIWidget>(&tween);
    tween.mPanel = tween.mWidget ? nullptr : ComponentOf<UIPanel>(&tween);
}
}

float TweenAlpha::get_value()
{
    FindTarget(*this);
    if (mWidget)
        return mWidget->get_alpha();
    return mPanel ? mPanel->get_alpha() : 0.0f;
}

void TweenAlpha::set_value(float value)
{
    FindTarget(*this);
    if (mWidget)
        mWidget->set_alpha(value);
    else if (mPanel)
        mPanel->set_alpha(value);
}

Ref<TweenAlpha> TweenAlpha::BeginBody(Ref<ovrinengine::GameObject> go, float duration, float alpha)
{
    return BeginFromPresent<TweenAlpha>(go, duration, alpha);
}

void TweenAlpha::UpdateBody()
{
    UpdateTweener(*this);
}

void TweenAlpha::OnUpdateBody(float factor, bool)
{
    // From 0.2 to 1.0, a factor of 0.5 writes 0.6.
    set_value(from + (to - from) * factor);
}
}
