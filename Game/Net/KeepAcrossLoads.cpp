/*
 * Keeps its game object alive when another scene is loaded.
 */
#include "Game/Net/KeepAcrossLoads.tav.h"

namespace gamenet
{
void KeepAcrossLoads::Awake()
{
    ovrinengine::Object::DontDestroyOnLoad(get_gameObject());
}
}
