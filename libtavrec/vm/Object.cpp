// Allocation, boxing, cloning and type tests of managed objects.

#include "libtavrec/vm/Object.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/Type.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavrec::vm::Object
{
namespace
{
thread_local bool t_ReportingOutOfMemory = false;

void* CheckAllocation(void* memory)
{
    if (memory != nullptr)
        return memory;
    if (t_ReportingOutOfMemory)
    {
        std::fputs("out of memory while creating System.OutOfMemoryException\n", stderr);
        std::abort();
    }
    t_ReportingOutOfMemory = true;
    TavrecException* exception = nullptr;
    try
    {
        exception = Exception::CreateOutOfMemory();
    }
    catch (...)
    {
        t_ReportingOutOfMemory = false;
        throw;
    }
    t_ReportingOutOfMemory = false;
    Exception::Throw(exception);
}

TavrecObjectHeader* StoreClass(void* memory, TavrecClass* klass)
{
    auto* object = static_cast<TavrecObjectHeader*>(CheckAllocation(memory));
    object->klass = klass;
    return object;
}
}

TavrecObjectHeader* AllocateScanned(size_t size, TavrecClass* klass)
{
    return StoreClass(gc::AllocateScanned(size), klass);
}

TavrecObjectHeader* AllocateSized(size_t size, TavrecClass* klass)
{
    return AllocateScanned(size, klass);
}

TavrecObjectHeader* AllocatePointerFree(size_t size, TavrecClass* klass)
{
    TavrecObjectHeader* object = StoreClass(gc::AllocatePointerFree(size), klass);
    object->monitor = nullptr;
    return object;
}

TavrecObjectHeader* AllocateTyped(size_t size, TavrecClass* klass)
{
    // The collector stores the class itself in the first word and reads its descriptor from there.
    return static_cast<TavrecObjectHeader*>(CheckAllocation(gc::AllocateTyped(size, klass)));
}

namespace
{
enum class Placement
{
    Object,
    Vector, // from the thread's regions when small (gc::AllocateVectorScanned)
};

TavrecObjectHeader* AllocateWriting(size_t size, TavrecClass* klass, size_t writtenOffset, size_t writtenBytes, Placement placement)
{
    // The kind follows the class's references alone: memory of a class with references is never
    // pointer-free, so the collector traces every reference its instances are given.
    if (!klass->hasReferences)
    {
        // Pointer-free memory is not cleared by the collector (a region's vector or object comes
        // zeroed unless the caller writes all of it). A small object no finalizer watches is carved
        // from the thread's region as a vector is (its shape null: it lives while the region does,
        // and a weak link to it follows the region), where the collector's own allocation would
        // refill a free list from a fresh block every few dozen objects. An object a finalizer
        // watches, or an array of more than one dimension, is the collector's own.
        const size_t writtenEnd = writtenOffset + writtenBytes;
        const bool filled = writtenOffset < size && writtenEnd >= size; // the caller writes the rest
        const bool fromRegion = placement == Placement::Vector || (klass->rank == 0 && !klass->hasFinalizer);
        bool zeroed = false;
        void* memory = fromRegion ? gc::AllocateVectorPointerFree(size, placement == Placement::Vector ? klass : nullptr, filled, zeroed)
                                  : gc::AllocatePointerFree(size);
        TavrecObjectHeader* object = StoreClass(memory, klass);
        if (zeroed)
            return object;
        object->monitor = nullptr;
        char* bytes = reinterpret_cast<char*>(object);
        if (writtenOffset > kObjectHeaderSize)
            std::memset(bytes + kObjectHeaderSize, 0, writtenOffset - kObjectHeaderSize);
        if (size > writtenEnd)
            std::memset(bytes + writtenEnd, 0, size - writtenEnd);
        return object;
    }
    // A region is traced whole and kept while anything in it is reachable: a dead vector or object
    // in it that may hold objects with references of their own (an object[], a List of a class, an
    // object linked to another) would keep the regions they lie in, and a chain of them every
    // region before it. Only those whose references can be to objects holding nothing further are
    // carved (vectors of text or of arrays of numbers, objects holding only text), so what a dead
    // one keeps holds nothing and retention stops there; the rest are the collector's own, freed
    // one by one. A carved object lives while its region does (a weak link to it follows the
    // region), so one a finalizer watches, or one too large for a region or made without regions
    // (collector stress), keeps its descriptor.
    if (klass->referencesOnlyToPointerFree &&
        (placement == Placement::Vector ||
         (klass->rank == 0 && !klass->hasFinalizer && size <= gc::kRegionVectorMaxBytes && gc::UsesThreadRegions())))
        return StoreClass(gc::AllocateVectorScanned(size), klass); // scanned whole
    if (klass->collectorDescriptor != 0)
        return AllocateTyped(size, klass);
    return AllocateScanned(size, klass);
}
}

TavrecObjectHeader* AllocateForClassWriting(size_t size, TavrecClass* klass, size_t writtenOffset, size_t writtenBytes)
{
    return AllocateWriting(size, klass, writtenOffset, writtenBytes, Placement::Object);
}

TavrecObjectHeader* AllocateVectorWriting(size_t size, TavrecClass* klass, size_t writtenOffset, size_t writtenBytes)
{
    return AllocateWriting(size, klass, writtenOffset, writtenBytes, Placement::Vector);
}

TavrecObjectHeader* AllocateForClass(size_t size, TavrecClass* klass)
{
    return AllocateForClassWriting(size, klass, size, 0);
}

TavrecObjectHeader* Allocate(TavrecClass* klass)
{
    Class::EnsureInitialized(klass);
    // An instance would carry slots without bodies; the class library refuses as here.
    if (klass->flags & (kTypeAttrAbstract | kTypeAttrInterface)) [[unlikely]]
        Exception::Throw(Exception::CreateMissingMethod((klass->flags & kTypeAttrInterface) ? "Cannot create an instance of an interface."
                                                                                             : "Cannot create an abstract class."));
    TavrecObjectHeader* object = AllocateForClass(klass->instanceSize, klass);
    if (klass->hasFinalizer)
        gc::RegisterFinalizer(object);
    return object;
}

TavrecObjectHeader* New(TavrecClass* klass)
{
    return Allocate(klass);
}

namespace
{
// A clone holds its original's references: storage private to the original is shared by the two.
void MarkFieldArraysShared(TavrecObjectHeader* object)
{
    for (const TavrecClass* klass = object->klass; klass != nullptr; klass = klass->parent)
        for (uint16_t i = 0; i < klass->fieldCount; ++i)
        {
            const TavrecField* field = klass->fields[i];
            if ((field->type->attributes & kFieldAttrStatic) == 0 && Type::IsReference(field->type))
                Array::MarkSharedIfArray(*reinterpret_cast<TavrecObjectHeader**>(reinterpret_cast<char*>(object) + field->offset));
        }
}
}

TavrecObjectHeader* Clone(TavrecObjectHeader* object)
{
    TavrecClass* klass = object->klass;
    TavrecObjectHeader* clone = AllocateScanned(klass->instanceSize, klass);
    std::memcpy(UnboxedData(clone), UnboxedData(object), klass->instanceSize - kObjectHeaderSize);
    if (klass->hasReferences)
        MarkFieldArraysShared(object);
    if (klass->hasFinalizer)
        gc::RegisterFinalizer(clone);
    return clone;
}

int32_t GetHash(const TavrecObjectHeader* object)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(object);
    return static_cast<int32_t>(static_cast<uint32_t>((address / 4) * 2654435761u));
}

