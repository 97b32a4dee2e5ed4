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


def layout(text, font_size=16, min_size=10, max_size=40, tab_size=4, alignment=0, anchor=0, flags=1, style=0,
           line_spacing=1.0, extents=(200.0, 100.0), pivot=(0.5, 0.5), wrap_width=0.0):
    """The TextLayout target's settings header, then the text as UTF-8."""
    header = struct.pack("<hhhbBBBBBffffff", font_size, min_size, max_size, tab_size, alignment, anchor, flags, style,
                         0, line_spacing, *extents, *pivot, wrap_width)
    return header + text.encode()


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
        "TextLayout/label": layout("Ovrin \u4e2d\u6587 label"),
        "TextLayout/bestfit": layout("a longer label that wraps\tand\ttabs", flags=1 | 2 | 16, anchor=4,
                                     extents=(60.0, 30.0)),
        "TextLayout/markup": layout("<size=30>A</size><quad width=2 height=0>V<color=#f00>W</color>", alignment=1,
                                    tab_size=0, wrap_width=40.0),
        "TextLayout/overflow": layout("line\nline\nline", flags=4 | 8 | 16 | 32 | 64, alignment=2, anchor=8,
                                      pivot=(0.0, 1.0), extents=(10.0, 5.0)),
    }
    for name, data in seeds.items():
        path = CORPUS / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


if __name__ == "__main__":
    main()
