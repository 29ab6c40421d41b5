#!/usr/bin/env python3
"""Prints how many pixels differ between the bottom ROWS rows of two xwd
screenshots of windows of the same width (a window's status bar, say).

usage: xwd_rows_diff.py A.xwd B.xwd ROWS
"""
import struct
import sys


def bottom_rows(path, rows):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    width, height, bits, line = header[4], header[5], header[11], header[12]
    pixels = header[0] + header[19] * 12
    if bits not in (24, 32):
        sys.exit(f"{path}: only true-colour screenshots are read")
    if rows > height:
        sys.exit(f"{path}: {rows} rows asked of {height}")
    step = bits // 8
    out = []
    for y in range(height - rows, height):
        start = pixels + y * line
        row = data[start:start + width * step]
        out.extend(row[x:x + step] for x in range(0, len(row), step))
    return width, out


def main():
    rows = int(sys.argv[3])
    width_a, a = bottom_rows(sys.argv[1], rows)
    width_b, b = bottom_rows(sys.argv[2], rows)
    if width_a != width_b:
        sys.exit(f"the windows differ in width: {width_a} and {width_b}")
    print(sum(1 for p, q in zip(a, b) if p != q))


main()
