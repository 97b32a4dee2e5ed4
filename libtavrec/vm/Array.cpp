/*
 * Allocates managed arrays, grows and recycles the private storage of collections, and builds the
 * class records of array types. Vectors go through AllocateVector, which initialises the class,
 * checks the length and computes the size; arrays with bounds go through AllocateMultiDimensional,
 * which places the bounds behind the elements in the same block. A null bounds pointer therefore
 * marks a vector for the other functions. Array classes are looked up through MetadataCache, and
 * MakeArrayClass fills in a record that Class initialisation later completes.
 */
#include "libtavrec/vm/Array.h"

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/ManagedClass.h"
#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/Type.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace tavrec::vm::Array
{
namespace
{
[[noreturn]] void ThrowNegativeLength()
{
    Exception::Throw(Exception::CreateOverflow("Arithmetic operation resulted in an overflow."));
}

// Sizes are computed in 64 bits, so a huge length cannot wrap into a small allocation.
size_t CheckedSize(uint64_t size)
{
    // The limit is 32 bits although size_t may be wider: a total of 4294967295 bytes passes and
    // one more is refused.
    if (size > std::numeric_limits<uint32_t>::max())
        Exception::ThrowOutOfMemory();
    return static_cast<size_t>(size);
}

TavrecArray* AllocateArrayMemory(TavrecClass* arrayClass, size_t size)
{
    return static_cast<TavrecArray*>(Object::AllocateForClass(size, arrayClass));
}

// A vector whose first writtenBytes of data the caller writes at once.
TavrecArray* AllocateVector(TavrecClass* arrayClass, int32_t length, size_t writtenBytes)
{
    // Must come before elementSize is read: for an array of enums, class initialisation is what
    // copies the element size from the enum.
    Class::EnsureInitialized(arrayClass);
    // Tested while still signed; converted to 64 bits, -1 would become a huge length and be
    // reported as lack of memory instead.
    if (length < 0)
        ThrowNegativeLength();
    size_t size = CheckedSize(uint64_t{arrayClass->elementSize} * static_cast<uint64_t>(length) + kArrayDataOffset);
    auto* array = static_cast<TavrecArray*>(Object::AllocateVectorWriting(size, arrayClass, kArrayDataOffset, writtenBytes));
    array->maxLength = length;
    return array;
}
}

TavrecArray* AllocateOfArrayClass(TavrecClass* arrayClass, int32_t length)
{
    return AllocateVector(arrayClass, length, 0);
}

TavrecArray* AllocateGrownCopy(TavrecClass* arrayClass, int32_t length, const TavrecArray* source, int32_t count)
{
    // Equal element sizes let the elements be copied as plain bytes. A negative length is refused
    // here too, as no count from 0 up can fit it.
    if (count < 0 || count > length || count > source->maxLength || source->klass->elementSize != arrayClass->elementSize) [[unlikely]]
        Exception::Throw(Exception::CreateArgument("count", "The count of copied elements exceeds an array's length."));
    const size_t copied = size_t{arrayClass->elementSize} * static_cast<size_t>(count);
    TavrecArray* array = AllocateVector(arrayClass, length, copied);
    std::memcpy(reinterpret_cast<char*>(array) + kArrayDataOffset, reinterpret_cast<const char*>(source) + kArrayDataOffset, copied);
    return array;
}

TavrecArray* AllocateFilledByCaller(TavrecClass* arrayClass, int32_t length)
{
    Class::EnsureInitialized(arrayClass);
    // A negative length counts as 0 written bytes here, so that AllocateVector is the one to throw
    // for it.
    const size_t written = length > 0 ? size_t{arrayClass->elementSize} * static_cast<size_t>(length) : 0;
    return AllocateVector(arrayClass, length, written);
}

void ReleasePrivate(TavrecArray* array)
{
    // Only vectors without references qualify. One with bounds is excluded because its block is
    // longer than the size computed below.
    if (array->privateStorage == 0 || array->klass->hasReferences || array->bounds != nullptr)
        return;
    array->privateStorage = 0;
    const size_t size = size_t{array->klass->elementSize} * static_cast<size_t>(array->maxLength) + kArrayDataOffset;
    gc::RecycleVectorPointerFree(array, size, array->klass);
}

bool GrowPrivateInPlace(TavrecArray* array, int32_t length)
{
    // An equal length is accepted, a shorter one refused: this function never shrinks an array.
    if (array->privateStorage == 0 || array->klass->hasReferences || array->bounds != nullptr || length < array->maxLength)
        return false;
    const size_t elementSize = array->klass->elementSize;
    const size_t size = elementSize * static_cast<size_t>(array->maxLength) + kArrayDataOffset;
    if (!gc::ExtendVectorPointerFree(array, size, elementSize * static_cast<size_t>(length) + kArrayDataOffset))
        return false;
    // Written only after the block has grown, so maxLength never covers memory the array does not
    // have. On failure the array is unchanged and still private.
    array->maxLength = length;
    return true;
}

TavrecArray* AllocateOfElementClass(TavrecClass* elementClass, int32_t length)
{
    return AllocateOfArrayClass(GetArrayClass(elementClass, 1, false), length);
}

TavrecArray* AllocateRank2(TavrecClass* arrayClass, int32_t length0, int32_t length1)
{
    const int32_t lengths[2] = {length0, length1};
    return AllocateMultiDimensional(arrayClass, lengths, nullptr);
}

TavrecArray* AllocateMultiDimensional(TavrecClass* arrayClass, const int32_t* lengths, const int32_t* lowerBounds)
{
    Class::EnsureInitialized(arrayClass);
    uint32_t rank = arrayClass->rank;
    for (uint32_t i = 0; i < rank; ++i)
        if (lengths[i] < 0)
            ThrowNegativeLength();
    // A rank-1 class that is not a vector class still gets a plain vector when its lower bound is
    // given as 0. With lowerBounds null it takes the path below and receives a bounds record.
    bool vector = rank == 1 && (arrayClass->byValueType.kind == kTypeSzArray || (lowerBounds != nullptr && lowerBounds[0] == 0));
    if (vector)
    {
        size_t size = CheckedSize(uint64_t{arrayClass->elementSize} * static_cast<uint64_t>(lengths[0]) + kArrayDataOffset);
        TavrecArray* array = AllocateArrayMemory(arrayClass, size);
        array->maxLength = lengths[0];
        return array;
    }
    uint64_t count = 1;
    for (uint32_t i = 0; i < rank; ++i)
    {
        // Checked after each factor, which keeps the product within 64 bits: at most 2^32 - 1
        // times a length below 2^31. A later zero does not undo an overflow, so lengths 70000,
        // 70000, 0 throw at the second step.
        count *= static_cast<uint64_t>(lengths[i]);
        if (count > std::numeric_limits<uint32_t>::max())
            Exception::ThrowOutOfMemory();
    }
    if (count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        Exception::ThrowOutOfMemory();
    // Rounded up to a multiple of 4 so that the bounds behind the elements are aligned: 38 bytes
    // become 40.
    uint64_t elementArea = (uint64_t{arrayClass->elementSize} * count + kArrayDataOffset + 3) & ~uint64_t{3};
    size_t size = CheckedSize(elementArea + sizeof(TavrecArrayBounds) * rank);
    TavrecArray* array = AllocateArrayMemory(arrayClass, size);
    array->maxLength = static_cast<int32_t>(count);
    // Found by counting back from the end of the block. The bounds belong to the array's own
    // allocation and need no freeing of their own.
    auto* bounds = reinterpret_cast<TavrecArrayBounds*>(reinterpret_cast<char*>(array) + size - sizeof(TavrecArrayBounds) * rank);
    array->bounds = bounds;
    for (uint32_t i = 0; i < rank; ++i)
    {
        bounds[i].length = lengths[i];
        bounds[i].lowerBound = lowerBounds != nullptr ? lowerBounds[i] : 0;
    }
    return array;
}

uint64_t GetByteLength(const TavrecArray* array)
{
    const TavrecClass* klass = array->klass;
    uint64_t count = static_cast<uint32_t>(array->maxLength);
    if (array->bounds != nullptr)
    {
        // The product is taken in 64 bits from the bounds, so a zero length in one dimension gives
        // 0 bytes.
        count = 1;
        for (uint32_t i = 0; i < klass->rank; ++i)
            count *= static_cast<uint32_t>(array->bounds[i].length);
    }
    return uint64_t{klass->elementSize} * count;
}

const char* MakeArrayClassName(const TavrecClass* elementClass, uint32_t rank)
{
    std::string name = elementClass->name != nullptr ? elementClass->name : "";
    name += '[';
    // One comma fewer than the rank: 1 gives "[]" and 3 gives "[,,]". The rank must be at least 1,
    // since 0 would wrap to a huge count.
    name.append(rank - 1u, ',');
    name += ']';
    char* stored = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(stored, name.c_str(), name.size() + 1);
    return stored;
}

void MakeArrayClass(TavrecClass* record, TavrecClass* elementClass, uint32_t rank, bool bounded)
{
    // Both classes are completed first, because their names, vtable, flags and sizes are copied
    // into the record below and later changes would not reach it.
    CompleteClass(g_CoreClasses.arrayClass);
    CompleteClass(elementClass);
    const TavrecClass* arrayBase = g_CoreClasses.arrayClass;
    *record = TavrecClass{};
    record->image = elementClass->image;
    record->name = MakeArrayClassName(elementClass, rank);
    record->nameSpace = elementClass->nameSpace;
    record->parent = g_CoreClasses.arrayClass;
    record->elementClass = elementClass;
    // Provisional: SetupArrayClass replaces it when the class is initialised, for example with
    // Int32 for an array of UInt32.
    record->castClass = elementClass;
    if (arrayBase != nullptr)
    {
        // The vtable is shared with the base array class, not copied.
        record->vtable = arrayBase->vtable;
        record->vtableCount = arrayBase->vtableCount;
        record->flags = arrayBase->flags | kTypeAttrSealed;
    }
    // The kind decides what data points to: the element's type itself for a vector, a
    // TavrecArrayType with the rank for anything else. Readers must test the kind first.
    if (rank == 1 && !bounded)
    {
        record->byValueType.data = &elementClass->byValueType;
        record->byValueType.kind = kTypeSzArray;
    }
    else
    {
        auto* arrayType = static_cast<TavrecArrayType*>(std::calloc(1, sizeof(TavrecArrayType)));
        arrayType->elementType = &elementClass->byValueType;
        arrayType->rank = static_cast<uint8_t>(rank);
        record->byValueType.data = arrayType;
        record->byValueType.kind = kTypeArray;
    }
    record->thisType = record->byValueType;
    record->thisType.byReference = 1;
    record->instanceSize = sizeof(TavrecArray);
    // Value elements are stored without an object header, references as one pointer each.
    record->elementSize = elementClass->isValueType ? Class::GetValueDataSize(elementClass) : sizeof(void*);
    record->nativeSize = -1;
    record->threadStaticIndex = -1;
    record->rank = static_cast<uint8_t>(rank);
}

TavrecClass* GetArrayClass(TavrecClass* elementClass, uint32_t rank, bool bounded)
{
    return MetadataCache::FindOrMakeArrayClass(elementClass, rank, bounded);
}
}
