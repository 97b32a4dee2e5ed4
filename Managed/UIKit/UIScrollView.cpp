#include "Managed/UIKit/UIScrollView.tav.h"

#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitMotion.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/SpringPanel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"

#include <cmath>

namespace uikit
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// The spring that brings the content back, and the momentum's decay.
constexpr float kSpringStrength = 13.0f;
constexpr float kMomentumDecay = 9.0f;
// Below this, momentum is spent.
constexpr float kSpentMomentum = 0.0001f;

float Length(Vector3 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// How far the content must move (in the panel's space) to lie inside what the region shows
// unsoftened; nothing for an axis the view does not move on or for a panel without widgets.
Vector3 ConstraintOf(UIPanel* owner, bool horizontal, bool vertical)
{
    Vector3 constraint{0.0f, 0.0f, 0.0f};
    const KitRect content = PanelContentBounds(owner);
    if (content.empty)
        return constraint;
    const ovrinengine::Vector4 region = owner->get_finalClipRegion();
    const ovrinengine::Vector2 soft = owner->get_clipping() == UIPanel::Clipping::SoftClip ? owner->get_clipSoftness()
                                                                                         : ovrinengine::Vector2{0.0f, 0.0f};
    const float halfWidth = std::fmax(region.z * 0.5f - soft.x, 0.0f);
    const float halfHeight = std::fmax(region.w * 0.5f - soft.y, 0.0f);
    if (horizontal)
        constraint.x = ConstrainAxis(content.xMin, content.xMax, region.x - halfWidth, region.x + halfWidth, false);
    if (vertical)
        constraint.y = ConstrainAxis(content.yMin, content.yMax, region.y - halfHeight, region.y + halfHeight, true);
    return constraint;
}

// What the panel's widgets cover and its clip region, both in its space; false without a panel or
// without widgets.
bool ContentAndRegion(UIPanel* owner, KitRect& content, ovrinengine::Vector4& region)
{
    if (!Object::op_Implicit(owner))
        return false;
    content = PanelContentBounds(owner);
    region = owner->get_finalClipRegion();
    return !content.empty;
}

// Where the region stands along one axis, from what of the content it hides before it (above or
// left) and after it: 0 with nothing hidden before, 1 with nothing hidden after; 0 when it hides
// nothing. Content that fits reads 1 once moved so that some of it is hidden before.
float ScrolledPart(float hiddenBefore, float hiddenAfter)
{
    hiddenBefore = std::fmax(hiddenBefore, 0.0f);
    hiddenAfter = std::fmax(hiddenAfter, 0.0f);
    const float hidden = hiddenBefore + hiddenAfter;
    return hidden > 0.0f ? hiddenBefore / hidden : 0.0f;
}
}

void UIScrollView::StaticCtorBody()
{
    list = New<corlib::List<Ref<UIScrollView>>>();
}

Ref<UIPanel> UIScrollView::get_panel()
{
    if (!Object::op_Implicit(mPanel))
        mPanel = ComponentOf<UIPanel>(this);
    return mPanel;
}

ovrinengine::Rect UIScrollView::get_bounds()
{
    ovrinengine::Rect rect{};
    Ref<UIPanel> owner = get_panel();
    if (!Object::op_Implicit(owner))
        return rect;
    const KitRect b = PanelContentBounds(owner);
    if (!b.empty)
        rect.Set(b.xMin, b.yMin, b.xMax - b.xMin, b.yMax - b.yMin);
    return rect;
}

bool UIScrollView::get_canMoveHorizontally()
{
    return movement == Movement::Horizontal || movement == Movement::Unrestricted;
}

bool UIScrollView::get_canMoveVertically()
{
    return movement == Movement::Vertical || movement == Movement::Unrestricted;
}

