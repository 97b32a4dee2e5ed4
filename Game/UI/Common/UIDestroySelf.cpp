/*
 * Destroys its own game object delayTime seconds after it starts.
 */
#include "Game/UI/Common/UIDestroySelf.tav.h"

namespace gameui
{
void UIDestroySelf::Start()
{
    ovrinengine::Object::Destroy(get_gameObject(), delayTime);
}
}
