#include "libtavrec/vm/StackTrace.h"

#include "libtavrec/vm/MetadataCache.h"

#include <algorithm>
#include <unwind.h>

namespace tavrec::vm::StackTrace
{
namespace
{
struct Walk
{
    std::vector<const TavrecMethod*> methods; // innermost first
    bool lastWasBody = false;                 // the last method kept was seen at its body
};

// One native frame of the walk: keeps it when its code is a managed method's. The whole stack is
// walked, however deep, so the outer managed methods of a deep native stack are kept too.
_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* collected)
{
    int beforeInstruction = 0;
    const uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (ip == 0)
        return _URC_END_OF_STACK;
    // A return address may lie just past a call at a function's end: look one byte back.
    void* inside = reinterpret_cast<void*>(beforeInstruction != 0 ? ip : ip - 1);
    // The nearest method below an address is only right when the address is inside that method's
    // code: compare the enclosing function's start, so native frames are not taken for methods.
    void* start = _Unwind_FindEnclosingFunction(inside);
    const MetadataCache::MethodCode* code = MetadataCache::FindMethodCode(start != nullptr ? start : inside);
    if (code == nullptr || code->address != reinterpret_cast<uintptr_t>(start))
        return _URC_NO_REASON;
    Walk& walk = *static_cast<Walk*>(collected);
    // A by-name call runs the entry, which calls the body: one call of the method, two frames.
    const bool entryOfBodyJustSeen = !code->body && walk.lastWasBody && !walk.methods.empty() && walk.methods.back() == code->method;
    if (!entryOfBodyJustSeen)
        walk.methods.push_back(code->method);
    walk.lastWasBody = code->body;
    return _URC_NO_REASON;
}
}

std::vector<const TavrecMethod*> CaptureCurrent()
{
    Walk walk;
    _Unwind_Backtrace(&VisitFrame, &walk);
    std::reverse(walk.methods.begin(), walk.methods.end());
    return std::move(walk.methods);
}

bool GetFrameAt(int32_t level, const TavrecMethod** method)
{
    if (level > 0)
        return false;
    std::vector<const TavrecMethod*> methods = CaptureCurrent(); // outermost first
    int64_t index = static_cast<int64_t>(methods.size()) - 1 + level;
    if (index < 0)
        return false;
    *method = methods[static_cast<size_t>(index)];
    return true;
}
}
