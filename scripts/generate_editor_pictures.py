#!/usr/bin/env python3
"""Draws the pictures of the control-file editor's resources (our own art):
the picture of the main window (160 x 200: a powder pattern, its peaks over
a flat background, with the tick marks of the reflections below) and the
picture of the About box (96 x 96: the same peaks, smaller). Writes them as
PNG files into editor/resources/.
Run from the repository root: python3 scripts/generate_editor_pictures.py"""
import math
import os

from generate_viewer_pictures import png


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


if __name__ == "__main__":
    out = os.path.join("editor", "resources")
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "main_picture.png"), 160, 200, picture(160, 200))
    png(os.path.join(out, "about_picture.png"), 96, 96, picture(96, 96))
