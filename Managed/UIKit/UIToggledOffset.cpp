#include "Managed/UIKit/UIToggledOffset.tav.h"

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

namespace uikit
{
using ovrinengine::Object;

void UIToggledOffset::OnEnable()
{
    mToggle = GetComponent<UIToggle>();
    if (!Object::op_Implicit(mToggle))
        return;
    EventDelegate::Add(mToggle->onChange, EventDelegate::Callback::New<&UIToggledOffset::Toggle>(this));
    Toggle();
}

void UIToggledOffset::OnDisable()
{
    if (Object::op_Implicit(mToggle))
        EventDelegate::Remove(mToggle->onChange, EventDelegate::Callback::New<&UIToggledOffset::Toggle>(this));
}

void UIToggledOffset::Toggle()
{
    if (Object::op_Implicit(mToggle))
        get_transform()->set_localPosition(mToggle->get_value() ? activateOffset : deactivateOffset);
}
}
