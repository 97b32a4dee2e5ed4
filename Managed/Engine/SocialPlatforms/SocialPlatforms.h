#pragma once
// OvrinEngine.SocialPlatforms (SocialPlatforms.tav). The bodies are inline: the generated header
// includes this file last.

#include "Managed/Engine/SocialPlatforms/SocialPlatforms.tav.h"

#include <type_traits>

namespace ovrinengine::socialplatforms
{
// The same array seen through its elements' interface: an array of a class is an array of any
// interface the class implements (the interfaces sit at the object's address).
template <class Interface, class Record>
tavrec::vm::Ref<tavrec::vm::ArrayOf<tavrec::vm::Ref<Interface>>>
AsInterfaceArray(tavrec::vm::Ref<tavrec::vm::ArrayOf<tavrec::vm::Ref<Record>>> array)
{
    static_assert(std::is_base_of_v<Interface, Record>);
    return reinterpret_cast<tavrec::vm::ArrayOf<tavrec::vm::Ref<Interface>>*>(array.Get());
}

inline void Range::CtorBody(int32_t fromValue, int32_t valueCount)
{
    from = fromValue;
    count = valueCount;
}
}
