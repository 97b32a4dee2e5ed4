/*
 * Supplies empty default bodies for the lifecycle and change callbacks, so a derived component
 * overrides just those it needs, and answers whether the component is active or destroyed.
 */
#include "Managed/UI/Graphics/UIBehaviour.tav.h"

namespace ovrinengine::eventsystems
{
void UIBehaviour::CtorBody() {}
void UIBehaviour::AwakeBody() {}
void UIBehaviour::OnEnableBody() {}
void UIBehaviour::StartBody() {}
void UIBehaviour::OnDisableBody() {}
void UIBehaviour::OnDestroyBody() {}
void UIBehaviour::OnRectTransformDimensionsChangeBody() {}
void UIBehaviour::OnBeforeTransformParentChangedBody() {}
void UIBehaviour::OnTransformParentChangedBody() {}
void UIBehaviour::OnDidApplyAnimationPropertiesBody() {}
void UIBehaviour::OnCanvasGroupChangedBody() {}

bool UIBehaviour::IsActiveBody()
{
    if (!get_enabled() || !get_isActiveAndEnabled())
        return false;
    // A component without a game object raises the null-reference error here.
    return Ref<GameObject>(get_gameObject())->get_activeInHierarchy();
}

bool UIBehaviour::IsDestroyed()
{
    // The engine's bool conversion is false for a destroyed object even while its managed side
    // still exists.
    return !Object::op_Implicit(this);
}
}
