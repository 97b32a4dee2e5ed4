/*
 * Implements the native calls behind System.Array and System.Buffer for two array shapes: a
 * vector, whose bounds pointer is null and whose length is maxLength, and an array that keeps a
 * length and a lower bound per dimension. Access by index vector first turns the indices into one
 * flat position, then uses the same element code as the position-based calls. Cloning, clearing
 * and block copies treat the elements as one run of bytes. The table at the end ties managed
 * signatures to these functions.
 */
#include "libtavrec/icalls/ArrayCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/corlib/Reflection.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;

// The rank is the only limit, so an array of rank 1 accepts dimension 0 alone; GetLength and
// GetLowerBound rely on this before they index the bounds.
void CheckDimension(TavrecArray* array, int32_t dimension)
{
    if (dimension < 0 || uint32_t(dimension) >= array->klass->rank)
        Exception::Throw(Exception::CreateIndexOutOfRange());
}

size_t ElementSize(const TavrecArray* array)
{
    return array->klass->elementSize;
}

char* Data(TavrecArray* array)
{
    // Element 0 lies at the start whatever the element size, so a size of 1 serves for every
    // array.
    return static_cast<char*>(Array::GetElementAddress(array, 1, 0));
}

// The flat position of an index vector, every index tested first.
int32_t ResolveIndices(TavrecArray* array, TavrecArray* indices, const char* parameterName)
{
    if (indices == nullptr)
        Exception::Throw(Exception::CreateArgumentNull(parameterName));
    // The index array must itself be a vector with one entry per dimension, since the reads below
    // rely on that length.
    if (indices->bounds != nullptr || uint32_t(indices->maxLength) != array->klass->rank)
        Exception::Throw(Exception::CreateArgument(nullptr, nullptr));
    const auto* index = static_cast<const int32_t*>(Array::GetElementAddress(indices, sizeof(int32_t), 0));
    if (array->bounds == nullptr)
    {
        if (index[0] < 0 || index[0] >= array->maxLength)
            Exception::Throw(Exception::CreateIndexOutOfRange());
        return index[0];
    }
    const uint32_t rank = array->klass->rank;
    for (uint32_t d = 0; d < rank; ++d)
    {
        const TavrecArrayBounds& bounds = array->bounds[d];
        // The limits are computed in 64 bits: a lower bound of 2147483647 with a length of 1 has
        // an upper limit that int32 cannot hold.
        if (int64_t(index[d]) < bounds.lowerBound || int64_t(index[d]) >= int64_t(bounds.lowerBound) + bounds.length)
            Exception::Throw(Exception::CreateIndexOutOfRange());
    }
    int64_t position = 0;
    // Row-major order, the last dimension varying fastest. With lengths 3 and 4 and lower bounds
    // of 1, indices (2, 3) give 0 * 4 + 1 = 1, then 1 * 4 + 2 = 6.
    for (uint32_t d = 0; d < rank; ++d)
        position = position * array->bounds[d].length + (int64_t(index[d]) - array->bounds[d].lowerBound);
    return static_cast<int32_t>(position);
}

// a + b <= limit without wrap-around, for non-negative a and b.
bool RangeFits(int64_t a, int64_t b, uint64_t limit)
{
    // The sign tests come first because a negative value cast to unsigned would turn huge. A start
    // of 8 and a count of 2 fit a limit of 10; a count of 3 does not.
    return a >= 0 && b >= 0 && uint64_t(a) + uint64_t(b) <= limit;
}
}

int32_t ArrayCalls::GetRank(TavrecArray* array)
{
    return array->klass->rank;
}

int32_t ArrayCalls::GetLength(TavrecArray* array, int32_t dimension)
{
    CheckDimension(array, dimension);
    // Without bounds the array has one dimension, so its whole length is the answer.
    return array->bounds != nullptr ? array->bounds[dimension].length : array->maxLength;
}

int32_t ArrayCalls::GetLowerBound(TavrecArray* array, int32_t dimension)
{
    CheckDimension(array, dimension);
    return array->bounds != nullptr ? array->bounds[dimension].lowerBound : 0;
}

TavrecObjectHeader* ArrayCalls::GetValueImpl(TavrecArray* array, int32_t position)
{
    TavrecClass* elementClass = array->klass->elementClass;
    return Object::BoxValue(elementClass, Array::GetElementAddress(array, ElementSize(array), size_t(position)));
}

TavrecObjectHeader* ArrayCalls::GetValue(TavrecArray* array, TavrecArray* indices)
{
    return GetValueImpl(array, ResolveIndices(array, indices, "indices"));
}

