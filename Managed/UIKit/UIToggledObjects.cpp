#include "Managed/UIKit/UIToggledObjects.tav.h"

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

namespace uikit
{
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
void SetAll(Ref<corlib::List<Ref<GameObject>>> objects, bool state)
{
    for (int32_t i = 0; objects.Get() != nullptr && i < objects->Count(); ++i)
        if (Ref<GameObject> object = objects->Get(i); Object::op_Implicit(object))
            object->SetActive(state);
}
}

void UIToggledObjects::OnEnable()
{
    mToggle = GetComponent<UIToggle>();
    if (!Object::op_Implicit(mToggle))
        return;
    EventDelegate::Add(mToggle->onChange, EventDelegate::Callback::New<&UIToggledObjects::Toggle>(this));
    Toggle();
}

void UIToggledObjects::OnDisable()
{
    if (Object::op_Implicit(mToggle))
        EventDelegate::Remove(mToggle->onChange, EventDelegate::Callback::New<&UIToggledObjects::Toggle>(this));
}

void UIToggledObjects::Toggle()
{
    if (!Object::op_Implicit(mToggle))
        return;
    const bool on = mToggle->get_value();
    // Each SetActive may run a page's OnEnable or OnDisable, which may destroy this component.
    Ref<corlib::List<Ref<GameObject>>> shown = activate, hidden = deactivate;
    SetAll(shown, on);
    if (Object::op_Implicit(this))
        SetAll(hidden, !on);
}
}
