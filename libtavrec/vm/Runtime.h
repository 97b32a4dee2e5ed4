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
// the pending finalizers and the finalizer thread, the stored settings.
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

// Calls through the method's invoker; a managed exception is stored in *exception (when given)
// and the result is null. Nothing propagates.
TavrecObjectHeader* Invoke(const TavrecMethod* method, void* target, void** arguments, TavrecException** exception);
}
}
