#!/usr/bin/env python3
"""Writes the Text fuzz targets' seeds: stored fonts laid out field by field (an empty one, a static
one with records, kerning, names and fallbacks, a dynamic one over Liberation Sans's bytes) and
marked-up texts as UTF-16 behind the scale byte. Run from the repository root."""

import struct
from pathlib import Path

LIBERATION = Path("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf")
CORPUS = Path("fuzz/Text/corpus")


def pad(data):
    return data + b"\0" * (-len(data) % 4)


def string(text):
    raw = text.encode()
    return pad(struct.pack("<i", len(raw)) + raw)


def font(name="", convert_case=0, records=(), kerning=(), data=b"", size=0.0, names=(), fallbacks=()):
    out = string(name)
    out += struct.pack("<iffiii", 32 if records else 0, 1.0, 18.0, 1, 0, convert_case)
    out += struct.pack("<ii", 0, 0)
    out += struct.pack("<i", len(records))
    for index, flipped in records:
        out += pad(struct.pack("<I9f", index, 0.1, 0.9, 0.2, -0.3, 1, 12, 8, -12, 9) + bytes([flipped]))
    out += struct.pack("<ii", 0, 0)
    out += struct.pack("<i", len(kerning))
    for first, second, value in kerning:
        out += struct.pack("<HHf", first, second, value)
    out += struct.pack("<f", 0.1)
    out += pad(struct.pack("<i", len(data)) + data)
    out += struct.pack("<ffI", size, 12.5, 0)
    out += struct.pack("<i", len(names)) + b"".join(string(n) for n in names)
    out += struct.pack("<i", len(fallbacks)) + b"".join(struct.pack("<ii", f, 0) for f in fallbacks)
    out += struct.pack("<i", 0)
    return out


def markup(scale, text):
    return bytes([scale]) + text.encode("utf-16-le")


def main():
    seeds = {
        "FontRead/empty": font(),
        "FontRead/static": font("Sans", 1, [(33, 0), (34, 1), (400, 0)], [(65, 86, -1.5), (84, 111, -2.0)],
                                b"0123456789", 16.0, ["Arial", "Abcd", ""], [42, 7]),
        "FontRead/dynamic-liberation": font("Arial.ttf", -2, data=LIBERATION.read_bytes(), size=16.0, names=["Arial"]),
        "MarkupText/colors": markup(64, "<color=red>a</color><color=#f008>b</color><color='Teal'>c</color>"),
        "MarkupText/nested": markup(32, "<b><i><size=20>\u4e2d\u6587</size></i></b> plain"),
        "MarkupText/quad": markup(64, "x<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>y"),
        "MarkupText/invalid": markup(64, "<b>x</i></quad><x=1><color=#12345>"),
    }
    for name, data in seeds.items():
        path = CORPUS / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


if __name__ == "__main__":
    main()
