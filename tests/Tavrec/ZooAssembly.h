#pragma once
// A small assembly of our own, declared in ZooAssembly.tav (every kind of member), and what its
// bodies record for the tests.

#include "libtavrec/vm/corlib/CoreLibrary.h"
#include "tests/Tavrec/ZooAssembly.tav.h"

#include <atomic>

namespace zoo
{
// What the bodies recorded, for the tests.
extern std::atomic<int32_t> g_CounterConstructorRuns;
extern std::atomic<int32_t> g_SlowConstructorRuns;
extern std::atomic<int32_t> g_Finalized;
// Runs, when set, at the start of every Tracked finalizer, on the thread that finalizes.
extern std::atomic<void (*)()> g_FinalizeHook;
extern std::atomic<void*> g_LastPointReceiver;

TavrecString* ThrowFromManaged(TavrecString* message, const TavrecMethod* method);

// A generic definition's bodies are templates, beside its declaration.
template <class T>
void Box<T>::Put(T item)
{
    value = item;
}
template <class T>
T Box<T>::get_Value()
{
    return value;
}
}
