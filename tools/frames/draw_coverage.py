#!/usr/bin/env python3
"""The pixels each draw call of a traced frame covers, read from `apitrace dump --blobs` output.

A frame ends at each glFinish or eglSwapBuffers. For every glDrawElements or glDrawArrays of the
frames asked for, the tool finds the positions (attribute 0, three floats, from the bound buffer's
last upload or a client array), the indices, and the program's matrix at uniform location 0 (the
engine's `glstate_matrix_mvp`), and counts the pixel centres its triangles cover on a frame of the
given size; the texture is the one bound on unit 0.

  apitrace dump --color=never --blobs trace > dump.txt     (in the folder that receives the blobs)
  draw_coverage.py --size 640x360 dump.txt BLOB_DIR FRAME...    one line a draw:
      frame, call, program, texture, triangles, pixels covered
  draw_coverage.py --size 640x360 --against PEER dump.txt BLOB_DIR FRAME
      the draws FRAME has beyond frame PEER (matched by program, texture and triangle count,
      those covering the same pixels first),
      grouped by program and texture: draws, pixels drawn, distinct pixels, pixels drawn again
"""

import argparse
import collections
import math
import os
import re
import struct
import sys

# Pixel centres are sampled a little off the half pixel, so that a centre on an edge two triangles
# share (a quad's diagonal, a glyph placed at a half pixel) counts for exactly one of them, as the
# rasteriser's fill rule has it.
NUDGE_X, NUDGE_Y = 1.0 / 4096, 1.0 / 8192
CALL = re.compile(r"^(\d+) (\w+)\((.*)\)(?: = [^/]*)?(?: // fake)?$")
BLOB = re.compile(r'blob\("([^"]+)"\)')


def argument(text, name):
    found = re.search(r"\b" + name + r" = ([^,()]+)", text)
    return found.group(1).strip() if found else None


class Frames:
    """Replays the buffer, attribute, program and texture state of a dump, draw by draw."""

    def __init__(self, blob_dir, width, height):
        self.blob_dir, self.width, self.height = blob_dir, width, height
        self.buffers, self.bound, self.attributes = {}, {}, {}
        self.mapped = None
        self.program, self.texture, self.unit = 0, 0, "GL_TEXTURE0"
        self.matrices = collections.defaultdict(dict)

    def blob(self, text):
        found = BLOB.search(text)
        if not found:
            return None
        with open(os.path.join(self.blob_dir, found.group(1)), "rb") as f:
            return f.read()

    def step(self, number, name, args):
        if name == "glBindBuffer":
            self.bound[argument(args, "target")] = int(argument(args, "buffer"))
        elif name == "glBufferData":
            self.buffers[self.bound.get(argument(args, "target"))] = self.blob(args) or b""
        elif name == "glMapBufferRange":
            self.mapped = (self.bound.get(argument(args, "target")), int(argument(args, "offset")))
        elif name == "memcpy" and self.mapped is not None:
            data = self.blob(args) or b""
            buffer, offset = self.mapped
            old = bytearray(self.buffers.get(buffer, b""))
            old.extend(b"\0" * max(0, offset + len(data) - len(old)))
            old[offset:offset + len(data)] = data
            self.buffers[buffer] = bytes(old)
        elif name == "glVertexAttribPointer":
            pointer = argument(args, "pointer") or "NULL"
            source = self.bound.get("GL_ARRAY_BUFFER")
            offset = 0
            if pointer.startswith("blob"):
                source = ("client", number)
                self.buffers[source] = self.blob(args)
            elif pointer != "NULL":
                offset = int(pointer, 16)
            self.attributes[int(argument(args, "index"))] = (source, int(argument(args, "stride")), offset)
        elif name == "glUseProgram":
            self.program = int(argument(args, "program"))
        elif name == "glUniformMatrix4fv":
            values = re.search(r"value = \{([^}]*)\}", args).group(1)
            self.matrices[self.program][int(argument(args, "location"))] = [float(v) for v in values.split(",")]
        elif name == "glActiveTexture":
            self.unit = argument(args, "texture")
        elif name == "glBindTexture" and self.unit == "GL_TEXTURE0":
            self.texture = int(argument(args, "texture"))

    def triangles(self, name, args):
        """The draw's triangles in window coordinates; None when it draws no triangle list."""
        if argument(args, "mode") != "GL_TRIANGLES" or 0 not in self.attributes:
            return None
        count = int(argument(args, "count"))
        if name == "glDrawElements":
            data = self.blob(args) or self.buffers.get(self.bound.get("GL_ELEMENT_ARRAY_BUFFER"), b"")
            wide = argument(args, "type") == "GL_UNSIGNED_INT"
            indices = struct.unpack_from("<%d%s" % (count, "I" if wide else "H"), data)
        else:
            first = int(argument(args, "first"))
            indices = range(first, first + count)
        source, stride, offset = self.attributes[0]
        data = self.buffers.get(source, b"")
        matrix = self.matrices[self.program].get(0, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])

        def window(index):
            x, y, z = struct.unpack_from("<3f", data, offset + index * stride)
            clip = [matrix[r] * x + matrix[4 + r] * y + matrix[8 + r] * z + matrix[12 + r] for r in range(4)]
            return ((clip[0] / clip[3] * 0.5 + 0.5) * self.width, (clip[1] / clip[3] * 0.5 + 0.5) * self.height)

        points = [window(i) for i in indices]
        return [points[t:t + 3] for t in range(0, len(points) - 2, 3)]

    def covered(self, triangles):
        """The pixel centres inside the triangles, one entry a triangle that covers it."""
        pixels = []
        for a, b, c in triangles:
            area = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])
            if area == 0:
                continue
            x0, x1 = max(0, math.floor(min(a[0], b[0], c[0]))), min(self.width, math.ceil(max(a[0], b[0], c[0])))
            y0, y1 = max(0, math.floor(min(a[1], b[1], c[1]))), min(self.height, math.ceil(max(a[1], b[1], c[1])))
            for y in range(y0, y1):
                py = y + 0.5 + NUDGE_Y
                for x in range(x0, x1):
                    px = x + 0.5 + NUDGE_X
                    w0 = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0])
                    w1 = (c[0] - b[0]) * (py - b[1]) - (c[1] - b[1]) * (px - b[0])
                    w2 = (a[0] - c[0]) * (py - c[1]) - (a[1] - c[1]) * (px - c[0])
                    if (w0 > 0 and w1 > 0 and w2 > 0) if area > 0 else (w0 < 0 and w1 < 0 and w2 < 0):
                        pixels.append(y * self.width + x)
        return pixels


