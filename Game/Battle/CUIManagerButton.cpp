/*
 * Hands the class's static instance slot and two strings to the shared singleton lookup.
 */
#include "Game/Battle/CUIManagerButton.tav.h"

#include "Game/Battle/SingletonLookup.h"

namespace gamebattle
{
Ref<CUIManagerButton> CUIManagerButton::get_instance()
{
    return LookUpSingleton(Statics()->_instance, u"Smvc:LogDebugererror"_managed, u"SmvcLogDebuger:0.0.1"_managed);
}
}
