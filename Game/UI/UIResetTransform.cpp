/*
 * Takes the world position, local scale and local rotation in Awake and puts them back on each
 * disable, undoing changes made in between.
 */
#include "Game/UI/UIResetTransform.tav.h"

namespace gameui
{
void UIResetTransform::Awake()
{
    Ref<ovrinengine::Transform> transform = get_transform();
    mPostion = transform->get_position();
    mScale = transform->get_localScale();
    mRotation = transform->get_localRotation();
}

void UIResetTransform::OnDisable()
{
    Ref<ovrinengine::Transform> transform = get_transform();
    transform->set_position(mPostion);
    transform->set_localScale(mScale);
    transform->set_localRotation(mRotation);
}
}
