#include "Managed/UIKit/UIDragDropItem.tav.h"

#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitTransforms.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/SpringPosition.tav.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIDragDropContainer.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UIDragScrollView.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIScrollView.tav.h"
#include "Managed/UIKit/UITable.tav.h"

#include <cmath>
#include <cstdint>

namespace uikit
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
constexpr int32_t kNoTouch = INT32_MIN;

// The button and position tween live in kits the item knows only by their class names.
constexpr const char* kButtonClass = "UIButton";
constexpr const char* kPositionTweenClass = "TweenPosition";
}

void UIDragDropItem::StartBody()
{
    mTrans = get_transform();
    mCollider = ComponentOf<ovrinengine::Collider>(this);
    mButton = BehaviourOfClassNamed(get_gameObject(), kButtonClass);
    mDragScrollView = ComponentOf<UIDragScrollView>(this);
}

void UIDragDropItem::OnPress(bool pressed)
{
    if (Object::op_Implicit(mClone))
    {
        Ref<UIDragDropItem> clone = mClone;
        if (!pressed)
            mClone = nullptr;
        clone->OnPress(pressed);
        return;
    }
    if (pressed)
    {
        mPressTime = RealTime::get_time();
        mTotalDelta = ovrinengine::Vector2{0.0f, 0.0f};
        return;
    }
    // A release that no drag end came before ends the drag over what is under the touch.
    if (mTouchID != kNoTouch && mTouchID == UICamera::currentTouchID)
        StopDragging(UICamera::hoveredObject);
}

void UIDragDropItem::OnDragStart()
{
    if (!get_enabled() || mTouchID != kNoTouch || Object::op_Implicit(mClone))
        return;
    if (!Object::op_Implicit(mTrans))
        Start();
    // The restriction holds the drag back until the press has dragged or waited enough.
    const float wide = std::fabs(mTotalDelta.x), high = std::fabs(mTotalDelta.y);
    if (restriction == Restriction::Horizontal && wide < high)
        return;
    if (restriction == Restriction::Vertical && high < wide)
        return;
    if (restriction == Restriction::PressAndHold && RealTime::get_time() - mPressTime < pressAndHoldDelay)
        return;
    if (!cloneOnDrag)
    {
        OnDragDropStart();
        return;
    }
    // A copy beside the item is dragged; this item stays and hands the touch's messages on.
    Ref<UIDragDropItem> self = this;
    Ref<ovrinengine::Transform> parent = mTrans->get_parent();
    Ref<ovrinengine::GameObject> copy =
        NGUITools::AddChild(Object::op_Implicit(parent) ? parent->get_gameObject() : Ref<ovrinengine::GameObject>(nullptr), get_gameObject());
    if (!Object::op_Implicit(copy) || !Object::op_Implicit(self))
        return;
    Ref<ovrinengine::Transform> copied = copy->get_transform();
    copied->set_localPosition(mTrans->get_localPosition());
    copied->set_localRotation(mTrans->get_localRotation());
    copied->set_localScale(mTrans->get_localScale());
    Ref<UIDragDropItem> item = ComponentOf<UIDragDropItem>(copied.Get());
    if (!Object::op_Implicit(item))
        return;
    mClone = item;
    item->Start();
    // Start may have destroyed the copy.
    if (Object::op_Implicit(item))
        item->OnDragDropStart();
}

void UIDragDropItem::OnDrag(ovrinengine::Vector2 delta)
{
    if (Object::op_Implicit(mClone))
    {
        mClone->OnDrag(delta);
        return;
    }
    if (!get_enabled())
        return;
    if (mTouchID == kNoTouch)
    {
        mTotalDelta = ovrinengine::Vector2{mTotalDelta.x + delta.x, mTotalDelta.y + delta.y};
        OnDragStart();
        // The drag that lifts the item does not move it yet, as the start step asks of it.
        return;
    }
    if (mTouchID != UICamera::currentTouchID)
        return;
    OnDragDropMove(DragInParentSpace(mTrans, delta));
}

void UIDragDropItem::OnDragEnd()
{
    if (Object::op_Implicit(mClone))
    {
        Ref<UIDragDropItem> clone = mClone;
        mClone = nullptr;
        clone->OnDragEnd();
        return;
    }
    if (!get_enabled() || mTouchID != UICamera::currentTouchID)
        return;
    StopDragging(UICamera::hoveredObject);
}

