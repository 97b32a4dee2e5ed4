#!/usr/bin/python3
"""Writes MeshReferenceTable.h: bounds, vertex normals and transformed copies of a few meshes,
computed with numpy in float32, for the mesh geometry tests to compare with."""
import numpy as np

f32 = np.float32


def lit(x):
    text = "%.9g" % float(x)
    return text + ("f" if any(c in text for c in ".e") else ".0f")


def vec(v):
    return "{" + ", ".join(lit(c) for c in v) + "}"


def normals(p, tris):
    n = np.zeros_like(p)
    for a, b, c in tris:
        face = np.cross(p[b] - p[a], p[c] - p[a]).astype(f32)
        n[a] += face
        n[b] += face
        n[c] += face
    out = np.zeros_like(p)
    for i, v in enumerate(n):
        sq = f32(np.dot(v, v))
        out[i] = v / np.sqrt(sq) if sq != 0 else v
    return out


def transformed(p, n, m):
    pts = (p @ m[:3, :3].T + m[:3, 3]).astype(f32)
    nm = np.linalg.inv(m[:3, :3].astype(np.float64)).T.astype(f32)
    out = []
    for v in n:
        t = (nm @ v).astype(f32)
        length = np.sqrt(f32(np.dot(t, t)))
        out.append(t / length if length > f32(1e-5) else np.zeros(3, f32))
    return pts, np.array(out, f32)


rng = np.random.default_rng(56)
meshes = []
tetra = np.array([[0, 0, 0], [1, 0, 0], [0, 2, 0], [0, 0, 3]], f32)
meshes.append(("tetrahedron", tetra, [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]))
grid = np.array([[x, (x * y) % 3 * 0.25, y] for y in range(3) for x in range(3)] + [[9, 9, 9]], f32)
meshes.append(("grid with an unused vertex and a degenerate triangle", grid,
               [(0, 3, 1), (1, 3, 4), (1, 4, 2), (2, 4, 5), (3, 6, 4), (4, 6, 7), (4, 7, 5), (5, 7, 8), (2, 2, 5)]))
rand = (rng.standard_normal((20, 3)) * 4).astype(f32)
meshes.append(("random", rand, [tuple(int(i) for i in rng.choice(20, 3, replace=False)) for _ in range(30)]))

angle = 0.7
rot = np.array([[np.cos(angle), 0, np.sin(angle)], [0, 1, 0], [-np.sin(angle), 0, np.cos(angle)]])
m = np.eye(4)
m[:3, :3] = rot @ np.diag([2.0, 0.5, 3.0])
m[:3, 3] = [1.5, -2.0, 0.25]
m = m.astype(f32)

out = ["// Written by make_mesh_reference.py (numpy, float32); do not edit.", "#pragma once", "",
       "#include <vector>", "", "namespace meshreference", "{",
       "struct Vec3", "{", "    float x, y, z;", "};",
       "struct Case", "{", "    const char* name;", "    std::vector<Vec3> positions;",
       "    std::vector<unsigned> triangles;", "    Vec3 center, extent;", "    std::vector<Vec3> normals;",
       "    std::vector<Vec3> transformedPositions, transformedNormals;", "};", "",
       "// Column-major, as Matrix4x4f holds it.",
       "inline const float kMatrix[16] = {" + ", ".join(lit(m[r, c]) for c in range(4) for r in range(4)) + "};", "",
       "inline const std::vector<Case>& Cases()", "{", "    static const std::vector<Case> cases = {"]
for name, p, tris in meshes:
    lo, hi = p.min(axis=0), p.max(axis=0)
    center, extent = ((lo + hi) / f32(2)).astype(f32), ((hi - lo) / f32(2)).astype(f32)
    n = normals(p, tris)
    tp, tn = transformed(p, n, m)
    out.append("        {\"%s\"," % name)
    out.append("         {" + ", ".join(vec(v) for v in p) + "},")
    out.append("         {" + ", ".join("%d, %d, %d" % t for t in tris) + "},")
    out.append("         " + vec(center) + ", " + vec(extent) + ",")
    out.append("         {" + ", ".join(vec(v) for v in n) + "},")
    out.append("         {" + ", ".join(vec(v) for v in tp) + "},")
    out.append("         {" + ", ".join(vec(v) for v in tn) + "}},")
out += ["    };", "    return cases;", "}", "}", ""]
open(__file__.replace("make_mesh_reference.py", "MeshReferenceTable.h"), "w").write("\n".join(out))
