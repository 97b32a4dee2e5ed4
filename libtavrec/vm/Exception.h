#pragma once
// Managed exceptions: thrown across native frames as TavrecExceptionWrapper, with the factories
// of the class library's standard exceptions.

#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Object.h"

#include <string>

// The native exception that carries a managed exception. Native exception objects live in memory
// the collector does not scan, so the reference sits in a root.
class TavrecExceptionWrapper
{
public:
    explicit TavrecExceptionWrapper(TavrecException* exception)
        : m_Exception(exception)
    {
    }
    TavrecExceptionWrapper(const TavrecExceptionWrapper& other) = default;
    TavrecExceptionWrapper& operator=(const TavrecExceptionWrapper&) = delete;

    TavrecException* GetException() const { return m_Exception; }

private:
    tavrec::gc::Root<TavrecException> m_Exception;
};

namespace tavrec::vm::Exception
{
// Exception.Message: the exception class's get_Message (the message field unless overridden; an
// override that throws gives the field, as the readers are the loggers).
TavrecString* MessageOf(TavrecException* exception);

// Fills "trace_ips" when empty (a rethrown exception keeps its trace), then throws the wrapper.
[[noreturn]] void Throw(TavrecException* exception);
[[noreturn]] void ThrowNullReference();
[[noreturn]] void ThrowOutOfMemory();

// Each finds its class in the core library, runs its parameterless constructor (an exception from
// it is dropped) and stores the given texts; a null text leaves the field as the constructor set it.
TavrecException* CreateByName(const TavrecImage* image, const char* nameSpace, const char* name, const char* message);
TavrecException* CreateArgument(const char* parameterName, const char* message);
TavrecException* CreateArgumentNull(const char* parameterName);
TavrecException* CreateTypeInitialization(const char* message, TavrecException* innerException);
TavrecException* CreateInvalidCast(const char* message);
TavrecException* CreateIndexOutOfRange(const char* message = nullptr);
TavrecException* CreateTypeLoad();
TavrecException* CreateTypeLoadWithMessage(const char* message);
TavrecException* CreateOverflow(const char* message);
TavrecException* CreateFormat(const char* message);
TavrecException* CreateSystem();
TavrecException* CreateNotSupported(const char* message);
TavrecException* CreateArrayTypeMismatch();
TavrecException* CreateEntryPointNotFound(const char* message);
TavrecException* CreateDllNotFound(const char* message);
TavrecException* CreateInvalidOperation(const char* message);
TavrecException* CreateThreadInterrupted();
TavrecException* CreateThreadState();
TavrecException* CreateSynchronizationLock(const char* message);
TavrecException* CreateMissingMethod(const char* message);
TavrecException* CreateTarget(const char* message);
TavrecException* CreateNullReference();
TavrecException* CreateOutOfMemory();

// "Unable to cast object of type 'From' to type 'To'." (class names only); empty when either is null.
std::string FormatInvalidCastMessage(const TavrecClass* from, const TavrecClass* to);
// Throws InvalidCastException unless object is null or assignable to klass; returns the object.
TavrecObjectHeader* CheckedCast(TavrecObjectHeader* object, TavrecClass* klass);
}
