#!/usr/bin/env python3
"""The reference reading of the tables test: each table of the input file (a line with its byte
count, then its bytes) read with csv.reader without quoting; rows printed with cells ended by 0x1f,
rows by 0x1e, tables by 0x1d."""
import csv
import io
import sys

data = open(sys.argv[1], "rb").read()
out = []
at = 0
while at < len(data):
    newline = data.index(b"\n", at)
    size = int(data[at:newline])
    text = data[newline + 1:newline + 1 + size].decode("utf-8")
    at = newline + 1 + size
    for row in csv.reader(io.StringIO(text, newline=""), quoting=csv.QUOTE_NONE):
        out.append("".join(cell + "\x1f" for cell in row) + "\x1e")
    out.append("\x1d")
sys.stdout.write("".join(out))
