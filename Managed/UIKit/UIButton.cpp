/*
 * Tints a widget by the button's state and runs the onClick list. The first OnEnable records the
 * widget's own colour as the default, and methods that need it trigger that step themselves.
 * Presses, enabling and colour changes then meet in UpdateColor.
 */
#include "Managed/UIKit/UIButton.tav.h"

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"

namespace uikit
{
using ovrinengine::Color;
using ovrinengine::Object;

namespace
{
Ref<UIWidget> TintedWidget(UIButton* button)
{
    Ref<ovrinengine::GameObject> target =
        Object::op_Implicit(button->tweenTarget) ? Ref<ovrinengine::GameObject>(button->tweenTarget) : button->get_gameObject();
    return target->GetComponent<UIWidget>();
}
}

bool UIButton::get_isEnabled()
{
    if (!get_enabled())
        return false;
    Ref<ovrinengine::Collider> collider = get_collider();
    // A button without a collider counts as enabled as long as the component is.
    return !Object::op_Implicit(collider) || collider->get_enabled();
}

void UIButton::set_isEnabled(bool value)
{
    if (get_isEnabled() == value)
        return;
    // Where there is a collider it is the switch, and the component itself stays enabled.
    if (Ref<ovrinengine::Collider> collider = get_collider(); Object::op_Implicit(collider))
        collider->set_enabled(value);
    else
        set_enabled(value);
    UpdateColor(value);
}

Color UIButton::get_defaultColor()
{
    if (!mInitDone)
        OnEnable();
    return mDefaultColor;
}

void UIButton::set_defaultColor(Color value)
{
    if (!mInitDone)
        OnEnable();
    mDefaultColor = value;
    UpdateColor(get_isEnabled());
}

void UIButton::UpdateColor(bool shouldBeEnabled)
{
    if (!mInitDone)
        OnEnable();
    Ref<UIWidget> widget = TintedWidget(this);
    if (!Object::op_Implicit(widget))
        return;
    // Disabled outranks pressed, and pressed outranks the default.
    widget->set_color(!shouldBeEnabled ? disabledColor : mIsPressed ? pressed : mDefaultColor);
}

void UIButton::OnEnableBody()
{
    if (!mInitDone)
    {
        // Set before UpdateColor runs below, which would otherwise call OnEnable again without
        // end.
        mInitDone = true;
        Ref<UIWidget> widget = TintedWidget(this);
        // Read before the first tint, while the widget still shows its own colour.
        mDefaultColor = Object::op_Implicit(widget) ? widget->get_color() : Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
    mIsPressed = false;
    UpdateColor(get_isEnabled());
}

void UIButton::OnPressBody(bool isPressed)
{
    if (!get_isEnabled())
        return;
    mIsPressed = isPressed;
    UpdateColor(true);
}

void UIButton::OnClickBody()
{
    // A click while another button's list runs (a handler sending clicks) runs nothing.
    if (current != nullptr || !get_isEnabled())
        return;
    current = this;
    EventDelegate::Execute(onClick);
    current = nullptr;
}
}
