#pragma once
// A small assembly of our own, written the way every managed class is written: fields, virtual
// methods and overrides, an interface, value types, an enum, statics with static constructors,
// generic instances and a generic method, an enumerator, a delegate and a finalizable class.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

#include <atomic>

namespace zoo
{
using namespace tavrec::vm;

ManagedAssembly& ZooAssembly();

struct IGreeter : Interface<IGreeter>
{
    TAVREC_INTERFACE(IGreeter);
    TAVREC_ABSTRACT(TavrecString*, Greet);
};

struct Animal : ManagedObject
{
    TAVREC_FIELDS(Animal, (int32_t) legs, (Ref<TavrecString>) name, (Ref<Animal>) companion);
    TAVREC_CONSTRUCTOR();
    TAVREC_METHOD(int32_t, GetLegs);
    TAVREC_METHOD(int32_t, AddLegs, int32_t value);
    TAVREC_VIRTUAL(TavrecString*, Speak);
};

struct Dog : Animal, IGreeter
{
    TAVREC_FIELDS(Dog, (Ref<ArrayOf<int32_t>>) bones, (int32_t) tricks);
    TAVREC_INTERFACES(IGreeter);
    TAVREC_OVERRIDE(Speak);
    TAVREC_IMPLEMENT(IGreeter, Greet);
};

// A struct that overrides ToString and one that carries a reference.
struct Point
{
    TAVREC_STRUCT_FIELDS(Point, (int32_t) x, (int32_t) y);
    TAVREC_OVERRIDE_OF(ManagedObject, ToString);
    TAVREC_METHOD(int32_t, Sum, int32_t extra);
};
// A struct implementing an interface: calls through the interface receive the unboxed value.
struct IReading : Interface<IReading>
{
    TAVREC_INTERFACE(IReading);
    TAVREC_ABSTRACT(int32_t, Read, int32_t offset);
};
struct Gauge : IReading
{
    TAVREC_STRUCT_FIELDS(Gauge, (int32_t) level);
    TAVREC_INTERFACES(IReading);
    TAVREC_IMPLEMENT(IReading, Read);
};
struct Labelled
{
    TAVREC_STRUCT_FIELDS(Labelled, (int32_t) value, (Ref<TavrecString>) label);
};
struct Holder : ManagedObject
{
    TAVREC_FIELDS(Holder, (int64_t) id, (Labelled) labelled, (Point) point); // the embedded reference must be traced
};

enum class Color : uint8_t
{
    Red = 1,
    Green = 2,
};

// A reference field past the descriptor's reach: scanned whole.
struct Block
{
    TAVREC_STRUCT_FIELDS(Block, (int64_t) a, (int64_t) b, (int64_t) c, (int64_t) d, (int64_t) e, (int64_t) f, (int64_t) g, (int64_t) h);
};
struct Wide : ManagedObject
{
    TAVREC_FIELDS(Wide, (Block) first, (Block) second, (Block) third, (int64_t) p, (int64_t) q, (int64_t) r, (int64_t) s, (int64_t) t,
                  (Ref<TavrecObjectHeader>) far); // far is word 31
};

// Statics behind static constructors.
struct Counter : ManagedObject
{
    TAVREC_FIELDS(Counter);
    TAVREC_STATICS((int32_t) count, (Ref<TavrecString>) label);
    TAVREC_STATIC_CONSTRUCTOR();
};
struct Faulty : ManagedObject
{
    TAVREC_FIELDS(Faulty);
    TAVREC_STATICS((int32_t) half);
    TAVREC_STATIC_CONSTRUCTOR();
};
struct Slow : ManagedObject
{
    TAVREC_FIELDS(Slow);
    TAVREC_STATICS((int32_t) ready);
    TAVREC_STATIC_CONSTRUCTOR();
};
struct SelfReading : ManagedObject
{
    TAVREC_FIELDS(SelfReading);
    TAVREC_STATICS((int32_t) value, (int32_t) seenInside);
    TAVREC_STATIC_CONSTRUCTOR();
};

// Generic definition Box`1 and two compiled instances; a generic method over references.
struct BoxDefinition : ManagedObject
{
    TAVREC_FIELDS(BoxDefinition);
};
template <class T>
struct Box : ManagedObject
{
    TAVREC_FIELDS(Box, (T) value);
};
struct Util : ManagedObject
{
    TAVREC_FIELDS(Util);
};

// An enumerator as managed code writes one: state plus a MoveNext switch.
struct Countdown : ManagedObject
{
    TAVREC_FIELDS(Countdown, (int32_t) state, (int32_t) current, (int32_t) from);
    TAVREC_CONSTRUCTOR(int32_t from);
    TAVREC_METHOD(bool, MoveNext);
};

TAVREC_DELEGATE(Callback, int32_t, int32_t value);

struct Tracked : ManagedObject
{
    TAVREC_FIELDS(Tracked, (int32_t) id);
    TAVREC_OVERRIDE(Finalize);
};

// What the bodies recorded, for the tests.
extern std::atomic<int32_t> g_CounterConstructorRuns;
extern std::atomic<int32_t> g_SlowConstructorRuns;
extern std::atomic<int32_t> g_Finalized;
// Runs, when set, at the start of every Tracked finalizer, on the thread that finalizes.
extern std::atomic<void (*)()> g_FinalizeHook;
extern std::atomic<void*> g_LastPointReceiver;

TavrecString* ThrowFromManaged(TavrecString* message, const TavrecMethod* method);
}
