#pragma once
// The assembly of the managed engine API (namespace OvrinEngine).

#include "libtavrec/vm/Managed.h"

namespace ovrinengine
{
tavrec::vm::ManagedAssembly& OvrinEngineAssembly();
}
