#pragma once
// Managed object layouts (header, string, array, delegate, exception) and the object operations
// compiled code calls on every new, box, unbox and type test.
//
// Collector rules, written once: the collector scans the stacks and registers of registered
// threads and the program's globals, so raw local pointers to managed objects need nothing more.
// It does not see memory from malloc/new (containers, engine objects, lambda captures, C++
// exception objects) nor thread_local storage: a managed reference kept there must live in a
// root (tavrec::gc::Root, libtavrec/gc/Root.h) or a scanned container (gc::ScannedVector,
// gc::ScannedMap, libtavrec/gc/ScannedContainers.h). tools/lint/managed_pointers.py, run by the
// tests, reports managed pointers kept anywhere else. A thread that touches managed objects is
// registered with the collector first (gc::ThreadRegistration).
// Objects never move, so addresses are stable and may be hashed.

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Metadata.h"

#include <cstring>

struct TavrecMonitor;

struct TavrecObjectHeader
{
    TavrecClass* klass;
    TavrecMonitor* monitor; // null until the object is first locked
};

struct TavrecString : TavrecObjectHeader
{
    int32_t length; // UTF-16 units, the terminating 0 unit not counted
    char16_t chars[1];

    // C#'s string ==: by text, null equal to null only (Ref's == reads these).
    static bool ManagedEquals(const TavrecString* a, const TavrecString* b)
    {
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr || a->length != b->length)
            return false;
        return std::memcmp(a->chars, b->chars, sizeof(char16_t) * static_cast<size_t>(a->length)) == 0;
    }
    static bool ManagedIsNull(const TavrecString* a) { return a == nullptr; }
};

struct TavrecArrayBounds
{
    int32_t length;
    int32_t lowerBound;
};

struct TavrecArray : TavrecObjectHeader
{
    TavrecArrayBounds* bounds; // null for a vector (one dimension, lower bound 0)
    int32_t maxLength;         // elements over all dimensions
    // 1 while the array is a collection's own storage that no reference outside the collection's
    // code reaches (Array::MarkPrivate), else 0. Also keeps the elements 8-byte aligned.
    int32_t privateStorage;
};

struct TavrecDelegate : TavrecObjectHeader
{
    TavrecMethodPointer methodPtr; // the entry point Invoke calls
    TavrecInvoker invokeImpl;
    TavrecObjectHeader* target; // null for static methods and open instance delegates
    const TavrecMethod* method;
    void* delegateTrampoline;
    // The class library's method_code: here the receiver the entry point takes, resolved when the
    // delegate is made (the target, or the value inside a boxed struct target), so Invoke reads
    // nothing beyond the delegate. Null for a static method and an open instance delegate.
    void* receiver;
    TavrecObjectHeader* methodInfo;
    TavrecObjectHeader* originalMethodInfo;
    TavrecObjectHeader* data;
};

struct TavrecMulticastDelegate : TavrecDelegate
{
    TavrecMulticastDelegate* prev;
    TavrecMulticastDelegate* kpmNext;
};

struct TavrecException : TavrecObjectHeader
{
    TavrecArray* traceIps; // IntPtr[] of method records, innermost first
    TavrecException* innerException;
    TavrecString* message;
    TavrecString* helpLink;
    TavrecString* className;
    TavrecString* stackTrace;
    TavrecString* remoteStackTraceString;
    int32_t remoteStackIndex;
    int32_t hresult;
    TavrecString* source;
    TavrecObjectHeader* data;

    // What an exception class of a .tav file reads as its parent, and the constructors it calls
    // with : base(...) (Runtime.tav); the runtime makes its own through Exception::Create*.
    using TavrecClassSelf = TavrecException;
    // Exception.Message's slot (registered by the core library), which a generated class overrides
    // with get_MessageBody; Exception::MessageOf calls it.
    using get_MessageSignature = TavrecString*();
    TavrecString* get_MessageBody();
    void Ctor() {}
    void Ctor(TavrecString* text) { message = text; }
    void Ctor(TavrecString* text, TavrecException* inner)
    {
        message = text;
        innerException = inner;
    }
};

// offsetof on these single-inheritance records is well defined on this compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(TavrecObjectHeader) == 16);
static_assert(offsetof(TavrecString, length) == 16 && offsetof(TavrecString, chars) == 20);
static_assert(offsetof(TavrecArray, bounds) == 16 && offsetof(TavrecArray, maxLength) == 24);
static_assert(sizeof(TavrecArray) == 32);
static_assert(offsetof(TavrecDelegate, methodPtr) == sizeof(TavrecObjectHeader));
static_assert(offsetof(TavrecMulticastDelegate, prev) == sizeof(TavrecDelegate));
static_assert(offsetof(TavrecException, traceIps) == sizeof(TavrecObjectHeader));
#pragma GCC diagnostic pop

