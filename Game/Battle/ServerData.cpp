/*
 * Hands out the shared ServerData, which LookUpSingleton finds or makes when needed.
 */
#include "Game/Battle/ServerData.tav.h"

#include "Game/Battle/SingletonLookup.h"

namespace gamebattle
{
Ref<ServerData> ServerData::get_instance()
{
    return LookUpSingleton(Statics()->_instance, u"Smvc:error"_managed, u"SmvcController:0.1.2"_managed);
}
}
