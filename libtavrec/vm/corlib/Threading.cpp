// The class library's threading records (see Threading.h).

#include "libtavrec/vm/corlib/Threading.h"

#include "libtavrec/os/Event.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace tavrec::vm::corlib
{
void SafeWaitHandle::FinalizeBody()
{
    os::WaitObject::Destroy(handle);
    handle = nullptr;
}

void ManualResetEvent::Ctor(bool initialState)
{
    auto safe = New<SafeWaitHandle>();
    safe->handle = os::Event::Create(true, initialState).Object();
    safe_wait_handle = safe;
}

namespace
{
ManagedClass<ThreadObject> s_Thread(CoreLibrary(), "System.Threading", "Thread", [](ClassBuilder<ThreadObject>& c) { c.Sealed(); });
ManagedClass<SafeWaitHandle> s_SafeWaitHandle(CoreLibrary(), "Microsoft.Win32.SafeHandles", "SafeWaitHandle");
ManagedClass<WaitHandle> s_WaitHandle(CoreLibrary(), "System.Threading", "WaitHandle", [](ClassBuilder<WaitHandle>& c) { c.Abstract(); });
ManagedClass<EventWaitHandle> s_EventWaitHandle(CoreLibrary(), "System.Threading", "EventWaitHandle");
ManagedClass<ManualResetEvent> s_ManualResetEvent(CoreLibrary(), "System.Threading", "ManualResetEvent",
                                                  [](ClassBuilder<ManualResetEvent>& c) { c.Sealed(); });
ManagedClass<MonoAsyncCall> s_MonoAsyncCall(CoreLibrary(), "System", "MonoAsyncCall");
ManagedClass<AsyncResult> s_AsyncResult(CoreLibrary(), "System.Runtime.Remoting.Messaging", "AsyncResult");
ManagedClass<AsyncCallback> s_AsyncCallback(CoreLibrary(), "System", "AsyncCallback");
ManagedClass<AppDomainSetup> s_AppDomainSetup(CoreLibrary(), "System", "AppDomainSetup", [](ClassBuilder<AppDomainSetup>& c) { c.Sealed(); });
}
}
