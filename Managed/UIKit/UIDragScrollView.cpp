/*
 * Passes press and drag events on to a scroll view, looked up from its transform unless one is
 * already set.
 */
#include "Managed/UIKit/UIDragScrollView.tav.h"

#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIScrollView.tav.h"

namespace uikit
{
using ovrinengine::Object;

void UIDragScrollView::OnEnable()
{
    // Moved to another list while off, it drags the view it is under now.
    if (!Object::op_Implicit(scrollView))
        scrollView = FindInParents<UIScrollView>(get_transform());
}

void UIDragScrollView::Start()
{
    // Looks again before the first update, in case OnEnable found no view.
    OnEnable();
}

void UIDragScrollView::OnPress(bool pressed)
{
    // Messages can reach a disabled component too.
    if (Object::op_Implicit(scrollView) && get_enabled() && get_gameObject()->get_activeInHierarchy())
        scrollView->Press(pressed);
}

void UIDragScrollView::OnDrag(ovrinengine::Vector2 delta)
{
    if (Object::op_Implicit(scrollView) && get_enabled() && get_gameObject()->get_activeInHierarchy())
        scrollView->Drag(delta);
}
}
