#pragma once
// The look rotation the quaternion and transform bindings share.

#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <cmath>

// The frame of forward and up (LookRotationToQuaternion); where that fails, the shortest arc turning
// the z axis onto forward, so an up along forward is ignored. False, out untouched, for a forward of
// length 1e-5 or less (or NaN).
inline bool LookRotationOrShortestArc(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    if (LookRotationToQuaternion(forward, up, out))
        return true;
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    if (!(length > 1e-5f))
        return false;
    Matrix3x3f turn;
    turn.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(forward.x / length, forward.y / length, forward.z / length));
    MatrixToQuaternion(turn, out);
    return true;
}
