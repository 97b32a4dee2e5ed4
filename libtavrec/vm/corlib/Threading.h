#pragma once
// The class library's threading records that the runtime reads and writes: System.Threading.Thread,
// the wait handles behind EndInvoke, the asynchronous call records and the application domain's
// setup (declared in Threading.tav).

#include "libtavrec/vm/corlib/Reflection.h"
#include "libtavrec/vm/corlib/Threading.tav.h"
