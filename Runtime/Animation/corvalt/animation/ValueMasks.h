#pragma once
// Operations on the flags that tell which values were written: the position, quaternion, scale,
// float and int sections only (bool values are never masked).

#include "Runtime/Animation/corvalt/ValueArray.h"

namespace corvalt::animation
{
void SetMask(ValueArrayMask& mask, bool value);
// Over the destination's counts (as far as the source reaches).
void CopyMask(ValueArrayMask& destination, const ValueArrayMask& source);
// destination = destination and source.
void AndMask(ValueArrayMask& destination, const ValueArrayMask& source);
// accumulated = accumulated or clip: never clears a flag.
void OrMask(ValueArrayMask& accumulated, const ValueArrayMask& clip);
// destination = not source.
void InvertMask(ValueArrayMask& destination, const ValueArrayMask& source);
} // namespace corvalt::animation
