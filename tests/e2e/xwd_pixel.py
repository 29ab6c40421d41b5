#!/usr/bin/env python3
"""Prints the colour of pixels of an xwd screenshot as RRGGBB, one a line.

usage: xwd_pixel.py FILE.xwd X,Y [X,Y ...]
"""
import struct
import sys


def main():
    data = open(sys.argv[1], "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, depth, width, height = fields[0], fields[3], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if bits_per_pixel not in (24, 32) or depth < 24:
        sys.exit("only true-colour screenshots are read")
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    for point in sys.argv[2:]:
        x, y = (int(v) for v in point.split(","))
        if not (0 <= x < width and 0 <= y < height):
            sys.exit(f"{x},{y} lies outside {width}x{height}")
        offset = start + y * bytes_per_line + x * step
        value = int.from_bytes(data[offset:offset + step], order)
        print("%02x%02x%02x" % (channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask)))


if __name__ == "__main__":
    main()
