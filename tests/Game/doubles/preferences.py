#!/usr/bin/env python3
"""Writes the player's preferences as an earlier run would have left them.

  preferences.py USER_DATA_FOLDER SETTINGS.json

SETTINGS.json is one JSON object: each key a preference, a whole number stored as an integer, any
other number as a float and a string as text. The file is the player's user defaults
(Platform/System/UserDefaults.h) under USER_DATA_FOLDER/Library/Preferences/defaults, the folder
the player takes from OVRIN_USER_DATA_PATH. An existing file is left alone: the preferences a run
already changed stand.
"""
import json
import os
import struct
import sys

INTEGER, FLOAT, TEXT = 1, 2, 3


def store_key(key):
    # The player's store escapes these two in every key (PlayerPrefs.cpp).
    return key.replace("%", "%25").replace("@", "%40")


def entry(key, value):
    if isinstance(value, bool) or value is None or isinstance(value, (list, dict)):
        raise ValueError("preference %r: a whole number, a number or a string, not %r" % (key, value))
    if isinstance(value, int):
        if not -2**31 <= value < 2**31:
            raise ValueError("preference %r: %d does not fit in 32 bits" % (key, value))
        kind, data = INTEGER, struct.pack("<i", value)
    elif isinstance(value, float):
        kind, data = FLOAT, struct.pack("<f", value)
    else:
        kind, data = TEXT, value.encode("utf-8")
    name = store_key(key).encode("utf-8")
    return struct.pack("<BI", kind, len(name)) + name + struct.pack("<I", len(data)) + data


def defaults_file(settings):
    # The store keeps its keys sorted; the reader takes any order.
    entries = [entry(key, settings[key]) for key in sorted(settings)]
    return b"OVUD" + struct.pack("<II", 1, len(entries)) + b"".join(entries)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder, source = sys.argv[1], sys.argv[2]
    try:
        with open(source, encoding="utf-8") as file:
            settings = json.load(file)
        if not isinstance(settings, dict):
            raise ValueError("the preferences are one JSON object")
        contents = defaults_file(settings)
    except (OSError, ValueError) as error:
        print("preferences: %s: %s" % (source, error), file=sys.stderr)
        return 1
    target = os.path.join(folder, "Library", "Preferences", "defaults")
    if os.path.exists(target):
        return 0
    os.makedirs(os.path.dirname(target), mode=0o700, exist_ok=True)
    with open(target, "xb") as file:
        file.write(contents)
    os.chmod(target, 0o600)
    return 0


if __name__ == "__main__":
    sys.exit(main())
