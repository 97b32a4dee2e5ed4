#pragma once
// What the table tests share: a managed string as text, and the class of what a call raises.

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace tabletest
{
inline std::string Text(const TavrecString* text)
{
    return text == nullptr ? "<null>" : tavrec::vm::String::ToUtf8(text);
}

// The class name of the managed exception the call raises, or "" when none.
template <class F>
std::string Thrown(F call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        return reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name;
    }
    return "";
}
}
