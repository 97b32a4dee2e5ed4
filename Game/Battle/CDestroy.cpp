/*
 * Destroys its own object T_Destr seconds after Start has run.
 */
#include "Game/Battle/CDestroy.tav.h"

namespace gamebattle
{
void CDestroy::Start()
{
    ovrinengine::Object::Destroy(get_gameObject(), T_Destr);
}

void CDestroy::Update()
{
}
}
