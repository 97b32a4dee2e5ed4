/*
 * Eases a transform toward target, one SpringStep per frame, and disables itself once a step
 * reports arrival. Update picks the clock and the space on each frame, so both can change while
 * the spring runs. On arrival an enclosing scroll view may be asked to restrict its content.
 */
#include "Managed/UIKit/SpringPosition.tav.h"

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitSpring.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/UIScrollView.tav.h"

namespace uikit
{
using ovrinengine::Object;

Ref<SpringPosition> SpringPosition::BeginBody(Ref<ovrinengine::GameObject> go, ovrinengine::Vector3 pos, float strength)
{
    return BeginSpring<SpringPosition>(go, pos, strength);
}

void SpringPosition::Update()
{
    const float deltaTime = ignoreTimeScale ? RealTime::get_deltaTime() : ovrinengine::Time::get_deltaTime();
    Ref<ovrinengine::Transform> transform = get_transform();
    bool arrived = false;
    if (worldSpace)
        transform->set_position(SpringStep(transform->get_position(), target, strength, deltaTime, arrived));
    else
        transform->set_localPosition(SpringStep(transform->get_localPosition(), target, strength, deltaTime, arrived));
    if (!arrived)
        return;
    set_enabled(false);
    // A view still being dragged is skipped, so the restriction does not pull against the finger.
    if (updateScrollView)
        if (Ref<UIScrollView> view = FindInParents<UIScrollView>(transform); Object::op_Implicit(view) && !view->get_isDragging())
            view->RestrictWithinBounds(false);
}
}