void ArrayCalls::SetValueImpl(TavrecArray* array, TavrecObjectHeader* value, int32_t position)
{
    TavrecClass* elementClass = array->klass->elementClass;
    const size_t elementSize = ElementSize(array);
    void* element = Array::GetElementAddress(array, elementSize, size_t(position));
    // The type test comes before any write, so a refused value leaves the element as it was. Null
    // skips it, having no class to ask.
    if (value != nullptr && !Class::CanAssignFrom(elementClass, value->klass))
        Exception::Throw(Exception::CreateInvalidCast(Exception::FormatInvalidCastMessage(value->klass, elementClass).c_str()));
    if (Class::IsValueType(elementClass))
    {
        if (value == nullptr)
            std::memset(element, 0, elementSize);
        else
            std::memcpy(element, Object::UnboxedData(value), elementSize);
        return;
    }
    *static_cast<TavrecObjectHeader**>(element) = value;
}

void ArrayCalls::SetValue(TavrecArray* array, TavrecObjectHeader* value, TavrecArray* indices)
{
    // The indices are resolved before the value's type is tested, so when both are wrong the index
    // error is the one thrown.
    SetValueImpl(array, value, ResolveIndices(array, indices, "idxs"));
}

void ArrayCalls::ClearInternal(TavrecArray* array, int32_t first, int32_t count)
{
    const size_t elementSize = ElementSize(array);
    // The arguments are widened to size_t as they are, and a negative count would become a huge
    // length, so callers must pass a range inside the array.
    std::memset(Array::GetElementAddress(array, elementSize, size_t(first)), 0, size_t(count) * elementSize);
}

TavrecArray* ArrayCalls::Clone(TavrecArray* array)
{
    TavrecClass* arrayClass = array->klass;
    TavrecArray* clone;
    if (array->bounds == nullptr)
    {
        clone = Array::AllocateOfArrayClass(arrayClass, array->maxLength);
    }
    else
    {
        std::vector<int32_t> lengths(arrayClass->rank), lowerBounds(arrayClass->rank);
        for (uint32_t d = 0; d < arrayClass->rank; ++d)
        {
            lengths[d] = array->bounds[d].length;
            lowerBounds[d] = array->bounds[d].lowerBound;
        }
        clone = Array::AllocateMultiDimensional(arrayClass, lengths.data(), lowerBounds.data());
    }
    // Reference elements are copied as references, so both arrays then share the same objects. The
    // clone is new memory, so the two cannot overlap.
    std::memcpy(Data(clone), Data(array), size_t(Array::GetByteLength(array)));
    return clone;
}

bool ArrayCalls::FastCopy(TavrecArray* source, int32_t sourceIndex, TavrecArray* destination,
                          int32_t destinationIndex, int32_t count)
{
    if (source->klass->rank != destination->klass->rank || source->bounds != nullptr || destination->bounds != nullptr)
        return false;
    // Equal size is not enough: on a 64-bit platform a reference and an int64 both take 8 bytes,
    // yet moving between them needs boxing or unboxing.
    if (Class::IsValueType(source->klass->elementClass) != Class::IsValueType(destination->klass->elementClass))
        return false;
    if (!RangeFits(sourceIndex, count, uint32_t(source->maxLength)) ||
        !RangeFits(destinationIndex, count, uint32_t(destination->maxLength)))
        return false;
    // Elements of different sizes cannot move as one block.
    if (ElementSize(source) != ElementSize(destination))
        return false;
    const size_t elementSize = ElementSize(destination);
    // Source and destination may be the same array with overlapping ranges, which memmove allows
    // and memcpy does not.
    std::memmove(Array::GetElementAddress(destination, elementSize, size_t(destinationIndex)),
                 Array::GetElementAddress(source, elementSize, size_t(sourceIndex)), size_t(count) * elementSize);
    return true;
}

int32_t BufferCalls::ByteLengthInternal(TavrecArray* array)
{
    const uint64_t length = Array::GetByteLength(array);
    // For example, 600,000,000 int32 elements take 2,400,000,000 bytes, above the int32 maximum of
    // 2,147,483,647.
    if (length > uint64_t(std::numeric_limits<int32_t>::max()))
        Exception::Throw(Exception::CreateOverflow("Arithmetic operation resulted in an overflow."));
    return static_cast<int32_t>(length);
}

int32_t BufferCalls::GetByteInternal(TavrecArray* array, int32_t index)
{
    // The unsigned cast keeps a byte of 0xFF at 255; a plain char may be signed and would give -1.
    return static_cast<uint8_t>(Data(array)[index]);
}

void BufferCalls::SetByteInternal(TavrecArray* array, int32_t index, int32_t value)
{
    // Only the low eight bits are kept: 300 stores 44.
    Data(array)[index] = static_cast<char>(value);
}

