// The class library's threading records (see Threading.tav).

#include "libtavrec/vm/corlib/Threading.h"

#include "libtavrec/os/Event.h"
#include "libtavrec/vm/Threads.h"

namespace tavrec::vm::corlib
{
void ThreadObject::FinalizeBody()
{
    vm::Thread::ReleaseFinalizedObject(this);
}

void SafeWaitHandle::FinalizeBody()
{
    // The handle belongs to this object, and clearing the field afterwards leaves no pointer to
    // the destroyed event.
    os::WaitObject::Destroy(handle);
    handle = nullptr;
}

void ManualResetEvent::CtorBody(bool initialState)
{
    // The event is owned by the SafeWaitHandle, whose finaliser destroys it.
    auto safe = New<SafeWaitHandle>();
    safe->handle = os::Event::Create(true, initialState).Object();
    safe_wait_handle = safe;
}
}
