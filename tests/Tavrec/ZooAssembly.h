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

struct IGreeter : TavrecObjectHeader
{
};

struct Animal : TavrecObjectHeader
{
    int32_t legs;
    TavrecString* name;
    Animal* companion;
};

struct Dog : Animal
{
    ArrayOf<int32_t>* bones;
    int32_t tricks;
};

// A struct that overrides ToString and one that carries a reference.
struct Point
{
    int32_t x;
    int32_t y;
};
struct Labelled
{
    int32_t value;
    TavrecString* label;
};
struct Holder : TavrecObjectHeader
{
    int64_t id;
    Labelled labelled; // the embedded reference must be traced
    Point point;
};

enum class Color : uint8_t
{
    Red = 1,
    Green = 2,
};

// A reference field past the descriptor's reach: scanned whole.
struct Block
{
    int64_t a, b, c, d, e, f, g, h;
};
struct Wide : TavrecObjectHeader
{
    Block first, second, third;
    int64_t p, q, r, s, t;
    TavrecObjectHeader* far; // word 31
};

// Statics behind static constructors.
struct Counter : TavrecObjectHeader
{
    struct Statics
    {
        int32_t count;
        TavrecString* label;
    };
};
struct Faulty : TavrecObjectHeader
{
    struct Statics
    {
        int32_t half;
    };
};
struct Slow : TavrecObjectHeader
{
    struct Statics
    {
        int32_t ready;
    };
};
struct SelfReading : TavrecObjectHeader
{
    struct Statics
    {
        int32_t value;
        int32_t seenInside;
    };
};

// Generic definition Box`1 and two compiled instances; a generic method over references.
struct BoxDefinition : TavrecObjectHeader
{
};
template <class T>
struct Box : TavrecObjectHeader
{
    T value;
};
struct Util : TavrecObjectHeader
{
};

// An enumerator as managed code writes one: state plus a MoveNext switch.
struct Countdown : TavrecObjectHeader
{
    int32_t state;
    int32_t current;
    int32_t from;
};

struct Callback : TavrecMulticastDelegate
{
};

struct Tracked : TavrecObjectHeader
{
    int32_t id;
};

// What the bodies recorded, for the tests.
extern std::atomic<int32_t> g_CounterConstructorRuns;
extern std::atomic<int32_t> g_SlowConstructorRuns;
extern std::atomic<int32_t> g_Finalized;
// Runs, when set, at the start of every Tracked finalizer, on the thread that finalizes.
extern std::atomic<void (*)()> g_FinalizeHook;
extern std::atomic<void*> g_LastPointReceiver;

Countdown* NewCountdown(int32_t from);
bool Countdown_MoveNext(Countdown* self, const TavrecMethod* method);
int32_t Callback_Target(TavrecObjectHeader* self, int32_t value, const TavrecMethod* method);
TavrecString* ThrowFromManaged(TavrecString* message, const TavrecMethod* method);
}
