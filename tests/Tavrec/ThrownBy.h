#pragma once
// The class name of the managed exception a call throws, for tables of cases that expect one.

#include "libtavrec/vm/Exception.h"

#include <string>

namespace ovrintest
{
// "nothing" when the call returns.
template <class F>
std::string ThrownBy(F body)
{
    try
    {
        body();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        return wrapper.GetException()->klass->name;
    }
    return "nothing";
}
}
