#!/usr/bin/env python3
"""The hero stat formulas over every row of a tables folder's Hero.csv with the conversion rows of
HeroPto.csv, at the levels given, computed independently of the game's code in single precision
(the rounding helpers are hero_attributes.py's). One line per hero and level:
"<id> <lv> <Str> <Dex> <Int> <Con> <Attack> <Phydef> <Magdef> <Power>", each value as %.9g.

usage: hero_formulas.py <tables folder> <level>...
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Game", "Battle"))
from hero_attributes import add, f32, mul, num, rows, whole  # noqa: E402


def main():
    folder, levels = sys.argv[1], [int(a) for a in sys.argv[2:]]
    kinds = {whole(r[0]): [num(c) for c in r[1:5]] for r in rows(folder, "HeroPto")}
    for r in rows(folder, "Hero"):
        stype = whole(r[10])
        base = dict(zip(["str", "dex", "inte", "con", "attack", "phydef", "magdef", "hit", "rat", "cri", "criadd", "res",
                         "blo", "pen"], [num(r[c]) for c in range(12, 26)]))
        grow = [num(r[c]) for c in range(30, 37)]
        for lv in levels:
            g = f32(float((lv - 1) % 2 ** 32))
            s = add(base["str"], mul(g, grow[0]))
            d = add(base["dex"], mul(g, grow[1]))
            i = add(base["inte"], mul(g, grow[2]))
            # Conversion row columns: life, attack, physical and magic defence a point.
            con = add(base["con"], mul(g, grow[3]), mul(s, kinds[1][0]), mul(d, kinds[2][0]), mul(i, kinds[3][0]))
            phydef = add(base["phydef"], mul(g, grow[5]), mul(s, kinds[1][2]), mul(d, kinds[2][2]), mul(i, kinds[3][2]))
            magdef = add(base["magdef"], mul(g, grow[6]), mul(s, kinds[1][3]), mul(d, kinds[2][3]), mul(i, kinds[3][3]))
            main_part = {1: (s, 1), 2: (d, 2), 3: (i, 3)}.get(stype)
            attack = add(base["attack"], mul(g, grow[4]))
            if main_part:
                attack = add(attack, mul(main_part[0], kinds[main_part[1]][1]))
            power = add(con, mul(10.0, attack), mul(5.0, phydef), mul(5.0, magdef), mul(1.5, base["hit"]),
                        mul(15.0, base["rat"]), mul(15.0, base["cri"]), mul(15.0, base["res"]), mul(15.0, base["blo"]))
            values = [s, d, i, con, attack, phydef, magdef, power]
            print(whole(r[0]), lv, " ".join("%.9g" % v for v in values))


if __name__ == "__main__":
    main()