TavrecObjectHeader* BoxValueOtherwise(TavrecClass* klass, const void* value)
{
    if (!klass->isValueType)
        return *static_cast<TavrecObjectHeader* const*>(value);
    if (Class::IsNullable(klass))
    {
        TavrecClass* argument = Class::GetNullableArgument(klass);
        Class::EnsureInitialized(argument);
        if (static_cast<const uint8_t*>(value)[Class::GetValueDataSize(argument)] == 0)
            return nullptr;
        klass = argument;
    }
    Class::EnsureInitialized(klass);
    // The value fills the whole body of the box, so a pointer-free box needs no clearing first.
    const size_t valueSize = Class::GetValueDataSize(klass);
    TavrecObjectHeader* boxed = AllocateForClassWriting(klass->instanceSize, klass, kObjectHeaderSize, valueSize);
    std::memcpy(UnboxedData(boxed), value, valueSize);
    if (klass->hasFinalizer)
        gc::RegisterFinalizer(boxed);
    return boxed;
}

int32_t UnboxNullable(TavrecObjectHeader* boxed, TavrecClass* nullableClass, void* storage)
{
    TavrecClass* argument = Class::GetNullableArgument(nullableClass);
    uint32_t size = Class::GetValueDataSize(argument);
    uint8_t* bytes = static_cast<uint8_t*>(storage);
    if (boxed == nullptr)
    {
        bytes[size] = 0;
        return 0;
    }
    std::memcpy(bytes, UnboxedData(boxed), size);
    bytes[size] = 1;
    return 1;
}

TavrecObjectHeader* AsInstanceOf(TavrecObjectHeader* object, TavrecClass* klass)
{
    if (object == nullptr)
        return nullptr;
    return Class::CanAssignFrom(klass, object->klass) ? object : nullptr;
}

const TavrecMethod* GetVirtualMethod(TavrecObjectHeader* object, const TavrecMethod* method)
{
    if ((method->flags & kMethodAttrVirtualMask) != kMethodAttrVirtual)
        return method;
    if (method->declaringClass->isInterface)
        return Runtime::InterfaceMethodOf(object->klass, method);
    return object->klass->vtable[method->slot];
}

void RunDefaultConstructor(TavrecObjectHeader* object)
{
    Runtime::ObjectInit(object);
}
}
