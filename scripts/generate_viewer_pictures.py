#!/usr/bin/env python3
"""Draws the pictures of the structure viewer's resources (our own art):
the splash picture (320 x 264: a cubic cell with atoms at its corners and
centre) and the 24 x 24 icons of the view panel (rotate, zoom, translate,
centre, continuous reading). Writes them as PNG files into viewer/resources/.
Run from the repository root: python3 scripts/generate_viewer_pictures.py"""
import math
import os
import struct
import zlib


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def near_segment(px, py, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) <= width


BACK, INK = (236, 236, 236), (20, 40, 140)


def icon(name, segments, discs=(), rings=()):
    def pixel(x, y):
        cx, cy = x + 0.5, y + 0.5
        for (ax, ay, bx, by) in segments:
            if near_segment(cx, cy, ax, ay, bx, by, 1.1):
                return INK
        for (ox, oy, r) in discs:
            if math.hypot(cx - ox, cy - oy) <= r:
                return INK
        for (ox, oy, r, a0, a1) in rings:
            d = math.hypot(cx - ox, cy - oy)
            a = math.degrees(math.atan2(oy - cy, cx - ox)) % 360
            if abs(d - r) <= 1.1 and a0 <= a <= a1:
                return INK
        return BACK
    png(os.path.join("viewer", "resources", name), 24, 24, pixel)


def arrow(x0, y0, x1, y1, head=4.0):
    a = math.atan2(y1 - y0, x1 - x0)
    left = (x1 - head * math.cos(a - 0.6), y1 - head * math.sin(a - 0.6))
    right = (x1 - head * math.cos(a + 0.6), y1 - head * math.sin(a + 0.6))
    return [(x0, y0, x1, y1), (x1, y1, *left), (x1, y1, *right)]


def main():
    os.makedirs(os.path.join("viewer", "resources"), exist_ok=True)
    # Rotate: an arc of three quarters with an arrow head.
    end = (12 + 8 * math.cos(math.radians(0)), 12 - 8 * math.sin(math.radians(0)))
    icon("rotate.png", [(end[0], end[1], end[0] - 3, end[1] - 4), (end[0], end[1], end[0] + 3, end[1] - 4)],
         rings=[(12, 12, 8, 0, 270)])
    # Zoom: a magnifier.
    icon("zoom.png", [(14, 14, 21, 21)], rings=[(10, 10, 6, 0, 360)])
    # Translate: four arrows out of the centre.
    icon("translate.png", arrow(12, 12, 12, 2) + arrow(12, 12, 12, 22) + arrow(12, 12, 2, 12) + arrow(12, 12, 22, 12))
    # Centre: four arrows towards the centre.
    icon("centre.png", arrow(2, 2, 10, 10) + arrow(22, 2, 14, 10) + arrow(2, 22, 10, 14) + arrow(22, 22, 14, 14))
    # Continuous reading: a page with a circular arrow beside it.
    icon("continuous.png", [(3, 3, 13, 3), (13, 3, 13, 21), (13, 21, 3, 21), (3, 21, 3, 3), (5, 8, 11, 8),
                            (5, 12, 11, 12), (5, 16, 11, 16)], rings=[(18, 12, 4, 0, 300)])

    # The splash: a cubic cell in a slanted view with atoms at its corners and centre.
    def project(x, y, z):
        return 160 + 90 * (x - 0.5) + 40 * (y - 0.5), 140 - 90 * (z - 0.5) - 25 * (y - 0.5)
    corners = [(x, y, z) for x in (0, 1) for y in (0, 1) for z in (0, 1)]
    edges = [(p, q) for p in corners for q in corners if p < q and sum(abs(a - b) for a, b in zip(p, q)) == 1]
    lines = [(*project(*p), *project(*q)) for p, q in edges]
    atoms = [(*project(*p), 11, (190, 60, 20)) for p in corners] + [(*project(0.5, 0.5, 0.5), 16, (30, 60, 170))]
    atoms.sort(key=lambda a: -a[2])

    def splash(x, y):
        cx, cy = x + 0.5, y + 0.5
        for (ox, oy, r, c) in sorted(atoms, key=lambda a: a[1], reverse=True):
            d = math.hypot(cx - ox, cy - oy)
            if d <= r:
                shade = 0.55 + 0.45 * max(0.0, 1.0 - math.hypot(cx - ox + r / 3, cy - oy + r / 3) / r)
                return tuple(min(255, int(v * shade + 60 * (1 - shade))) for v in c)
        for (ax, ay, bx, by) in lines:
            if near_segment(cx, cy, ax, ay, bx, by, 1.0):
                return (90, 90, 90)
        g = int(205 + 40 * y / 264)
        return (g, g, min(255, g + 10))
    png(os.path.join("viewer", "resources", "splash.png"), 320, 264, splash)


if __name__ == "__main__":
    main()
