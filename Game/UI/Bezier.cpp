/*
 * Evaluates a cubic Bezier curve in space from cached per-axis coefficients, where p1 is an offset
 * from p0 and p2 an offset from p3.
 */
#include "Game/UI/Bezier.tav.h"

namespace gameui
{
using ovrinengine::Vector3;

void Bezier::CtorBody(Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3)
{
    p0 = v0;
    p1 = v1;
    p2 = v2;
    p3 = v3;
}

Vector3 Bezier::GetPointAtTime(float t)
{
    // b0 to b3 hold the points behind the present coefficients; a changed point triggers a new
    // calculation.
    if (Vector3::op_Inequality(p0, b0) || Vector3::op_Inequality(p1, b1) || Vector3::op_Inequality(p2, b2) ||
        Vector3::op_Inequality(p3, b3))
        SetConstant();
    const float t2 = t * t, t3 = t2 * t;
    return Vector3{p0.x + Cx * t + Bx * t2 + Ax * t3, p0.y + Cy * t + By * t2 + Ay * t3, p0.z + Cz * t + Bz * t2 + Az * t3};
}

void Bezier::SetConstant()
{
    // Per axis: c = 3 ((p0 + p1) - p0), b = 3 ((p3 + p2) - (p0 + p1)) - c, a = p3 - p0 - c - b.
    auto axis = [](float q0, float q1, float q2, float q3, float& a, float& b, float& c) {
        // Points 0, 1, -1, 4 give c = 3, b = 3, a = -2, so t = 1 yields 4.
        c = 3.0f * ((q0 + q1) - q0);
        b = 3.0f * ((q3 + q2) - (q0 + q1)) - c;
        a = q3 - q0 - c - b;
    };
    axis(p0.x, p1.x, p2.x, p3.x, Ax, Bx, Cx);
    axis(p0.y, p1.y, p2.y, p3.y, Ay, By, Cy);
    axis(p0.z, p1.z, p2.z, p3.z, Az, Bz, Cz);
    b0 = p0;
    b1 = p1;
    b2 = p2;
    b3 = p3;
}
}
