/*
 * Fills, copies, intersects, unites and inverts masks of written-value flags, section by section.
 * The operations with a source share one byte loop and differ just in how they combine two flags;
 * the fill sets whole blocks instead. They work in place on storage the caller owns, and with a
 * source, flags past the shared count of a section keep their former value.
 */
#include "Runtime/Animation/corvalt/animation/ValueMasks.h"

#include "Runtime/Animation/corvalt/animation/ValueSections.h"

#include <cstring>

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

// The flags as bytes (each 0 or 1), combined without branches: the loops vectorise.
template <class Combine>
void CombineMasks(ValueArrayMask& destination, const ValueArrayMask& source, Combine&& combine)
{
    ForEachMaskSection(destination, source,
                       [&](BlobArray<bool>& to, const BlobArray<bool>& from)
                       {
                           // The smaller of both counts, or 0 when either side has no storage: 8
                           // destination flags with a source of 5 change at 0 to 4 and stay as
                           // they were at 5 to 7.
                           const uint32_t n = SharedSectionCount(to, from);
                           uint8_t* bytes = reinterpret_cast<uint8_t*>(to.Begin());
                           const uint8_t* sourceBytes = reinterpret_cast<const uint8_t*>(from.Begin());
                           for (uint32_t i = 0; i < n; ++i)
                               bytes[i] = combine(bytes[i], sourceBytes[i]);
                       });
}
} // namespace

void SetMask(ValueArrayMask& mask, bool value)
{
    // A block fill per section: these run for every layer of every frame.
    ForEachMaskSection(mask, mask,
                       [value](BlobArray<bool>& flags, const BlobArray<bool>&)
                       {
                           // A section without storage may still report a count, and memset must
                           // not be given a null pointer.
                           if (flags.Begin() != nullptr && flags.Size() != 0)
                               std::memset(flags.Begin(), value ? 1 : 0, flags.Size());
                       });
}

void CopyMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](uint8_t, uint8_t from) { return from; });
}

void AndMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](uint8_t to, uint8_t from) { return uint8_t(to & from); });
}

void OrMask(ValueArrayMask& accumulated, const ValueArrayMask& clip)
{
    CombineMasks(accumulated, clip, [](uint8_t to, uint8_t from) { return uint8_t(to | from); });
}

void InvertMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    // Flipping the lowest bit keeps the byte a valid bool; a full complement would turn 1 into
    // 254.
    CombineMasks(destination, source, [](uint8_t, uint8_t from) { return uint8_t(from ^ 1u); });
}
} // namespace corvalt::animation
