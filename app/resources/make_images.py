#!/usr/bin/env python3
"""Draws the toolbar buttons pixel by pixel as PNG files.

The buttons are shown from these bitmaps at their own size (16 x 15) and from
the drawings in toolbar/*.svg at any other, so a change here goes into the
drawing too. Run it in this folder; the PNGs are kept in the repository so
that a build needs no image tools.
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


if __name__ == '__main__':
    for name, rows in BUTTONS.items():
        assert len(rows) == 15 and all(len(r) == 16 for r in rows), name
        write_png('toolbar/%s.png' % name, from_map(rows))
