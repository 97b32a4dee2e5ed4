#pragma once
// The class library's threading records that the runtime reads and writes: System.Threading.Thread,
// the wait handles behind EndInvoke, the asynchronous call records and the application domain.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/Reflection.h"

#include <mutex>
#include <vector>

namespace tavrec::os
{
class Thread;
struct WaitObject;
}

namespace tavrec::vm::corlib
{
// System.Threading.Thread: the managed object of one attached native thread. The culture caches:
// cached_culture_info holds 8 slots (0-3 the current culture, 4-7 the UI culture); the serialized
// cultures are copies from new[] with their lengths, freed on detach or replacement.
struct ThreadObject : ManagedObject
{
    using FrameStack = std::vector<const TavrecMethod*>;
    TAVREC_FIELDS(ThreadObject,
                  (NativePtr<os::Thread>) system_thread_handle,
                  (bool) threadpool_thread,
                  (Ref<ArrayOf<TavrecObjectHeader*>>) cached_culture_info,
                  (Ref<TavrecString>) name,
                  (int32_t) state,
                  (NativePtr<void*>) static_data,
                  (int32_t) interruption_requested,
                  (NativePtr<std::recursive_mutex>) synch_cs,
                  (NativePtr<uint8_t>) serialized_culture_info,
                  (int32_t) serialized_culture_info_len,
                  (NativePtr<uint8_t>) serialized_ui_culture_info,
                  (int32_t) serialized_ui_culture_info_len,
                  (NativePtr<FrameStack>) unused6,
                  (bool) owns_system_thread);
};

// Microsoft.Win32.SafeHandles.SafeWaitHandle: the OS wait object behind a wait handle.
struct SafeWaitHandle : ManagedObject
{
    TAVREC_FIELDS(SafeWaitHandle, (NativePtr<os::WaitObject>) handle);
    TAVREC_OVERRIDE(Finalize);
};

// System.Threading.WaitHandle and the manual-reset event EndInvoke waits on.
struct WaitHandle : ManagedObject
{
    TAVREC_FIELDS(WaitHandle, (Ref<SafeWaitHandle>) safe_wait_handle);
};
struct EventWaitHandle : WaitHandle
{
    TAVREC_FIELDS(EventWaitHandle);
};
struct ManualResetEvent : EventWaitHandle
{
    TAVREC_FIELDS(ManualResetEvent);
    TAVREC_CONSTRUCTOR(bool initialState);
};

// System.MonoAsyncCall: what one asynchronous call returned or threw.
struct MonoAsyncCall : ManagedObject
{
    TAVREC_FIELDS(MonoAsyncCall,
                  (Ref<TavrecException>) msg,
                  (Ref<TavrecMulticastDelegate>) cb_target,
                  (Ref<TavrecObjectHeader>) state,
                  (Ref<TavrecObjectHeader>) res,
                  (Ref<ArrayOf<TavrecObjectHeader*>>) out_args);
};

// System.Runtime.Remoting.Messaging.AsyncResult: the handle BeginInvoke returns.
struct AsyncResult : ManagedObject
{
    TAVREC_FIELDS(AsyncResult,
                  (Ref<TavrecObjectHeader>) async_state,
                  (Ref<WaitHandle>) handle,
                  (Ref<TavrecMulticastDelegate>) async_delegate,
                  (uint32_t) data,
                  (Ref<MonoAsyncCall>) object_data,
                  (bool) completed,
                  (bool) endinvoke_called);
};

// System.AsyncCallback: void (IAsyncResult).
TAVREC_DELEGATE(AsyncCallback, void, TavrecObjectHeader*);

// System.AppDomainSetup. System.AppDomain (Reflection.h) points back to the runtime's domain record.
struct AppDomainSetup : ManagedObject
{
    TAVREC_FIELDS(AppDomainSetup);
};
}