def draws(dump, frames, wanted):
    """(frame, call, program, texture, triangle count, covered pixel list) for each draw of `wanted`."""
    frame = 0
    with open(dump, errors="replace") as lines:
        for line in lines:
            found = CALL.match(line.rstrip("\n"))
            if not found:
                continue
            number, name, args = int(found.group(1)), found.group(2), found.group(3)
            if name in ("glFinish", "eglSwapBuffers"):
                frame += 1
                if frame > max(wanted):
                    return
                continue
            if name in ("glDrawElements", "glDrawArrays"):
                if frame in wanted:
                    shape = frames.triangles(name, args)
                    if shape is not None:
                        yield frame, number, frames.program, frames.texture, len(shape), frames.covered(shape)
                continue
            frames.step(number, name, args)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", default="640x360")
    parser.add_argument("--against", type=int, help="the peer's frame")
    parser.add_argument("dump")
    parser.add_argument("blob_dir")
    parser.add_argument("frames", type=int, nargs="+")
    options = parser.parse_args()
    width, height = (int(v) for v in options.size.split("x"))
    frames = Frames(options.blob_dir, width, height)
    wanted = set(options.frames) | ({options.against} if options.against is not None else set())
    found = list(draws(options.dump, frames, wanted))
    if options.against is None:
        for frame, call, program, texture, count, pixels in found:
            print(frame, call, program, texture, count, len(pixels), sep="\t")
        return 0
    peer = [d for d in found if d[0] == options.against]
    extra = [d for d in found if d[0] == options.frames[0]]
    # A peer draw is matched first to one covering the same pixels, then to any of its kind: two
    # draws of one program, texture and size may be different things (a screen and its glyphs).
    unmatched = []
    for drawn in peer:
        same = [i for i, c in enumerate(extra) if c[2:5] == drawn[2:5] and c[5] == drawn[5]]
        if same:
            del extra[same[0]]
        else:
            unmatched.append(drawn)
    for drawn in unmatched:
        for i, candidate in enumerate(extra):
            if candidate[2:5] == drawn[2:5]:
                del extra[i]
                break
    print("peer: %d draws, %d pixels drawn" % (len(peer), sum(len(d[5]) for d in peer)))
    groups = collections.defaultdict(list)
    for drawn in extra:
        groups[(drawn[2], drawn[3])].append(drawn)
    print("program\ttexture\tdraws\tdrawn\tdistinct\tagain")
    for (program, texture), group in sorted(groups.items()) + [(("all", ""), extra)]:
        counts = collections.Counter(p for d in group for p in d[5])
        drawn = sum(counts.values())
        print(program, texture, len(group), drawn, len(counts), drawn - len(counts), sep="\t")
    return 0


if __name__ == "__main__":
    sys.exit(main())
