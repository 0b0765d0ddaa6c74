#!/usr/bin/env python3
"""Draws the application's pictures as PNG files into resources/pictures/.

Plain drawings: page buttons with their names in a small pixel font, play and
stop signs, loop markers, a warning sign and the application icon. Run it again
after changing a drawing; the PNG files are kept in the repository.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "pictures")

GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    " ": ["00000"] * 7,
}


class Picture:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, c)

    def frame(self, c):
        for x in range(self.w):
            self.set(x, 0, c)
            self.set(x, self.h - 1, c)
        for y in range(self.h):
            self.set(0, y, c)
            self.set(self.w - 1, y, c)

    def text(self, s, c, scale=1, y=None):
        width = (len(s) * 6 - 1) * scale
        x0 = (self.w - width) // 2
        y0 = (self.h - 7 * scale) // 2 if y is None else y
        for i, ch in enumerate(s):
            rows = GLYPHS[ch]
            for gy, row in enumerate(rows):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x0 + (i * 6 + gx) * scale, y0 + gy * scale,
                                  x0 + (i * 6 + gx + 1) * scale, y0 + (gy + 1) * scale, c)

    def save(self, name):
        raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row)
                       for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png)


DARK = (70, 70, 70, 255)
LIGHT = (215, 215, 215, 255)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
EDGE = (120, 120, 120, 255)


def button(name, w, h, label, active):
    p = Picture(w, h, DARK if active else LIGHT)
    p.frame(EDGE)
    p.text(label, WHITE if active else BLACK)
    p.save(name)


def main():
    os.makedirs(OUT, exist_ok=True)
    button("btnZoneActive", 57, 21, "ZONE", True)
    button("btnZoneDeactive", 57, 21, "ZONE", False)
    button("btnGroupActive", 67, 21, "GROUP", True)
    button("btnGroupDeactive", 67, 21, "GROUP", False)
    button("btnInstrumentActive", 100, 21, "INSTRUMENT", True)
    button("btnInstrumentDeactive", 100, 21, "INSTRUMENT", False)
    button("btnExtendedDeactive", 82, 21, "EXTENDED", False)

    play = Picture(43, 21, LIGHT)
    play.frame(EDGE)
    for x in range(7):  # a triangle pointing right
        play.rect(18 + x, 5 + x // 2, 19 + x, 16 - x // 2, BLACK)
    play.save("btnplaynoloop")

    stop = Picture(43, 21, LIGHT)
    stop.frame(EDGE)
    stop.rect(17, 6, 26, 15, BLACK)
    stop.save("btnstop")

    loops = Picture(12, 12)  # start marker: a bracket opening right
    loops.rect(2, 1, 4, 11, (0, 120, 0, 255))
    loops.rect(2, 1, 9, 3, (0, 120, 0, 255))
    loops.rect(2, 9, 9, 11, (0, 120, 0, 255))
    loops.save("loops")

    loope = Picture(12, 12)  # end marker: a bracket opening left
    loope.rect(8, 1, 10, 11, (170, 0, 0, 255))
    loope.rect(3, 1, 10, 3, (170, 0, 0, 255))
    loope.rect(3, 9, 10, 11, (170, 0, 0, 255))
    loope.save("loope")

    attention = Picture(30, 28)  # a yellow triangle with "!"
    for y in range(2, 26):
        half = (y - 2) * 14 // 24
        attention.rect(15 - half - 1, y, 15 + half + 1, y + 1, (250, 200, 0, 255))
    attention.text("!", BLACK, scale=2, y=9)
    attention.save("attention")

    selectnone = Picture(17, 168, LIGHT)
    selectnone.frame(EDGE)
    for i in range(9):
        selectnone.set(4 + i, 80 + i, BLACK)
        selectnone.set(12 - i, 80 + i, BLACK)
    selectnone.save("selectnone")

    icon = Picture(64, 64, (40, 60, 110, 255))
    icon.text("Z", WHITE, scale=6)
    icon.save("Zonaris_v1_64x64")

    imagebb = Picture(275, 183, (40, 60, 110, 255))
    imagebb.text("ZONARIS", WHITE, scale=4)
    imagebb.save("imagebb")

    picturei = Picture(16, 16, LIGHT)
    picturei.text("I", BLACK)
    picturei.save("Picturei")


if __name__ == "__main__":
    main()
