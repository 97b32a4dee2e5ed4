/*
 * Passes both calls on to Thread, keeping no state here.
 */
#include "libtavrec/vm/ThreadStatics.h"

#include "libtavrec/vm/Threads.h"

namespace tavrec::vm::ThreadStatics
{
int32_t Register(uint32_t size)
{
    return Thread::RegisterStaticSlot(static_cast<int32_t>(size));
}

void* Get(int32_t index)
{
    // An unattached caller is attached first.
    return Thread::GetStaticData(index);
}
}
