#pragma once
// A small assembly of our own, declared in ZooAssembly.tav (every kind of member), and what its
// bodies record for the tests.

#include "libtavrec/vm/corlib/CoreLibrary.h"
#include "tests/Tavrec/ZooAssembly.tav.h"

#include <atomic>
#include <string>

namespace zoo
{
// What the bodies recorded, for the tests.
extern std::atomic<int32_t> g_CounterConstructorRuns;
extern std::atomic<int32_t> g_SlowConstructorRuns;
extern std::atomic<int32_t> g_Finalized;
// Runs, when set, at the start of every Tracked finalizer, on the thread that finalizes.
extern std::atomic<void (*)()> g_FinalizeHook;
// LabelledTracked finalizers that found their label as LabelFor(id) made it.
extern std::atomic<int32_t> g_FinalizedWithTheirLabel;
std::string LabelFor(int32_t id);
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

// Point's and Gauge's bodies are inline (a value type's): the generated header includes this file
// last.
namespace zoo
{
inline TavrecString* Point::ToStringBody()
{
    g_LastPointReceiver.store(this);
    return String::New((std::to_string(x) + "," + std::to_string(y)).c_str());
}
inline int32_t Point::Sum(int32_t extra)
{
    return x + y + extra;
}

inline int32_t Gauge::ReadBody(int32_t offset)
{
    return level + offset;
}
}