void UIDragDropItem::StopDragging(Ref<ovrinengine::GameObject> surface)
{
    if (mTouchID == kNoTouch)
        return;
    OnDragDropRelease(surface);
}

void UIDragDropItem::OnDragDropStartBody()
{
    if (!Object::op_Implicit(mTrans))
        Start();
    Ref<UIDragDropItem> self = this;
    // What would catch the touch or move the item on its own is off while it is dragged. Turning
    // a behaviour off runs its script, which may destroy this item. The list the press began to
    // drag lets go: its release will not reach it.
    if (Object::op_Implicit(mDragScrollView) && Object::op_Implicit(mDragScrollView->scrollView) &&
        mDragScrollView->scrollView->get_isDragging())
        mDragScrollView->scrollView->Press(false);
    if (!Object::op_Implicit(self))
        return;
    SetEnabledIfAny(mDragScrollView, false);
    SetEnabledIfAny(mButton, false);
    if (!Object::op_Implicit(self))
        return;
    if (Object::op_Implicit(mCollider))
        mCollider->set_enabled(false);
    SetEnabledIfAny(BehaviourOfClassNamed(get_gameObject(), kPositionTweenClass), false);
    if (!Object::op_Implicit(self))
        return;
    SetEnabledIfAny(ComponentOf<SpringPosition>(this), false);
    if (!Object::op_Implicit(self))
        return;
    mTouchID = UICamera::currentTouchID;
    mParent = mTrans->get_parent();
    mRoot = FindInParents<UIRoot>(mParent);
    mGrid = FindInParents<UIGrid>(mParent);
    mTable = FindInParents<UITable>(mParent);
    if (Ref<ovrinengine::Transform> dragRoot = UIDragDropRoot::root.Get(); Object::op_Implicit(dragRoot))
        LiftUnder(mTrans, dragRoot);
    NGUITools::MarkParentAsChanged(get_gameObject());
    // The rows it left close up.
    if (Object::op_Implicit(mTable))
        mTable->repositionNow = true;
    if (Object::op_Implicit(mGrid))
        mGrid->repositionNow = true;
}

void UIDragDropItem::OnDragDropMoveBody(Vector3 delta)
{
    // Every frame of a drag: on the engine transform, without the managed property's calls.
    ::Transform& at = KeptEngineTransform(this, mTrans);
    at.SetLocalPosition(at.GetLocalPosition() + ToEngineVector(delta));
}

void UIDragDropItem::OnDragDropReleaseBody(Ref<ovrinengine::GameObject> surface)
{
    if (cloneOnDrag)
    {
        // The copy was the dragged one: the item it came from stayed where it was.
        mTouchID = kNoTouch;
        NGUITools::Destroy(get_gameObject());
        return;
    }
    mTouchID = kNoTouch;
    Ref<UIDragDropItem> self = this;
    SetEnabledIfAny(mButton, true);
    if (!Object::op_Implicit(self))
        return;
    if (Object::op_Implicit(mCollider))
        mCollider->set_enabled(true);
    Ref<UIDragDropContainer> container =
        Object::op_Implicit(surface) ? FindInParents<UIDragDropContainer>(surface->get_transform()) : Ref<UIDragDropContainer>(nullptr);
    if (Object::op_Implicit(container))
        LiftUnder(mTrans, Object::op_Implicit(container->reparentTarget) ? container->reparentTarget : container->get_transform());
    else if (Object::op_Implicit(mParent))
        mTrans->set_parent(mParent);
    // A parent destroyed while it was dragged leaves it under the drag-and-drop root.
    mParent = mTrans->get_parent();
    mGrid = FindInParents<UIGrid>(mParent);
    mTable = FindInParents<UITable>(mParent);
    SetEnabledIfAny(mDragScrollView, true);
    if (!Object::op_Implicit(self))
        return;
    NGUITools::MarkParentAsChanged(get_gameObject());
    if (Object::op_Implicit(mTable))
        mTable->repositionNow = true;
    if (Object::op_Implicit(mGrid))
        mGrid->repositionNow = true;
}
}
