#!/usr/bin/env python3
"""Draws the program's icons and toolbar buttons as PNG files.

Run it in this folder after changing a drawing; the PNGs are kept in the
repository so that a build needs no image tools.
"""
import struct
import zlib

PALETTE = {
    '.': None,
    'k': (0, 0, 0, 255),
    'w': (255, 255, 255, 255),
    'g': (128, 128, 128, 255),
    'l': (192, 192, 192, 255),
    'b': (32, 80, 176, 255),
    'c': (112, 168, 232, 255),
    'y': (240, 200, 64, 255),
    'r': (200, 40, 40, 255),
}


def write_png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def from_map(rows):
    return [[PALETTE[c] or (0, 0, 0, 0) for c in row] for row in rows]


# Toolbar buttons, 16 x 15.
BUTTONS = {
    'new': [
        '................',
        '...kkkkkkk......',
        '...kwwwwwkk.....',
        '...kwwwwwkwk....',
        '...kwwwwwkkkk...',
        '...kwwwwwwwwk...',
        '...kwwwwwwwwk...',
        '...kwwwwwwwwk...',
        '...kwwwwwwwwk...',
        '...kwwwwwwwwk...',
        '...kwwwwwwwwk...',
        '...kwwwwwwwwk...',
        '...kwwwwwwwwk...',
        '...kkkkkkkkkk...',
        '................',
    ],
    'open': [
        '................',
        '................',
        '..........kkk...',
        '.........k...k.k',
        '..............kk',
        '.kkk.........kkk',
        'kyyykkkkkkk.....',
        'kyyyyyyyyyk.....',
        'kyyyykkkkkkkkkk.',
        'kyyykgggggggggk.',
        'kyykgggggggggk..',
        'kykgggggggggk...',
        'kkgggggggggk....',
        'kkkkkkkkkkk.....',
        '................',
    ],
    'save': [
        '................',
        '.kkkkkkkkkkkkkk.',
        '.kbkwwwwwwwwkbk.',
        '.kbkwwwwwwwwkbk.',
        '.kbkwwwwwwwwkbk.',
        '.kbkwwwwwwwwkbk.',
        '.kbbkkkkkkkkbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbkkkkkkkkbbk.',
        '.kbbklkkllllbbk.',
        '.kbbklkkllllbbk.',
        '.kbbklkkllllbbk.',
        '..kkkkkkkkkkkkk.',
        '................',
        '................',
    ],
    'cut': [
        '................',
        '....k.....k.....',
        '....k.....k.....',
        '....k.....k.....',
        '....kk...kk.....',
        '.....k...k......',
        '.....kk.kk......',
        '......kkk.......',
        '.......k........',
        '.....rrkrr......',
        '....r..r..r.....',
        '...r...r...r....',
        '...r...r...r....',
        '...r...r...r....',
        '....rrr.rrr.....',
    ],
    'copy': [
        '................',
        'kkkkkk..........',
        'kwwwwkk.........',
        'kwkkwkwk........',
        'kwwwwkkkkkkk....',
        'kwkkkkwwwwwkk...',
        'kwwwkwkkkkwkwk..',
        'kwkkkwwwwwwkkkk.',
        'kwwwkwkkkkkkwwk.',
        'kkkkkwwwwwwwwwk.',
        '....kwkkkkkkkwk.',
        '....kwwwwwwwwwk.',
        '....kwkkkkkkkwk.',
        '....kwwwwwwwwwk.',
        '....kkkkkkkkkkk.',
    ],
    'paste': [
        '................',
        '.....kkkk.......',
        '.kkkkyyyykkkk...',
        'kyyykkkkkkyyyk..',
        'kyykwwwwwwkyyk..',
        'kyykkkkkkkkyyk..',
        'kyyyyyyyyyyyyk..',
        'kyyyyykkkkkkkk..',
        'kyyyyykwwwwwkwk.',
        'kyyyyykwkkkwkkkk',
        'kyyyyykwwwwwwwwk',
        'kyyyyykwkkkkkkwk',
        '.kkkkkkwwwwwwwwk',
        '......kkkkkkkkkk',
        '................',
    ],
    'print': [
        '................',
        '....kkkkkkkk....',
        '....kwwwwwwk....',
        '....kwkkkkwk....',
        '....kwwwwwwk....',
        '..kkkkkkkkkkkk..',
        '.kllllllllllllk.',
        'kkkkkkkkkkkkkkkk',
        'kllllllllllyylk.',
        'kllllllllllllkk.',
        'kkkkkkkkkkkkkkk.',
        '.klllllllllllk..',
        '..kwwwwwwwwwk...',
        '..kkkkkkkkkkk...',
        '................',
    ],
    'about': [
        '................',
        '.....kkkkkk.....',
        '....kbbbbbbk....',
        '...kbbwwwwbbk...',
        '...kbwbbbbwbk...',
        '...kbbbbbbwbk...',
        '....kbbbbwbbk...',
        '.....kbbwbbk....',
        '.....kbbwbk.....',
        '.....kbbbbk.....',
        '.....kbbwbk.....',
        '.....kbbbbk.....',
        '......kkkk......',
        '................',
        '................',
    ],
}


def blank(n):
    return [[(0, 0, 0, 0)] * n for _ in range(n)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img), x1)):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour, t):
    fill(img, x0, y0, x1, y0 + t, colour)
    fill(img, x0, y1 - t, x1, y1, colour)
    fill(img, x0, y0, x0 + t, y1, colour)
    fill(img, x1 - t, y0, x1, y1, colour)


def chart(img, n, ox, oy, size):
    """A parent box joined to three child boxes: the outline's chart."""
    k = PALETTE['k']
    s = size / 32.0
    t = max(1, round(s))

    def box(cx, y, w, h, colour):
        x0, y0 = ox + round((cx - w / 2) * s), oy + round(y * s)
        x1, y1 = ox + round((cx + w / 2) * s), oy + round((y + h) * s)
        fill(img, x0, y0, x1, y1, colour)
        frame(img, x0, y0, x1, y1, k, t)

    def line(x0, y0, x1, y1):
        fill(img, ox + round(x0 * s), oy + round(y0 * s), ox + round(x1 * s) + t, oy + round(y1 * s) + t, k)

    line(16, 10, 16, 15)
    line(5, 15, 27, 15)
    for cx in (5, 16, 27):
        line(cx, 15, cx, 19)
    box(16, 2, 16, 9, PALETTE['c'])
    for cx in (5, 16, 27):
        box(cx, 19, 9, 10, PALETTE['w'])


def app_icon(n):
    img = blank(n)
    chart(img, n, 0, 0, n)
    return img


def document_icon(n):
    img = blank(n)
    s = n / 32.0
    t = max(1, round(s))
    x0, y0, x1, y1 = round(3 * s), round(1 * s), round(29 * s), round(31 * s)
    fill(img, x0, y0, x1, y1, PALETTE['w'])
    frame(img, x0, y0, x1, y1, PALETTE['k'], t)
    sub = round(20 * s)
    chart(img, n, round(6 * s), round(7 * s), sub)
    return img


if __name__ == '__main__':
    for name, rows in BUTTONS.items():
        assert len(rows) == 15 and all(len(r) == 16 for r in rows), name
        write_png('toolbar-%s.png' % name, from_map(rows))
    for n in (16, 32, 48, 256):
        write_png('vantorel-%d.png' % n, app_icon(n))
    write_png('document.png', document_icon(32))
