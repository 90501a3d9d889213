#!/usr/bin/env python3
"""Draws the pictures of the control-file editor's resources (our own art):
the picture of the main window (160 x 200: a powder pattern, its peaks over
a flat background, with the tick marks of the reflections below) and the
picture of the About box (96 x 96: the same peaks, smaller), the 20 x 20
buttons of the Patterns dialog (first, previous, add, delete, next, last)
and the 32 x 20 pictures of the resolution kinds (a peak over its width,
one picture per kind). Writes them as PNG files into editor/resources/.
Run from the repository root: python3 scripts/generate_editor_pictures.py"""
import math
import os

from generate_viewer_pictures import near_segment, png


BACK, INK, TICK = (250, 250, 244), (170, 20, 30), (20, 90, 30)
PEAKS = ((0.18, 0.55), (0.31, 0.9), (0.47, 0.35), (0.58, 0.7), (0.74, 0.25), (0.86, 0.45))


def profile(u):
    y = 0.08
    for (centre, height) in PEAKS:
        y += height * math.exp(-((u - centre) / 0.018) ** 2)
    return y


def picture(width, height):
    base = height * 0.78
    def pixel(x, y):
        u = (x + 0.5) / width
        curve = base - profile(u) * height * 0.65
        if abs(y + 0.5 - curve) <= 1.2 or (curve < y + 0.5 < base and abs(profile(u) - profile(u + 1.0 / width)) > 0.02):
            return INK
        for (centre, _) in PEAKS:
            if abs(x + 0.5 - centre * width) <= 0.8 and base + 6 <= y <= base + 14:
                return TICK
        return BACK
    return pixel


NAVY, PANEL = (0, 0, 128), (236, 236, 236)


def triangle(px, py, tip, base, half, pointing):
    """Inside a triangle whose tip is at x = tip and whose base (height 2 half) at x = base."""
    lo, hi = min(tip, base), max(tip, base)
    if not lo <= px <= hi:
        return False
    reach = half * (px - tip) / (base - tip)
    return abs(py - 10.0) <= reach


def button(kind):
    def pixel(x, y):
        cx, cy = x + 0.5, y + 0.5
        inside = False
        if kind == "first":
            inside = triangle(cx, cy, 6, 15, 6, -1) or (4 <= cx <= 6 and 4 <= cy <= 16)
        elif kind == "previous":
            inside = triangle(cx, cy, 5, 15, 6, -1)
        elif kind == "next":
            inside = triangle(cx, cy, 15, 5, 6, 1)
        elif kind == "last":
            inside = triangle(cx, cy, 14, 5, 6, 1) or (14 <= cx <= 16 and 4 <= cy <= 16)
        elif kind == "add":
            inside = (9 <= cx <= 11 and 4 <= cy <= 16) or (4 <= cx <= 16 and 9 <= cy <= 11)
        elif kind == "delete":
            inside = near_segment(cx, cy, 5, 5, 15, 15, 1.3) or near_segment(cx, cy, 15, 5, 5, 15, 1.3)
        return NAVY if inside else PANEL
    return pixel


def resolution(kind):
    """A peak whose shape tells the kind: sharp, broad, asymmetric, with a tail, tabulated."""
    widths = {"1295": (0.08, 0.08), "20001": (0.14, 0.14), "1296": (0.06, 0.16), "20002": (0.12, 0.05), "1297": (0.1, 0.1)}
    left, right = widths[kind]
    def value(u):
        w = left if u < 0.5 else right
        return math.exp(-((u - 0.5) / w) ** 2)
    def pixel(x, y):
        u = (x + 0.5) / 32
        curve = 17.5 - 14 * value(u)
        if kind == "1297" and x % 4 == 0 and abs(y + 0.5 - curve) <= 1.5:
            return NAVY
        if kind != "1297" and abs(y + 0.5 - curve) <= 1.0:
            return NAVY
        return PANEL
    return pixel


if __name__ == "__main__":
    out = os.path.join("editor", "resources")
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "main_picture.png"), 160, 200, picture(160, 200))
    png(os.path.join(out, "about_picture.png"), 96, 96, picture(96, 96))
    for (number, kind) in ((1136, "first"), (1137, "previous"), (1138, "add"), (1139, "delete"),
                           (1140, "next"), (1141, "last")):
        png(os.path.join(out, "pattern_%s.png" % kind), 20, 20, button(kind))
    for kind in ("1295", "20001", "1296", "20002", "1297"):
        png(os.path.join(out, "resolution_%s.png" % kind), 32, 20, resolution(kind))
