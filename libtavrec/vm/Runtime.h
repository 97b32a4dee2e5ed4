#pragma once
// Start-up of the runtime core, static constructors, call resolution and invocation from native code.

#include "libtavrec/vm/Object.h"

#include <initializer_list>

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
// Runs the module initialisers (every hand-written assembly registers), builds the method
// address table, configures the collector and checks every class record (a fault stops start-up
// naming the class and member). Once only; later calls do nothing.
void Initialize(const char* domainName, const char* version);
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
