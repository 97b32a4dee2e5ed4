#!/usr/bin/env python3
"""Sends a user's pointer and key input to the X display through the XTest extension, as a desktop
tester's tool does: the server makes real device events of them, which every window sees as input.

Steps, one an argument:
  down X Y | move X Y | up X Y   the left button pressed, the pointer moved, the button released
  type TEXT                       each character's key pressed and released (ASCII letters, digits)
  key NAME                        a key by its X keysym name ("Return", "Escape")
  wait-file PATH COUNT TEXT       until the file holds TEXT COUNT times (lines the program logged),
                                  20 s at most: input is paced by what the program has seen

Needs libX11 and libXtst (Debian libx11-6, libxtst6) and DISPLAY.
"""

import ctypes
import ctypes.util
import os
import sys
import time


def load(name, soname):
    path = ctypes.util.find_library(name) or soname
    return ctypes.CDLL(path)


def main(argv):
    x11 = load("X11", "libX11.so.6")
    xtst = load("Xtst", "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        print("xtest_input: no X display", file=sys.stderr)
        return 2

    def sync():
        x11.XSync(display, 0)

    def key(keysym_name):
        keysym = x11.XStringToKeysym(keysym_name.encode())
        code = x11.XKeysymToKeycode(display, keysym) if keysym else 0
        if code == 0:
            raise SystemExit("xtest_input: no key for " + keysym_name)
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        sync()

    steps = argv[1:]
    i = 0
    while i < len(steps):
        verb = steps[i]
        if verb in ("down", "move", "up"):
            x, y = int(steps[i + 1]), int(steps[i + 2])
            xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
            if verb != "move":
                xtst.XTestFakeButtonEvent(display, 1, 1 if verb == "down" else 0, 0)
            sync()
            i += 3
        elif verb == "type":
            for character in steps[i + 1]:
                key(character)
            i += 2
        elif verb == "key":
            key(steps[i + 1])
            i += 2
        elif verb == "wait-file":
            path, count, text = steps[i + 1], int(steps[i + 2]), steps[i + 3]
            deadline = time.monotonic() + 20
            while True:
                try:
                    with open(path, encoding="utf-8", errors="replace") as log:
                        if log.read().count(text) >= count:
                            break
                except OSError:
                    pass
                if time.monotonic() > deadline:
                    print("xtest_input: waited 20 s for " + repr(text) + " " + str(count) + " times in " + path,
                          file=sys.stderr)
                    return 1
                time.sleep(0.02)  # polls the file: it has no change notice of its own
            i += 4
        else:
            print("xtest_input: unknown step " + repr(verb), file=sys.stderr)
            return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
