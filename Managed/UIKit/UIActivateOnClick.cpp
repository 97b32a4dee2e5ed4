/*
 * Sets the target's active flag to state on click, if it exists.
 */
#include "Managed/UIKit/UIActivateOnClick.tav.h"

namespace uikit
{
void UIActivateOnClick::OnClick()
{
    if (Ref<ovrinengine::GameObject> shown = target; ovrinengine::Object::op_Implicit(shown))
        shown->SetActive(state);
}
}
