#!/usr/bin/env python3
"""Writes the small toolbar images of the plotting program vantor
(vantor/bitmaps/*.png, 16 by 15 pixels): arrows for the buttons that move,
shrink and expand the plot, plus and minus for the frame width, and a
coloured tile with a mark of its own for every other button. The images are
committed; the build does not run this script."""
import os
import struct
import zlib

W, H = 16, 15
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "vantor", "bitmaps")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def canvas(background=(212, 208, 200)):
    return [[background for _ in range(W)] for _ in range(H)]


def put(img, x, y, colour):
    if 0 <= x < W and 0 <= y < H:
        img[y][x] = colour


def triangle(img, direction, cx, cy, size, colour):
    for k in range(size):
        for j in range(-k, k + 1):
            if direction == "left":
                put(img, cx - size + 1 + k, cy + j, colour)
            elif direction == "right":
                put(img, cx + size - 1 - k, cy + j, colour)
            elif direction == "up":
                put(img, cx + j, cy - size + 1 + k, colour)
            else:
                put(img, cx + j, cy + size - 1 - k, colour)


def bar(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, colour)


BLUE, RED, GREEN, DARK = (0, 0, 192), (192, 0, 0), (0, 128, 0), (32, 32, 32)

ARROWS = {
    "left_stop": [("bar", 2, 3, 3, 11), ("left", 9, 7, 5)],
    "left_arrow": [("left", 8, 7, 6)],
    "right_arrow": [("right", 7, 7, 6)],
    "right_stop": [("right", 6, 7, 5), ("bar", 12, 3, 13, 11)],
    "right_left": [("right", 5, 7, 4), ("left", 10, 7, 4)],
    "left_right": [("left", 4, 7, 4), ("right", 11, 7, 4)],
    "xmin_xmax": [("bar", 1, 3, 1, 11), ("left", 5, 7, 3), ("bar", 5, 7, 10, 7), ("right", 10, 7, 3),
                  ("bar", 14, 3, 14, 11)],
    "bas_haut": [("down", 7, 3, 4), ("up", 7, 11, 4)],
    "haut_bas": [("up", 7, 4, 4), ("down", 7, 10, 4)],
    "ymin_ymax": [("bar", 3, 0, 12, 0), ("up", 7, 4, 3), ("bar", 7, 4, 7, 10), ("down", 7, 10, 3),
                  ("bar", 3, 14, 12, 14)],
    "up_arrow": [("up", 7, 7, 6)],
    "down_arrow": [("down", 7, 7, 6)],
    "hkl_moins": [("left", 8, 7, 5)],
    "hkl_plus": [("right", 7, 7, 5)],
    "PRF_moins": [("left", 8, 7, 5)],
    "PRF_plus": [("right", 7, 7, 5)],
    "DIST_moins": [("left", 8, 7, 5)],
    "DIST_plus": [("right", 7, 7, 5)],
}
ARROW_COLOUR = {"hkl": GREEN, "PRF": RED, "DIST": (128, 0, 128)}

TILES = ["profile_fit", "edit_pcr", "morvet", "gkelvra", "gorvex", "pradex", "open_PRF", "px_studio",
         "px_toolbar", "sorvan", "view_cif", "px_seq", "px_plot_seq", "px_plot_seq_hkl", "px_plot_seq_dis",
         "px_plot_seq_mic", "dicvol", "link_exe_1", "link_exe_2", "link_exe_3", "DOS", "run_explorer", "RESET"]


def tile(name, index):
    # A tile of its own colour with a white mark that differs from tile to tile.
    hue = [(0, 96, 192), (192, 64, 0), (0, 144, 96), (128, 0, 160), (160, 128, 0), (0, 128, 160)][index % 6]
    img = canvas()
    bar(img, 1, 1, 14, 13, hue)
    white = (255, 255, 255)
    kind = index % 4
    for k in range(3 + index // 6):
        if kind == 0:
            bar(img, 3, 3 + 2 * k, 12, 3 + 2 * k, white)
        elif kind == 1:
            bar(img, 3 + 2 * k, 3, 3 + 2 * k, 11, white)
        elif kind == 2:
            for j in range(9):
                put(img, 3 + j, 3 + j - 2 * k + 2, white)
        else:
            bar(img, 3 + k, 3 + k, 12 - k, 3 + k, white)
            bar(img, 3 + k, 11 - k, 12 - k, 11 - k, white)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, parts in ARROWS.items():
        img = canvas()
        colour = ARROW_COLOUR.get(name.split("_")[0], BLUE)
        for p in parts:
            if p[0] == "bar":
                bar(img, p[1], p[2], p[3], p[4], DARK)
            else:
                triangle(img, p[0], p[1], p[2], p[3], colour)
        png(os.path.join(OUT, name + ".png"), img)
    for name, sign in (("frame_increase", "+"), ("frame_decrease", "-")):
        img = canvas()
        bar(img, 1, 1, 14, 1, DARK), bar(img, 1, 13, 14, 13, DARK)
        bar(img, 1, 1, 1, 13, DARK), bar(img, 14, 1, 14, 13, DARK)
        bar(img, 4, 7, 11, 7, RED)
        if sign == "+":
            bar(img, 7, 4, 8, 10, RED)
        png(os.path.join(OUT, name + ".png"), img)
    for i, name in enumerate(TILES):
        png(os.path.join(OUT, name + ".png"), tile(name, i))


if __name__ == "__main__":
    main()
