#pragma once
// Managed arrays: allocation by array class or element class, any rank with or without lower
// bounds, element addresses and sizes. Byte sizes are computed in 64 bits; a size that does not
// fit in 32 bits is refused with System.OutOfMemoryException, as for strings.

#include "libtavrec/vm/Object.h"

namespace tavrec::vm::Array
{
TavrecArray* AllocateOfArrayClass(TavrecClass* arrayClass, int32_t length);
TavrecArray* AllocateOfElementClass(TavrecClass* elementClass, int32_t length);
// A vector of length elements whose first count are copied from source (an array whose elements
// have the same size, count at most both lengths) and the rest zeroed: the growth step of a list.
TavrecArray* AllocateGrownCopy(TavrecClass* arrayClass, int32_t length, const TavrecArray* source, int32_t count);
// A vector whose every element the caller writes before anything reads it: numbers are left
// uncleared, since the caller overwrites them anyway (an encoder that measured its bytes, a copy).
// A vector of references is zeroed as ever: the collector must never trace a stale word.
TavrecArray* AllocateFilledByCaller(TavrecClass* arrayClass, int32_t length);
TavrecArray* AllocateRank2(TavrecClass* arrayClass, int32_t length0, int32_t length1);
// lengths: one per dimension; lowerBounds: one per dimension or null.
TavrecArray* AllocateMultiDimensional(TavrecClass* arrayClass, const int32_t* lengths, const int32_t* lowerBounds);

// A collection's own storage (a list's items) is private while no reference to it has left the
// collection's code: the collection marks what it allocates for itself, and whatever hands such a
// reference on marks it shared first (reflection's field reads, serialisation's array access,
// native code that keeps it or gives it out, a clone of the holder). Every array starts shared.
inline void MarkPrivate(TavrecArray* array) { array->privateStorage = 1; }
inline void MarkShared(TavrecArray* array)
{
    if (array->privateStorage != 0) // read first: a shared array's header is not written again
        array->privateStorage = 0;
}
// The same for a reference of any kind: arrays are marked, other objects left alone.
inline void MarkSharedIfArray(TavrecObjectHeader* object)
{
    if (object != nullptr && object->klass->rank != 0)
        MarkShared(static_cast<TavrecArray*>(object));
}
// The private storage its holder has just replaced, which nothing refers to any more: a
// pointer-free vector is handed back to the thread for reuse by its next vector of the same class
// and size (gc::RecycleVectorPointerFree); any other array is left to the collector, as is one
// that is not private.
void ReleasePrivate(TavrecArray* array);
// Lengthens private pointer-free storage in place, its new elements zeroed, when its memory can
// grow (gc::ExtendVectorPointerFree): no reference outside its holder sees the length change, and
// the bytes a stale one could reach stay the array's. False when the holder must replace it.
bool GrowPrivateInPlace(TavrecArray* array, int32_t length);

// No bounds check: callers check the index against maxLength first.
inline void* GetElementAddress(TavrecArray* array, size_t elementSize, size_t index)
{
    return reinterpret_cast<char*>(array) + kArrayDataOffset + elementSize * index;
}
inline int32_t GetLength(const TavrecArray* array) { return array->maxLength; }
// Element size times the product of the bound lengths (or maxLength for a vector), in 64 bits.
uint64_t GetByteLength(const TavrecArray* array);

// The array class of an element class and rank: the compiled one when registered, else made once.
// bounded asks for a rank-1 array with bounds (not a vector).
TavrecClass* GetArrayClass(TavrecClass* elementClass, uint32_t rank, bool bounded);
// Fills an array class record in place (for compiled array classes and ones made at run time).
void MakeArrayClass(TavrecClass* record, TavrecClass* elementClass, uint32_t rank, bool bounded);
// "Int32[]", "Int32[,]": a new text that lives for the process.
const char* MakeArrayClassName(const TavrecClass* elementClass, uint32_t rank);
}
