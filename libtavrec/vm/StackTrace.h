#pragma once
// The managed methods on the current native stack.

#include "libtavrec/vm/Metadata.h"

#include <vector>

namespace tavrec::vm::StackTrace
{
// Outermost first. Native frames that are not the code of a managed method are dropped.
std::vector<const TavrecMethod*> CaptureCurrent();
// The managed method at a level of the current stack: 0 the innermost, -1 the one that called it,
// and so on outwards. False when the stack has no frame there; a positive level never has one.
bool GetFrameAt(int32_t level, const TavrecMethod** method);
}
