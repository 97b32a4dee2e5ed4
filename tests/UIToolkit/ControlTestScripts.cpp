#include "tests/UIToolkit/ControlTestScripts.tav.h"

#include "Managed/UI/Controls/Selectable.h"

namespace uitest
{
void ClickCounter::OnClick()
{
    ++clicks;
    if (tavrec::vm::Ref<ovrinengine::ui::Selectable> target = makeNonInteractable; target.Get() != nullptr)
        target->set_interactable(false);
}
}
