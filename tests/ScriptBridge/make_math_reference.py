#!/usr/bin/python3
"""Writes MathReferenceTable.h: the formulas the managed math types compute (a matrix applied to a
point with its one division, a quaternion turning a point through its matrix, a plane's ray cast,
a box's squared distance), evaluated with numpy in float32 in the formulas' order, for the math
type tests to compare with."""
import numpy as np

f32 = np.float32
rng = np.random.default_rng(68)


def lit(x):
    x = float(x)
    if x != x:
        return "kNaN"
    if x in (float("inf"), float("-inf")):
        return ("-" if x < 0 else "") + "kInfinity"
    text = "%.9g" % x
    return text + ("f" if any(c in text for c in ".e") else ".0f")


def row(values):
    return "{" + ", ".join(lit(v) for v in values) + "}"


def values(n, scale=4.0):
    return [f32(v) for v in rng.uniform(-scale, scale, n)]


def multiply_point(m, p):
    # m in storage order: element (r, c) at r + 4c.
    e = lambda r, c: m[r + 4 * c]
    x, y, z = p
    w = e(3, 0) * x + e(3, 1) * y + e(3, 2) * z + e(3, 3)
    k = f32(1) / w
    return [(e(r, 0) * x + e(r, 1) * y + e(r, 2) * z + e(r, 3)) * k for r in range(3)]


def rotate(q, p):
    x, y, z, w = q
    x2, y2, z2 = x + x, y + y, z + z
    xx, yy, zz, xy, xz, yz = x * x2, y * y2, z * z2, x * y2, x * z2, y * z2
    wx, wy, wz = w * x2, w * y2, w * z2
    one = f32(1)
    return [(one - (yy + zz)) * p[0] + (xy - wz) * p[1] + (xz + wy) * p[2],
            (xy + wz) * p[0] + (one - (xx + zz)) * p[1] + (yz - wx) * p[2],
            (xz - wy) * p[0] + (yz + wx) * p[1] + (one - (xx + yy)) * p[2]]


def normalize(v):
    m = np.sqrt(f32(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), dtype=f32)
    return [c / m for c in v] if m > f32(1e-5) else [f32(0)] * 3


def raycast(normal, distance, origin, direction):
    n = normalize(normal)
    d = normalize(direction)
    vdot = d[0] * n[0] + d[1] * n[1] + d[2] * n[2]
    ndot = -(origin[0] * n[0] + origin[1] * n[1] + origin[2] * n[2]) - distance
    if abs(vdot) < f32(9.403955e-38):
        return False, f32(0)
    enter = ndot / vdot
    return bool(enter > 0), enter


def sqr_distance(center, extent, point):
    total = f32(0)
    for i in range(3):
        d = point[i] - center[i]
        if d < -extent[i]:
            total += (d + extent[i]) * (d + extent[i])
        elif d > extent[i]:
            total += (d - extent[i]) * (d - extent[i])
    return total


with np.errstate(all="ignore"):
    out = ["// Written by make_math_reference.py (numpy, float32); do not edit.", "#pragma once", "",
           "#include <limits>", "", "namespace mathreference", "{",
           "constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();",
           "constexpr float kInfinity = std::numeric_limits<float>::infinity();", ""]

    out.append("// Storage-order matrix, point, result of MultiplyPoint.")
    out.append("struct MultiplyPointCase { float m[16]; float p[3]; float expected[3]; };")
    out.append("inline constexpr MultiplyPointCase kMultiplyPoint[] = {")
    for i in range(12):
        m = values(16)
        p = values(3, 100.0 if i % 3 == 0 else 4.0)
        if i == 10:
            m[3] = m[7] = m[11] = f32(0)
            m[15] = f32(0)  # w = 0: infinities or NaN by the float rules
        if i == 11:
            p[0] = f32(3e38)
        out.append("    {%s, %s, %s}," % (row(m), row(p), row(multiply_point(m, p))))
    out.append("};")

    out.append("// Quaternion (not normalised), point, the point turned through its matrix.")
    out.append("struct RotateCase { float q[4]; float p[3]; float expected[3]; };")
    out.append("inline constexpr RotateCase kRotate[] = {")
    for i in range(10):
        q = values(4, 1.5)
        p = values(3, 50.0)
        out.append("    {%s, %s, %s}," % (row(q), row(p), row(rotate(q, p))))
    out.append("};")

    out.append("// Plane (normal, distance as given to the constructor), ray (origin, direction), the cast.")
    out.append("struct RaycastCase { float normal[3]; float distance; float origin[3]; float direction[3]; bool hit; float enter; };")
    out.append("inline constexpr RaycastCase kRaycast[] = {")
    for i in range(12):
        normal, origin, direction = values(3), values(3, 20.0), values(3)
        distance = values(1, 10.0)[0]
        if i == 11:
            direction = [normal[1], -normal[0], f32(0)]  # nearly parallel
        hit, enter = raycast(normal, distance, origin, direction)
        out.append("    {%s, %s, %s, %s, %s, %s}," % (row(normal), lit(distance), row(origin), row(direction),
                                                     "true" if hit else "false", lit(enter)))
    out.append("};")

    out.append("// Box (centre, extents), point, squared distance.")
    out.append("struct SqrDistanceCase { float center[3]; float extents[3]; float point[3]; float expected; };")
    out.append("inline constexpr SqrDistanceCase kSqrDistance[] = {")
    for i in range(10):
        center, extents, point = values(3), [abs(v) for v in values(3)], values(3, 8.0)
        out.append("    {%s, %s, %s, %s}," % (row(center), row(extents), row(point),
                                              lit(sqr_distance(center, extents, point))))
    out.append("};")
    out += ["}", ""]

open(__file__.replace("make_math_reference.py", "MathReferenceTable.h"), "w").write("\n".join(out))
