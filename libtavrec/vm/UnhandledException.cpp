#include "libtavrec/vm/UnhandledException.h"

#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/String.h"

#include <cstdio>
#include <string>

namespace tavrec::vm
{
void ReportUnhandledException(TavrecException* exception, bool terminating)
{
    if (exception == nullptr)
        return;
    const TavrecClass* klass = exception->klass;
    const std::string message = exception->message != nullptr ? String::ToUtf8(exception->message) : std::string();
    std::fprintf(stderr, "Unhandled Exception: %s.%s: %s%s\n", klass->nameSpace, klass->name, message.c_str(),
                 terminating ? " (thread ended)" : "");
}
}
