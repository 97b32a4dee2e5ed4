#pragma once
// A second assembly of our own for reflection, invocation and lookup: attributes, a nested
// class, reference and Nullable parameters, constructors that throw, a value type with a
// constructor, and handlers for the unhandled-exception event.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"
#include "libtavrec/vm/corlib/Reflection.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <atomic>
#include <thread>
#include <vector>

namespace atlas
{
using namespace tavrec::vm;

ManagedAssembly& AtlasAssembly();

struct MarkerAttribute : corlib::Attribute
{
    TAVREC_FIELDS(MarkerAttribute, (int32_t) order);
};
struct DerivedMarkerAttribute : MarkerAttribute
{
    TAVREC_FIELDS(DerivedMarkerAttribute);
};
struct OtherAttribute : corlib::Attribute
{
    TAVREC_FIELDS(OtherAttribute);
};

struct Outer : ManagedObject
{
    TAVREC_FIELDS(Outer);
};
// Registered as the class Inner nested in Outer.
struct OuterInner : ManagedObject
{
    TAVREC_FIELDS(OuterInner, (int32_t) depth);
};

enum class Tiny : uint8_t
{
    A = 1,
};
// Carries a DerivedMarkerAttribute and an OtherAttribute, in that order.
struct Tagged : ManagedObject
{
    TAVREC_FIELDS(Tagged, (Tiny) tiny, (Ref<TavrecString>) label);
};

struct Vector2
{
    TAVREC_STRUCT_FIELDS(Vector2, (int32_t) x, (int32_t) y);
    TAVREC_CONSTRUCTOR(int32_t x, int32_t y);
};

// Its parameterless constructor throws after setting its field.
struct Grumpy : ManagedObject
{
    TAVREC_FIELDS(Grumpy, (int32_t) reached);
    TAVREC_CONSTRUCTOR();
};

struct Calls : ManagedObject
{
    TAVREC_FIELDS(Calls, (int32_t) value);
    TAVREC_STATICS((int32_t) counter, (Ref<TavrecObjectHeader>) lastSender, (Ref<corlib::UnhandledExceptionEventArgs>) lastArguments);
    // Throws System.InvalidOperationException for a negative value, after storing it.
    TAVREC_CONSTRUCTOR(int32_t value);
    TAVREC_STATIC_METHOD(void, Empty);
    TAVREC_STATIC_METHOD(int32_t, Twice, int32_t value);
    TAVREC_STATIC_METHOD(void, SetOut, int32_t& result);
    TAVREC_STATIC_METHOD(void, SetNullable, corlib::Nullable<int32_t>& value, bool give);
    TAVREC_STATIC_METHOD(int32_t, SumPoint, zoo::Point point);
    TAVREC_STATIC_METHOD(TavrecString*, Describe, TavrecObjectHeader* item);
    TAVREC_STATIC_METHOD(int32_t*, CounterAddress);
    TAVREC_STATIC_METHOD(void, OnUnhandled, TavrecObjectHeader* sender, corlib::UnhandledExceptionEventArgs* arguments);
    TAVREC_STATIC_METHOD(void, OnUnhandledThrows, TavrecObjectHeader* sender, corlib::UnhandledExceptionEventArgs* arguments);
    TAVREC_METHOD(int32_t, Add, int32_t extra);
    // Calls Probe through its slot; Probe records the managed stack and the frame above its own.
    TAVREC_METHOD(int32_t, Outer);
    TAVREC_VIRTUAL(int32_t, Probe);
    // Resolves type names without an assembly from inside this assembly's code (g_Resolved).
    TAVREC_METHOD(void, ResolveNames);
};

extern std::atomic<int32_t> g_TaggedAttributeGenerations;
extern std::vector<const TavrecMethod*> g_ProbeTrace;
extern const TavrecMethod* g_ProbeFrames[3]; // levels 0, -1 and 1 as Probe asked for them
extern bool g_ProbeFound[3];
// What ResolveNames found for "Atlas.Outer" and "System.Int32", and the executing image it saw.
extern const TavrecType* g_Resolved[2];
extern const TavrecImage* g_ResolvedExecutingImage;
// The thread OnUnhandled last ran on.
extern std::atomic<std::thread::id> g_UnhandledHandlerThread;
}
