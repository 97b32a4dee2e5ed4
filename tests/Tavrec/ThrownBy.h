#pragma once
// The class name of the managed exception a call throws, for tables of cases that expect one.

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace ovrintest
{
// "nothing" when the call returns; the exception's message goes to message when given.
template <class F>
std::string ThrownBy(F body, std::string* message = nullptr)
{
    try
    {
        body();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        if (message != nullptr && wrapper.GetException()->message != nullptr)
            *message = tavrec::vm::String::ToUtf8(wrapper.GetException()->message);
        return wrapper.GetException()->klass->name;
    }
    return "nothing";
}
}
