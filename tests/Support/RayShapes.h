#pragma once
// Rays against boxes and spheres, for tests that work out by geometry what a frame must show (which
// points a shadow covers). Header-only, on GLM.

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ovrintest
{
// The ray's parameters (forward from origin, in units of direction) where it enters and leaves the
// box about centre of that half size; false when it misses. An origin inside enters at 0.
inline bool RayThroughBox(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& centre,
                          float half, float& enter, float& leave)
{
    enter = 0.0f;
    leave = 1e9f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = centre[axis] - half - origin[axis], high = centre[axis] + half - origin[axis];
        if (std::fabs(direction[axis]) < 1e-9f)
        {
            if (low > 0.0f || high < 0.0f)
                return false;
            continue;
        }
        float t0 = low / direction[axis], t1 = high / direction[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter < leave;
}

// The same for the sphere of that radius; direction is a unit vector.
inline bool RayThroughSphere(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& centre,
                             float radius, float& enter, float& leave)
{
    const glm::vec3 toOrigin = origin - centre;
    const float b = glm::dot(toOrigin, direction), c = glm::dot(toOrigin, toOrigin) - radius * radius;
    const float d = b * b - c;
    if (d <= 0.0f)
        return false;
    enter = std::max(0.0f, -b - std::sqrt(d));
    leave = -b + std::sqrt(d);
    return enter < leave;
}
}
