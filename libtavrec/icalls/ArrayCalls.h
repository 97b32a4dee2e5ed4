#pragma once
// The native side of System.Array and System.Buffer: element access by index vectors, dimension
// queries, clearing, cloning, block copies and byte access. The managed wrappers check ranges and
// null arguments first except where a comment says otherwise.

#include <cstdint>

struct TavrecArray;
struct TavrecObjectHeader;

namespace tavrec::icalls::ArrayCalls
{
int32_t GetRank(TavrecArray* array);
// A dimension outside [0, rank) throws IndexOutOfRangeException.
int32_t GetLength(TavrecArray* array, int32_t dimension);
int32_t GetLowerBound(TavrecArray* array, int32_t dimension);
// No range test; value-type elements come back boxed.
TavrecObjectHeader* GetValueImpl(TavrecArray* array, int32_t position);
TavrecObjectHeader* GetValue(TavrecArray* array, TavrecArray* indices);
// No range test; a value the element type cannot hold throws InvalidCastException, and null
// into a value-type element zeroes it.
void SetValueImpl(TavrecArray* array, TavrecObjectHeader* value, int32_t position);
void SetValue(TavrecArray* array, TavrecObjectHeader* value, TavrecArray* indices);
void ClearInternal(TavrecArray* array, int32_t first, int32_t count);
// A shallow copy with the same lengths and lower bounds.
TavrecArray* Clone(TavrecArray* array);
// A new array of the element type (a System.Type) with one dimension per length; null lower
// bounds are all 0. A negative length throws OverflowException.
TavrecArray* CreateInstanceImpl(TavrecObjectHeader* elementType, TavrecArray* lengths, TavrecArray* lowerBounds);
// false (nothing copied) when the arrays cannot be copied as one block; the caller then copies
// element by element.
bool FastCopy(TavrecArray* source, int32_t sourceIndex, TavrecArray* destination, int32_t destinationIndex,
              int32_t count);
}

namespace tavrec::icalls::BufferCalls
{
// A byte length beyond int32 throws OverflowException rather than wrapping.
int32_t ByteLengthInternal(TavrecArray* array);
int32_t GetByteInternal(TavrecArray* array, int32_t index);
void SetByteInternal(TavrecArray* array, int32_t index, int32_t value);
// Null arrays throw ArgumentNullException "src" / "dest"; false when a range leaves its array.
bool BlockCopyInternal(TavrecArray* source, int32_t sourceOffset, TavrecArray* destination,
                       int32_t destinationOffset, int32_t count);
}
