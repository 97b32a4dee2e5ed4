/*
 * Hands out a scene object and stores a start position.
 */
#include "Game/Battle/SceneSprite.tav.h"

namespace gamebattle
{
Ref<ovrinengine::GameObject> SceneSprite::GetObject_Scene()
{
    // A destroyed object can leave a non-null reference; callers get null instead.
    return ovrinengine::Object::op_Implicit(m_Scene) ? Ref<ovrinengine::GameObject>(m_Scene) : Ref<ovrinengine::GameObject>();
}

void SceneSprite::SetStartpos(int32_t pos)
{
    startPos = pos;
}
}
