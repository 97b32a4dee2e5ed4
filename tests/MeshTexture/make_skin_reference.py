#!/usr/bin/python3
"""Writes SkinReferenceTable.h: a few vertices skinned by 1, 2 and 4 bones, computed with numpy in
float32 in the order the skinning sums (weighted matrices first, then the columns), for the
skinning tests to compare with."""
import numpy as np

f32 = np.float32
rng = np.random.default_rng(59)
VERTICES = 7
BONES = 3


def lit(x):
    text = "%.9g" % float(x)
    return text + ("f" if any(c in text for c in ".e") else ".0f")


def arr(values):
    return "{" + ", ".join(lit(v) for v in np.asarray(values).ravel()) + "}"


def bone_matrix(i):
    angle = f32(0.4 + 0.7 * i)
    c, s = np.cos(angle), np.sin(angle)
    m = np.eye(4, dtype=f32)
    m[:3, :3] = np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]], dtype=f32) @ np.diag(
        np.array([1.0 + 0.25 * i, 1.0, 0.5 + 0.5 * i], dtype=f32))
    m[:3, 3] = np.array([i + 0.5, -2.0 * i, 0.25 * i], dtype=f32)
    return m.astype(f32)


matrices = [bone_matrix(i) for i in range(BONES)]
positions = rng.uniform(-3, 3, (VERTICES, 3)).astype(f32)
normals = rng.uniform(-1, 1, (VERTICES, 3)).astype(f32)
tangents = rng.uniform(-1, 1, (VERTICES, 4)).astype(f32)
tangents[:, 3] = np.where(np.arange(VERTICES) % 2 == 0, f32(1), f32(-1))
weights = rng.uniform(0, 1, (VERTICES, 4)).astype(f32)
weights[0] = [f32(0.6), f32(0.2), f32(0.15), f32(0.05)]
indices = rng.integers(0, BONES, (VERTICES, 4)).astype(np.int32)


def skin(bones):
    out_p, out_n, out_t = [], [], []
    for v in range(VERTICES):
        if bones == 1:
            m = matrices[indices[v][0]].copy()
        else:
            m = matrices[indices[v][0]] * weights[v][0]
            for k in range(1, bones):
                m = (m + matrices[indices[v][k]] * weights[v][k]).astype(f32)
        col = [m[:, j] for j in range(4)]
        p, n, t = positions[v], normals[v], tangents[v]
        out_p.append(((col[0] * p[0] + col[1] * p[1]) + col[2] * p[2]) + col[3])
        out_n.append((col[0] * n[0] + col[1] * n[1]) + col[2] * n[2])
        tt = (col[0] * t[0] + col[1] * t[1]) + col[2] * t[2]
        tt[3] = t[3]
        out_t.append(tt)
    return (np.array(out_p, dtype=f32)[:, :3], np.array(out_n, dtype=f32)[:, :3], np.array(out_t, dtype=f32))


lines = ["// Written by make_skin_reference.py: vertices skinned in float32 by numpy. Do not edit.",
         "#pragma once", "", "namespace skinreference", "{",
         "constexpr int kVertices = %d;" % VERTICES, "constexpr int kBones = %d;" % BONES,
         "// Column-major, as the skinning reads them.",
         "constexpr float kBoneMatrices[kBones * 16] = %s;" % arr(np.array([m.T for m in matrices])),
         "constexpr float kPositions[kVertices * 3] = %s;" % arr(positions),
         "constexpr float kNormals[kVertices * 3] = %s;" % arr(normals),
         "constexpr float kTangents[kVertices * 4] = %s;" % arr(tangents),
         "constexpr float kWeights[kVertices * 4] = %s;" % arr(weights),
         "constexpr int kIndices[kVertices * 4] = {%s};" % ", ".join(str(i) for i in indices.ravel()),
         "// By 1, 2 and 4 bones (the first 1, 2 or 4 influences, weights as they are)."]
results = [skin(b) for b in (1, 2, 4)]
for name, part, width in (("Positions", 0, 3), ("Normals", 1, 3), ("Tangents", 2, 4)):
    lines.append("constexpr float kSkinned%s[3][kVertices * %d] = {%s};" % (
        name, width, ", ".join(arr(r[part]) for r in results)))
lines += ["}", ""]
with open(__file__.replace("make_skin_reference.py", "SkinReferenceTable.h"), "w") as out:
    out.write("\n".join(lines))
