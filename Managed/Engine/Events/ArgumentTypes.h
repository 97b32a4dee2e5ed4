#pragma once
// The argument types of an event with arguments, as its constructor takes them:
// ArgumentTypes<float>() for a slider's value event, TavrecString for string, TavrecObjectHeader for object.

#include "Managed/Engine/Objects/ComponentLookups.h"

namespace ovrinengine::events
{
template <class... T>
tavrec::vm::Ref<tavrec::vm::ArrayOf<tavrec::vm::Ref<tavrec::vm::corlib::SystemType>>> ArgumentTypes()
{
    auto types = tavrec::vm::ArrayOf<tavrec::vm::Ref<tavrec::vm::corlib::SystemType>>::New(int32_t(sizeof...(T)));
    int32_t i = 0;
    (types->Set(i++, TypeObjectOf<T>()), ...);
    return types;
}
}
