#pragma once
// The managed engine API, assembly "OvrinEngine", declared in EngineAssembly.tav and the wrappers'
// .tav files: the classes scripts derive from and the objects they yield. Native halves are
// internal calls, each declared in its class's calls file (InternalCall.h) and registered by the
// engine's bindings (Runtime/ScriptBindings).

#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"
