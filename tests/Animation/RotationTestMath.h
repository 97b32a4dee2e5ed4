#pragma once
// Quaternion arithmetic written out plainly for the expectations of the pose and blend tests, so
// that expected values never come from the code under test.

#include "Runtime/Animation/corvalt/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace animationtest
{
inline corvalt::float4 Hamilton(const corvalt::float4& a, const corvalt::float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline corvalt::float4 Conjugate(const corvalt::float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
inline float Dot(const corvalt::float4& a, const corvalt::float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline corvalt::float4 Unit(const corvalt::float4& q)
{
    const float n = std::sqrt(Dot(q, q));
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
// The rotation by angle radians about the axis (x, y, z), normalized.
inline corvalt::float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Unit({x * s, y * s, z * s, std::cos(angle * 0.5f)});
}
// q v q*, for a unit q.
inline corvalt::float4 Rotate(const corvalt::float4& q, const corvalt::float4& v)
{
    const corvalt::float4 r = Hamilton(Hamilton(q, {v.x, v.y, v.z, 0}), Conjugate(q));
    return {r.x, r.y, r.z, 0};
}
// a ∘ b of unit-scale transforms, and the inverse of one.
inline corvalt::xform Compose(const corvalt::xform& a, const corvalt::xform& b)
{
    const corvalt::float4 r = Rotate(a.q, b.t);
    corvalt::xform x;
    x.t = {a.t.x + r.x, a.t.y + r.y, a.t.z + r.z, 0};
    x.q = Unit(Hamilton(a.q, b.q));
    return x;
}
inline corvalt::xform Inverse(const corvalt::xform& a)
{
    corvalt::xform x;
    x.q = Conjugate(a.q);
    const corvalt::float4 r = Rotate(x.q, a.t);
    x.t = {-r.x, -r.y, -r.z, 0};
    return x;
}
inline void ExpectNear4(const corvalt::float4& got, const corvalt::float4& want, const char* what = "",
                        float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
    EXPECT_NEAR(got.w, want.w, tolerance) << what;
}
// Equal as rotations: q and -q alike.
inline void ExpectSameRotation(const corvalt::float4& got, const corvalt::float4& want,
                               float tolerance = 1e-5f)
{
    EXPECT_NEAR(std::fabs(Dot(got, want)), 1.0f, tolerance)
        << got.x << " " << got.y << " " << got.z << " " << got.w;
}
} // namespace animationtest
