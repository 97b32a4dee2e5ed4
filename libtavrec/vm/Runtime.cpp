/*
 * Runs static constructors at most once per class and turns virtual and interface calls into a
 * method and target pair. The state of a class lives in its own record: a started flag, the
 * running thread's id, a finished flag and a reserved word for the stored failure. One
 * process-wide lock decides which thread runs the constructor, and the outcome is published with
 * release stores that the acquire loads elsewhere pair with. Call resolution reads the target's
 * vtable directly or goes through InterfaceMethodOf, and both ways end in FillPair, which picks
 * the address the method expects as its target.
 */
#include "libtavrec/vm/Runtime.h"

#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/utils/ModuleInitializers.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/ClassRecordCheck.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/Type.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace tavrec::vm
{
namespace
{
// Held only to decide who runs a static constructor, never while one runs.
std::mutex s_TypeInitializationLock;

int32_t LoadAcquire(const int32_t& value)
{
    return __atomic_load_n(&value, __ATOMIC_ACQUIRE);
}

// The TypeInitializationException of a failed static constructor, in a root that the record's
// reserved word points to (kept as long as the record); null while none failed.
using FailureRoot = gc::Root<TavrecException>;
const FailureRoot* StoredFailure(const TavrecClass* klass)
{
    return reinterpret_cast<const FailureRoot*>(__atomic_load_n(&klass->reserved, __ATOMIC_ACQUIRE));
}

[[noreturn]] void ThrowStoredFailure(const FailureRoot* failure)
{
    Exception::Throw(failure->Get());
}

// The name alone is not enough: the method must also carry the special-name flag. On null the
// caller runs nothing and marks the class finished.
const TavrecMethod* FindStaticConstructor(const TavrecClass* klass)
{
    for (uint16_t i = 0; i < klass->methodCount; ++i)
    {
        const TavrecMethod* method = klass->methods[i];
        if ((method->flags & kMethodAttrSpecialName) && std::strcmp(method->name, ".cctor") == 0)
            return method;
    }
    return nullptr;
}

[[noreturn]] void ThrowNotImplemented(const TavrecClass* klass, const TavrecClass* interfaceClass)
{
    Exception::Throw(Exception::CreateInvalidCast(Exception::FormatInvalidCastMessage(klass, interfaceClass).c_str()));
}

}


void Runtime::RunClassConstructorOnce(TavrecClass* klass)
{
    if (!klass->hasStaticConstructor || LoadAcquire(klass->staticConstructorFinished) == 1)
        return;
    // Tested before the lock as well, because a failed class never gets its finished flag and so
    // comes here on each access.
    if (const FailureRoot* failure = StoredFailure(klass))
        ThrowStoredFailure(failure);
    {
        std::unique_lock<std::mutex> lock(s_TypeInitializationLock);
        // Another thread may have finished or failed between the first tests and taking the lock,
        // so both outcomes are tested again.
        if (LoadAcquire(klass->staticConstructorFinished) == 1)
            return;
        if (const FailureRoot* failure = StoredFailure(klass))
        {
            lock.unlock();
            ThrowStoredFailure(failure);
        }
        if (LoadAcquire(klass->staticConstructorStarted) == 1)
        {
            // Waiting with the lock held would block the running constructor as soon as it touched
            // another class whose constructor has yet to run.
            lock.unlock();
            // Re-entry from the constructor itself sees the class as it is.
            if (__atomic_load_n(&klass->constructorThread, __ATOMIC_ACQUIRE) == os::Thread::CurrentThreadId())
                return;
            // Either outcome must end the wait: after a failure the finished flag stays 0, so a
            // test of that flag alone would never return.
            while (LoadAcquire(klass->staticConstructorFinished) == 0 && StoredFailure(klass) == nullptr)
                os::Thread::Sleep(1, false);
            if (const FailureRoot* failure = StoredFailure(klass))
                ThrowStoredFailure(failure);
            return;
        }
        // The id is written before the started flag and under the lock, so a thread that finds the
        // class started sees the owner's id, or the 0 left by a run that has ended.
        __atomic_store_n(&klass->constructorThread, os::Thread::CurrentThreadId(), __ATOMIC_RELEASE);
        __atomic_store_n(&klass->staticConstructorStarted, 1, __ATOMIC_RELEASE);
    }

    TavrecException* thrown = nullptr;
    if (const TavrecMethod* constructor = FindStaticConstructor(klass))
    {
        try
        {
            constructor->invoker(constructor, nullptr, nullptr);
        }
        catch (const TavrecExceptionWrapper& wrapper)
        {
            thrown = wrapper.GetException();
        }
    }
    if (thrown == nullptr)
    {
        __atomic_store_n(&klass->constructorThread, 0, __ATOMIC_RELEASE);
        __atomic_store_n(&klass->staticConstructorFinished, 1, __ATOMIC_RELEASE);
        return;
    }
    // The class stays unfinished, so compiled code's inline test keeps calling here, and every
    // access rethrows instead of running on statics the constructor left half set.
    std::string name = Type::GetName(&klass->byValueType, kTypeNameDisplay);
    std::string message = "The type initializer for '" + name + "' threw an exception.";
    TavrecException* failure = Exception::CreateTypeInitialization(message.c_str(), thrown);
    // This store releases the waiting threads, so the exception must be complete and rooted before
    // it.
    __atomic_store_n(&klass->reserved, reinterpret_cast<uintptr_t>(new FailureRoot(failure)), __ATOMIC_RELEASE);
    __atomic_store_n(&klass->constructorThread, 0, __ATOMIC_RELEASE);
    Exception::Throw(failure);
}

const TavrecMethod* Runtime::InterfaceMethodOf(const TavrecClass* klass, const TavrecMethod* interfaceMethod)
{
    int32_t offset = Class::GetInterfaceOffset(klass, interfaceMethod->declaringClass);
    if (offset < 0)
        ThrowNotImplemented(klass, interfaceMethod->declaringClass);
    // The interface's methods sit together in the vtable from offset on: offset 5 and slot 2 give
    // entry 7, which needs a vtableCount of at least 8.
    uint32_t index = static_cast<uint16_t>(offset + interfaceMethod->slot);
    if (index >= klass->vtableCount)
        ThrowNotImplemented(klass, interfaceMethod->declaringClass);
    return klass->vtable[index];
}

namespace
{
void FillPair(CallPair* pair, const TavrecMethod* resolved, TavrecObjectHeader* target)
{
    pair->method = resolved;
    pair->target = target;
    const TavrecClass* declaring = resolved->declaringClass;
    // The declaring class of the resolved method decides, not the target's class: a struct that
    // inherits a method from a reference class passes its box, and so does an enum.
    if (declaring->isValueType && !declaring->isEnum)
        pair->target = Object::UnboxedData(target);
}
}

void Runtime::ResolveVirtualCall(CallPair* pair, const TavrecMethod* method, TavrecObjectHeader* target)
{
    FillPair(pair, target->klass->vtable[method->slot], target);
}

void Runtime::ResolveInterfaceCall(CallPair* pair, const TavrecMethod* method, TavrecObjectHeader* target)
{
    FillPair(pair, InterfaceMethodOf(target->klass, method), target);
}
}
