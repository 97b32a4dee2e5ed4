#!/usr/bin/python3
"""The request cipher's reference: reads lines "KEY_HEX SOURCE_HEX" (key as UTF-16 code units, 4
hex digits each) and prints each ciphertext in hex, one line each."""
import sys

SIZE = 256


def cipher(key, source):
    table = list(range(SIZE))
    codes = [key[i % len(key)] for i in range(SIZE)]
    j = 0
    for i in range(SIZE):
        j = (j + table[i] + codes[i]) % SIZE
        table[i], table[j] = table[j], table[i]
    out = bytearray(len(source))
    a, j = 1, 0
    for index, byte in enumerate(source):
        a %= SIZE
        j = (j + table[j]) % SIZE
        table[j], table[a] = table[a], table[j]
        k = table[(table[j] + table[a]) % SIZE]
        out[index] = byte ^ (k & 0xFF)
        a += 1
    return bytes(out)


for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    key_hex = parts[0]
    source = bytes.fromhex(parts[1]) if len(parts) > 1 else b""
    key = [int(key_hex[i:i + 4], 16) for i in range(0, len(key_hex), 4)]
    print(cipher(key, source).hex(), flush=True)
