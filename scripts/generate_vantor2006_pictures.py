#!/usr/bin/env python3
"""Draws the pictures of vantor-2006's resources (our own art), 16 x 16 each:
the picture of the About box (bitmap 2001: a powder pattern of three peaks
over a flat background, with the tick marks of the reflections below) and
the five buttons of the profile player (2002 play, 2003 back to the first
profile, 2004 stop, 2005 leave, 2006 one step). Writes them as PNG files
into vantor-2006/resources/.
Run from the repository root: python3 scripts/generate_vantor2006_pictures.py"""
import math
import os

from generate_viewer_pictures import near_segment, png


BACK, CURVE, TICK = (250, 250, 244), (200, 30, 40), (20, 110, 40)
PANEL, INK = (236, 236, 236), (0, 0, 128)
PEAKS = ((0.22, 0.9), (0.52, 0.45), (0.78, 0.65))


def profile(u):
    y = 0.06
    for (centre, height) in PEAKS:
        y += height * math.exp(-((u - centre) / 0.075) ** 2)
    return y


def about_pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    base = 12.0
    for (centre, _) in PEAKS:
        if abs(cx - centre * 16) <= 0.5 and 13.0 <= cy <= 15.0:
            return TICK
    # The curve: the vertical run between this column's and the next one's
    # heights, so that the steep sides of the peaks stay joined.
    here = base - profile(cx / 16) * 10.5
    there = base - profile((cx + 1) / 16) * 10.5
    if min(here, there) - 0.6 <= cy <= max(here, there) + 0.6:
        return CURVE
    return BACK


def inside_triangle(cx, cy, tip, base, half):
    """Inside a triangle with its tip at x = tip and its base (height 2 half) at x = base, about y = 8."""
    lo, hi = min(tip, base), max(tip, base)
    if not lo <= cx <= hi:
        return False
    return abs(cy - 8.0) <= half * (cx - tip) / (base - tip)


def button(kind):
    def pixel(x, y):
        cx, cy = x + 0.5, y + 0.5
        if kind == "play":
            inside = inside_triangle(cx, cy, 12.5, 4.5, 5.0)
        elif kind == "first":
            inside = inside_triangle(cx, cy, 5.5, 12.5, 5.0) or (3 <= cx <= 5 and 3 <= cy <= 13)
        elif kind == "stop":
            inside = 4 <= cx <= 12 and 4 <= cy <= 12
        elif kind == "leave":
            inside = near_segment(cx, cy, 4, 4, 12, 12, 1.1) or near_segment(cx, cy, 12, 4, 4, 12, 1.1)
        else:  # one step: a triangle against a bar
            inside = inside_triangle(cx, cy, 10.5, 3.5, 5.0) or (11 <= cx <= 13 and 3 <= cy <= 13)
        return INK if inside else PANEL
    return pixel


if __name__ == "__main__":
    out = os.path.join("vantor-2006", "resources")
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "about_2001.png"), 16, 16, about_pixel)
    for (number, kind) in ((2002, "play"), (2003, "first"), (2004, "stop"), (2005, "leave"), (2006, "step")):
        png(os.path.join(out, "player_%d_%s.png" % (number, kind)), 16, 16, button(kind))
