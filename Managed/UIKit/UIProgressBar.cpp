/*
 * Holds a value from 0 to 1, optionally snapped to steps, and shows it by filling or resizing a
 * foreground widget and moving a thumb. Slider presses and drags pass the touch position through
 * ScreenToValue into set_value, which stores the result, redraws, then runs the change handlers.
 * The drawing step records the foreground's full length in mFullSize, which ScreenToValue later
 * reads to measure touches.
 */
#include "Managed/UIKit/UIProgressBar.tav.h"

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/KitGeometry.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cmath>

namespace uikit
{
using ovrinengine::Object;
using ovrinengine::Vector2;
using ovrinengine::Vector3;

namespace
{
bool IsVertical(UIProgressBar::FillDirection direction)
{
    return direction == UIProgressBar::FillDirection::BottomToTop || direction == UIProgressBar::FillDirection::TopToBottom;
}

// True for directions that fill from x1 or y1 back towards x0 or y0, so positions are mirrored as
// 1 minus the value.
bool IsReversed(UIProgressBar::FillDirection direction)
{
    return direction == UIProgressBar::FillDirection::RightToLeft || direction == UIProgressBar::FillDirection::TopToBottom;
}

float Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
}

float UIProgressBar::get_value()
{
    // Snaps on reading too, as mValue may not sit on a step. With 5 steps, 0.3 * 4 = 1.2 rounds to
    // 1, giving 0.25. Requiring more than one step also avoids dividing by zero.
    if (numberOfSteps > 1)
        return std::round(mValue * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    return mValue;
}

void UIProgressBar::set_value(float value)
{
    // NaN is no place on the bar: taken as empty.
    float clamped = std::isnan(value) ? 0.0f : value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    if (numberOfSteps > 1)
        clamped = std::round(clamped * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    // Compared after snapping, so a drag that stays within the stored step neither redraws nor
    // notifies.
    if (clamped == mValue)
        return;
    mValue = clamped;
    ForceUpdate();
    if (!Object::op_Implicit(this))
        return;
    // Saved and restored because a handler may set another bar's value, which would otherwise
    // leave current pointing at that bar.
    Ref<UIProgressBar> previous = current;
    current = this;
    EventDelegate::Execute(onChange);
    current = previous;
}

// Draws the initial value without running onChange.
void UIProgressBar::StartBody()
{
    ForceUpdate();
}

void UIProgressBar::ForceUpdateBody()
{
    const float shown = get_value();
    const bool vertical = IsVertical(fillDirection);
    if (Object::op_Implicit(foregroundWidget))
    {
        Ref<UISprite> sprite = As<UISprite>(ObjectRef(foregroundWidget.Get()));
        if (Object::op_Implicit(sprite) && sprite->get_type() == UISprite::Type::Filled)
        {
            sprite->set_fillDirection(vertical ? UISprite::FillDirection::Vertical : UISprite::FillDirection::Horizontal);
            sprite->set_invert(IsReversed(fillDirection));
            sprite->set_fillAmount(shown);
        }
        else
        {
            // Measured once, while zero, because the lines below overwrite the widget's size. A
            // 200 wide bar at 0.25 becomes 50; measuring again would shrink it to 13.
            if (mFullSize == 0)
                mFullSize = vertical ? foregroundWidget->get_height() : foregroundWidget->get_width();
            const int32_t length = int32_t(std::lround(float(mFullSize) * shown));
            if (vertical)
                foregroundWidget->set_height(length);
            else
                foregroundWidget->set_width(length);
        }
    }
    Ref<UIWidget> bar = Object::op_Implicit(backgroundWidget) ? Ref<UIWidget>(backgroundWidget) : Ref<UIWidget>(foregroundWidget);
    if (!Object::op_Implicit(thumb) || !Object::op_Implicit(bar))
        return;
    const KitQuad rect = WidgetRect(int(bar->get_pivot()), float(bar->get_width()), float(bar->get_height()));
    // Reversed bars mirror the thumb: 0.25 lies 0.75 of the way from the low edge.
    const float along = IsReversed(fillDirection) ? 1.0f - shown : shown;
    const Vector3 local = vertical ? Vector3{(rect.x0 + rect.x1) * 0.5f, rect.y0 + (rect.y1 - rect.y0) * along, 0.0f}
                                   : Vector3{rect.x0 + (rect.x1 - rect.x0) * along, (rect.y0 + rect.y1) * 0.5f, 0.0f};
    thumb->set_position(bar->get_transform()->TransformPoint(local));
}

float UIProgressBar::ScreenToValue(Vector2 screenPos)
{
    Ref<UIWidget> bar = Object::op_Implicit(backgroundWidget) ? Ref<UIWidget>(backgroundWidget) : Ref<UIWidget>(foregroundWidget);
    Ref<ovrinengine::Camera> camera = UICamera::currentCamera;
    if (!Object::op_Implicit(bar) || !Object::op_Implicit(camera))
        return get_value();
    // Where the touch's ray meets the bar's plane, in the bar's space.
    Ref<ovrinengine::Transform> transform = bar->get_transform();
    ovrinengine::Ray ray = camera->ScreenPointToRay(Vector3{screenPos.x, screenPos.y, 0.0f});
    const Vector3 normal = transform->TransformDirection(Vector3{0.0f, 0.0f, 1.0f});
    const Vector3 origin = ray.get_origin(), direction = ray.get_direction(), centre = transform->get_position();
    const float facing = Dot(direction, normal);
    // A ray nearly parallel to the bar has no usable meeting point, and the division below would
    // blow up.
    if (std::fabs(facing) < 1e-6f)
        return get_value();
    const float distance = Dot(Vector3{centre.x - origin.x, centre.y - origin.y, centre.z - origin.z}, normal) / facing;
    const Vector3 local = transform->InverseTransformPoint(ray.GetPoint(distance));
    const bool vertical = IsVertical(fillDirection);
    // A resized foreground is only as long as the value shown, so touches are measured against its
    // full length instead. Filled sprites leave mFullSize at zero and use their own size.
    const bool fullForeground = !Object::op_Implicit(backgroundWidget) && mFullSize != 0;
    const float width = vertical ? float(bar->get_width()) : fullForeground ? float(mFullSize) : float(bar->get_width());
    const float height = vertical && fullForeground ? float(mFullSize) : float(bar->get_height());
    const KitQuad rect = WidgetRect(int(bar->get_pivot()), width, height);
    const float start = vertical ? rect.y0 : rect.x0, end = vertical ? rect.y1 : rect.x1;
    // Not clamped: touches beyond the ends give results outside 0 to 1, which set_value limits.
    const float at = ((vertical ? local.y : local.x) - start) / (end - start);
    return IsReversed(fillDirection) ? 1.0f - at : at;
}

void UISlider::OnPressBody(bool isPressed)
{
    if (isPressed)
        set_value(ScreenToValue(UICamera::lastTouchPosition));
}

// Ignores the drag delta and rereads the absolute touch position, so no error builds up.
void UISlider::OnDragBody(Vector2)
{
    set_value(ScreenToValue(UICamera::lastTouchPosition));
}
}