bool UIScrollView::get_shouldMove()
{
    Ref<UIPanel> owner = get_panel();
    if (!Object::op_Implicit(owner) || owner->get_clipping() == UIPanel::Clipping::None)
        return true;
    ovrinengine::Rect content = get_bounds();
    const ovrinengine::Vector4 region = owner->get_finalClipRegion();
    const ovrinengine::Vector2 soft = owner->get_clipSoftness();
    return (get_canMoveHorizontally() && content.get_width() > region.z - 2.0f * soft.x) ||
           (get_canMoveVertically() && content.get_height() > region.w - 2.0f * soft.y);
}

Vector3 UIScrollView::get_currentMomentum()
{
    return mMomentum;
}

void UIScrollView::set_currentMomentum(Vector3 value)
{
    mMomentum = value;
}

bool UIScrollView::get_isDragging()
{
    return mPressed;
}

bool UIScrollView::RestrictWithinBounds(bool instant)
{
    Ref<UIPanel> owner = get_panel();
    if (!Object::op_Implicit(owner))
        return false;
    const Vector3 constraint = ConstraintOf(owner, get_canMoveHorizontally(), get_canMoveVertically());
    if (constraint.x * constraint.x + constraint.y * constraint.y <= 0.01f)
    {
        DisableSpring();
        return false;
    }
    mMomentum = Vector3{0.0f, 0.0f, 0.0f};
    if (instant || dragEffect != DragEffect::MomentumAndSpring)
    {
        DisableSpring();
        MoveRelative(constraint);
        return true;
    }
    const Vector3 at = get_transform()->get_localPosition();
    SpringPanel::Begin(get_gameObject(), Vector3{at.x + constraint.x, at.y + constraint.y, at.z}, kSpringStrength);
    return true;
}

void UIScrollView::DisableSpring()
{
    Ref<SpringPanel> spring = ComponentOf<SpringPanel>(this);
    if (Object::op_Implicit(spring))
        spring->set_enabled(false);
}

void UIScrollView::MoveRelative(Vector3 relative)
{
    Ref<ovrinengine::Transform> transform = get_transform();
    const Vector3 at = transform->get_localPosition();
    const Vector3 to{at.x + relative.x, at.y + relative.y, at.z + relative.z};
    Ref<UIPanel> owner = get_panel();
    if (Object::op_Implicit(owner))
        owner->Scroll(to, relative);
    else
        transform->set_localPosition(to);
}

void UIScrollView::MoveAbsolute(Vector3 absolute)
{
    Ref<ovrinengine::Transform> transform = get_transform();
    const Vector3 a = transform->InverseTransformPoint(Vector3{0.0f, 0.0f, 0.0f});
    const Vector3 b = transform->InverseTransformPoint(absolute);
    MoveRelative(Vector3{b.x - a.x, b.y - a.y, b.z - a.z});
}

void UIScrollView::ResetPosition()
{
    KitRect content;
    ovrinengine::Vector4 region;
    if (!ContentAndRegion(get_panel(), content, region))
        return;
    DisableSpring();
    mMomentum = Vector3{0.0f, 0.0f, 0.0f};
    Vector3 to{0.0f, 0.0f, 0.0f};
    if (get_canMoveHorizontally())
        to.x = (region.x - region.z * 0.5f) - content.xMin;
    if (get_canMoveVertically())
        to.y = (region.y + region.w * 0.5f) - content.yMax;
    MoveRelative(to);
}

void UIScrollView::Press(bool pressed)
{
    Ref<UIPanel> owner = get_panel();
    if (!Object::op_Implicit(owner))
        return;
    mPressed = pressed;
    if (pressed)
    {
        // A press stops what the last drag set going.
        mMomentum = Vector3{0.0f, 0.0f, 0.0f};
        DisableSpring();
        mShouldMove = !disableDragIfFits || get_shouldMove();
        return;
    }
    if (restrictWithinPanel && owner->get_clipping() != UIPanel::Clipping::None)
        RestrictWithinBounds(dragEffect == DragEffect::None);
}

