#include "libtavrec/vm/StackTrace.h"

#include "libtavrec/vm/MetadataCache.h"

#include <execinfo.h>
#include <unwind.h>

namespace tavrec::vm::StackTrace
{
std::vector<const TavrecMethod*> CaptureCurrent()
{
    void* frames[128];
    int count = backtrace(frames, 128);
    std::vector<const TavrecMethod*> methods;
    for (int i = count - 1; i >= 0; --i)
    {
        // A return address may lie just past a call at a function's end: look one byte back.
        void* inside = static_cast<char*>(frames[i]) - 1;
        // The nearest method below an address is only right when the address is inside that method's
        // code: compare the enclosing function's start, so native frames are not taken for methods.
        void* start = _Unwind_FindEnclosingFunction(inside);
        const TavrecMethod* method = MetadataCache::FindMethodByAddress(start != nullptr ? start : inside);
        if (method != nullptr && reinterpret_cast<void*>(method->methodPointer) == start)
            methods.push_back(method);
    }
    return methods;
}
}
