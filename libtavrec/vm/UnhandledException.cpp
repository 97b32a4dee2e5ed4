// Unhandled-exception delivery.

#include "libtavrec/vm/UnhandledException.h"

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Domain.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/Type.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace tavrec::vm
{
namespace
{
// Takes an exception that nothing caught and either raises it through the delegate stored in the
// domain object or writes it to standard error, never both. ReportUnhandledException drops null
// and thread-abort exceptions first, then looks for the domain object and its handler, and logs as
// soon as one of them is absent. Only when a handler exists are event arguments built and the
// delegate invoked. The Runtime entry points are thin wrappers that fix the terminating flag to
// true.
bool IsThreadAbort(const TavrecException* exception)
{
    return std::strcmp(exception->klass->name, "ThreadAbortException") == 0 &&
           std::strcmp(exception->klass->nameSpace, "System.Threading") == 0;
}

// Returns null when the class is not found, and the handler then receives null arguments. When
// only the constructor is not found, the object comes back allocated but not constructed.
TavrecObjectHeader* MakeEventArguments(TavrecException* exception, bool terminating)
{
    TavrecClass* klass = Class::FindByName(Image::GetCorlib(), "System", "UnhandledExceptionEventArgs");
    if (klass == nullptr)
        return nullptr;
    Class::EnsureInitialized(klass);
    const TavrecMethod* constructor = Class::GetMethodFromNameFlags(klass, ".ctor", 2, kMethodAttrPublic);
    TavrecObjectHeader* arguments = Object::Allocate(klass);
    if (constructor == nullptr)
        return arguments;
    TavrecObjectHeader* thrown = exception;
    // The vector holds the address of each argument's slot, for the reference as well as for the
    // bool, so both locals must stay alive until Invoke returns.
    void* vector[] = {&thrown, &terminating};
    // An exception from the constructor lands here and is dropped; the arguments object is still
    // returned.
    TavrecException* ignored = nullptr;
    Runtime::Invoke(constructor, arguments, vector, &ignored);
    return arguments;
}

std::string Text(const TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : std::string();
}

void Log(TavrecException* exception)
{
    // The whole report is collected in one string and written with a single call at the end.
    std::string text = "Unhandled Exception: " + Type::GetName(&exception->klass->byValueType, kTypeNameFull);
    if (TavrecString* message = Exception::MessageOf(exception))
        text += ": " + Text(message);
    text += '\n';
    if (exception->traceIps != nullptr)
    {
        // The trace array stores method pointers one word each, so its first element's address can
        // be read as an array of methods.
        auto* frames = static_cast<const TavrecMethod* const*>(Array::GetElementAddress(exception->traceIps, sizeof(void*), 0));
        for (int32_t i = 0; i < exception->traceIps->maxLength; ++i)
        {
            const TavrecMethod* method = frames[i];
            // Entries without a method or a declaring class cannot be named, so they are left out
            // and the remaining frames still print.
            if (method == nullptr || method->declaringClass == nullptr)
                continue;
            text += "  at " + Type::GetName(&method->declaringClass->byValueType, kTypeNameFull) + ":" + method->name + "\n";
        }
    }
    std::fputs(text.c_str(), stderr);
}
}

corlib::AppDomain* GetAppDomainObject()
{
    return static_cast<corlib::AppDomain*>(Domain::GetOrCreate()->domainObject);
}

void ReportUnhandledException(TavrecException* exception, bool terminating)
{
    if (exception == nullptr || IsThreadAbort(exception))
        return;
    corlib::AppDomain* domain = GetAppDomainObject();
    if (domain == nullptr)
    {
        Log(exception);
        return;
    }
    const TavrecField* field = Class::GetFieldFromName(domain->klass, "UnhandledException");
    TavrecDelegate* handler = nullptr;
    // The event's delegate is read straight from the object's memory; the field offset counts from
    // the start of the object.
    if (field != nullptr)
        handler = *reinterpret_cast<TavrecDelegate**>(reinterpret_cast<char*>(domain) + field->offset);
    if (handler == nullptr)
    {
        Log(exception);
        return;
    }
    // The order follows the handler's signature: the sender first, then the event arguments.
    TavrecObjectHeader* sender = domain;
    TavrecObjectHeader* arguments = MakeEventArguments(exception, terminating);
    void* vector[] = {&sender, &arguments};
    TavrecException* ignored = nullptr;
    Runtime::DelegateInvoke(handler, vector, &ignored);
}

void Runtime::UnhandledException(TavrecException* exception)
{
    ReportUnhandledException(exception, true);
}

TavrecObjectHeader* Runtime::CreateUnhandledExceptionEventArgs(TavrecException* exception)
{
    return MakeEventArguments(exception, true);
}
}
