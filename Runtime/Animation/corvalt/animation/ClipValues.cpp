/*
 * Scatters one sampled clip's flat float array into the typed sections of a ValueArray and applies
 * the per-value steps on top. WriteClipValues fills each section from the clip or the defaults and
 * sets the flags that the other steps take as their clip mask. WriteClipStartStopValues fills the
 * start and stop arrays for the flagged values, and MakeValuesAdditive and ApplyValueLoopBlend use
 * such arrays as their reference. A step loops to the count that SharedSectionCount gives for the
 * stores it touches, so the arrays may differ in length.
 */
#include "Runtime/Animation/corvalt/animation/ClipValues.h"

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/ValueSections.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvalt::animation
{
namespace
{
// The map entry of value i when all its components lie inside the sampled curves, else -1.
int32_t ClipValueCurve(const int16_t* curves, uint32_t i, uint32_t components, uint32_t curveCount)
{
    if (curves == nullptr)
        return -1;
    const int32_t curve = curves[i];
    // The sign test has to come first: -1 cast to uint32_t and increased by 3 wraps to 2, which
    // would pass the bound. With 10 curves, a quaternion starting at curve 7 needs 7 + 4 = 11 and
    // gives -1, while one starting at 6 fits exactly.
    return curve >= 0 && uint32_t(curve) + components <= curveCount ? curve : -1;
}

// The stride counts bytes, not entries. With a stride of 8, a value of 2.7 selects row 2 at byte
// 16, the fifth integer, so the table needs at least 20 bytes.
int32_t ClipIntegerTableEntry(const ClipBindingMap& map, uint32_t stride, float value)
{
    // Truncated toward zero; negative and NaN values select entry 0.
    const float index = value > 0 ? std::trunc(value) : 0.0f;
    if (stride < sizeof(int32_t) || map.m_IntegerTable == nullptr)
        return 0;
    const uint64_t tableBytes = uint64_t(map.m_IntegerTableCount) * sizeof(int32_t);
    // A coarse bound taken on the float, as casting a huge or infinite value to uint64_t would be
    // undefined. The exact check on the byte offset follows.
    if (!(index < float(tableBytes)))
        return 0;
    const uint64_t offset = uint64_t(index) * stride;
    if (offset + sizeof(int32_t) > tableBytes)
        return 0;
    int32_t entry;
    // Copied bytewise because a stride that is no multiple of 4 puts the entry at an unaligned
    // address.
    std::memcpy(&entry, reinterpret_cast<const uint8_t*>(map.m_IntegerTable) + offset, sizeof entry);
    return entry;
}

// Each value of one section: the clip's, made from its first curve, where the map has one, else
// the default; its flag tells which.
template <class T, class Make>
void WriteClipSection(const BlobArray<T>& defaults, BlobArray<T>& out, BlobArray<bool>& flags,
                      const int16_t* curves, uint32_t components, uint32_t curveCount, Make&& make)
{
    const uint32_t n = SharedSectionCount(out, defaults, flags);
    for (uint32_t i = 0; i < n; ++i)
    {
        // components must match the number of floats make reads from m on, as this check is what
        // bounds those reads.
        const int32_t m = ClipValueCurve(curves, i, components, curveCount);
        out[i] = m < 0 ? defaults[i] : make(uint32_t(m));
        flags[i] = m >= 0;
    }
}

// Calls function for each flagged value that every store of the step holds.
template <class Function, class... Sections>
void ForEachFlagged(const BlobArray<bool>& flags, Function&& function, const Sections&... sections)
{
    const uint32_t n = SharedSectionCount(flags, sections...);
    for (uint32_t i = 0; i < n; ++i)
        if (flags[i])
            function(i);
}

float ClipDeltaStart(const BlobArray<ValueDelta>& deltas, uint32_t curve)
{
    // Deltas shorter than the clip's curves read 0 at both ends, so start minus stop is 0 and the
    // loop blend adds nothing.
    return curve < deltas.Size() ? deltas[curve].m_Start : 0.0f;
}
float ClipDeltaStop(const BlobArray<ValueDelta>& deltas, uint32_t curve)
{
    return curve < deltas.Size() ? deltas[curve].m_Stop : 0.0f;
}
} // namespace

float4 NormalizeRotation(const float4& q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The negated comparison also catches a NaN length. The limit applies to the squared length,
    // so a quaternion shorter than about 1e-15 counts as having no direction.
    if (!(lengthSquared > 1e-30f) || !std::isfinite(lengthSquared))
        return {0, 0, 0, 1};
    return math::normalize(q);
}

float4 WeightQuaternion(const float4& q, float w)
{
    // This scales the tangent of the half angle, not the angle itself. A 90 degree turn about x,
    // (0.707, 0, 0, 0.707), at w = 0.5 becomes (0.447, 0, 0, 0.894), about 53 degrees rather than
    // 45.
    return NormalizeRotation({q.x * w, q.y * w, q.z * w, q.w});
}

void WriteClipValues(const ValueArray& defaults, const float* v, const ClipBindingMap& map,
                     uint32_t intTableStride, ValueArray& out, ValueArrayMask& mask)
{
    // The map's count is the bound for reading v, so v must hold at least this many floats.
    const uint32_t curves = map.m_CurveCount;
    WriteClipSection(defaults.m_PositionValues, out.m_PositionValues, mask.m_PositionValues,
                     map.m_PositionCurves, 3, curves,
                     [v](uint32_t m) {
                         return float4{v[m], v[m + 1], v[m + 2], 0};
                     });
    WriteClipSection(defaults.m_QuaternionValues, out.m_QuaternionValues, mask.m_QuaternionValues,
                     map.m_QuaternionCurves, 4, curves,
                     [v](uint32_t m) {
                         return float4{v[m], v[m + 1], v[m + 2], v[m + 3]};
                     });
    WriteClipSection(defaults.m_ScaleValues, out.m_ScaleValues, mask.m_ScaleValues, map.m_ScaleCurves, 3,
                     curves,
                     [v](uint32_t m) {
                         return float4{v[m], v[m + 1], v[m + 2], 1};
                     });
    WriteClipSection(defaults.m_FloatValues, out.m_FloatValues, mask.m_FloatValues, map.m_FloatCurves, 1,
                     curves, [v](uint32_t m) { return v[m]; });
    // A bound integer whose table entry cannot be read becomes 0 with its flag set; it does not
    // fall back to the default.
    WriteClipSection(defaults.m_IntValues, out.m_IntValues, mask.m_IntValues, map.m_IntCurves, 1, curves,
                     [&](uint32_t m) { return ClipIntegerTableEntry(map, intTableStride, v[m]); });
}

void WriteClipStartStopValues(const ClipMuscleConstant& clip, const ClipBindingMap& map,
                              const ValueArrayMask& clipMask, ValueArray& outStart, ValueArray& outStop)
{
    const BlobArray<ValueDelta>& d = clip.m_ValueArrayDelta;
    const uint32_t curves = map.m_CurveCount;
    auto vector = [&](const int16_t* entries, uint32_t i, uint32_t components, float4& start, float4& stop)
    {
        // The mask is a separate argument, so the map is checked again. A flagged value without a
        // usable entry keeps its start and stop.
        const int32_t m = ClipValueCurve(entries, i, components, curves);
        if (m < 0)
            return;
        // Zero-filled, so positions and scales get w = 0 at both ends and their stop-to-start
        // difference has no w part.
        float starts[4] = {}, stops[4] = {};
        for (uint32_t c = 0; c < components; ++c)
        {
            starts[c] = ClipDeltaStart(d, uint32_t(m) + c);
            stops[c] = ClipDeltaStop(d, uint32_t(m) + c);
        }
        start = {starts[0], starts[1], starts[2], starts[3]};
        stop = {stops[0], stops[1], stops[2], stops[3]};
    };
    ForEachFlagged(
        clipMask.m_PositionValues,
        [&](uint32_t i)
        { vector(map.m_PositionCurves, i, 3, outStart.m_PositionValues[i], outStop.m_PositionValues[i]); },
        outStart.m_PositionValues, outStop.m_PositionValues);
    ForEachFlagged(
        clipMask.m_QuaternionValues,
        [&](uint32_t i) {
            vector(map.m_QuaternionCurves, i, 4, outStart.m_QuaternionValues[i],
                   outStop.m_QuaternionValues[i]);
        },
        outStart.m_QuaternionValues, outStop.m_QuaternionValues);
    ForEachFlagged(
        clipMask.m_ScaleValues,
        [&](uint32_t i)
        { vector(map.m_ScaleCurves, i, 3, outStart.m_ScaleValues[i], outStop.m_ScaleValues[i]); },
        outStart.m_ScaleValues, outStop.m_ScaleValues);
    ForEachFlagged(
        clipMask.m_FloatValues,
        [&](uint32_t i)
        {
            const int32_t m = ClipValueCurve(map.m_FloatCurves, i, 1, curves);
            if (m < 0)
                return;
            outStart.m_FloatValues[i] = ClipDeltaStart(d, uint32_t(m));
            outStop.m_FloatValues[i] = ClipDeltaStop(d, uint32_t(m));
        },
        outStart.m_FloatValues, outStop.m_FloatValues);
}

void MakeValuesAdditive(const ValueArray& start, ValueArray& values, const ValueArrayMask& clipMask)
{
    ForEachFlagged(
        clipMask.m_PositionValues,
        [&](uint32_t i)
        { values.m_PositionValues[i] = values.m_PositionValues[i] - start.m_PositionValues[i]; },
        values.m_PositionValues, start.m_PositionValues);
    ForEachFlagged(
        clipMask.m_QuaternionValues,
        [&](uint32_t i)
        {
            // Undoing the start from the left gives the identity at the clip's start, and
            // multiplying start by the result gives the value's rotation back. Normalizing
            // afterwards removes the lengths of the sampled quaternions.
            values.m_QuaternionValues[i] = math::normalize(
                math::quatMul(math::quatConj(start.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
        },
        values.m_QuaternionValues, start.m_QuaternionValues);
    ForEachFlagged(
        clipMask.m_ScaleValues,
        [&](uint32_t i) { values.m_ScaleValues[i] = values.m_ScaleValues[i] - start.m_ScaleValues[i]; },
        values.m_ScaleValues, start.m_ScaleValues);
    ForEachFlagged(
        clipMask.m_FloatValues, [&](uint32_t i) { values.m_FloatValues[i] -= start.m_FloatValues[i]; },
        values.m_FloatValues, start.m_FloatValues);
}

void ApplyValueLoopBlend(const ValueArray& start, const ValueArray& stop, ValueArray& values, float t,
                         const ValueArrayMask& clipMask)
{
    ForEachFlagged(
        clipMask.m_PositionValues,
        [&](uint32_t i)
        {
            // With start 2 and stop 5, a value of 5 at t = 1 becomes 5 + (2 - 5) = 2, the start
            // again. At t = 0 the value is unchanged, and in between the correction grows
            // linearly.
            values.m_PositionValues[i] =
                values.m_PositionValues[i] + (start.m_PositionValues[i] - stop.m_PositionValues[i]) * t;
        },
        values.m_PositionValues, start.m_PositionValues, stop.m_PositionValues);
    ForEachFlagged(
        clipMask.m_QuaternionValues,
        [&](uint32_t i)
        {
            // Multiplying stop by this rotation gives start, so it has to be applied on the right
            // of the value below. At t = 1 a value equal to stop lands on start.
            const float4 stopToStart =
                math::quatMul(math::quatConj(stop.m_QuaternionValues[i]), start.m_QuaternionValues[i]);
            values.m_QuaternionValues[i] = math::normalize(
                math::quatMul(values.m_QuaternionValues[i], WeightQuaternion(stopToStart, t)));
        },
        values.m_QuaternionValues, start.m_QuaternionValues, stop.m_QuaternionValues);
    ForEachFlagged(
        clipMask.m_ScaleValues,
        [&](uint32_t i) {
            values.m_ScaleValues[i] =
                values.m_ScaleValues[i] + (start.m_ScaleValues[i] - stop.m_ScaleValues[i]) * t;
        },
        values.m_ScaleValues, start.m_ScaleValues, stop.m_ScaleValues);
    ForEachFlagged(
        clipMask.m_FloatValues,
        [&](uint32_t i) { values.m_FloatValues[i] += (start.m_FloatValues[i] - stop.m_FloatValues[i]) * t; },
        values.m_FloatValues, start.m_FloatValues, stop.m_FloatValues);
}
} // namespace corvalt::animation
