#pragma once
// The core library's reflection classes as the runtime fills them (System.MonoType, the member
// objects, ParameterInfo, System.Reflection.Assembly and Module, Pointer), the attribute base, and
// what unhandled-exception delivery uses: System.AppDomain's event and its argument class
// (declared in Reflection.tav).

#include "libtavrec/vm/corlib/Reflection.tav.h"
