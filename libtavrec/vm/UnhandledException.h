#pragma once
// Delivery of a managed exception that nothing caught: to the handlers of System.AppDomain's
// UnhandledException event, or to the log when no handler is registered.

#include "libtavrec/vm/corlib/Reflection.h"

namespace tavrec::vm
{
// Raises the domain's UnhandledException event with event arguments that say whether the
// runtime is terminating; an exception from a handler is dropped. With no handler (or no
// domain object yet) it writes the exception's class, message and managed frames to standard
// error, so an exception escaping a thread is never lost silently. The thread-abort exception
// the runtime uses to end threads is neither raised nor logged.
void ReportUnhandledException(TavrecException* exception, bool terminating);

// The domain's System.AppDomain object, made at start-up (null before).
corlib::AppDomain* GetAppDomainObject();
}
