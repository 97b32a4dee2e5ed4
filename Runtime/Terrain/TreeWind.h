#pragma once
// The summed force of the wind zones acting on a box, as the tree shaders take it: direction in
// x, y, z and strength in w. Wind zones are not built yet: the force comes from a query a caller
// installs (tests, later the wind zones), and is zero without one.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Vector4.h"

using WindForceQuery = Vector4f (*)(const AABB& bounds);

// Null restores the calm default.
void SetWindForceQuery(WindForceQuery query);
// The installed query's force at bounds, or (0, 0, 0, 0).
Vector4f ComputeWindForce(const AABB& bounds);

// Improved gradient noise of |a| and |b| in about [-1, 1]: the turbulence that makes planted trees
// sway out of step with each other. The same arguments give the same value in every process.
float WindNoise(float a, float b);
