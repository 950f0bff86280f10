#!/usr/bin/env python3
"""Draws the message box's images (title band, separator, body, bottom, the four wait-animation frames, the
check box, its push buttons in the box's own size, 168 x 52) into resources/map/, and writes
resources/map/msgbox.txt. Run it again after changing a shape:
    python3 resources/images/draw_msgbox_images.py
"""
import math
import os

from draw_map_images import WHITE, Canvas, circle, outlined, polygon, rounded
from draw_toolkit_images import bmp

WIDTH = 404
BAND = (48, 92, 168, 255)
FRAME = (150, 160, 175, 255)
BODY = (250, 250, 248, 255)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def top_band():
    c = Canvas(WIDTH, 74)
    c.paint(rounded(0, 0, WIDTH, 100, 14), FRAME)
    c.paint(rounded(2, 2, WIDTH - 2, 100, 12), BAND)
    return c


def separator():
    c = Canvas(WIDTH, 5)
    c.paint(rect(0, 0, WIDTH, 5), FRAME)
    c.paint(rect(2, 0, WIDTH - 2, 3), (30, 64, 130, 255))
    c.paint(rect(2, 3, WIDTH - 2, 5), BODY)
    return c


def body():
    c = Canvas(WIDTH, 8)
    c.paint(rect(0, 0, WIDTH, 8), FRAME)
    c.paint(rect(2, 0, WIDTH - 2, 8), BODY)
    return c


def bottom():
    c = Canvas(WIDTH, 18)
    c.paint(rounded(0, -30, WIDTH, 18, 14), FRAME)
    c.paint(rounded(2, -30, WIDTH - 2, 16, 12), BODY)
    return c


def wait_frame(n):
    """Eight dots in a ring; the bright one moves on by two dots each frame."""
    c = Canvas(54, 54)
    c.paint(rect(0, 0, 54, 54), BODY)
    for i in range(8):
        a = 2 * math.pi * i / 8
        lit = (i - 2 * n) % 8
        shade = 60 + lit * 24 if lit else 0
        colour = (min(255, 48 + shade), min(255, 92 + shade), min(255, 168 + shade // 2), 255)
        c.paint(circle(27 + 18 * math.sin(a), 27 - 18 * math.cos(a), 5), colour)
    return c


def check_box(checked):
    c = Canvas(30, 30)
    outlined(c, rounded(3, 3, 27, 27, 4), WHITE if not checked else BAND)
    if checked:
        c.paint(polygon([(8, 15), (12, 11), (14, 14), (21, 7), (24, 11), (14, 21)]), WHITE)
    return c


def push_button(pressed):
    c = Canvas(168, 52)
    outlined(c, rounded(2, 2, 166, 50, 12), BAND if pressed else (236, 232, 222, 255))
    return c


PNGS = [
    (622, "msgbox_top.png", top_band),
    (623, "msgbox_separator.png", separator),
    (624, "msgbox_body.png", body),
    (625, "msgbox_bottom.png", bottom),
] + [(678 + n, "msgbox_wait_%d.png" % n, (lambda n=n: wait_frame(n))) for n in range(4)]
BITMAPS = [
    (673, "msgbox_unchecked.bmp", lambda: check_box(False)),
    (672, "msgbox_checked.bmp", lambda: check_box(True)),
    (371, "msgbox_button.bmp", lambda: push_button(False)),
    (367, "msgbox_button_pressed.bmp", lambda: push_button(True)),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "map")
    index = ["# The message box's images (drawn by resources/images/draw_msgbox_images.py; do not edit these",
             "# files by hand). Its window templates are the program's (resources/kivo-maps)."]
    for rid, name, draw in PNGS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        index.append("PNG %d %s" % (rid, name))
    for rid, name, draw in BITMAPS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(draw()))
        index.append("BITMAP %d %s" % (rid, name))
    with open(os.path.join(out, "msgbox.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
