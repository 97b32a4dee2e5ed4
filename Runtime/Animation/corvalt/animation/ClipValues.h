#pragma once
// Moves a sampled clip's floats into the controller's generic values and flags what the clip
// drives, and the per-value steps applied on top: start and stop values, values made relative to
// the start, and the loop blend that makes a looping clip meet itself.

#include "Runtime/Animation/corvalt/Math.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <cstdint>

namespace corvalt
{
struct ClipMuscleConstant;
}

namespace corvalt::animation
{
// Per value of the generic values, the curve number of its first component (the others follow),
// -1 when the clip has no curve for it. Each array holds one entry per value of its section.
struct ClipBindingMap
{
    const int16_t* m_PositionCurves = nullptr;
    const int16_t* m_QuaternionCurves = nullptr;
    const int16_t* m_ScaleCurves = nullptr;
    const int16_t* m_FloatCurves = nullptr;
    const int16_t* m_IntCurves = nullptr;
    // An integer curve's value selects one of these (the stride is the animation set's).
    const int32_t* m_IntegerTable = nullptr;
    uint32_t m_IntegerTableCount = 0;
    // The clip's sampled curves: an entry whose components do not all lie below it drives nothing.
    uint32_t m_CurveCount = 0;
};

// q normalized; a zero (or non-finite) quaternion, which has no direction, gives the identity.
float4 NormalizeRotation(const float4& q);
// (q.xyz · w, q.w) normalized: the identity at w = 0, q at w = 1.
float4 WeightQuaternion(const float4& q, float w);

// Every position, quaternion, scale, float and int value (bools are not touched): the clip's
// value where the map has one, with its flag set, else the default with the flag cleared. A
// sampled position's w is 0 and a scale's 1; quaternions are taken as sampled. An integer curve
// selects its table entry by its value truncated toward zero (negative values select entry 0; a
// value past the table reads 0).
void WriteClipValues(const ValueArray& defaults, const float* clipOutput, const ClipBindingMap& map,
                     uint32_t intTableStride, ValueArray& outValues, ValueArrayMask& outMask);
// The flagged values at the clip's start and stop, from its per-curve deltas; unflagged values and
// integers keep what they held.
void WriteClipStartStopValues(const ClipMuscleConstant& clip, const ClipBindingMap& map,
                              const ValueArrayMask& clipMask, ValueArray& outStart, ValueArray& outStop);
// Flagged values become relative to start: differences, and rotations with the start undone first.
void MakeValuesAdditive(const ValueArray& start, ValueArray& values, const ValueArrayMask& clipMask);
// Shifts the flagged values by normalizedTime of the stop-to-start difference.
void ApplyValueLoopBlend(const ValueArray& start, const ValueArray& stop, ValueArray& values,
                         float normalizedTime, const ValueArrayMask& clipMask);
} // namespace corvalt::animation
