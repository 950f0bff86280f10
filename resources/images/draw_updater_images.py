#!/usr/bin/env python3
"""Draws the updater's images into resources/kivo-maps-updater/: the main window's background (PNG 150,
480 x 800), the title band of its boxes (bitmap 141, 16 x 64, drawn capped), the box buttons (143 normal,
142 pressed, 168 x 52) and the check box (146 unticked, 147 ticked, 30 x 32). Run it again after changing
a shape:
    python3 resources/images/draw_updater_images.py
"""
import os

from draw_map_images import WHITE, Canvas, circle, outlined, polygon, rounded
from draw_toolkit_images import bmp

BACKGROUND = (231, 233, 255)
FRAME = (20, 20, 44, 255)
NAVY = (48, 50, 105, 255)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def band(x, y, w, h, top, bottom):
    """Fills a rectangle with a vertical gradient, straight into the pixels (fast for large areas)."""
    def fill(c):
        for yy in range(y, y + h):
            t = (yy - y) / max(1, h - 1)
            colour = [(a + (b - a) * t) / 255.0 for a, b in zip(top, bottom)]
            for xx in range(x, x + w):
                c.px[yy * c.w + xx] = [colour[0], colour[1], colour[2], 1.0]
    return fill


def background():
    """A calm map-like picture: sky-blue to pale, a few roads and a pin in the upper half."""
    c = Canvas(480, 800)
    band(0, 0, 480, 800, (196, 212, 246), (238, 240, 252))(c)
    road = (255, 255, 255, 200)
    c.paint(polygon([(0, 250), (480, 170), (480, 190), (0, 272)]), road)
    c.paint(polygon([(150, 0), (176, 0), (260, 800), (232, 800)]), road)
    c.paint(polygon([(0, 560), (480, 610), (480, 628), (0, 578)]), road)
    c.paint(polygon([(360, 0), (378, 0), (300, 800), (282, 800)]), (255, 255, 255, 140))
    c.paint(circle(240, 330, 150), (255, 255, 255, 70))
    outlined(c, circle(240, 300, 54), (72, 96, 188, 255), 3)
    c.paint(polygon([(196, 330), (284, 330), (240, 410)]), (72, 96, 188, 255))
    c.paint(circle(240, 300, 22), WHITE)
    return c


def title_band():
    c = Canvas(16, 64)
    band(0, 0, 16, 64, (86, 92, 170), (40, 42, 96))(c)
    c.paint(rect(0, 0, 16, 1), (150, 156, 220, 255))
    return c


def button(pressed):
    c = Canvas(168, 52)
    c.paint(rect(0, 0, 168, 52), BACKGROUND + (255,))
    fill = NAVY if pressed else (244, 245, 255, 255)
    outlined(c, rounded(2, 2, 166, 50, 10), fill)
    return c


def check_box(ticked):
    c = Canvas(30, 32)
    c.paint(rect(0, 0, 30, 32), BACKGROUND + (255,))
    outlined(c, rounded(2, 3, 28, 29, 4), (255, 255, 255, 255))
    if ticked:
        c.paint(polygon([(7, 15), (11, 11), (14, 17), (22, 7), (26, 11), (14, 24)]), NAVY)
    return c


BITMAPS = [
    (141, "title_band.bmp", title_band),
    (143, "button.bmp", lambda: button(False)),
    (142, "button_pressed.bmp", lambda: button(True)),
    (146, "check_off.bmp", lambda: check_box(False)),
    (147, "check_on.bmp", lambda: check_box(True)),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "kivo-maps-updater")
    index = ["# The updater's images (drawn by resources/images/draw_updater_images.py; do not edit by hand)."]
    with open(os.path.join(out, "background.png"), "wb") as f:
        f.write(background().png())
    index.append("PNG 150 background.png")
    for rid, name, draw in BITMAPS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(draw()))
        index.append("BITMAP %d %s" % (rid, name))
    with open(os.path.join(out, "images.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