namespace tavrec::vm
{
constexpr size_t kObjectHeaderSize = sizeof(TavrecObjectHeader);
constexpr size_t kArrayDataOffset = sizeof(TavrecArray);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kStringCharsOffset = offsetof(TavrecString, chars);
#pragma GCC diagnostic pop

namespace Object
{
// New zeroed instance of the class; initialises the class first. New is the second entry.
TavrecObjectHeader* Allocate(TavrecClass* klass);
TavrecObjectHeader* New(TavrecClass* klass);
// Sized allocations of the three kinds; each stores the class in the first word.
TavrecObjectHeader* AllocateScanned(size_t size, TavrecClass* klass);   // zeroed, scanned whole
TavrecObjectHeader* AllocateSized(size_t size, TavrecClass* klass);     // same as AllocateScanned
TavrecObjectHeader* AllocatePointerFree(size_t size, TavrecClass* klass); // monitor cleared, rest not
TavrecObjectHeader* AllocateTyped(size_t size, TavrecClass* klass);     // traced by the class's descriptor
// Allocates size bytes of the kind the class's references call for, zeroed after the header.
TavrecObjectHeader* AllocateForClass(size_t size, TavrecClass* klass);
// The same, for a caller that writes the bytes [writtenOffset, writtenOffset + writtenBytes) at
// once: pointer-free memory is cleared only around them (the collector clears the other kinds).
TavrecObjectHeader* AllocateForClassWriting(size_t size, TavrecClass* klass, size_t writtenOffset, size_t writtenBytes);
// The same for a vector (T[]): small ones come from the thread's regions when their elements hold
// nothing further (numbers, text, arrays of numbers, structs of those; gc::AllocateVectorScanned).
TavrecObjectHeader* AllocateVectorWriting(size_t size, TavrecClass* klass, size_t writtenOffset, size_t writtenBytes);
// Shallow copy; the clone starts unlocked.
TavrecObjectHeader* Clone(TavrecObjectHeader* object);
inline TavrecClass* GetClass(const TavrecObjectHeader* object) { return object->klass; }
// (address / 4) * 2654435761, truncated to 32 bits.
int32_t GetHash(const TavrecObjectHeader* object);
inline void* UnboxedData(TavrecObjectHeader* boxed) { return reinterpret_cast<char*>(boxed) + kObjectHeaderSize; }
// A box that needs nothing but its bytes: a value of numbers alone (no references, finalizer or
// Nullable wrapper) of an initialised class, as the primitives, enums and plain structs are.
inline bool BoxesPlainly(const TavrecClass* klass)
{
    return klass->isValueType && !klass->hasReferences && !klass->hasFinalizer && klass->genericClass == nullptr &&
           Class::IsInitialized(klass);
}
// Every other box (BoxValue), and a plain one whose allocation failed (it reports the failure).
TavrecObjectHeader* BoxValueOtherwise(TavrecClass* klass, const void* value);
// A reference type gives the reference stored at the address; Nullable gives null or a boxed value.
// A plain box is made in the caller: one pointer-free allocation that the header and value fill.
inline TavrecObjectHeader* BoxValue(TavrecClass* klass, const void* value)
{
    if (!BoxesPlainly(klass)) [[unlikely]]
        return BoxValueOtherwise(klass, value);
    const size_t valueSize = klass->instanceSize - kObjectHeaderSize;
    auto* boxed = static_cast<TavrecObjectHeader*>(gc::AllocatePointerFree(kObjectHeaderSize + valueSize));
    if (boxed == nullptr) [[unlikely]]
        return BoxValueOtherwise(klass, value);
    boxed->klass = klass;
    boxed->monitor = nullptr;
    // The common sizes as constant copies, which compile to one move.
    if (valueSize == sizeof(int32_t))
        std::memcpy(UnboxedData(boxed), value, sizeof(int32_t));
    else if (valueSize == sizeof(int64_t))
        std::memcpy(UnboxedData(boxed), value, sizeof(int64_t));
    else
        std::memcpy(UnboxedData(boxed), value, valueSize);
    return boxed;
}
// Fills Nullable storage from a box or null; 1 when a value was stored.
int32_t UnboxNullable(TavrecObjectHeader* boxed, TavrecClass* nullableClass, void* storage);
// The object when its class can be assigned to the class, else null.
TavrecObjectHeader* AsInstanceOf(TavrecObjectHeader* object, TavrecClass* klass);
// The method the object's class runs for method (virtual, not final: through the vtable).
const TavrecMethod* GetVirtualMethod(TavrecObjectHeader* object, const TavrecMethod* method);
// Runs the parameterless ".ctor"; a managed exception from it is dropped.
void RunDefaultConstructor(TavrecObjectHeader* object);
}
}
