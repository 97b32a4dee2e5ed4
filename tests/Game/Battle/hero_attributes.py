#!/usr/bin/env python3
"""The owned heroes' combined attribute records computed from the data tables' CSV rows and a
player's JSON (heroes, team slots, formation), independently of the game's code, in the form
GameBattleTool prints them: "<Cid> <field> <value>", one line per hero and value, heroes in the
order they first appear. Every operation is single precision: each product, quotient and sum is
rounded to a 32-bit float (a double holds the exact result of one float operation, so rounding it
once gives the float result).

usage: hero_attributes.py <tables folder> <player.json>
"""
import csv
import json
import os
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def add(*terms):
    total = f32(terms[0])
    for term in terms[1:]:
        total = f32(total + term)
    return total


def mul(a, b):
    return f32(f32(a) * f32(b))


def rows(folder, table):
    with open(os.path.join(folder, table + ".csv"), newline="", encoding="utf-8") as f:
        return [r for r in csv.reader(f) if len(",".join(r)) >= 2]


def num(text):
    try:
        return f32(float(text))
    except ValueError:
        return 0.0


def whole(text):
    try:
        return int(text)
    except ValueError:
        return 0


CODES = ["con", "attack", "phydef", "magdef", "hit", "rat", "cri", "criadd", "res", "blo", "pen"]
COLOURS = {1: "[FFFFFF]", 2: "[00ff66]", 3: "[4e9cfc]", 4: "[ff00f6]", 5: "[ff9000]"}


def load(folder):
    heroes = {}
    for r in rows(folder, "Hero"):
        h = {"id": whole(r[0]), "name": r[1], "sex": whole(r[2]), "card": r[3], "icon": r[4], "color": whole(r[8]),
             "camp": whole(r[9]), "stype": whole(r[10]), "leader": whole(r[11]), "feature": r[26],
             "AttackType": whole(r[27]), "id_Pugong": whole(r[28]), "id_Skill": whole(r[29]), "shouji": r[37],
             "about": r[38], "Gift": whole(r[47]), "dead": r[49] if len(r) > 49 else ""}
        for k, col in zip(["str", "dex", "inte"] + CODES, range(12, 26)):
            h[k] = num(r[col])
        for k, col in zip(["addStr", "addDex", "addInt", "addCon", "addAttack", "addPhydef", "addMagdef"], range(30, 37)):
            h[k] = num(r[col])
        heroes[h["id"]] = h
    coefficients = {whole(r[0]): {"con": num(r[1]), "attack": num(r[2]), "phydef": num(r[3]), "magdef": num(r[4])}
                    for r in rows(folder, "HeroPto")}
    skills = {whole(r[0]): (r[1], r[2]) for r in rows(folder, "HeroSkill")}
    gifts = {whole(r[0]): {"kind": whole(r[3]), "targets": [whole(t) for t in r[4].split("，")],
                           "percent": whole(r[6]), "amount": whole(r[7]), "code": whole(r[9])}
             for r in rows(folder, "Gift")}
    lists = {whole(r[0]): [(whole(r[1 + 2 * k]), whole(r[2 + 2 * k])) for k in range(5)] for r in rows(folder, "Giftlist")}
    items = {}
    for r in rows(folder, "Equipt"):
        items[whole(r[0])] = {"values": [num(r[c]) for c in range(13, 24)], "grow": num(r[24])}
    return heroes, coefficients, skills, gifts, lists, items


def base_record(hero, tables):
    heroes, coefficients, skills, gifts, lists, _ = tables
    row = heroes[hero["ActorId"]]
    steps = f32(float((hero["Lv"] - 1) % 2 ** 32))
    s = add(row["str"], mul(row["addStr"], steps))
    d = add(row["dex"], mul(row["addDex"], steps))
    i = add(row["inte"], mul(row["addInt"], steps))
    p = coefficients
    rec = {"str": s, "dex": d, "inte": i}
    for k, grow in [("con", "addCon"), ("phydef", "addPhydef"), ("magdef", "addMagdef")]:
        rec[k] = add(row[k], mul(row[grow], steps), mul(s, p[1][k]), mul(d, p[2][k]), mul(i, p[3][k]))
    primary = {1: (s, 1), 2: (d, 2), 3: (i, 3)}.get(row["stype"])
    extra = mul(primary[0], p[primary[1]]["attack"]) if primary else 0.0
    rec["attack"] = add(row["attack"], mul(row["addAttack"], steps), extra)
    for k in ["hit", "rat", "cri", "criadd", "res", "blo", "pen"]:
        rec[k] = row[k]
    name, text = skills[row["id_Skill"]]
    rec.update({"stype": row["stype"], "color": row["color"], "needLeader": row["leader"], "id_Skill": row["id_Skill"],
                "id_Pugong": row["id_Pugong"], "AttackType": row["AttackType"], "GiftID": row["Gift"], "sex": row["sex"],
                "camp": row["camp"], "name": row["name"], "cardName": row["card"], "iconName": row["icon"],
                "desc": row["feature"], "skillDesc": COLOURS.get(row["color"], "") + name + "：[-]\n" + text,
                "shouji_soundname": row["shouji"], "sound_Dead": row["dead"], "about": row["about"]})
    # Talents unlocked by the colour grade, attribute talents only, in list order.
    if row["color"] != 0:
        for gift_id, level in lists[row["Gift"]]:
            if level > row["color"] or gift_id == 0:
                continue
            gift = gifts[gift_id]
            if gift["kind"] != 1 or not 1 <= gift["code"] <= 11 or gift["code"] == 8:
                continue
            key = CODES[gift["code"] - 1]
            amount = f32(float(gift["amount"]))
            bonus = f32(mul(rec[key], amount) / 100.0) if gift["percent"] == 1 else amount
            rec[key] = add(rec[key], bonus)
    return rec


