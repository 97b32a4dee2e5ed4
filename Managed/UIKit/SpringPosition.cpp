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
    if (!Object::op_Implicit(go))
        return nullptr;
    Ref<SpringPosition> spring = ovrinengine::ComponentAs<SpringPosition>(go->GetComponent(ovrinengine::TypeObjectOf<SpringPosition>()).Get());
    if (!Object::op_Implicit(spring))
        spring = ovrinengine::ComponentAs<SpringPosition>(go->AddComponent(ovrinengine::TypeObjectOf<SpringPosition>()).Get());
    if (!Object::op_Implicit(spring))
        return nullptr;
    spring->target = pos;
    spring->strength = strength;
    spring->set_enabled(true);
    return spring;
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
    if (updateScrollView)
        if (Ref<UIScrollView> view = FindInParents<UIScrollView>(transform); Object::op_Implicit(view) && !view->get_isDragging())
            view->RestrictWithinBounds(false);
}
}
