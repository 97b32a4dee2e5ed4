#include "Managed/UIKit/SpringPanel.tav.h"

#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitSpring.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

namespace uikit
{
using ovrinengine::Object;

Ref<SpringPanel> SpringPanel::BeginBody(Ref<ovrinengine::GameObject> go, ovrinengine::Vector3 pos, float strength)
{
    return BeginSpring<SpringPanel>(go, pos, strength);
}

void SpringPanel::Update()
{
    if (!Object::op_Implicit(mPanel))
        mPanel = ComponentOf<UIPanel>(this);
    Ref<ovrinengine::Transform> transform = get_transform();
    const ovrinengine::Vector3 before = transform->get_localPosition();
    bool arrived = false;
    const ovrinengine::Vector3 after = SpringStep(before, target, strength, RealTime::get_deltaTime(), arrived);
    Ref<SpringPanel> self = this;
    // What moves the panel moves its region back, so the region stays put on the screen.
    if (Object::op_Implicit(mPanel))
        mPanel->Scroll(after, ovrinengine::Vector3{after.x - before.x, after.y - before.y, after.z - before.z});
    else
        transform->set_localPosition(after);
    // The move's listeners may have destroyed the spring.
    if (!Object::op_Implicit(self))
        return;
    if (arrived)
        set_enabled(false);
}
}