def item_parts(worn, items):
    row = items[worn.get("Id", 0)]
    refine = [0] * 11
    for lines in ("Refine1", "Refine2", "Refine3"):
        for line in worn.get(lines, []):
            if 1 <= line.get("Type", 0) <= 11:
                refine[line["Type"] - 1] += line.get("Value", 0)
    level = f32(float(worn.get("Lv", 0)))
    base = [add(v, mul(row["grow"], level)) if v != 0 else 0.0 for v in row["values"]]
    return [f32(float(r)) for r in refine], base


def slot_bonuses(team, tables):
    items = tables[5]
    slots = {}
    for t in team:
        bonus = [0.0] * 11
        for worn in t.get("Eq", []):
            refine, base = item_parts(worn, items)
            for k in range(11):
                bonus[k] = add(bonus[k], refine[k])
            for k in range(11):
                bonus[k] = add(bonus[k], base[k])
        jewel = t.get("Jewel", {})
        for k in range(11):
            bonus[k] = add(bonus[k], float(jewel.get(CODES[k].capitalize(), 0)))
        slots[t.get("Slot", 0)] = {"hero": t.get("HeroId", 0), "leader": t.get("Leader", 0), "slot": t.get("Slot", 0),
                                   "bonus": bonus}
    return slots


def slot_talents(team, records, tables):
    gifts, lists, items = tables[3], tables[4], tables[5]
    talents = {}
    for t in team:
        cid = t.get("HeroId", 0)
        if cid == 0:
            continue
        bonus = [0.0] * 11
        hero = records[cid]
        if hero["color"] >= 2:
            entries = lists[hero["GiftID"]]
            gift_id = entries[1][0] if len(entries) > 1 else 0
            if gift_id != 0:
                gift = gifts[gift_id]
                share = mul(float(gift["amount"]), 0.01)
                for worn in t.get("Eq", []):
                    if worn.get("Slot", 0) in gift["targets"]:
                        refine, base = item_parts(worn, items)
                        for k in range(11):
                            bonus[k] = add(bonus[k], mul(share, refine[k]))
                        for k in range(11):
                            bonus[k] = add(bonus[k], mul(share, base[k]))
        talents[cid] = bonus
    return talents


def combined(cid, records, slots, talents):
    rec = dict(records[cid])
    rec.update({"leader": 0, "slot": 0, "formatSlot": 0})
    for s in slots.values():
        if s["hero"] == cid:
            for k in range(11):
                rec[CODES[k]] = add(rec[CODES[k]], s["bonus"][k])
            rec["leader"], rec["slot"] = s["leader"], s["slot"]
            break
    if cid in talents:
        for k in range(11):
            rec[CODES[k]] = add(rec[CODES[k]], talents[cid][k])
    return rec


FIELDS = (["leader", "slot", "formatSlot", "str", "dex", "inte"] + CODES +
          ["stype", "color", "needLeader", "id_Skill", "id_Pugong", "AttackType", "GiftID", "sex", "camp"])
TEXTS = ["name", "cardName", "iconName", "desc", "skillDesc", "shouji_soundname", "sound_Dead", "about"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tables = load(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        player = json.load(f)
    records = {}
    for hero in player.get("heroes", []):
        records[hero["Cid"]] = base_record(hero, tables)
    team = player.get("team", [])
    slots = slot_bonuses(team, tables)
    talents = slot_talents(team, records, tables)
    cells = {}
    for cell in player.get("formation", []):
        if cell.get("Id", 0) != 0:
            cells.setdefault(cell["Id"], cell.get("Slot", 0))
    order = []
    for hero in player.get("heroes", []):
        if hero["Cid"] not in order:
            order.append(hero["Cid"])
    for cid in order:
        rec = combined(cid, records, slots, talents)
        rec["formatSlot"] = cells.get(cid, 0)
        for field in FIELDS:
            print("%d %s %.9g" % (cid, field, rec[field]))
        for field in TEXTS:
            print("%d %s %s" % (cid, field, rec[field].replace("\\", "\\\\").replace("\n", "\\n")))


if __name__ == "__main__":
    main()