void UIScrollView::Drag(ovrinengine::Vector2 delta)
{
    Ref<UIPanel> owner = get_panel();
    if (!Object::op_Implicit(owner) || !mShouldMove)
        return;
    Vector3 offset = DragInParentSpace(get_transform(), delta);
    if (!get_canMoveHorizontally())
        offset.x = 0.0f;
    if (!get_canMoveVertically())
        offset.y = 0.0f;
    offset.z = 0.0f;
    if (dragEffect == DragEffect::None)
        mMomentum = Vector3{0.0f, 0.0f, 0.0f};
    else
    {
        // The release carries on at what the last drags averaged.
        const float gain = 0.01f * momentumAmount;
        mMomentum = Vector3{mMomentum.x + (offset.x * gain) * 0.67f, mMomentum.y + (offset.y * gain) * 0.67f, 0.0f};
    }
    const bool clipped = owner->get_clipping() != UIPanel::Clipping::None;
    if (restrictWithinPanel && clipped && dragEffect == DragEffect::MomentumAndSpring)
    {
        // Past the edge the content follows the finger at half the pace, to spring back on release.
        const Vector3 constraint = ConstraintOf(owner, get_canMoveHorizontally(), get_canMoveVertically());
        const bool outside = std::fabs(constraint.x) > 1.0f || std::fabs(constraint.y) > 1.0f;
        if (outside)
        {
            offset = Vector3{offset.x * 0.5f, offset.y * 0.5f, 0.0f};
            mMomentum = Vector3{mMomentum.x * 0.5f, mMomentum.y * 0.5f, 0.0f};
        }
    }
    MoveRelative(offset);
    if (restrictWithinPanel && clipped && dragEffect != DragEffect::MomentumAndSpring)
        RestrictWithinBounds(true);
}

void UIScrollView::UpdateScrollbars()
{
    KitRect content;
    ovrinengine::Vector4 region;
    if (!ContentAndRegion(get_panel(), content, region))
        return;
    if (Ref<UIProgressBar> bar = horizontalScrollBar; Object::op_Implicit(bar))
        bar->set_value(ScrolledPart((region.x - region.z * 0.5f) - content.xMin, content.xMax - (region.x + region.z * 0.5f)));
    // The bar's change list may have destroyed the view.
    if (!Object::op_Implicit(this))
        return;
    if (Ref<UIProgressBar> bar = verticalScrollBar; Object::op_Implicit(bar))
        bar->set_value(ScrolledPart(content.yMax - (region.y + region.w * 0.5f), (region.y - region.w * 0.5f) - content.yMin));
}

void UIScrollView::Awake()
{
    mPanel = ComponentOf<UIPanel>(this);
}

void UIScrollView::OnEnable()
{
    list->Add(this);
}

void UIScrollView::OnDisable()
{
    RemoveSame(list, this);
    mPressed = false;
}

void UIScrollView::LateUpdate()
{
    Move();
    // Read once a frame after every move, the view's own and a script's that set the panel's
    // place and clip offset itself.
    if (Object::op_Implicit(this) && (Object::op_Implicit(horizontalScrollBar) || Object::op_Implicit(verticalScrollBar)))
        UpdateScrollbars();
}

void UIScrollView::Move()
{
    const float deltaTime = RealTime::get_deltaTime();
    if (mPressed)
    {
        // Held still, the finger eats the momentum.
        DampenedDistance(mMomentum.x, kMomentumDecay, deltaTime);
        DampenedDistance(mMomentum.y, kMomentumDecay, deltaTime);
        return;
    }
    if (Length(mMomentum) <= kSpentMomentum)
    {
        mMomentum = Vector3{0.0f, 0.0f, 0.0f};
        return;
    }
    const float dx = DampenedDistance(mMomentum.x, kMomentumDecay, deltaTime);
    const float dy = DampenedDistance(mMomentum.y, kMomentumDecay, deltaTime);
    MoveRelative(Vector3{dx, dy, 0.0f});
    Ref<UIPanel> owner = get_panel();
    if (restrictWithinPanel && Object::op_Implicit(owner) && owner->get_clipping() != UIPanel::Clipping::None)
        RestrictWithinBounds(false);
}
}
