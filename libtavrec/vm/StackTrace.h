#pragma once
// The managed methods on the current native stack.

#include "libtavrec/vm/Metadata.h"

#include <vector>

namespace tavrec::vm::StackTrace
{
// Outermost first. Native frames that are not the code of a managed method are dropped.
std::vector<const TavrecMethod*> CaptureCurrent();
}
