#!/usr/bin/env python3
"""Compares the outline in a screenshot taken at a scale factor with the one
taken at scale 1, scaled up: the lines of boxes and connectors must lie where
the scale-1 picture puts them, times the factor, within LINE_TOLERANCE device
pixels; the edges of the text runs, and the blank pixels between a box's
edge and the text inside it, within TEXT_TOLERANCE; and text that stands
apart from its box at scale 1 never touches it.

Each picture is located by the outline's view (the largest white area), so
the windows around it may differ. Prints what it compared; the exit status
is 1 when something lies farther than its tolerance.

usage: xwd_scale_compare.py BASE.xwd SCALED.xwd FACTOR LINE_TOLERANCE TEXT_TOLERANCE
"""
import struct
import sys

# In scale-1 pixels. A run of dark pixels at least this long is a line of
# the outline rather than a stroke of a glyph (the outline's font is 16 px).
MIN_HORIZONTAL_LINE = 24
MIN_VERTICAL_LINE = 14
# Glyphs closer than this belong to one text run; a title and its marker are
# one run, two items' texts never are.
TEXT_RUN_GAP = 6
# How far from a text run a box edge is looked for.
EDGE_REACH = 12
DARK = 128


class Picture:
    def __init__(self, path):
        data = open(path, "rb").read()
        fields = struct.unpack(">25I", data[:100])
        header_size, depth, self.width, self.height = fields[0], fields[3], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks, ncolors = fields[14:17], fields[19]
        if bits_per_pixel not in (24, 32) or depth < 24:
            sys.exit(f"{path}: only true-colour screenshots are read")
        start = header_size + ncolors * 12
        step = bits_per_pixel // 8
        order = "little" if byte_order == 0 else "big"
        shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
        # Luminance by row; 255 only for pure white.
        self.rows = []
        for y in range(self.height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + self.width * step]
            row = bytearray(self.width)
            for x in range(self.width):
                value = int.from_bytes(line[x * step:x * step + step], order)
                r, g, b = ((value & m) >> s for m, s in zip(masks, shifts))
                row[x] = 255 if r == g == b == 255 else min(254, (r * 299 + g * 587 + b * 114) // 1000)
            self.rows.append(row)


def white_area(picture):
    """The bounding box (left, top, right, bottom; exclusive) of the largest
    4-connected area of pure white: the outline's view."""
    parent = {}

    def find(a):
        while parent[a] != a:
            parent[a] = parent[parent[a]]
            a = parent[a]
        return a

    runs_above = []
    runs = []
    for y, row in enumerate(picture.rows):
        here = []
        x = 0
        while x < picture.width:
            if row[x] != 255:
                x += 1
                continue
            start = x
            while x < picture.width and row[x] == 255:
                x += 1
            key = (y, start, x)
            parent[key] = key
            for above in runs_above:
                if above[1] < x and start < above[2]:
                    parent[find(above)] = find(key)
            here.append(key)
        runs.extend(here)
        runs_above = here
    areas = {}
    for y, start, end in runs:
        root = find((y, start, end))
        size, left, top, right, bottom = areas.get(root, (0, start, y, end, y + 1))
        areas[root] = (size + end - start, min(left, start), min(top, y), max(right, end), max(bottom, y + 1))
    if not areas:
        sys.exit("no white area in the screenshot")
    return max(areas.values())[1:]


def outline_ink(picture, factor):
    """The dark pixels of the view, relative to its top-left corner, split
    into lines of the outline and text."""
    left, top, right, bottom = white_area(picture)
    dark = set()
    for y in range(top, bottom):
        row = picture.rows[y]
        for x in range(left, right):
            if row[x] < DARK:
                dark.add((x - left, y - top))
    lines = set()
    for (x, y) in dark:
        if (x - 1, y) not in dark:
            end = x
            while (end, y) in dark:
                end += 1
            if end - x >= MIN_HORIZONTAL_LINE * factor:
                lines.update((i, y) for i in range(x, end))
        if (x, y - 1) not in dark:
            end = y
            while (x, end) in dark:
                end += 1
            if end - y >= MIN_VERTICAL_LINE * factor:
                lines.update((x, i) for i in range(y, end))
    return lines, dark - lines


def text_runs(text, factor):
    """Bounding boxes (left, top, right, bottom; inclusive) of the glyphs
    that stand together, sorted top to bottom, left to right."""
    gap = TEXT_RUN_GAP * factor
    parent = {p: p for p in text}

    def find(a):
        while parent[a] != a:
            parent[a] = parent[parent[a]]
            a = parent[a]
        return a

    by_row = {}
    for x, y in text:
        by_row.setdefault(y, []).append(x)
    for y, xs in by_row.items():
        xs.sort()
        for a, b in zip(xs, xs[1:]):
            if b - a <= gap:
                parent[find((a, y))] = find((b, y))
    for x, y in text:
        for dx in (-1, 0, 1):
            if (x + dx, y - 1) in parent:
                parent[find((x + dx, y - 1))] = find((x, y))
    boxes = {}
    for x, y in text:
        root = find((x, y))
        l, t, r, b = boxes.get(root, (x, y, x, y))
        boxes[root] = (min(l, x), min(t, y), max(r, x), max(b, y))
    return sorted(boxes.values(), key=lambda box: (box[1], box[0]))


def gaps_to_edges(run, lines, reach):
    """Blank pixels between a text run and the nearest line to its left and
    above it, or None where no line lies within reach."""
    left, top, right, bottom = run
    gap_left = None
    for y in range(top, bottom + 1):
        for d in range(1, reach + 1):
            if (left - d, y) in lines:
                gap_left = d - 1 if gap_left is None else min(gap_left, d - 1)
                break
    gap_above = None
    for x in range(left, right + 1):
        for d in range(1, reach + 1):
            if (x, top - d) in lines:
                gap_above = d - 1 if gap_above is None else min(gap_above, d - 1)
                break
    return gap_left, gap_above


def scaled_up(pixels, factor):
    """Every device pixel whose centre falls in one of the scale-1 pixels."""
    out = set()
    for x, y in pixels:
        for sx in range(int(x * factor), int((x + 1) * factor) + 1):
            if not x <= (sx + 0.5) / factor < x + 1:
                continue
            for sy in range(int(y * factor), int((y + 1) * factor) + 1):
                if y <= (sy + 0.5) / factor < y + 1:
                    out.add((sx, sy))
    return out


def farther_than(a, b, tolerance):
    """The pixels of a with no pixel of b within tolerance."""
    near = set()
    for x, y in b:
        for dx in range(-tolerance, tolerance + 1):
            for dy in range(-tolerance, tolerance + 1):
                near.add((x + dx, y + dy))
    return sorted(a - near, key=lambda p: (p[1], p[0]))


def main():
    base_path, scaled_path = sys.argv[1], sys.argv[2]
    factor, tolerance, text_tolerance = float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    base_lines, base_text = outline_ink(Picture(base_path), 1)
    lines, text = outline_ink(Picture(scaled_path), factor)
    if not base_lines or not base_text:
        sys.exit("the scale-1 screenshot shows no outline")
    faults = []

    expected = scaled_up(base_lines, factor)
    for what, missing in (("drawn where scale 1 has no line", farther_than(lines, expected, tolerance)),
                          ("missing where scale 1 has a line", farther_than(expected, lines, tolerance))):
        if missing:
            faults.append(f"{len(missing)} line pixels {what}, first at {missing[:5]}")

    base_runs, runs = text_runs(base_text, 1), text_runs(text, factor)
    if len(base_runs) != len(runs):
        faults.append(f"{len(base_runs)} text runs at scale 1, {len(runs)} scaled: {base_runs} / {runs}")
    unmatched = list(runs)
    for base_run in base_runs:
        if not unmatched:
            break
        # Left and top edges of the first pixel, right and bottom of the last.
        want = (base_run[0] * factor, base_run[1] * factor, (base_run[2] + 1) * factor, (base_run[3] + 1) * factor)
        run = min(unmatched, key=lambda r: abs(r[0] - want[0]) + abs(r[1] - want[1]))
        unmatched.remove(run)
        have = (run[0], run[1], run[2] + 1, run[3] + 1)
        if any(abs(h - w) > text_tolerance for h, w in zip(have, want)):
            faults.append(f"text run {base_run} at scale 1 should be near {want}, is {have}")
        base_gaps = gaps_to_edges(base_run, base_lines, EDGE_REACH)
        gaps = gaps_to_edges(run, lines, int(EDGE_REACH * factor))
        for side, base_gap, gap in zip(("left", "top"), base_gaps, gaps):
            if base_gap is None:
                continue
            if gap is None or abs(gap - base_gap * factor) > text_tolerance or (base_gap > 0 and gap == 0):
                faults.append(f"text run {base_run}: {gap} blank pixels from the box's {side} edge, "
                              f"{base_gap} at scale 1")

    print(f"scale {factor:g}: {len(lines)} line pixels and {len(runs)} text runs against "
          f"{len(base_lines)} and {len(base_runs)} at scale 1, tolerance {tolerance} px for lines, "
          f"{text_tolerance} px for text")
    for fault in faults:
        print("  " + fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
