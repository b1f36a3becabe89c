#!/usr/bin/env python3
"""Draws the program's pictures and writes them as PNG files beside this script.

NN.png (00..47): the 16 x 16 pictures of the image list shared by the editor tool bar and the menus.
Every pixel is either opaque or fully transparent (the list's mask). image1.png: the document list's
page icon, opaque. zorlant.png: the program's icon, 32 x 32.

Run it again after changing a picture; the PNG files it writes are committed and compiled in as Qt
resources. Needs only the Python standard library.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rgb(hexstr):
    h = hexstr.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), 255)


CLEAR = (0, 0, 0, 0)


class Canvas:
    def __init__(self, w=16, h=16, fill=CLEAR):
        self.w, self.h = w, h
        self.p = [[fill for _ in range(w)] for _ in range(h)]

    def px(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, line=None):
        """Inclusive corners."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge and line is not None:
                    self.px(x, y, line)
                elif fill is not None:
                    self.px(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px(x, y, c)

    def ring(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if (r - 0.5) ** 2 <= d <= (r + 0.5) ** 2:
                    self.px(x, y, c)

    def art(self, x0, y0, rows, palette):
        """Pixel art: one character per pixel, '.' leaves the pixel alone."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != ".":
                    self.px(x0 + dx, y0 + dy, palette[ch])


BLACK = rgb("#000000")
WHITE = rgb("#FFFFFF")
GREY = rgb("#808080")
DARK = rgb("#404040")
LIGHT = rgb("#C0C0C0")
NAVY = rgb("#000080")
BLUE = rgb("#2060C0")
RED = rgb("#C00000")
GREEN = rgb("#008000")
YELLOW = rgb("#F0C000")
BROWN = rgb("#8B5A2B")
TAN = rgb("#D8B070")
PAPER = rgb("#FFFFFF")


def page(c, x0=3, y0=1, x1=12, y1=14, lines=True):
    c.rect(x0, y0, x1, y1, fill=PAPER, line=GREY)
    if lines:
        for y in range(y0 + 3, y1 - 1, 2):
            c.line(x0 + 2, y, x1 - 2, y, NAVY)


def diskette(c, body):
    # A 3.5" diskette: dark body, metal shutter at the top, white label below.
    c.rect(1, 1, 14, 14, fill=body, line=BLACK)
    c.rect(4, 1, 11, 5, fill=LIGHT, line=BLACK)
    c.rect(8, 2, 9, 4, fill=DARK)
    c.rect(3, 8, 12, 14, fill=WHITE, line=BLACK)
    c.line(4, 10, 11, 10, GREY)
    c.line(4, 12, 11, 12, GREY)
    c.px(1, 14, CLEAR)


def filing_box(c):
    # A cardboard filing box seen from the front, lid on top, a label holder in the middle.
    c.rect(1, 4, 14, 14, fill=TAN, line=BROWN)
    c.rect(0, 2, 15, 5, fill=BROWN, line=rgb("#5A3A1A"))
    c.rect(5, 8, 10, 11, fill=WHITE, line=BROWN)


def letter(c, rows, color):
    c.art(0, 0, rows, {"#": color})


def generic(c, index):
    # Pictures nothing names: a plain tile with a dot pattern, distinct per index.
    hue = [rgb(h) for h in ("#4070B0", "#50A050", "#B07030", "#8050A0", "#309090", "#A04060")]
    col = hue[index % len(hue)]
    c.rect(2, 2, 13, 13, fill=WHITE, line=col)
    for k in range(index % 5 + 1):
        c.disc(4 + 2 * k, 8, 0.8, col)


def draw(index):
    c = Canvas()
    if index == 8:  # an open book
        c.art(0, 2, [
            "................",
            ".###########.##.",
            "#wwwwww#wwwwww#.",
            "#wnnnnw#wnnnnw#.",
            "#wwwwww#wwwwww#.",
            "#wnnnnw#wnnnnw#.",
            "#wwwwww#wwwwww#.",
            "#wnnnnw#wnnnnw#.",
            "#wwwwww#wwwwww#.",
            "#wnnnnw#wnnnnw#.",
            "#wwwwww#wwwwww#.",
            "#bbbbbb#bbbbbb#.",
            ".######.######..",
        ], {"#": BROWN, "w": WHITE, "n": NAVY, "b": BLUE})
    elif index == 13:  # a calendar page: red header with rings, a grid of days
        c.rect(1, 2, 14, 14, fill=WHITE, line=DARK)
        c.rect(1, 2, 14, 5, fill=RED, line=DARK)
        for x in (4, 11):
            c.line(x, 0, x, 3, DARK)
        for y in (7, 9, 11, 13):
            for x in (3, 5, 7, 9, 11):
                c.px(x, y, BLACK)
        c.rect(8, 10, 10, 12, line=RED)
    elif index == 20:  # a diskette (save)
        diskette(c, NAVY)
    elif index == 22:  # a curved undo arrow pointing left
        c.art(0, 3, [
            "....#...........",
            "...##...........",
            "..######........",
            ".#########......",
            "..##########....",
            "...##.....###...",
            "....#......###..",
            "............##..",
            "............##..",
            "...........##...",
        ], {"#": BLUE})
    elif index == 23:  # scissors: two rings below, crossed blades above
        c.line(5, 1, 10, 9, GREY)
        c.line(6, 1, 11, 9, DARK)
        c.line(10, 1, 5, 9, GREY)
        c.line(9, 1, 4, 9, DARK)
        c.ring(4, 12, 2, RED)
        c.ring(11, 12, 2, RED)
    elif index == 24:  # two pages, one over the other
        page(c, 1, 1, 9, 11)
        page(c, 6, 4, 14, 14)
    elif index == 25:  # a clipboard with a page
        c.rect(2, 2, 13, 15, fill=BROWN, line=rgb("#5A3A1A"))
        c.rect(5, 1, 10, 3, fill=LIGHT, line=DARK)
        page(c, 4, 5, 11, 14)
    elif index == 26:  # a bold B
        letter(c, [
            "................",
            "................",
            "...#########....",
            "...##########...",
            "...###....###...",
            "...###....###...",
            "...###....###...",
            "...#########....",
            "...##########...",
            "...###....####..",
            "...###.....###..",
            "...###....####..",
            "...###########..",
            "...##########...",
        ], BLACK)
    elif index == 27:  # an italic I
        letter(c, [
            "................",
            "................",
            "......######....",
            "........##......",
            "........##......",
            ".......##.......",
            ".......##.......",
            "......##........",
            "......##........",
            ".....##.........",
            ".....##.........",
            "....##..........",
            "...######.......",
        ], BLACK)
    elif index == 28:  # an underlined U
        letter(c, [
            "................",
            "................",
            "...###....###...",
            "....#......#....",
            "....#......#....",
            "....#......#....",
            "....#......#....",
            "....#......#....",
            "....##....##....",
            ".....######.....",
            "................",
            "..############..",
        ], BLACK)
    elif index == 29:  # bullets: three dots with lines
        for y in (3, 8, 13):
            c.rect(2, y - 1, 3, y, fill=BLACK)
            c.line(6, y, 13, y, NAVY)
    elif index in (30, 31, 32):  # left, right and centred text lines
        widths = [12, 8, 12, 6, 10]
        for k, w in enumerate(widths):
            y = 3 + 2 * k
            if index == 30:
                x0 = 2
            elif index == 31:
                x0 = 14 - w
            else:
                x0 = 2 + (12 - w) // 2
            c.line(x0, y, x0 + w - 1, y, BLACK)
    elif index == 38:  # a page of text
        page(c)
    elif index == 39:  # a multicoloured disc; the bottom-left pixel is opaque dark grey
        colours = [RED, YELLOW, GREEN, BLUE]
        for y in range(16):
            for x in range(16):
                if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.2 ** 2:
                    quadrant = (0 if x < 8 else 1) + (0 if y < 8 else 2)
                    c.px(x, y, colours[quadrant])
        c.disc(7.5, 7.5, 1.6, WHITE)
        c.px(0, 15, DARK)
    elif index == 40:  # a floppy disk (grey body, red label)
        diskette(c, rgb("#606060"))
        c.rect(3, 8, 12, 9, fill=RED)
    elif index == 43:  # a filing box with a pen
        filing_box(c)
        c.line(13, 0, 6, 7, BLUE)
        c.line(14, 1, 7, 8, NAVY)
        c.px(5, 8, BLACK)
    elif index == 44:  # a filing box with a red-framed square
        filing_box(c)
        c.rect(5, 7, 10, 12, fill=WHITE, line=RED)
    elif index == 45:  # a filing box with a disc
        filing_box(c)
        c.disc(7.5, 9.5, 2.6, BLUE)
        c.px(7, 9, WHITE)
    elif index == 47:  # a filing box
        filing_box(c)
    else:
        generic(c, index)
    return c


def image1():
    # The document list's page icon: a light sheet with a brown outline and a turned-down top-right
    # corner, 12 x 12, centred on pure red so a red border two pixels wide shows on every side.
    red = rgb("#FF0000")
    sheet = rgb("#FFFDE8")
    fold = rgb("#E0D8B0")
    outline = rgb("#8B4513")
    c = Canvas(fill=red)
    c.rect(2, 2, 13, 13, fill=sheet, line=outline)
    # the corner: the part above the diagonal is cut away (red shows), the fold lies below it
    for y in range(2, 6):
        for x in range(10, 14):
            if x - 10 > y - 2:
                c.px(x, y, red)
    c.line(10, 2, 13, 5, outline)
    c.line(10, 2, 10, 5, outline)
    c.line(10, 5, 13, 5, outline)
    c.px(11, 4, fold)
    for y in range(7, 13, 2):
        c.line(4, y, 11, y, rgb("#B0A890"))
    return c


def program_icon():
    # A bound ledger: dark red cover, gold band, white page edges.
    c = Canvas(32, 32)
    c.rect(4, 2, 27, 29, fill=rgb("#8B1A1A"), line=rgb("#4A0A0A"))
    c.rect(7, 27, 27, 29, fill=WHITE, line=GREY)
    c.rect(4, 2, 7, 29, fill=rgb("#5A0E0E"))
    c.rect(11, 8, 24, 14, fill=rgb("#E8C060"), line=rgb("#A07820"))
    for y in (10, 12):
        c.line(13, y, 22, y, rgb("#A07820"))
    c.rect(11, 18, 24, 19, fill=rgb("#E8C060"))
    return c


def main():
    for i in range(48):
        c = draw(i)
        write_png(os.path.join(HERE, "%02d.png" % i), 16, 16, c.p)
    c = image1()
    write_png(os.path.join(HERE, "image1.png"), 16, 16, c.p)
    c = program_icon()
    write_png(os.path.join(HERE, "zorlant.png"), 32, 32, c.p)


if __name__ == "__main__":
    main()
