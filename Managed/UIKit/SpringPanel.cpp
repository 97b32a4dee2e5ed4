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
    transform->set_localPosition(after);
    // What moves the panel moves its region back, so the region stays put on the screen.
    if (Object::op_Implicit(mPanel))
    {
        const ovrinengine::Vector2 offset = mPanel->get_clipOffset();
        mPanel->set_clipOffset(ovrinengine::Vector2{offset.x - (after.x - before.x), offset.y - (after.y - before.y)});
    }
    if (arrived)
        set_enabled(false);
}
}
