#pragma once
// The native records that the runtime's managed classes point to: their .tav files declare such
// fields as pointers (Runtime.tav names the types), which reflection sees as System.IntPtr.

#include "libtavrec/vm/Metadata.h"

#include <mutex>
#include <vector>

namespace tavrec::os
{
class Thread;
class Socket;
struct WaitObject;
}

namespace tavrec::vm::corlib
{
// The managed frames a thread has entered, innermost last (Thread.unused6).
using ThreadFrameStack = std::vector<const TavrecMethod*>;
}
