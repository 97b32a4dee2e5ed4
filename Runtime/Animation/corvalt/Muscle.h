#pragma once
// Muscle space: three muscle values per node (x twist, y and z swings) against the node's local
// rotation. 0 is the reference pose, ±1 reach the limits of the node's axes.

#include "Runtime/Animation/corvalt/Skeleton.h"

namespace corvalt::skeleton
{
// The rotation parametrisations of Axes::m_Type; every other value is the plain tangent form.
enum AxesType : uint32_t
{
    kAxesSwingTwist = 1, // swing ⊗ twist
    kAxesTwistSwing = 2, // twist ⊗ swing
    kAxesEulerZYX = 3,   // Rz ⊗ Ry ⊗ Rx of the raw values as radians
};

// Writes the node's local rotation from the muscle triple (fourth lane ignored); t and s stay.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* pose, const float4& muscles, int32_t node);
// The muscle triple (x, y, z, 0) the node's local rotation represents; past a limit gives beyond ±1.
float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* pose, int32_t node);
} // namespace corvalt::skeleton
