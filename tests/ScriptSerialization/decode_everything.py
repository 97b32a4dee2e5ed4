#!/usr/bin/env python3
"""Decodes the stream of the test class Everything from the stream layout alone (not from the
code that wrote it) and prints one "name value" line per field, values as Python prints them."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
pos = 0


def take(fmt):
    global pos
    values = struct.unpack_from("<" + fmt, data, pos)
    pos += struct.calcsize("<" + fmt)
    return values


def align():
    global pos
    pos = (pos + 3) & ~3


def string():
    (length,) = take("i")
    text = data[pos:pos + length].decode("utf-8")
    take("%ds" % length)
    align()
    return text


def show(name, *values):
    print(name, " ".join(repr(v) for v in values))


def array(name, fmt, pad=False):
    (count,) = take("i")
    values = [take(fmt) for _ in range(count)]
    if pad:
        align()
    show(name, count, *[v if len(v) > 1 else v[0] for v in values])


show("flag", take("B")[0]); align()
show("byteValue", take("B")[0]); align()
show("sbyteValue", take("b")[0]); align()
show("intValue", take("i")[0])
show("floatValue", take("f")[0])
show("doubleValue", take("d")[0])
show("text", string())
show("position", *take("3f"))
show("offset", *take("2f"))
show("tint4", *take("4f"))
show("area", *take("4f"))
show("rotation", *take("4f"))
show("matrix", *take("16f"))
show("bounds", *take("6f"))
show("color", *take("4f"))
show("color32", *take("4B"))
show("mask", take("I")[0])
show("byteKind", take("B")[0]); align()
show("intKind", take("i")[0])
show("texture", *take("ii"))
show("partner", *take("ii"))
show("stats", *take("fi"), *take("ii"))
show("spot", take("i")[0], take("B")[0]); align()
array("flags", "B", pad=True)
array("bytes", "B", pad=True)
array("sbytes", "b", pad=True)
array("ints", "i")
array("floats", "f")
array("doubles", "d")
(count,) = take("i")
show("texts", count, *[string() for _ in range(count)])
array("positions", "3f")
array("offsets", "2f")
array("tints4", "4f")
array("areas", "4f")
array("rotations", "4f")
array("matrices", "16f")
array("boundsList", "6f")
array("colors", "4f")
array("colors32", "4B")
array("masks", "I")
array("byteKinds", "B", pad=True)
array("intKinds", "i")
array("textures", "ii")
array("statsArray", "fiii")
(count,) = take("i")
spots = []
for _ in range(count):
    spots.append((take("i")[0], take("B")[0]))
    align()
show("spots", count, *spots)
array("intList", "i")
array("shortList", "h", pad=True)
array("ushortList", "H", pad=True)
(count,) = take("i")
show("textList", count, *[string() for _ in range(count)])
array("textureList", "ii")
array("statsList", "fiii")
(count,) = take("i")
show("curve", count, *[take("4f") for _ in range(count)], *take("2i"))
show("gradient", *take("8I"), *take("8H"), *take("8H"), *take("2B")); align()
show("padding", *take("4i"))


def style():
    """Name, eight states (background reference, text colour), four offsets, font reference,
    sizes and flags, with the alignments of the stream layout."""
    name = string()
    states = [take("ii4f") for _ in range(8)]
    offsets = [take("4i") for _ in range(4)]
    font = take("ii")
    sizes = take("3i")
    flags = take("2B"); align()
    placement = take("2i2f2f")
    stretch = take("2B"); align()
    return (name, states[0], states[7], offsets, font, sizes, flags, placement, stretch)


show("style", style())
array("paddings", "4i")
(count,) = take("i")
show("styles", count, *[style() for _ in range(count)])
show("marked", take("i")[0])
show("end", pos, len(data))