bool BufferCalls::BlockCopyInternal(TavrecArray* source, int32_t sourceOffset, TavrecArray* destination,
                                    int32_t destinationOffset, int32_t count)
{
    if (source == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("src"));
    if (destination == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("dest"));
    // Offsets and count are in bytes, not elements: an int32 array of 4 elements has 16 bytes, so
    // offset 12 with count 4 fits and offset 13 does not.
    if (!RangeFits(sourceOffset, count, Array::GetByteLength(source)) ||
        !RangeFits(destinationOffset, count, Array::GetByteLength(destination)))
        return false;
    std::memmove(Data(destination) + destinationOffset, Data(source) + sourceOffset, size_t(count));
    return true;
}

// This file's class-library calls.
TavrecArray* ArrayCalls::CreateInstanceImpl(TavrecObjectHeader* elementType, TavrecArray* lengths, TavrecArray* lowerBounds)
{
    TavrecClass* element = Reflection::ClassFromSystemType(reinterpret_cast<corlib::SystemType*>(elementType));
    // When both are missing, the element type is the one named.
    if (element == nullptr || lengths == nullptr)
        Exception::Throw(Exception::CreateArgumentNull(element == nullptr ? "elementType" : "lengths"));
    const int32_t rank = Array::GetLength(lengths);
    if (rank < 1 || (lowerBounds != nullptr && Array::GetLength(lowerBounds) != rank))
        Exception::Throw(Exception::CreateArgument(nullptr, "The lengths and lower bounds must be of the array's rank."));
    const auto* lengthValues = static_cast<const int32_t*>(Array::GetElementAddress(lengths, sizeof(int32_t), 0));
    const auto* boundValues = lowerBounds != nullptr ? static_cast<const int32_t*>(Array::GetElementAddress(lowerBounds, sizeof(int32_t), 0)) : nullptr;
    // A single dimension from 0 is a vector; any other shape keeps its bounds.
    const bool fromZero = boundValues == nullptr || std::all_of(boundValues, boundValues + rank, [](int32_t bound) { return bound == 0; });
    // Lengths {5} without lower bounds give a vector, {5} with a lower bound of 1 gives a
    // one-dimensional array that keeps its bounds, and {2, 3} keeps them whatever they are.
    TavrecClass* arrayClass = Array::GetArrayClass(element, uint32_t(rank), rank > 1 || !fromZero);
    return Array::AllocateMultiDimensional(arrayClass, lengthValues, boundValues);
}

// An instance method's signature leaves out the object itself, which the native function takes as
// its first parameter: GetLength(System.Int32) is bound to a function of an array and a dimension.
// The text and the parameter list must change together.
static const ImplementedCalls s_ArrayCalls{
    {"System.Array::CreateInstanceImpl(System.Type,System.Int32[],System.Int32[])", Call(&ArrayCalls::CreateInstanceImpl)},
    {"System.Array::ClearInternal(System.Array,System.Int32,System.Int32)", Call(&ArrayCalls::ClearInternal)},
    {"System.Array::Clone()", Call(&ArrayCalls::Clone)},
    {"System.Array::FastCopy(System.Array,System.Int32,System.Array,System.Int32,System.Int32)", Call(&ArrayCalls::FastCopy)},
    {"System.Array::GetLength(System.Int32)", Call(&ArrayCalls::GetLength)},
    {"System.Array::GetLowerBound(System.Int32)", Call(&ArrayCalls::GetLowerBound)},
    {"System.Array::GetRank()", Call(&ArrayCalls::GetRank)},
    {"System.Array::GetValue(System.Int32[])", Call(&ArrayCalls::GetValue)},
    {"System.Array::GetValueImpl(System.Int32)", Call(&ArrayCalls::GetValueImpl)},
    {"System.Array::SetValue(System.Object,System.Int32[])", Call(&ArrayCalls::SetValue)},
    {"System.Array::SetValueImpl(System.Object,System.Int32)", Call(&ArrayCalls::SetValueImpl)},
    {"System.Buffer::BlockCopyInternal(System.Array,System.Int32,System.Array,System.Int32,System.Int32)", Call(&BufferCalls::BlockCopyInternal)},
    {"System.Buffer::ByteLengthInternal(System.Array)", Call(&BufferCalls::ByteLengthInternal)},
    {"System.Buffer::GetByteInternal(System.Array,System.Int32)", Call(&BufferCalls::GetByteInternal)},
    {"System.Buffer::SetByteInternal(System.Array,System.Int32,System.Int32)", Call(&BufferCalls::SetByteInternal)},
};
}
