#!/usr/bin/env python3
"""Draw the program's icons as PNG files.

Writes the menu icons src/exe/vrn/gui/images/{open,copy,paste}.png (16 x 16)
and the product icon src/lib/pgl/vrn/resources/vrnicon.png (64 x 64). Shapes
are drawn at four times the size and averaged down, which gives smooth
edges without any imaging library. The output has no timestamps, so a rerun
writes the same bytes. With --check nothing is written: the script exits 1
when a committed icon differs from what it would write.

Standard library only.
"""

import argparse
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUI_IMAGES = os.path.join(ROOT, "src", "exe", "vrn", "gui", "images")
RESOURCES = os.path.join(ROOT, "src", "lib", "pgl", "vrn", "resources")

SS = 4  # supersampling factor


class Canvas:
    """An RGBA canvas at SS times the output size, in output coordinates."""

    def __init__(self, size):
        self.size = size
        self.n = size * SS
        self.px = [[(0, 0, 0, 0)] * self.n for _ in range(self.n)]

    def _put(self, x, y, colour):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        """Fills [x0, x1) x [y0, y1), corners rounded by `radius`."""
        for sy in range(int(y0 * SS), int(y1 * SS)):
            for sx in range(int(x0 * SS), int(x1 * SS)):
                if radius > 0 and not self._inside_rounded(sx, sy, x0, y0, x1, y1, radius):
                    continue
                self._put(sx, sy, colour)

    @staticmethod
    def _inside_rounded(sx, sy, x0, y0, x1, y1, r):
        x = (sx + 0.5) / SS
        y = (sy + 0.5) / SS
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def frame(self, x0, y0, x1, y1, colour, width=1.0, radius=0.0):
        """An outline of `width` inside [x0, x1) x [y0, y1)."""
        inner = (x0 + width, y0 + width, x1 - width, y1 - width)
        for sy in range(int(y0 * SS), int(y1 * SS)):
            for sx in range(int(x0 * SS), int(x1 * SS)):
                if radius > 0 and not self._inside_rounded(sx, sy, x0, y0, x1, y1, radius):
                    continue
                x = (sx + 0.5) / SS
                y = (sy + 0.5) / SS
                if inner[0] <= x < inner[2] and inner[1] <= y < inner[3]:
                    continue
                self._put(sx, sy, colour)

    def polygon(self, points, colour):
        """Fills a convex or concave polygon (even-odd rule)."""
        pts = [(px * SS, py * SS) for px, py in points]
        for sy in range(self.n):
            yc = sy + 0.5
            xs = []
            for i, (ax, ay) in enumerate(pts):
                bx, by = pts[(i + 1) % len(pts)]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for sx in range(int(a + 0.5), int(b + 0.5)):
                    self._put(sx, sy, colour)

    def pixels(self):
        """The output image: each pixel the average of its SS x SS block."""
        rows = []
        area = SS * SS
        for y in range(self.size):
            row = []
            for x in range(self.size):
                r = g = b = a = 0
                for dy in range(SS):
                    line = self.px[y * SS + dy]
                    for dx in range(SS):
                        pr, pg, pb, pa = line[x * SS + dx]
                        r += pr * pa
                        g += pg * pa
                        b += pb * pa
                        a += pa
                if a:
                    row.append((r // a, g // a, b // a, a // area))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


def png_bytes(rows):
    """An 8-bit RGBA PNG of the given rows of (r, g, b, a)."""
    height = len(rows)
    width = len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        for px in row:
            raw.extend(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# Colours (r, g, b, a).
OUTLINE = (70, 70, 80, 255)
PAPER = (252, 252, 248, 255)
TEXT = (120, 130, 150, 255)
FOLDER = (236, 184, 64, 255)
FOLDER_DARK = (196, 140, 36, 255)
FOLDER_FRONT = (250, 208, 100, 255)
BOARD = (170, 120, 70, 255)
CLIP = (150, 155, 165, 255)


def draw_open():
    c = Canvas(16)
    # Back of the folder with its tab.
    c.rect(1, 3, 7, 5, FOLDER_DARK, radius=0.8)
    c.rect(1, 4, 14, 14, FOLDER_DARK, radius=0.8)
    c.rect(2, 5, 13, 13, FOLDER, radius=0.5)
    # A sheet sticking out, then the front flap opening towards the viewer.
    c.rect(4, 2, 12, 9, PAPER)
    c.frame(4, 2, 12, 9, OUTLINE, width=0.6)
    c.polygon([(3, 8), (16, 8), (13.5, 14), (0.5, 14)], FOLDER_DARK)
    c.polygon([(3.6, 8.8), (15, 8.8), (12.9, 13.2), (1.6, 13.2)], FOLDER_FRONT)
    return c


def sheet(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, OUTLINE, width=0.8)
    y = y0 + 2.5
    while y < y1 - 1.5:
        c.rect(x0 + 2, y, x1 - 2, y + 0.8, TEXT)
        y += 2


def draw_copy():
    c = Canvas(16)
    sheet(c, 1, 1, 10, 12)
    sheet(c, 6, 4, 15, 15)
    return c


def draw_paste():
    c = Canvas(16)
    c.rect(2, 2, 14, 15.5, BOARD, radius=1.2)
    c.frame(2, 2, 14, 15.5, OUTLINE, width=0.6, radius=1.2)
    sheet(c, 4, 4.5, 12.5, 14.5)
    c.rect(5, 0.5, 11, 3.5, CLIP, radius=0.8)
    c.frame(5, 0.5, 11, 3.5, OUTLINE, width=0.6, radius=0.8)
    return c


def draw_product():
    """A terminal: a dark screen in a grey case with a green prompt."""
    c = Canvas(64)
    c.rect(2, 4, 62, 52, (88, 92, 104, 255), radius=6)
    c.rect(4, 6, 60, 50, (130, 136, 150, 255), radius=5)
    c.rect(8, 10, 56, 46, (16, 24, 20, 255), radius=3)
    green = (80, 230, 120, 255)
    dim = (60, 150, 90, 255)
    # Host output above the prompt.
    for y, x1 in ((14, 44), (19, 36), (24, 48)):
        c.rect(12, y, x1, y + 2.2, dim)
    # The prompt ">" and the cursor block.
    c.polygon([(12, 30), (14.5, 30), (21, 35), (14.5, 40), (12, 40), (18.2, 35)], green)
    c.rect(23, 37.5, 31, 40, green)
    # The stand.
    c.polygon([(24, 52), (40, 52), (43, 58), (21, 58)], (88, 92, 104, 255))
    c.rect(14, 58, 50, 61, (70, 74, 86, 255), radius=1.5)
    return c


ICONS = [
    (os.path.join(GUI_IMAGES, "open.png"), draw_open),
    (os.path.join(GUI_IMAGES, "copy.png"), draw_copy),
    (os.path.join(GUI_IMAGES, "paste.png"), draw_paste),
    (os.path.join(RESOURCES, "vrnicon.png"), draw_product),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed icons, write nothing")
    args = parser.parse_args()
    stale = []
    for path, draw in ICONS:
        data = png_bytes(draw().pixels())
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(path)
            except OSError:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print(os.path.relpath(path, ROOT))
    if stale:
        for path in stale:
            print("differs: " + os.path.relpath(path, ROOT), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
