#!/usr/bin/python3
"""Writes MeshGoldenStreams.h: the stored forms of two meshes, packed with struct from the field
tables of the mesh's serialized form, for the mesh serialization tests."""
import struct


def align(b):
    return b + b"\0" * (-len(b) % 4)


def string(text):
    data = text.encode()
    return align(struct.pack("<i", len(data)) + data)


def aabb(center, extent):
    return struct.pack("<6f", *center, *extent)


def vertex_data(mask, count, channels, streams, data):
    out = struct.pack("<II", mask, count)
    out += struct.pack("<i", 6) + b"".join(struct.pack("<4B", *c) for c in channels)
    out += struct.pack("<i", 4) + b"".join(struct.pack("<IIBBH", m, o, s, 0, 0) for m, o, s in streams)
    return align(out + struct.pack("<I", len(data)) + data)


def empty_compressed_mesh():
    float_vector = struct.pack("<Iff", 0, 0, 0) + struct.pack("<i", 0) + align(struct.pack("<B", 0))
    int_vector = struct.pack("<I", 0) + struct.pack("<i", 0) + align(struct.pack("<B", 0))
    return float_vector * 5 + int_vector * 6


def mesh(name, submeshes, bindposes, flags, indices, skin, vertices, bounds):
    out = string(name)
    out += struct.pack("<i", len(submeshes))
    for first_byte, count, topology, first_vertex, vertex_count, box in submeshes:
        out += struct.pack("<IIiII", first_byte, count, topology, first_vertex, vertex_count) + aabb(*box)
    out += struct.pack("<4i", 0, 0, 0, 0)  # blend shapes: four empty lists
    out += struct.pack("<i", len(bindposes))
    for rows in bindposes:  # row by row
        out += struct.pack("<16f", *[v for row in rows for v in row])
    out += struct.pack("<i", 0) + struct.pack("<I", 0)  # bone name hashes, root bone hash
    out += align(struct.pack("<5B", *flags))
    out += align(struct.pack("<i", 2 * len(indices)) + struct.pack("<%dH" % len(indices), *indices))
    out += struct.pack("<i", len(skin)) + b"".join(struct.pack("<4f4i", *w, *b) for w, b in skin)
    out += vertices
    out += empty_compressed_mesh()
    out += aabb(*bounds) + struct.pack("<i", 0)
    return out


zero_box = ((0, 0, 0), (0, 0, 0))
empty = mesh("", [(0, 0, 0, 0, 0, zero_box)], [], (0, 0, 1, 0, 0), [], [],
             vertex_data(0, 0, [(0, 0, 0, 0)] * 6, [(0, 0, 0)] * 4, b""), zero_box)

# A triangle with uvs and a skin: the skinned layout puts the uvs in stream 1 at 48.
box = ((0.5, 0.5, 0), (0.5, 0.5, 0))
positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
uvs = struct.pack("<6f", 0, 0, 1, 0, 0, 1)
data = positions + b"\0" * 12 + uvs
channels = [(0, 0, 0, 3), (0, 0, 0, 0), (0, 0, 0, 0), (1, 0, 0, 2), (0, 0, 0, 0), (0, 0, 0, 0)]
pose = [[1, 5, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]
skin = [((1, 0, 0, 0), (0, 0, 0, 0))] * 3
triangle = mesh("Tri", [(0, 3, 0, 0, 3, box)], [pose], (0, 0, 1, 0, 0), [0, 1, 2], skin,
                vertex_data(0x09, 3, channels, [(0x01, 0, 12), (0x08, 48, 8), (0, 0, 0), (0, 0, 0)], data), box)

out = ["// Written by make_mesh_golden.py (Python struct); do not edit.", "#pragma once", "", "#include <cstdint>",
       "#include <vector>", "", "namespace meshgolden", "{"]
for name, stream in (("kEmptyMesh", empty), ("kTriangleMesh", triangle)):
    out.append("inline const std::vector<uint8_t> %s = {" % name)
    for i in range(0, len(stream), 16):
        out.append("    " + ", ".join("0x%02x" % b for b in stream[i:i + 16]) + ",")
    out.append("};")
out += ["}", ""]
open(__file__.replace("make_mesh_golden.py", "MeshGoldenStreams.h"), "w").write("\n".join(out))
