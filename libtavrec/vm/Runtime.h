#pragma once
// Start-up of the runtime core, static constructors, call resolution and invocation from native code.

#include "libtavrec/vm/Object.h"

#include <initializer_list>
#include <string>

namespace tavrec::vm
{
// The (target, method) pair a virtual or interface call must use.
struct CallPair
{
    void* target;
    const TavrecMethod* method;
};

namespace Runtime
{
// Brings the runtime up once (later calls do nothing): the OS layer, the module initialisers
// (every hand-written assembly registers), the method address table, the collector, the class
// record checks, the internal calls, the core classes (a missing required one stops start-up
// naming it), the domain, the main thread's managed object, the finalizer thread and the pools.
void Initialize(const char* domainName, const char* version);
// Takes the runtime down at exit: the other attached threads (bounded, see Thread::EndOtherThreads),
// the pending finalizers and the finalizer thread, the platform-invoke libraries, the stored settings.
void Shutdown();

// Process-wide settings: copies owned by the runtime; a null argument clears.
const char* GetVersion();
const char* GetFrameworkVersion(); // "2.0"
void SetConfigDir(const char* directory);
const char* GetConfigDir();
const char* GetBuiltInMachineConfig(); // always null
// "<config dir>/mono/<framework version>/machine.config"; empty without a configuration directory.
std::string GetMachineConfigPath();
void SetCommandLineArguments(char** vector, int32_t count);
char** GetCommandLineVector();
int32_t GetCommandLineCount();
// Stops start-up unless each named assembly registered: a program names the ones it links.
void ExpectAssemblies(std::initializer_list<const char*> names);
bool IsInitialized();

// Runs the class's static constructor at most once. Re-entry on the running thread returns at
// once; other threads wait in 1 ms sleeps. When the constructor threw, this and every later call
// on any thread throws the same System.TypeInitializationException: no code runs on
// half-initialised statics.
void RunClassConstructorOnce(TavrecClass* klass);
// Compiled code's inline test before a static access.
inline void EnsureClassConstructorRan(TavrecClass* klass)
{
    if (klass->hasStaticConstructor && __atomic_load_n(&klass->staticConstructorFinished, __ATOMIC_ACQUIRE) == 0)
        RunClassConstructorOnce(klass);
}

// Methods declared on a struct receive the address of the boxed value; others the box.
void ResolveVirtualCall(CallPair* pair, const TavrecMethod* method, TavrecObjectHeader* target);
// Throws System.InvalidCastException when the target's class does not implement the interface.
void ResolveInterfaceCall(CallPair* pair, const TavrecMethod* method, TavrecObjectHeader* target);
// The class's implementation of an interface method; throws InvalidCastException when missing.
const TavrecMethod* InterfaceMethodOf(const TavrecClass* klass, const TavrecMethod* interfaceMethod);

// Invocation from native code (Invoke.cpp). Each clears *exception (when given), stores a managed
// exception there instead of letting it propagate, and then answers null unless it says otherwise.
// arguments: one address per parameter (for a reference-type argument, by value too, the address
// of the slot that holds the reference).
TavrecObjectHeader* Invoke(const TavrecMethod* method, void* target, void** arguments, TavrecException** exception);
// The delegate class's "Invoke" with the delegate as target.
TavrecObjectHeader* DelegateInvoke(TavrecDelegate* delegate, void** arguments, TavrecException** exception);
// Reflection's form: boxed arguments (null: null or the default value), by-reference values
// written back into the array (Nullable ones as null or a boxed value); a pointer result comes
// back as a System.Reflection.Pointer. Too few arguments or one of another class is an
// ArgumentException, an instance method without target a TargetException, in *exception.
TavrecObjectHeader* InvokeWithBoxedArgs(const TavrecMethod* method, void* target, TavrecObjectHeader** arguments, int32_t count,
                                        TavrecException** exception);
// Over the elements of an object array (none for null).
TavrecObjectHeader* InvokeArray(const TavrecMethod* method, void* target, TavrecArray* arguments, TavrecException** exception);
// A constructor without target allocates its object and answers it, also when the constructor
// throws (the exception in *exception); one with a target answers it (a value type: a box of the
// value as it was before the constructor ran).
TavrecObjectHeader* InvokeReflected(const TavrecMethod* method, void* target, void** arguments, TavrecException** exception);
// Runs the class's parameterless ".ctor" (on the unboxed value for value types).
void ObjectInit(TavrecObjectHeader* object);
void ObjectInitWithException(TavrecObjectHeader* object, TavrecException** exception);
// Raises System.AppDomain's UnhandledException event for an exception nothing caught, as the
// runtime terminating; logs it when no handler is registered (UnhandledException.h).
void UnhandledException(TavrecException* exception);
// New System.UnhandledExceptionEventArgs(exception, true); an exception from its constructor is dropped.
TavrecObjectHeader* CreateUnhandledExceptionEventArgs(TavrecException* exception);
}
}
