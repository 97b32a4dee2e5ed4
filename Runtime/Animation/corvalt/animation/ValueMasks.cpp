#include "Runtime/Animation/corvalt/animation/ValueMasks.h"

#include "Runtime/Animation/corvalt/animation/ValueSections.h"

namespace corvalt::animation
{
namespace
{
// Calls function(destination section, source section) for each masked section.
template <class Function>
void ForEachMaskSection(ValueArrayMask& destination, const ValueArrayMask& source, Function&& function)
{
    function(destination.m_IntValues, source.m_IntValues);
    function(destination.m_FloatValues, source.m_FloatValues);
    function(destination.m_PositionValues, source.m_PositionValues);
    function(destination.m_QuaternionValues, source.m_QuaternionValues);
    function(destination.m_ScaleValues, source.m_ScaleValues);
}

template <class Combine>
void CombineMasks(ValueArrayMask& destination, const ValueArrayMask& source, Combine&& combine)
{
    ForEachMaskSection(destination, source,
                       [&](BlobArray<bool>& to, const BlobArray<bool>& from)
                       {
                           const uint32_t n = SharedSectionCount(to, from);
                           // Bitwise on the flags, without branches: the loops vectorise.
                           for (uint32_t i = 0; i < n; ++i)
                               to[i] = combine(to[i], from[i]);
                       });
}
} // namespace

void SetMask(ValueArrayMask& mask, bool value)
{
    CombineMasks(mask, mask, [value](bool, bool) { return value; });
}

void CopyMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool, bool from) { return from; });
}

void AndMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](bool to, bool from) { return to & from; });
}

void OrMask(ValueArrayMask& accumulated, const ValueArrayMask& clip)
{
    CombineMasks(accumulated, clip, [](bool to, bool from) { return to | from; });
}

void InvertMask(ValueArrayMask& mask)
{
    CombineMasks(mask, mask, [](bool to, bool) { return !to; });
}
} // namespace corvalt::animation
