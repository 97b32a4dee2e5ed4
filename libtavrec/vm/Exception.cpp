/*
 * Builds, throws and reads managed exceptions. The factories go through Create to CreateByName,
 * which finds the class, allocates the object, runs its constructor and stores the message.
 * Building an exception records no trace; Throw does that just before it wraps the object in a
 * native exception. The core image is taken from g_CoreClasses, so objectClass must be set before
 * a factory is used, and intPtrClass before the first trace is filled.
 */
#include "libtavrec/vm/Exception.h"

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/StackTrace.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/ManagedClass.h"

#include <cstdio>
#include <cstdlib>

namespace tavrec::vm::Exception
{
namespace
{
void StoreText(TavrecString*& field, const char* text)
{
    if (text != nullptr)
        field = String::New(text);
}

// "param_name" is declared by System.ArgumentException, which both argument exceptions derive from.
void StoreParameterName(TavrecException* exception, const char* parameterName)
{
    // The field is found by name at run time and written through its offset from the start of the
    // object. When no such field is found, the exception simply goes out without the parameter
    // name.
    const TavrecField* field = Class::GetFieldFromName(exception->klass, "param_name");
    if (parameterName != nullptr && field != nullptr)
        *reinterpret_cast<TavrecString**>(reinterpret_cast<char*>(exception) + field->offset) = String::New(parameterName);
}

TavrecException* Create(const char* nameSpace, const char* name, const char* message)
{
    // The image that holds System.Object serves as the core library.
    return CreateByName(g_CoreClasses.objectClass->image, nameSpace, name, message);
}

void FillTrace(TavrecException* exception)
{
    std::vector<const TavrecMethod*> methods = StackTrace::CaptureCurrent();
    // The elements are method records, not managed objects, so they are stored as IntPtr values,
    // one pointer-sized slot for each frame.
    TavrecArray* trace = Array::AllocateOfElementClass(g_CoreClasses.intPtrClass, static_cast<int32_t>(methods.size()));
    auto* slots = static_cast<const TavrecMethod**>(Array::GetElementAddress(trace, sizeof(void*), 0));
    // The capture lists the outermost method first, so it is copied backwards: with three methods,
    // slot 0 takes methods[2] and slot 2 takes methods[0].
    for (size_t i = 0; i < methods.size(); ++i)
        slots[i] = methods[methods.size() - 1 - i]; // innermost first
    // Assigned even when no method was captured, so a later Throw of the same object sees a trace
    // and does not capture again.
    exception->traceIps = trace;
}
}

TavrecString* MessageOf(TavrecException* exception)
{
    if (exception == nullptr)
        return nullptr;
    // A record made by hand without the Exception slot (a test's) answers its field.
    const TavrecMethod* getter = &MethodRecord<&TavrecException::get_MessageBody>::record;
    const TavrecClass* klass = exception->klass;
    // The slot must lie inside the class's table before the virtual call may use it: slot 5 needs
    // a vtableCount of at least 6.
    if (getter->slot == kNoSlot || klass->vtable == nullptr || getter->slot >= klass->vtableCount)
        return exception->message;
    // Loggers read it: an override that throws gives the field instead.
    try
    {
        return VirtualCall<&TavrecException::get_MessageBody>::CallWith(exception);
    }
    catch (const TavrecExceptionWrapper&)
    {
        // The exception thrown by the override is dropped. Only managed exceptions are caught
        // here; any other native exception passes through to the caller.
        return exception->message;
    }
}

void Throw(TavrecException* exception)
{
    // The trace has to be taken before the native throw, while the frames of the throwing methods
    // are still on the stack.
    if (exception->traceIps == nullptr)
        FillTrace(exception);
    throw TavrecExceptionWrapper(exception);
}

void ThrowNullReference()
{
    Throw(CreateNullReference());
}

void ThrowOutOfMemory()
{
    Throw(CreateOutOfMemory());
}

TavrecException* CreateByName(const TavrecImage* image, const char* nameSpace, const char* name, const char* message)
{
    TavrecClass* klass = Class::FromName(image, nameSpace, name);
    if (klass == nullptr)
    {
        // The class library lacks a standard exception: the installation is broken.
        std::fprintf(stderr, "missing exception class %s.%s in the core library\n", nameSpace, name);
        // Ends the process instead of throwing, since reporting this with another managed
        // exception would need the same kind of lookup.
        std::abort();
    }
    auto* exception = static_cast<TavrecException*>(Object::Allocate(klass));
    Object::RunDefaultConstructor(exception);
    // Stored after the constructor has run, so that a default message set there does not overwrite
    // the given text.
    StoreText(exception->message, message);
    return exception;
}

TavrecException* CreateArgument(const char* parameterName, const char* message)
{
    TavrecException* exception = Create("System", "ArgumentException", message);
    StoreParameterName(exception, parameterName);
    return exception;
}

TavrecException* CreateArgumentNull(const char* parameterName)
{
    // No message is passed, so the constructor's own text stays and only the parameter name is
    // added.
    TavrecException* exception = Create("System", "ArgumentNullException", nullptr);
    StoreParameterName(exception, parameterName);
    return exception;
}

TavrecException* CreateTypeInitialization(const char* message, TavrecException* innerException)
{
    TavrecException* exception = Create("System", "TypeInitializationException", message);
    if (innerException != nullptr)
        exception->innerException = innerException;
    return exception;
}

// The factories below differ only in class name and message. Those that pass nullptr keep whatever
// message the constructor set.
TavrecException* CreateInvalidCast(const char* message) { return Create("System", "InvalidCastException", message); }
TavrecException* CreateIndexOutOfRange(const char* message) { return Create("System", "IndexOutOfRangeException", message); }
TavrecException* CreateTypeLoad() { return Create("System", "TypeLoadException", nullptr); }
TavrecException* CreateTypeLoadWithMessage(const char* message) { return Create("System", "TypeLoadException", message); }
TavrecException* CreateOverflow(const char* message) { return Create("System", "OverflowException", message); }
TavrecException* CreateFormat(const char* message) { return Create("System", "FormatException", message); }
TavrecException* CreateSystem() { return Create("System", "SystemException", nullptr); }
TavrecException* CreateNotSupported(const char* message) { return Create("System", "NotSupportedException", message); }
TavrecException* CreateArrayTypeMismatch() { return Create("System", "ArrayTypeMismatchException", nullptr); }
TavrecException* CreateEntryPointNotFound(const char* message) { return Create("System", "EntryPointNotFoundException", message); }
TavrecException* CreateDllNotFound(const char* message) { return Create("System", "DllNotFoundException", message); }
TavrecException* CreateInvalidOperation(const char* message) { return Create("System", "InvalidOperationException", message); }
TavrecException* CreateThreadInterrupted() { return Create("System.Threading", "ThreadInterruptedException", nullptr); }
TavrecException* CreateThreadState() { return Create("System.Threading", "ThreadStateException", nullptr); }
TavrecException* CreateSynchronizationLock(const char* message) { return Create("System.Threading", "SynchronizationLockException", message); }
TavrecException* CreateMissingMethod(const char* message) { return Create("System", "MissingMethodException", message); }
TavrecException* CreateTarget(const char* message) { return Create("System.Reflection", "TargetException", message); }
TavrecException* CreateNullReference() { return Create("System", "NullReferenceException", nullptr); }
TavrecException* CreateOutOfMemory() { return Create("System", "OutOfMemoryException", nullptr); }

std::string FormatInvalidCastMessage(const TavrecClass* from, const TavrecClass* to)
{
    if (from == nullptr || to == nullptr)
        return {};
    // The names carry no namespace, so a failed cast between two classes called Unit in different
    // namespaces reads 'Unit' to 'Unit'.
    return std::string("Unable to cast object of type '") + from->name + "' to type '" + to->name + "'.";
}

TavrecObjectHeader* CheckedCast(TavrecObjectHeader* object, TavrecClass* klass)
{
    // Null passes any cast, as in C#, and the test also guards the read of object->klass. The
    // temporary message string lives to the end of the full expression, so its c_str() is valid
    // while the exception is built.
    if (object != nullptr && Object::AsInstanceOf(object, klass) == nullptr)
        Throw(CreateInvalidCast(FormatInvalidCastMessage(object->klass, klass).c_str()));
    return object;
}
}
